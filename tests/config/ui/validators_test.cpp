/*
 * Checks how the validators made from configuration items move values between an item and a wx
 * control, and what they refuse. The fixture holds the items and a frame. A test creates a control
 * in that frame, attaches an item's validator through bound(), then calls TransferToWindow,
 * Validate and TransferFromWindow itself, so no settings dialog is involved. Error boxes are
 * expected through wxTEST_DIALOG. The key filter of integer fields is tested twice: with synthetic
 * events handed to the validator alone, and with simulated typing into a focused field.
 */
#include <memory>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "config/ui/item_validators.h"
#include "support/dialog_expect.h"
#include "support/event_loop.h"

namespace {

// A subclass is another kind of control for the validators.
class DerivedTextCtrl : public wxTextCtrl {
public:
    // The dynamic class macro below generates a factory that creates the object without arguments,
    // so this constructor must exist.
    DerivedTextCtrl() = default;
    explicit DerivedTextCtrl(wxWindow* parent) : wxTextCtrl(parent, wxID_ANY) {}

private:
    // Gives the subclass its own class info. Without it GetClassInfo() would report wxTextCtrl,
    // and the control would look like a kind the validators serve.
    wxDECLARE_DYNAMIC_CLASS(DerivedTextCtrl);
};
wxIMPLEMENT_DYNAMIC_CLASS(DerivedTextCtrl, wxTextCtrl);

// Each test gets new items at their defaults and a new frame. The controls are children of the
// frame, so a test creates them with plain new and never deletes them.
class ValidatorTest : public testing::Test {
protected:
    ValidatorTest()
    {
        // Makes -1, which lies outside the range 0 to 255, the value that an empty field stands
        // for.
        eom.allowBlank(-1);
        window = new wxFrame(nullptr, wxID_ANY, "validators");
    }
    ~ValidatorTest() override { window->Destroy(); }

    // Attaches the item's validator to the control, as the main window does.
    template <class Control>
    Control* bound(Control* control, ConfigurationItem& item)
    {
        // A non-fatal check, because the ASSERT macros need a function that returns void and this
        // one returns the control.
        EXPECT_TRUE(bindItemValidator(&item, control));
        return control;
    }
    wxTextCtrl* newText(long style = 0)
    {
        return new wxTextCtrl(window, wxID_ANY, "", wxDefaultPosition, wxDefaultSize, style);
    }

    IntConfigItem sid{"SID0", "channel 0 SID", 0, 0, 255};
    IntConfigItem eom{"EOMChar0", "channel 0 EOM character", -1, 0, 255};
    IntConfigItem enable{"Enable0", "channel 0 enable", 1, 0, 1};
    StringConfigItem name{"Name0", "channel 0 name", "", 0, 6};
    // Must stay above protocol: members are initialised in declaration order, and protocol copies
    // these three strings.
    const wxString protocols[3] = {"SLIP", "MODBUS", "Custom"};
    StringListConfigItem protocol{"Protocol1", "channel 1 protocol", "MODBUS", wxArrayString(3, protocols)};
    wxFrame* window = nullptr;
};

TEST_F(ValidatorTest, ItemsCreateTheValidatorOfTheirClass)
{
    // The caller owns a validator created this way, hence the unique_ptr. wxDynamicCast gives null
    // for an object of another class, which fails the checks below.
    const std::unique_ptr<wxValidator> forInt(createItemValidator(sid));
    const std::unique_ptr<wxValidator> forString(createItemValidator(name));
    const std::unique_ptr<wxValidator> forList(createItemValidator(protocol));
    EXPECT_TRUE(wxDynamicCast(forInt.get(), IntConfigItemValidator));
    EXPECT_TRUE(wxDynamicCast(forString.get(), StringConfigItemValidator));
    EXPECT_TRUE(wxDynamicCast(forList.get(), StringListConfigItemValidator));
}

TEST_F(ValidatorTest, OutOfRangeIntegerShowsInvalidEntryAndStoresNothing)
{
    wxTextCtrl* text = bound(newText(), sid);
    text->ChangeValue("300");
    bool valid = true;
    // The macro evaluates the expression while waiting for exactly this message box, so Validate
    // returns without a user and the test fails if no box appears.
    wxTEST_DIALOG(valid = text->GetValidator()->Validate(window),
                  ExpectMessage("channel 0 SID is out of range.\nIt must be a number between 0 and 255",
                                "Invalid Entry", wxOK));
    EXPECT_FALSE(valid);
    EXPECT_FALSE(text->GetValidator()->TransferFromWindow());
    // Differs from the expected 0, so the start value cannot be mistaken for the item's own. The
    // item still holds its default because the transfer was refused.
    int value = -7;
    EXPECT_EQ(sid.getValue(value), 0);
    EXPECT_EQ(text->GetValue(), "300");
}

TEST_F(ValidatorTest, IntegerTextShowsDecimalOrBlankAndStoresWhatAFileWould)
{
    wxTextCtrl* text = bound(newText(), eom);
    // The item starts at its default of -1, the blank value, so the field is shown empty rather
    // than as "-1".
    ASSERT_TRUE(text->GetValidator()->TransferToWindow());
    EXPECT_EQ(text->GetValue(), "");

    // Trailing blanks do not count: "7  " stores 7, and a field of blanks alone stores -1 just as
    // an empty one does.
    const struct {
        const char* typed;
        int stored;
    } cases[] = {{"13", 13}, {"", -1}, {"7  ", 7}, {"   ", -1}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.typed);
        text->ChangeValue(row.typed);
        ASSERT_TRUE(text->GetValidator()->Validate(window));
        ASSERT_TRUE(text->GetValidator()->TransferFromWindow());
        int value = 0;
        EXPECT_EQ(eom.getValue(value), row.stored);
    }
    eom.setValue(255);
    ASSERT_TRUE(text->GetValidator()->TransferToWindow());
    EXPECT_EQ(text->GetValue(), "255");
}

TEST_F(ValidatorTest, CheckBoxStoresZeroOrOneAndIsAlwaysValid)
{
    auto* box = bound(new wxCheckBox(window, wxID_ANY, "1"), enable);
    ASSERT_TRUE(box->GetValidator()->TransferToWindow());
    EXPECT_TRUE(box->IsChecked());
    // The order matters for the last check: the loop ends with the box ticked and the item at 1,
    // so only the transfer after setValue(0) can clear the tick.
    for (bool checked : {false, true}) {
        box->SetValue(checked);
        EXPECT_TRUE(box->GetValidator()->Validate(window));
        ASSERT_TRUE(box->GetValidator()->TransferFromWindow());
        int value = -1;
        EXPECT_EQ(enable.getValue(value), checked ? 1 : 0);
    }
    enable.setValue(0);
    ASSERT_TRUE(box->GetValidator()->TransferToWindow());
    EXPECT_FALSE(box->IsChecked());
}

TEST_F(ValidatorTest, ControlsOfAnotherKindAreRefused)
{
    // Includes a subclass of a served control: the kind is matched exactly.
    wxWindow* intControls[] = {new DerivedTextCtrl(window), new wxChoice(window, wxID_ANY)};
    for (wxWindow* control : intControls) {
        SCOPED_TRACE(control->GetClassInfo()->GetClassName());
        // Attaching succeeds even for a control that is not served; the refusal comes from the
        // calls that follow.
        bound(control, sid);
        EXPECT_FALSE(control->GetValidator()->TransferToWindow());
        EXPECT_FALSE(control->GetValidator()->Validate(window));
        EXPECT_FALSE(control->GetValidator()->TransferFromWindow());
    }
    // A label is refused for a list item, although a string item can be shown in one, as
    // StaticTextShowsTheValueLiterally proves.
    auto* label = bound(new wxStaticText(window, wxID_ANY, "x"), protocol);
    EXPECT_FALSE(label->GetValidator()->TransferToWindow());
    EXPECT_FALSE(label->GetValidator()->TransferFromWindow());
}

TEST_F(ValidatorTest, ChoiceAndListBoxOfferExactlyTheItemsChoices)
{
    wxControlWithItems* lists[] = {new wxChoice(window, wxID_ANY), new wxListBox(window, wxID_ANY)};
    for (wxControlWithItems* list : lists) {
        SCOPED_TRACE(list->GetClassInfo()->GetClassName());
        // An entry that is not among the item's choices. The count of 3 below shows that the
        // transfer replaces the list instead of adding to it.
        list->Append("stale");
        bound(list, protocol);
        ASSERT_TRUE(list->GetValidator()->TransferToWindow());
        ASSERT_EQ(list->GetCount(), 3u);
        EXPECT_EQ(list->GetString(0), "SLIP");
        EXPECT_EQ(list->GetString(1), "MODBUS");
        EXPECT_EQ(list->GetString(2), "Custom");
        EXPECT_EQ(list->GetStringSelection(), "MODBUS");

        list->SetStringSelection("Custom");
        ASSERT_TRUE(list->GetValidator()->TransferFromWindow());
        wxString value;
        EXPECT_EQ(protocol.getValue(value), "Custom");
        // Both controls share one item. The second pass expects "MODBUS" to be selected again, so
        // the "Custom" stored above must be undone.
        protocol.setValue("MODBUS");
    }
}

TEST_F(ValidatorTest, ChoiceWithoutSelectionIsInvalid)
{
    auto* list = bound(new wxChoice(window, wxID_ANY), protocol);
    ASSERT_TRUE(list->GetValidator()->TransferToWindow());
    // Clears the selection that the transfer has just made, leaving the control with no choice to
    // validate.
    list->SetSelection(wxNOT_FOUND);
    bool valid = true;
    wxTEST_DIALOG(valid = list->GetValidator()->Validate(window),
                  ExpectMessage("Value specified for channel 1 protocol is not allowed.", "Invalid Entry", wxOK));
    EXPECT_FALSE(valid);
}

TEST_F(ValidatorTest, StringTextAcceptsAtMostTheItemsMaximumLengthWhileTyping)
{
    // A process-wide wx setting: refused keys would otherwise ring the bell. It is switched back
    // at the end so that later tests see the default.
    wxValidator::SuppressBellOnError(true);
    for (long style : {0L, long(wxTE_MULTILINE)}) {
        SCOPED_TRACE(style);
        name.setValue("ab");
        wxTextCtrl* text = bound(newText(style), name);
        ASSERT_TRUE(text->GetValidator()->TransferToWindow());
        EXPECT_EQ(text->GetValue(), "ab");
        // Puts the cursor between "a" and "b". The text grows from "a1b" to "a1234b", which is 6
        // characters, and "5" and "6" are dropped. Cutting the end off instead would lose the "b".
        text->SetInsertionPoint(1);
        for (const char* typed : {"1", "2", "3", "4", "5", "6"}) {
            text->WriteText(typed);
            wxTheApp->ProcessPendingEvents(); // a multi-line control is trimmed after the change
        }
        EXPECT_EQ(text->GetValue(), "a1234b");
    }
    wxValidator::SuppressBellOnError(false);
}

TEST_F(ValidatorTest, StringTooLongForTheItemIsRefused)
{
    wxTextCtrl* text = bound(newText(), name);
    text->ChangeValue("1234567"); // not typed: the limit applies only while typing
    bool valid = true;
    wxTEST_DIALOG(valid = text->GetValidator()->Validate(window),
                  ExpectMessage("channel 0 name must be between 0 and 6 characters long.", "Invalid Entry", wxOK));
    EXPECT_FALSE(valid);
}

TEST_F(ValidatorTest, StaticTextShowsTheValueLiterally)
{
    // In a label "&" marks the next letter as a shortcut and is not shown. GetLabelText() strips
    // such marks, so the full "R&D 2.1" comes back only if the validator escaped the "&".
    StringConfigItem firmware("FirmwareVersion", "device firmware version", "R&D 2.1", 0, 50);
    auto* label = bound(new wxStaticText(window, wxID_ANY, ".."), firmware);
    ASSERT_TRUE(label->GetValidator()->TransferToWindow());
    EXPECT_EQ(label->GetLabelText(), "R&D 2.1");
    // Changes the item but not the label. The transfer back then overwrites "changed" with the
    // label's text, which shows that a label also writes to its item.
    firmware.setValue("changed");
    ASSERT_TRUE(label->GetValidator()->TransferFromWindow());
    wxString value;
    EXPECT_EQ(firmware.getValue(value), "R&D 2.1");
}

// ---------------------------------------------------------------------------------------------
// Key filter of integer fields

// Sends a character event to the control; true when the control got it.
bool reachesControl(wxWindow* control, int keyCode)
{
    wxKeyEvent event(wxEVT_CHAR);
    event.m_keyCode = keyCode;
    // Unicode ends at 0x10FFFF, so a larger key code gets no character.
    event.m_uniChar = keyCode < 0x110000 ? static_cast<wxChar>(keyCode) : 0;
    event.SetEventObject(control);
    // The validator comes first in the control's chain: it either skips the event or eats it.
    return !control->GetValidator()->ProcessEventLocally(event);
}

TEST_F(ValidatorTest, IntegerFieldsRefuseEverythingButDigitsAndEditingKeys)
{
    wxValidator::SuppressBellOnError(true);
    wxTextCtrl* text = bound(newText(), sid);
    // The rows test only the validator's decision; no text is inserted, so their order does not
    // matter. '~' has code 126 and is refused, while WXK_DELETE, the very next code, passes.
    const struct {
        int key;
        bool passes;
    } cases[] = {
        {'0', true},        {'9', true},         {'a', false},       {'-', false},      {'+', false},
        {' ', false},       {'~', false},        {0xE9, false},      {300, false},      {WXK_BACK, true},
        {WXK_DELETE, true}, {WXK_TAB, true},     {WXK_RETURN, true}, {WXK_LEFT, true},  {WXK_HOME, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(reachesControl(text, row.key), row.passes);
    }
    wxValidator::SuppressBellOnError(false);
}

TEST_F(ValidatorTest, TypingALetterOrMinusIntoAnIntegerFieldInsertsNothing)
{
    wxValidator::SuppressBellOnError(true);
    wxTextCtrl* text = bound(newText(), sid);
    window->Show();
    window->Raise();
    text->SetFocus();
    // Simulated keys go to whichever window has the focus, and the focus may arrive only after
    // some events have run, so typing must wait for it.
    ASSERT_TRUE(runEventLoopUntil([&] { return wxWindow::FindFocus() == text; }, 5000));

    wxUIActionSimulator typist;
    typist.Text("1a-2");
    // The "2" is typed last, so reading "12" also means that "a" and "-" were handled before it.
    // Had either been inserted, the text could never equal "12" and the wait would fail.
    EXPECT_TRUE(runEventLoopUntil([&] { return text->GetValue() == "12"; }, 5000)) << text->GetValue();
    wxValidator::SuppressBellOnError(false);
}

} // namespace
