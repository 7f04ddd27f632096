#pragma once

#include <memory>

#include <wx/arrstr.h>
#include <wx/object.h>
#include <wx/regex.h>
#include <wx/stream.h>
#include <wx/string.h>

#include "config/config_status.h"

class IntConfigItem;
class StringConfigItem;
class StringListConfigItem;

// One typed setting of a router configuration, found by its key. It checks and stores values
// given as text, writes itself as one "key=value" line, names itself in messages by its
// lower-case description, and makes the validator that binds it to a control.
class ConfigurationItem : public wxObject {
public:
    ConfigurationItem(const wxString& key, const wxString& description);
    ~ConfigurationItem() override = default;

    virtual ConfigurationItem* clone() const = 0;
    virtual ConfigPoolStatus parseValue(const wxString& text, bool store) = 0;
    virtual bool isModified() const = 0;
    virtual void setUnmodified() = 0;
    virtual ConfigPoolStatus writeToStream(wxOutputStream& output) const = 0;
    virtual wxString getErrorText(ConfigPoolStatus status) const;

    // Typed access through the base type: a call that does not match the item's kind does
    // nothing (setters) or leaves the out-parameter unchanged (getters).
    virtual void setValue(int value);
    virtual void setValue(double value);
    virtual void setValue(const wxString& value);
    void setValue(const char* value) { setValue(wxString(value)); }
    virtual int& getValue(int& value) const;
    virtual double& getValue(double& value) const;
    virtual wxString& getValue(wxString& value) const;

    wxString getKey() const { return key_; }
    const wxString& getDescription() const { return description_; }
    bool isActive() const { return active_; }
    void setActive(bool active) { active_ = active; }

protected:
    ConfigurationItem() = default;
    ConfigPoolStatus writeLine(wxOutputStream& output, const wxString& valueText) const;

    wxString key_;
    wxString description_;
    bool active_ = true;

    wxDECLARE_ABSTRACT_CLASS(ConfigurationItem);
};

// A signed 32-bit integer with an inclusive range, optionally allowing a blank value that
// stands for "not set" and is written and shown as empty text.
class IntConfigItem : public ConfigurationItem {
public:
    IntConfigItem(const wxString& key, const wxString& description, int initial, int minimum,
                  int maximum);
    IntConfigItem() = default; // for creation by class name only

    void allowBlank(int blankValue);
    bool isBlankAllowed() const { return blankAllowed_; }
    int getBlankValue() const { return blankValue_; }
    bool isInRange(long value) const { return minimum_ <= value && value <= maximum_; }
    int getMinimum() const { return minimum_; }
    int getMaximum() const { return maximum_; }

    ConfigurationItem* clone() const override;
    ConfigPoolStatus parseValue(const wxString& text, bool store) override;
    bool isModified() const override { return value_ != savedValue_; }
    void setUnmodified() override { savedValue_ = value_; }
    ConfigPoolStatus writeToStream(wxOutputStream& output) const override;
    wxString getErrorText(ConfigPoolStatus status) const override;

    using ConfigurationItem::getValue;
    using ConfigurationItem::setValue;
    void setValue(int value) override { value_ = value; }
    int& getValue(int& value) const override;
    wxString& getValue(wxString& value) const override;

private:
    bool holdsBlank() const { return blankAllowed_ && value_ == blankValue_; }

    int value_ = 0;
    int savedValue_ = 0;
    int minimum_ = 0;
    int maximum_ = 0;
    bool blankAllowed_ = false;
    int blankValue_ = 0;

    wxDECLARE_DYNAMIC_CLASS(IntConfigItem);
};

// A text with inclusive length limits and an optional regular expression that must match
// somewhere in it. Line breaks are stored as "\n" and written as the marker "^_@@_^".
class StringConfigItem : public ConfigurationItem {
public:
    StringConfigItem(const wxString& key, const wxString& description, const wxString& initial,
                     int minimumLength, int maximumLength);
    StringConfigItem() = default; // for creation by class name only
    StringConfigItem(const StringConfigItem& other);
    StringConfigItem& operator=(const StringConfigItem&) = delete;

    // flags are the toolkit's regular-expression flags; 0 means extended syntax.
    void setPattern(const wxString& pattern, const wxString& helpText, int flags = 0);
    bool isLengthValid(const wxString& text) const;
    int getMinimumLength() const { return minimumLength_; }
    int getMaximumLength() const { return maximumLength_; }

    ConfigurationItem* clone() const override;
    ConfigPoolStatus parseValue(const wxString& text, bool store) override;
    bool isModified() const override { return value_ != savedValue_; }
    void setUnmodified() override { savedValue_ = value_; }
    ConfigPoolStatus writeToStream(wxOutputStream& output) const override;
    wxString getErrorText(ConfigPoolStatus status) const override;

    using ConfigurationItem::getValue;
    using ConfigurationItem::setValue;
    void setValue(const wxString& value) override { value_ = value; }
    wxString& getValue(wxString& value) const override;

private:
    wxString value_;
    wxString savedValue_;
    int minimumLength_ = 0;
    int maximumLength_ = 0;
    std::unique_ptr<wxRegEx> pattern_;
    wxString patternText_;
    int patternFlags_ = 0;
    bool hasPattern_ = false;
    wxString patternHelp_;

    wxDECLARE_DYNAMIC_CLASS(StringConfigItem);
};

// A text that must be one of a list of choices, compared exactly.
class StringListConfigItem : public ConfigurationItem {
public:
    StringListConfigItem(const wxString& key, const wxString& description,
                         const wxString& initial, const wxArrayString& choices);
    StringListConfigItem() = default; // for creation by class name only

    const wxArrayString& getChoices() const { return choices_; }
    void setChoices(const wxArrayString& choices) { choices_ = choices; }
    bool isAllowed(const wxString& text) const { return choices_.Index(text, true) != wxNOT_FOUND; }

    ConfigurationItem* clone() const override;
    ConfigPoolStatus parseValue(const wxString& text, bool store) override;
    bool isModified() const override { return value_ != savedValue_; }
    void setUnmodified() override { savedValue_ = value_; }
    ConfigPoolStatus writeToStream(wxOutputStream& output) const override;
    wxString getErrorText(ConfigPoolStatus status) const override;

    using ConfigurationItem::getValue;
    using ConfigurationItem::setValue;
    void setValue(const wxString& value) override { value_ = value; }
    wxString& getValue(wxString& value) const override;

private:
    wxString value_;
    wxString savedValue_;
    wxArrayString choices_;

    wxDECLARE_DYNAMIC_CLASS(StringListConfigItem);
};

