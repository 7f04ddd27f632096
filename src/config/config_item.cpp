/*
 * Holds the kinds of configuration item: numbers, free texts and texts from a list of choices. A
 * text comes in through parseValue, which checks it and stores it only when asked; the status it
 * returns goes to getErrorText of the same item for the user's message. On the way out
 * writeToStream makes the value a text and writeLine sends it as one "key=value" line. What a text
 * item changes on writing, its parseValue turns back on reading, so the two must be changed
 * together.
 */
#include "config/config_item.h"

#include <cerrno>
#include <cstdlib>
#include <cwchar>
#include <string>

#include <wx/log.h>

#include "common/line_reader.h"
#include "config/message_text.h"

namespace {

// Stands in a file for a line break inside a value, since a real one would end the item's line.
const wxString kLineBreakMarker = "^_@@_^";

// An optional sign followed only by decimal digits; the empty text and a sign alone pass and
// read as 0.
bool isSignedDecimal(const wxString& text)
{
    size_t i = 0;
    if (i < text.length() && (text[i] == '+' || text[i] == '-'))
        ++i;
    for (; i < text.length(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
    }
    return true;
}

// Base-10 conversion that saturates at the limits of long instead of wrapping.
long toSaturatedLong(const wxString& text)
{
    errno = 0;
    return std::wcstol(text.wc_str(), nullptr, 10);
}

void traceUnknownStatus(ConfigPoolStatus status)
{
    wxLogDebug("Unknown status code = %d (%s)", static_cast<int>(status), statusName(status));
}

} // namespace

wxString statusName(ConfigPoolStatus status)
{
    switch (status) {
    case ConfigPoolStatus::noError: return "noError";
    case ConfigPoolStatus::incompleteRead: return "incompleteRead";
    case ConfigPoolStatus::error: return "error";
    case ConfigPoolStatus::badValue: return "badValue";
    case ConfigPoolStatus::rangeError: return "rangeError";
    case ConfigPoolStatus::streamError: return "streamError";
    default: return "Unknown Error";
    }
}

// ---------------------------------------------------------------------------------------------
// ConfigurationItem

wxIMPLEMENT_ABSTRACT_CLASS(ConfigurationItem, wxObject);

ConfigurationItem::ConfigurationItem(const wxString& key, const wxString& description)
    : key_(key), description_(description)
{
}

wxString ConfigurationItem::getErrorText(ConfigPoolStatus status) const
{
    switch (status) {
    case ConfigPoolStatus::badValue: return joinMessage({L"Type of value given for ", description_, L" is incorrect."});
    case ConfigPoolStatus::rangeError: return joinMessage({description_, L" is out of range."});
    default: return wxString();
    }
}

// Defaults for value types an item does not deal in: setting does nothing, and getting hands back
// the caller's variable unchanged, so whatever it held before the call serves as the fallback.
void ConfigurationItem::setValue(int) {}
void ConfigurationItem::setValue(double) {}
void ConfigurationItem::setValue(const wxString&) {}
int& ConfigurationItem::getValue(int& value) const { return value; }
double& ConfigurationItem::getValue(double& value) const { return value; }
wxString& ConfigurationItem::getValue(wxString& value) const { return value; }

ConfigPoolStatus ConfigurationItem::writeLine(wxOutputStream& output, const wxString& valueText) const
{
    // Most lines fit a buffer on the stack; only a longer one costs an allocation. The line goes
    // out in one write, so that a file gets it whole or reports the failure.
    const std::size_t length = key_.length() + valueText.length() + 3;
    char shortLine[128];
    std::string longLine;
    char* line = shortLine;
    // A line of exactly 128 bytes still fits the stack buffer.
    if (length > sizeof shortLine) {
        longLine.resize(length);
        line = &longLine[0];
    }
    char* end = copyBytes(key_, line);
    *end++ = '=';
    end = copyBytes(valueText, end);
    *end++ = '\r';
    *end++ = '\n';
    output.Write(line, length);
    // The byte count is checked besides the error state, so that a line taken only in part is
    // reported as a failure too.
    return output.GetLastError() == wxSTREAM_NO_ERROR && output.LastWrite() == length
               ? ConfigPoolStatus::noError
               : ConfigPoolStatus::streamError;
}

// ---------------------------------------------------------------------------------------------
// IntConfigItem

wxIMPLEMENT_DYNAMIC_CLASS(IntConfigItem, ConfigurationItem);

// The initial value is not checked against the limits; whoever builds the item must give one that
// fits.
IntConfigItem::IntConfigItem(const wxString& key, const wxString& description, int initial,
                             int minimum, int maximum)
    : ConfigurationItem(key, description),
      value_(initial),
      savedValue_(initial),
      minimum_(minimum),
      maximum_(maximum)
{
}

// From here on a blank text is accepted and stored as blankValue. It skips the range check, so
// blankValue may lie outside the limits and need not take a number away from the user.
void IntConfigItem::allowBlank(int blankValue)
{
    blankAllowed_ = true;
    blankValue_ = blankValue;
}

// The copy is active even when its source is not, and belongs to the caller.
ConfigurationItem* IntConfigItem::clone() const
{
    auto* copy = new IntConfigItem(*this);
    copy->setActive(true);
    return copy;
}

ConfigPoolStatus IntConfigItem::parseValue(const wxString& text, bool store)
{
    // A number read from a file ends in a digit, and only another text is trimmed, which copies it.
    const bool endsInDigit = !text.empty() && text.Last() >= '0' && text.Last() <= '9';
    const wxString trimmedCopy = endsInDigit ? wxString() : trimRight(text);
    // Refers to one of two strings that both live until the method returns, so the usual case
    // needs no copy.
    const wxString& trimmed = endsInDigit ? text : trimmedCopy;
    // Must come before the digit test, which lets an empty text pass as 0. Where blank is not
    // allowed, an empty text is therefore judged as the number 0 against the limits.
    if (blankAllowed_ && trimmed.empty()) {
        if (store)
            value_ = blankValue_;
        return ConfigPoolStatus::noError;
    }
    if (!isSignedDecimal(trimmed))
        return ConfigPoolStatus::badValue;
    const long number = toSaturatedLong(trimmed);
    // The check is made on the long, before the cast: with a 64-bit long, 4294967297 cast to a
    // 32-bit int first would turn into 1 and could pass.
    if (!isInRange(number))
        return ConfigPoolStatus::rangeError;
    if (store)
        value_ = static_cast<int>(number);
    return ConfigPoolStatus::noError;
}

ConfigPoolStatus IntConfigItem::writeToStream(wxOutputStream& output) const
{
    return writeLine(output, holdsBlank() ? wxString() : bytesToText(std::to_string(value_)));
}

wxString IntConfigItem::getErrorText(ConfigPoolStatus status) const
{
    switch (status) {
    case ConfigPoolStatus::badValue:
        return joinMessage({L"Value for ", description_, L" is not a valid number"});
    case ConfigPoolStatus::rangeError:
        return joinMessage({description_, L" is out of range.\nIt must be a number between ", minimum_, L" and ",
                            maximum_, blankAllowed_ ? L" or leave it blank" : L""});
    default:
        return wxString();
    }
}

// The result is the caller's own variable, not the item's field, so writing through it does not
// change the item.
int& IntConfigItem::getValue(int& value) const
{
    value = value_;
    return value;
}

wxString& IntConfigItem::getValue(wxString& value) const
{
    // Must give the same text as writeToStream, so that a shown value and a saved one agree, blank
    // included.
    value = holdsBlank() ? wxString() : bytesToText(std::to_string(value_));
    return value;
}

// ---------------------------------------------------------------------------------------------
// StringConfigItem

wxIMPLEMENT_DYNAMIC_CLASS(StringConfigItem, ConfigurationItem);

StringConfigItem::StringConfigItem(const wxString& key, const wxString& description,
                                   const wxString& initial, int minimumLength, int maximumLength)
    : ConfigurationItem(key, description),
      value_(initial),
      savedValue_(initial),
      minimumLength_(minimumLength),
      maximumLength_(maximumLength)
{
}

// Written by hand because the compiled pattern sits in a unique_ptr, which cannot be copied. A
// field added to the class has to be added here as well, or clones lose it.
StringConfigItem::StringConfigItem(const StringConfigItem& other)
    : ConfigurationItem(other.key_, other.description_),
      value_(other.value_),
      savedValue_(other.savedValue_),
      minimumLength_(other.minimumLength_),
      maximumLength_(other.maximumLength_),
      patternText_(other.patternText_),
      patternFlags_(other.patternFlags_),
      hasPattern_(other.hasPattern_),
      patternHelp_(other.patternHelp_)
{
    // The base constructor used above takes only the key and description, so the base's flag is
    // copied separately. The pattern is compiled anew from its text and flags, which gives each
    // copy its own.
    active_ = other.active_;
    if (hasPattern_)
        pattern_ = std::make_unique<wxRegEx>(patternText_, patternFlags_);
}

// The text and flags are kept beside the compiled pattern for the copy constructor. A pattern that
// does not compile is not reported here; parseValue then answers badValue for every text.
void StringConfigItem::setPattern(const wxString& pattern, const wxString& helpText, int flags)
{
    pattern_ = std::make_unique<wxRegEx>(pattern, flags);
    patternText_ = pattern;
    patternHelp_ = helpText;
    patternFlags_ = flags;
    hasPattern_ = true;
}

bool StringConfigItem::isLengthValid(const wxString& text) const
{
    const long length = static_cast<long>(text.length());
    // Both limits are included, so equal ones demand an exact length.
    return minimumLength_ <= length && length <= maximumLength_;
}

ConfigurationItem* StringConfigItem::clone() const
{
    auto* copy = new StringConfigItem(*this);
    copy->setActive(true);
    return copy;
}

ConfigPoolStatus StringConfigItem::parseValue(const wxString& text, bool store)
{
    // Most texts hold no line break marker and are taken as they are, without a copy.
    wxString unmarked;
    // Markers are turned back before the checks, so each counts as one character: "ab^_@@_^cd" has
    // 10 characters but is measured as 5.
    const bool marked = text.find(kLineBreakMarker) != wxString::npos;
    if (marked) {
        unmarked = text;
        unmarked.Replace(kLineBreakMarker, L"\n");
    }
    const wxString& converted = marked ? unmarked : text;
    // The pattern is tried before the length, so a text that fails both is called badly formatted.
    // Matches() also finds a match inside a longer text; a pattern meant for the whole value needs
    // its own anchors.
    if (hasPattern_ && !(pattern_ && pattern_->IsValid() && pattern_->Matches(converted)))
        return ConfigPoolStatus::badValue;
    if (!isLengthValid(converted))
        return ConfigPoolStatus::rangeError;
    if (store)
        value_ = converted;
    return ConfigPoolStatus::noError;
}

ConfigPoolStatus StringConfigItem::writeToStream(wxOutputStream& output) const
{
    // Every line break is written as the marker, whatever its form: a CR (alone or before a LF)
    // written as it is would end the line there on reading, and the rest of the value would read
    // as a line of its own.
    if (value_.find_first_of(L"\r\n") == wxString::npos)
        return writeLine(output, value_);
    wxString text = value_;
    // The pairs go first: otherwise the CR and the LF of "a\r\nb" would each become a marker, and
    // one line break would be read back as two. After a save and a load every break is a plain LF.
    text.Replace(L"\r\n", L"\n");
    text.Replace(L"\r", L"\n");
    text.Replace(L"\n", kLineBreakMarker);
    return writeLine(output, text);
}

wxString StringConfigItem::getErrorText(ConfigPoolStatus status) const
{
    switch (status) {
    case ConfigPoolStatus::noError:
        return wxString();
    case ConfigPoolStatus::badValue:
        if (hasPattern_)
            return joinMessage({description_, L" is badly formatted. ", patternHelp_});
        // With no pattern set there is no format to explain, so the length limits are given
        // instead.
        [[fallthrough]];
    case ConfigPoolStatus::rangeError:
        return joinMessage({description_, L" must be between ", minimumLength_, L" and ", maximumLength_,
                            L" characters long."});
    default:
        traceUnknownStatus(status);
        return wxString();
    }
}

wxString& StringConfigItem::getValue(wxString& value) const
{
    value = value_;
    return value;
}

// ---------------------------------------------------------------------------------------------
// StringListConfigItem

wxIMPLEMENT_DYNAMIC_CLASS(StringListConfigItem, ConfigurationItem);

// The initial value is taken without being looked up among the choices.
StringListConfigItem::StringListConfigItem(const wxString& key, const wxString& description,
                                           const wxString& initial, const wxArrayString& choices)
    : ConfigurationItem(key, description), value_(initial), savedValue_(initial), choices_(choices)
{
}

ConfigurationItem* StringListConfigItem::clone() const
{
    auto* copy = new StringListConfigItem(*this);
    copy->setActive(true);
    return copy;
}

ConfigPoolStatus StringListConfigItem::parseValue(const wxString& text, bool store)
{
    // The text is tested and stored as it comes, without the trimming of numbers or the marker
    // handling of free texts. A refusal is a rangeError here, never a badValue.
    if (!isAllowed(text))
        return ConfigPoolStatus::rangeError;
    if (store)
        value_ = text;
    return ConfigPoolStatus::noError;
}

ConfigPoolStatus StringListConfigItem::writeToStream(wxOutputStream& output) const
{
    // No marker is put in here, so a choice must not contain a line break: the rest of it would be
    // read as another line.
    return writeLine(output, value_);
}

wxString StringListConfigItem::getErrorText(ConfigPoolStatus status) const
{
    switch (status) {
    case ConfigPoolStatus::noError:
        return wxString();
    // Both statuses share one message, so a caller need not know which of them this kind returns.
    case ConfigPoolStatus::badValue:
    case ConfigPoolStatus::rangeError:
        return joinMessage({L"Value specified for ", description_, L" is not allowed."});
    default:
        traceUnknownStatus(status);
        return wxString();
    }
}

wxString& StringListConfigItem::getValue(wxString& value) const
{
    value = value_;
    return value;
}
