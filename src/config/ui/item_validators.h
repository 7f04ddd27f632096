#pragma once

#include <wx/event.h>
#include <wx/validate.h>

#include "config/config_item.h"

class wxTextCtrl;

// Validators bind one configuration item to one control: TransferToWindow shows the item's
// value, Validate checks the control's contents with the item's own parseValue (so a control
// accepts exactly what a file would) and tells the user what is wrong, TransferFromWindow stores
// the contents. The control kind is matched exactly; any other kind makes all three fail.
// The item is not owned and must outlive the validator.

// Serves a text control (decimal text, empty for the blank value) or a check box (0/1).
// Its key filter keeps anything but digits and editing keys out of a text control.
class IntConfigItemValidator : public wxValidator {
public:
    IntConfigItemValidator() = default; // for creation by class name only
    explicit IntConfigItemValidator(IntConfigItem* item) : item_(item) {}
    IntConfigItemValidator(const IntConfigItemValidator& other) = default;
    IntConfigItemValidator& operator=(const IntConfigItemValidator&) = delete;

    wxObject* Clone() const override { return new IntConfigItemValidator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    void onChar(wxKeyEvent& event);
    bool controlText(wxString& text) const;

    IntConfigItem* item_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(IntConfigItemValidator);
    wxDECLARE_EVENT_TABLE();
};

// Serves a text control (limited to the item's maximum length while typing), a list box, a
// choice or a static text (a label that only shows the value).
class StringConfigItemValidator : public wxValidator {
public:
    StringConfigItemValidator() = default; // for creation by class name only
    explicit StringConfigItemValidator(StringConfigItem* item) : item_(item) {}
    StringConfigItemValidator(const StringConfigItemValidator& other) = default;
    StringConfigItemValidator& operator=(const StringConfigItemValidator&) = delete;

    wxObject* Clone() const override { return new StringConfigItemValidator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    bool controlText(wxString& text) const;
    void onText(wxCommandEvent& event);
    long excessLength(const wxTextCtrl& textCtrl) const;
    void trimToMaximumLength();

    StringConfigItem* item_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(StringConfigItemValidator);
    wxDECLARE_EVENT_TABLE();
};

// Serves a text control, or a list box or choice that it fills with the item's choices.
class StringListConfigItemValidator : public wxValidator {
public:
    StringListConfigItemValidator() = default; // for creation by class name only
    explicit StringListConfigItemValidator(StringListConfigItem* item) : item_(item) {}
    StringListConfigItemValidator(const StringListConfigItemValidator& other) = default;
    StringListConfigItemValidator& operator=(const StringListConfigItemValidator&) = delete;

    wxObject* Clone() const override { return new StringListConfigItemValidator(*this); }
    bool Validate(wxWindow* parent) override;
    bool TransferToWindow() override;
    bool TransferFromWindow() override;

private:
    bool controlText(wxString& text) const;

    StringListConfigItem* item_ = nullptr;

    wxDECLARE_DYNAMIC_CLASS(StringListConfigItemValidator);
};

// The text of a control as the validators take it: a check box as "1" or "0", a text control's
// value, the selected string of a choice or list box. False for a control of another kind.
bool controlText(wxWindow* control, wxString& text);
// Puts such a text into a control as a program does, without the event a user's change sends
// (a check box is checked for anything but "0"). False for a control of another kind.
bool showControlText(wxWindow* control, const wxString& text);

// A new validator of the item's class (the caller owns it); null for an item of another class.
wxValidator* createItemValidator(ConfigurationItem& item);

// Attaches the item's own validator to the control (the control keeps a copy). False when the
// item or the control is missing or no validator could be made.
bool bindItemValidator(ConfigurationItem* item, wxWindow* control);
