/*
 * Moves values between configuration items and the window's controls, and checks what the user
 * enters. createItemValidator picks a validator by the item's type, and bindItemValidator attaches
 * it to a control. From then on TransferToWindow shows the item's value, Validate judges the
 * control's text and reports a refusal, and TransferFromWindow parses the text into the item. Each
 * validator's controlText limits the kinds of control it accepts; with another kind, or without an
 * item, these steps return false. The free functions controlText and showControlText do the same
 * reading and filling for a control without needing an item.
 */
#include "config/ui/item_validators.h"

#include <algorithm>
#include <memory>

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "config/config_edit.h"

namespace {

// The control if it is exactly of kind T; a subclass of T is another kind.
template <class T>
T* exactly(wxWindow* window)
{
    // Comparing class info makes the static_cast sound, and a null window gives null, so callers
    // can pass GetWindow() unchecked.
    return window && window->GetClassInfo() == wxCLASSINFO(T) ? static_cast<T*>(window) : nullptr;
}

// The item's judgement of the text, told in a box when it refuses it. The command line refuses a
// value with the same words (entryProblem).
bool reportIfInvalid(ConfigurationItem& item, const wxString& text, wxWindow* parent)
{
    // An empty problem text means that the item accepts the entry.
    const wxString problem = entryProblem(item, text);
    if (problem.empty())
        return true;
    wxMessageBox(problem, kInvalidEntryCaption, wxOK | wxICON_ERROR | wxCENTRE, parent);
    return false;
}

// The text of a text control, or the selected string of a list box or choice.
bool textOrSelection(wxWindow* window, wxString& text)
{
    // A list with nothing selected still counts as read and gives an empty text; false is kept for
    // other kinds of control, and then the text is left untouched.
    if (auto* textCtrl = exactly<wxTextCtrl>(window))
        text = textCtrl->GetValue();
    else if (auto* listBox = exactly<wxListBox>(window))
        text = listBox->GetStringSelection();
    else if (auto* choice = exactly<wxChoice>(window))
        text = choice->GetStringSelection();
    else
        return false;
    return true;
}

// A list control shows exactly the item's choices, with its value selected.
template <class ListControl>
void fillChoices(ListControl* control, const StringListConfigItem& item)
{
    wxString value;
    item.getValue(value);
    // Cleared first so that a repeated transfer does not list the choices twice; the selection
    // comes last because only a string already in the list can be selected.
    control->Clear();
    control->Append(item.getChoices());
    control->SetStringSelection(value);
}

} // namespace

bool controlText(wxWindow* control, wxString& text)
{
    if (auto* checkBox = exactly<wxCheckBox>(control)) {
        // The same "1" and "0" that the editing rules compare an enable box with.
        text = checkBox->IsChecked() ? "1" : "0";
        return true;
    }
    return textOrSelection(control, text);
}

// Fills a text control with ChangeValue, which unlike SetValue sends no text event, so a value set
// by the program does not look like typing. Any text but "0" checks a check box.
bool showControlText(wxWindow* control, const wxString& text)
{
    if (auto* checkBox = exactly<wxCheckBox>(control))
        checkBox->SetValue(text != "0");
    else if (auto* textCtrl = exactly<wxTextCtrl>(control))
        textCtrl->ChangeValue(text);
    else if (auto* listBox = exactly<wxListBox>(control))
        listBox->SetStringSelection(text);
    else if (auto* choice = exactly<wxChoice>(control))
        choice->SetStringSelection(text);
    else
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// IntConfigItemValidator

wxIMPLEMENT_DYNAMIC_CLASS(IntConfigItemValidator, wxValidator);

// A window offers its events to its validator before handling them itself, which lets onChar drop
// a key before the control inserts it.
wxBEGIN_EVENT_TABLE(IntConfigItemValidator, wxValidator)
    EVT_CHAR(IntConfigItemValidator::onChar)
wxEND_EVENT_TABLE()

bool IntConfigItemValidator::controlText(wxString& text) const
{
    wxWindow* window = GetWindow();
    // The kind test comes first because the free controlText would also accept list controls,
    // which an integer item does not use here. The leading :: reaches that function past the
    // member of the same name.
    return (exactly<wxTextCtrl>(window) || exactly<wxCheckBox>(window)) && ::controlText(window, text);
}

bool IntConfigItemValidator::Validate(wxWindow* parent)
{
    wxString text;
    if (!item_ || !controlText(text))
        return false;
    // A check box can only yield "1" or "0", so there is no entry to report on.
    if (exactly<wxCheckBox>(GetWindow()))
        return true;
    return reportIfInvalid(*item_, text, parent);
}

bool IntConfigItemValidator::TransferToWindow()
{
    if (!item_)
        return false;
    if (auto* textCtrl = exactly<wxTextCtrl>(GetWindow())) {
        wxString text;
        textCtrl->SetValue(item_->getValue(text));
        return true;
    }
    if (auto* checkBox = exactly<wxCheckBox>(GetWindow())) {
        int value = 0;
        // Any non-zero value shows as checked, and a checked box reads back as "1", so a stored 5
        // would not come back as 5.
        checkBox->SetValue(item_->getValue(value) != 0);
        return true;
    }
    return false;
}

bool IntConfigItemValidator::TransferFromWindow()
{
    wxString text;
    // Evaluated left to right, so the item is parsed only once a text was read. A refusal shows no
    // box here; telling the user is left to Validate.
    return item_ && controlText(text) && item_->parseValue(text, true) == ConfigPoolStatus::noError;
}

void IntConfigItemValidator::onChar(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    // Control codes such as Backspace (8) and Delete (127) fall outside both ranges and pass, as
    // do the cursor keys above 300. Letters, signs and spaces are stopped. Pasted text does not
    // come through here key by key, so Validate is still needed.
    const bool printable = (code >= 32 && code <= 126) || (code >= 128 && code <= 300);
    if (GetWindow() && printable && !(code >= '0' && code <= '9')) {
        if (!IsSilent())
            wxBell();
        return; // not passed on: the control never sees it
    }
    event.Skip();
}

// ---------------------------------------------------------------------------------------------
// StringConfigItemValidator

wxIMPLEMENT_DYNAMIC_CLASS(StringConfigItemValidator, wxValidator);

wxBEGIN_EVENT_TABLE(StringConfigItemValidator, wxValidator)
    EVT_TEXT(wxID_ANY, StringConfigItemValidator::onText)
wxEND_EVENT_TABLE()

bool StringConfigItemValidator::controlText(wxString& text) const
{
    if (auto* label = exactly<wxStaticText>(GetWindow())) {
        // The counterpart of SetLabelText in TransferToWindow: one escapes a '&' and the other
        // removes the escape, so "A&B" survives the round trip.
        text = label->GetLabelText();
        return true;
    }
    return textOrSelection(GetWindow(), text);
}

bool StringConfigItemValidator::Validate(wxWindow* parent)
{
    wxString text;
    return item_ && controlText(text) && reportIfInvalid(*item_, text, parent);
}

bool StringConfigItemValidator::TransferToWindow()
{
    if (!item_)
        return false;
    wxString value;
    item_->getValue(value);
    wxWindow* window = GetWindow();
    if (auto* textCtrl = exactly<wxTextCtrl>(window)) {
        textCtrl->SetValue(value);
        // Not every toolkit port limits a multi-line control; onText does it for those.
        if (textCtrl->IsSingleLine())
            textCtrl->SetMaxLength(static_cast<unsigned long>(std::max(0, item_->getMaximumLength())));
    } else if (auto* listBox = exactly<wxListBox>(window)) {
        // Unlike the list validator, this one does not fill the control: the value must already be
        // among its strings to be selected.
        listBox->SetStringSelection(value);
    } else if (auto* choice = exactly<wxChoice>(window)) {
        choice->SetStringSelection(value);
    } else if (auto* label = exactly<wxStaticText>(window)) {
        // Shown literally: a '&' from the device is not a mnemonic.
        label->SetLabelText(value);
    } else {
        return false;
    }
    return true;
}

// Keeps a multi-line text control within the item's maximum length while the user types or
// pastes. The toolkit may still be inserting when it reports the change, so the excess is taken
// out afterwards, just before the caret, where it was inserted.
void StringConfigItemValidator::onText(wxCommandEvent& event)
{
    // Skipped at once so that other handlers still receive the text event whether or not a trim
    // follows.
    event.Skip();
    auto* textCtrl = exactly<wxTextCtrl>(GetWindow());
    if (item_ && textCtrl && textCtrl->IsMultiLine() && excessLength(*textCtrl) > 0)
        CallAfter(&StringConfigItemValidator::trimToMaximumLength);
}

// Positive only when the text is too long: 12 characters against a limit of 10 give 2, and 7 give
// -3. The length is made signed before subtracting so that a short text gives a negative number.
long StringConfigItemValidator::excessLength(const wxTextCtrl& textCtrl) const
{
    return static_cast<long>(textCtrl.GetValue().length()) - std::max(0, item_->getMaximumLength());
}

void StringConfigItemValidator::trimToMaximumLength()
{
    auto* textCtrl = exactly<wxTextCtrl>(GetWindow());
    if (!item_ || !textCtrl)
        return;
    // Measured again because the text may have changed since the call was queued; when several
    // changes queued a trim, the later ones find nothing left to remove.
    const long excess = excessLength(*textCtrl);
    if (excess <= 0)
        return;
    const wxString value = textCtrl->GetValue();
    // The lower bound keeps enough characters in front of the caret to remove. With "abcXYdef", a
    // limit of 6 and the caret at 5 after typing XY, the excess is 2: the first 3 characters and
    // those from 5 on are kept, giving "abcdef" with the caret at 3.
    const long caret = std::clamp(textCtrl->GetInsertionPoint(), excess, static_cast<long>(value.length()));
    textCtrl->ChangeValue(value.Left(static_cast<size_t>(caret - excess)) +
                          value.Mid(static_cast<size_t>(caret)));
    // Set after ChangeValue, since replacing the text does not keep the caret. ChangeValue sends
    // no text event, so the trim does not start onText again.
    textCtrl->SetInsertionPoint(caret - excess);
    if (!IsSilent())
        wxBell();
}

bool StringConfigItemValidator::TransferFromWindow()
{
    wxString text;
    return item_ && controlText(text) && item_->parseValue(text, true) == ConfigPoolStatus::noError;
}

// ---------------------------------------------------------------------------------------------
// StringListConfigItemValidator

wxIMPLEMENT_DYNAMIC_CLASS(StringListConfigItemValidator, wxValidator);

bool StringListConfigItemValidator::controlText(wxString& text) const
{
    return textOrSelection(GetWindow(), text);
}

bool StringListConfigItemValidator::Validate(wxWindow* parent)
{
    wxString text;
    return item_ && controlText(text) && reportIfInvalid(*item_, text, parent);
}

// List controls are refilled from the item's choices on each transfer, while a text control shows
// only the value.
bool StringListConfigItemValidator::TransferToWindow()
{
    if (!item_)
        return false;
    wxWindow* window = GetWindow();
    if (auto* textCtrl = exactly<wxTextCtrl>(window)) {
        wxString value;
        textCtrl->SetValue(item_->getValue(value));
    } else if (auto* listBox = exactly<wxListBox>(window)) {
        fillChoices(listBox, *item_);
    } else if (auto* choice = exactly<wxChoice>(window)) {
        fillChoices(choice, *item_);
    } else {
        return false;
    }
    return true;
}

bool StringListConfigItemValidator::TransferFromWindow()
{
    wxString text;
    return item_ && controlText(text) && item_->parseValue(text, true) == ConfigPoolStatus::noError;
}

// ---------------------------------------------------------------------------------------------

wxValidator* createItemValidator(ConfigurationItem& item)
{
    // Not wxDynamicCast: it static-casts before it checks, undefined for the other kinds.
    if (auto* number = dynamic_cast<IntConfigItem*>(&item))
        return new IntConfigItemValidator(number);
    // Tested before the plain string item, so an item that is both gets the list validator.
    if (auto* list = dynamic_cast<StringListConfigItem*>(&item))
        return new StringListConfigItemValidator(list);
    if (auto* text = dynamic_cast<StringConfigItem*>(&item))
        return new StringConfigItemValidator(text);
    return nullptr;
}

bool bindItemValidator(ConfigurationItem* item, wxWindow* control)
{
    if (!item || !control)
        return false;
    // SetValidator stores a clone in the control, so this instance is freed on return. A null from
    // createItemValidator means that the item's type has no validator, and the control is left as
    // it was.
    const std::unique_ptr<wxValidator> validator(createItemValidator(*item));
    if (!validator)
        return false;
    control->SetValidator(*validator);
    return true;
}
