/*
 * Checks single configuration items: how integer, text and list items judge, store, report and
 * write their values. parseValue judges a text and stores it only when its second argument is
 * true; getErrorText turns the resulting status into a message, and the helper written gives the
 * line that would go into the file. Where several calls work on one item, the later ones rely on a
 * refused parse leaving the old value in place.
 */
#include <climits>
#include <memory>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "config/config_item.h"
#include "support/wx_print.h"

namespace {

// One input for the integer parser. The same status is expected from the call that only checks and
// from the one that stores.
struct ParseCase {
    const char* text;
    ConfigPoolStatus status;
    int stored; // value after parsing with store, when status is ConfigPoolStatus::noError
};

// Gives the line an item writes, its CR LF included. The length is passed because the stream's
// buffer has no terminating NUL, and ISO 8859-1 turns each byte into one character, so what is
// compared is exactly the bytes written.
wxString written(const ConfigurationItem& item)
{
    wxMemoryOutputStream out;
    EXPECT_EQ(item.writeToStream(out), ConfigPoolStatus::noError);
    wxString text(static_cast<const char*>(out.GetOutputStreamBuffer()->GetBufferStart()), wxConvISO8859_1,
                  out.GetLength());
    return text;
}

// Blanks are accepted after the number but not before it. Text without digits, empty or a lone
// sign, counts as 0, and a leading zero does not mean octal: "0255" is 255. A number too long for
// an int is out of range, not badly written.
TEST(IntConfigItem, ParsesDecimalTextWithinTheRange)
{
    const ParseCase cases[] = {
        {"12", ConfigPoolStatus::noError, 12},      {"12 ", ConfigPoolStatus::noError, 12},     {"12\t\r", ConfigPoolStatus::noError, 12},
        {" 12", ConfigPoolStatus::badValue, 0},     {"0x10", ConfigPoolStatus::badValue, 0},    {"1.5", ConfigPoolStatus::badValue, 0},
        {"12a", ConfigPoolStatus::badValue, 0},     {"256", ConfigPoolStatus::rangeError, 0},   {"-1", ConfigPoolStatus::rangeError, 0},
        {"", ConfigPoolStatus::noError, 0},         {"-", ConfigPoolStatus::noError, 0},        {"+", ConfigPoolStatus::noError, 0},
        {"+255", ConfigPoolStatus::noError, 255},   {"0255", ConfigPoolStatus::noError, 255},
        {"99999999999999999999999", ConfigPoolStatus::rangeError, 0},
        {"-99999999999999999999999", ConfigPoolStatus::rangeError, 0},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Each row gets a new item holding 7, a number no row parses to, so an unchanged value
        // cannot be mistaken for a stored one.
        IntConfigItem item("SID0", "channel 0 SID", 7, 0, 255);
        EXPECT_EQ(item.parseValue(c.text, false), c.status);
        int value = 0;
        EXPECT_EQ(item.getValue(value), 7) << "a check without store changes nothing";
        EXPECT_EQ(item.parseValue(c.text, true), c.status);
        EXPECT_EQ(item.getValue(value), c.status == ConfigPoolStatus::noError ? c.stored : 7)
            << "a failed parse keeps the old value";
    }
}

// After allowBlank(-1), blank text is stored as -1 although the range is 0 to 255, and -1 reads
// and writes as empty text again. Without that call empty text would become 0, as in the test
// above.
TEST(IntConfigItem, BlankValueStandsForEmptyText)
{
    IntConfigItem item("EOMChar0", "channel 0 EOM character", 13, 0, 255);
    item.allowBlank(-1);
    int value = 0;
    for (const char* blank : {"", "   "}) {
        SCOPED_TRACE(blank);
        // 13 is put back for each round; otherwise the second blank would find -1 already there
        // and prove nothing.
        item.setValue(13);
        EXPECT_EQ(item.parseValue(blank, true), ConfigPoolStatus::noError);
        EXPECT_EQ(item.getValue(value), -1);
    }
    // The text starts as "x" so that the empty result has to come from the item.
    wxString text = "x";
    EXPECT_EQ(item.getValue(text), "");
    EXPECT_EQ(written(item), "EOMChar0=\r\n");
    EXPECT_EQ(item.getErrorText(ConfigPoolStatus::rangeError),
              "channel 0 EOM character is out of range.\nIt must be a number between 0 and 255 or leave it blank");

    item.setValue(13);
    EXPECT_EQ(item.getValue(text), "13");
    EXPECT_EQ(written(item), "EOMChar0=13\r\n");
}

// The range applies to parsed text, not to the value an item is built with: 0 is held and written
// although the range is 1 to 1, while the same 0 is refused when it arrives as text.
TEST(IntConfigItem, InitialValueIsNotCheckedAgainstTheRange)
{
    IntConfigItem item("FileFormat", "file format version", 0, 1, 1);
    int value = -5;
    EXPECT_EQ(item.getValue(value), 0);
    EXPECT_EQ(written(item), "FileFormat=0\r\n");
    EXPECT_EQ(item.parseValue("0", true), ConfigPoolStatus::rangeError);
}

TEST(IntConfigItem, MessagesNameTheDescription)
{
    IntConfigItem item("SID3", "channel 3 SID", 0, 0, 255);
    EXPECT_EQ(item.getErrorText(ConfigPoolStatus::badValue), "Value for channel 3 SID is not a valid number");
    EXPECT_EQ(item.getErrorText(ConfigPoolStatus::rangeError),
              "channel 3 SID is out of range.\nIt must be a number between 0 and 255");
    // A status that is no fault of the entered value gives an empty message.
    EXPECT_EQ(item.getErrorText(ConfigPoolStatus::noError), "");
    EXPECT_EQ(item.getErrorText(ConfigPoolStatus::streamError), "");
}

TEST(IntConfigItem, RangeMessageWritesAnyLimitInDecimal)
{
    struct Case {
        int minimum;
        int maximum;
        const char* text;
    };
    // INT_MIN is the hard case: its magnitude, 2147483648, is one more than an int can hold, so
    // negating it before writing the digits would overflow.
    const Case cases[] = {
        {-40, 9, "x is out of range.\nIt must be a number between -40 and 9"},
        {INT_MIN, INT_MAX, "x is out of range.\nIt must be a number between -2147483648 and 2147483647"},
        {-1, 1000000, "x is out of range.\nIt must be a number between -1 and 1000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        IntConfigItem item("X", "x", 0, c.minimum, c.maximum);
        EXPECT_EQ(item.getErrorText(ConfigPoolStatus::rangeError), c.text);
    }
}

// Lines up to 128 bytes are put together on the stack, longer ones in a string of their own.
TEST(StringConfigItem, LinesOfAnyLengthAreWrittenWhole)
{
    const wxString key = "Description"; // with '=' and CR LF, a value of 114 makes 128 bytes
    // The key, '=' and CR LF take 14 bytes, so 113, 114 and 115 make lines of 127, 128 and 129
    // bytes, on both sides of the limit. 0 and 255 are the ends of the item's own length range.
    for (size_t length : {0u, 113u, 114u, 115u, 255u}) {
        SCOPED_TRACE(length);
        StringConfigItem item(key, "configuration description", "", 0, 255);
        wxString value(wxUniChar('v'), length);
        // An empty value has no last character, and length - 1 would wrap round to a huge index
        // because size_t is unsigned.
        if (length > 0)
            value[length - 1] = wxUniChar(0x142); // beyond one byte: written as '?'
        item.setValue(value);
        wxString expected = key + "=" + wxString(wxUniChar('v'), length);
        if (length > 0)
            expected[expected.length() - 1] = '?';
        EXPECT_EQ(written(item), expected + "\r\n");
    }
}

TEST(StringConfigItem, LengthIsCheckedAfterLineBreakMarkersBecomeBreaks)
{
    StringConfigItem item("Serial", "device serial number", "", 0, 6);
    EXPECT_EQ(item.parseValue("1234567", true), ConfigPoolStatus::rangeError);
    EXPECT_EQ(item.getErrorText(ConfigPoolStatus::rangeError), "device serial number must be between 0 and 6 characters long.");
    // With no pattern set, a bad value is described by the length rule as well.
    EXPECT_EQ(item.getErrorText(ConfigPoolStatus::badValue), "device serial number must be between 0 and 6 characters long.");

    // Each marker counts as one character once it is a line break.
    EXPECT_EQ(item.parseValue("a^_@@_^b^_@@_^cde", true), ConfigPoolStatus::rangeError);
    // Two breaks and the letters a to d make 6 characters, which just fits; the e in the line
    // before made 7. Written to the file the value is longer than 6 again, since each break goes
    // back to its marker.
    EXPECT_EQ(item.parseValue("a^_@@_^b^_@@_^cd", true), ConfigPoolStatus::noError);
    wxString value;
    EXPECT_EQ(item.getValue(value), "a\nb\ncd");
    EXPECT_EQ(written(item), "Serial=a^_@@_^b^_@@_^cd\r\n");
}

// A CR written as it is would end the line on reading and make the rest of the value a line of
// its own; every form of line break is written as the marker.
TEST(StringConfigItem, EveryLineBreakIsWrittenAsTheMarker)
{
    StringConfigItem item("Description", "configuration description", "", 0, 255);
    // CR LF counts as one break, but LF CR as two, which is why two markers stand between d and e.
    item.setValue(wxString("a\rb\nc\r\nd\n\re"));
    EXPECT_EQ(written(item), "Description=a^_@@_^b^_@@_^c^_@@_^d^_@@_^^_@@_^e\r\n");
}

TEST(StringConfigItem, PatternMatchesAnywhereInTheText)
{
    StringConfigItem item("CheckSum", "file checksum", "", 0, 255);
    // The second alternative has no anchors, so four letters or digits in a row anywhere are
    // enough: "xx12345" passes, while "12-4" has no more than two together. The first alternative
    // lets the empty text through.
    item.setPattern("(^$)|([0-9a-zA-Z]{4})", "Expected a 32-bit hexadecimal number", 0);
    const struct {
        const char* text;
        ConfigPoolStatus status;
    } cases[] = {
        {"", ConfigPoolStatus::noError}, {"1a2B", ConfigPoolStatus::noError}, {"xx12345", ConfigPoolStatus::noError},
        {"12-4", ConfigPoolStatus::badValue}, {"abc", ConfigPoolStatus::badValue}, {"a-b-c-d", ConfigPoolStatus::badValue},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(item.parseValue(c.text, false), c.status);
    }
    EXPECT_EQ(item.getErrorText(ConfigPoolStatus::badValue), "file checksum is badly formatted. Expected a 32-bit hexadecimal number");
}

// The copy takes over the key, the value and the pattern, but not the inactive state of the
// original.
TEST(StringConfigItem, CloneIsActiveAndHasItsOwnPattern)
{
    StringConfigItem item("CheckSum", "file checksum", "ab12", 0, 255);
    item.setPattern("^[0-9a-f]{4}$", "help", 0);
    item.setActive(false);
    // The caller owns the object clone returns, so it goes straight into a unique_ptr.
    std::unique_ptr<ConfigurationItem> copy(item.clone());
    EXPECT_TRUE(copy->isActive());
    EXPECT_EQ(copy->getKey(), "CheckSum");
    EXPECT_EQ(copy->parseValue("zz", false), ConfigPoolStatus::badValue);
    EXPECT_EQ(copy->parseValue("beef", false), ConfigPoolStatus::noError);
    wxString value;
    EXPECT_EQ(copy->getValue(value), "ab12");
}

TEST(StringListConfigItem, AcceptsOnlyExactChoices)
{
    wxArrayString parities;
    for (const char* p : {"None", "Even", "Odd"})
        parities.Add(p);
    StringListConfigItem item("Parity2", "channel 2 parity", "None", parities);
    // Case and trailing blanks count here, unlike the blanks after an integer. A text that is not
    // among the choices is a range error, not a bad value.
    EXPECT_EQ(item.parseValue("none", true), ConfigPoolStatus::rangeError);
    EXPECT_EQ(item.parseValue("Odd ", true), ConfigPoolStatus::rangeError);
    EXPECT_EQ(item.parseValue("Even", true), ConfigPoolStatus::noError);
    wxString value;
    EXPECT_EQ(item.getValue(value), "Even");
    EXPECT_EQ(item.getErrorText(ConfigPoolStatus::rangeError), "Value specified for channel 2 parity is not allowed.");
    EXPECT_EQ(item.getErrorText(ConfigPoolStatus::badValue), "Value specified for channel 2 parity is not allowed.");
    EXPECT_EQ(item.getErrorText(ConfigPoolStatus::noError), "");
    EXPECT_EQ(written(item), "Parity2=Even\r\n");
}

// The getters and setters are overloaded by type, and one that does not suit the item is ignored
// without an error: the setter changes nothing, and the getter hands back the caller's own 1.25 or
// 42. Even the text "9" does not reach an integer item through setValue; text goes in through
// parseValue.
TEST(ConfigurationItem, TypedAccessOfTheWrongKindDoesNothing)
{
    IntConfigItem number("SID0", "channel 0 SID", 5, 0, 255);
    number.setValue(wxString("9"));
    number.setValue(2.5);
    int value = 0;
    EXPECT_EQ(number.getValue(value), 5);
    double real = 1.25;
    EXPECT_EQ(number.getValue(real), 1.25);

    StringConfigItem text("Name0", "channel 0 name", "abc", 0, 80);
    text.setValue(7);
    int untouched = 42;
    EXPECT_EQ(text.getValue(untouched), 42);
    wxString current;
    EXPECT_EQ(text.getValue(current), "abc");
}

// A new item counts as unmodified whatever value it was built with.
TEST(ConfigurationItem, ModifiedFollowsTheSavedValue)
{
    IntConfigItem item("SID0", "channel 0 SID", 5, 0, 255);
    EXPECT_FALSE(item.isModified());
    item.setValue(6);
    EXPECT_TRUE(item.isModified());
    item.setUnmodified();
    EXPECT_FALSE(item.isModified());
}

TEST(ConfigurationItem, ClassesAreCreatableByName)
{
    // wxWidgets creates these from their names through its run-time class information, so each has
    // to be registered and constructible without arguments.
    for (const char* name : {"IntConfigItem", "StringConfigItem", "StringListConfigItem", "ConfigurationPool"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<wxObject> object(wxCreateDynamicObject(name));
        ASSERT_TRUE(object);
        EXPECT_EQ(object->GetClassInfo()->GetClassName(), wxString(name));
    }
    // The base class cannot be created by name, yet it is registered too, so the derived classes
    // can be recognised as its kind.
    EXPECT_EQ(wxCreateDynamicObject("ConfigurationItem"), nullptr);
    EXPECT_TRUE(wxClassInfo::FindClass("IntConfigItem")->IsKindOf(wxClassInfo::FindClass("ConfigurationItem")));
}

} // namespace
