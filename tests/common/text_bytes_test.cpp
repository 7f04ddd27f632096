/*
 * Checks the conversion between bytes and wxString, the trimming of both forms, and an output
 * stream that collects its bytes in memory. The trimming test takes the text version as the
 * measure for the byte version, so the two have to change together.
 */
#include <string>

#include <gtest/gtest.h>
#include <wx/string.h>

#include "common/byte_output_stream.h"
#include "common/line_reader.h"
#include "support/wx_print.h"

// Files and the device hold one byte per character: every byte comes back as it went in, and the
// text made of it compares and trims like the bytes.

namespace {

std::string everyByte()
{
    std::string bytes;
    // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would never
    // end.
    for (int value = 0; value < 256; ++value)
        bytes += static_cast<char>(value);
    return bytes;
}

TEST(TextBytes, EveryByteIsTheCharacterOfItsNumberAndBack)
{
    const std::string bytes = everyByte();
    // The length has to be passed: the first byte is NUL, and read as a C string the text would be
    // empty.
    const wxString text = bytesToText(bytes.data(), bytes.size());
    ASSERT_EQ(text.length(), 256u) << "a NUL byte is a character like any other";
    for (int value = 0; value < 256; ++value)
        EXPECT_EQ(text[value].GetValue(), static_cast<wxUint32>(value)) << "byte " << value;
    EXPECT_EQ(textToBytes(text), bytes);

    std::string appended = "prefix=";
    appendBytes(appended, text);
    EXPECT_EQ(appended, "prefix=" + bytes);
}

TEST(TextBytes, CharactersBeyondOneByteBecomeQuestionMarks)
{
    // U+20AC does not fit in a byte and becomes '?', while U+00FF is the last character that does
    // and becomes 0xFF. The literal is split because the b would otherwise be read as another
    // digit of the hex escape.
    const wxString euroAndYDiaeresis = wxString::FromUTF8("a\xE2\x82\xAC"
                                                          "b\xC3\xBF");
    EXPECT_EQ(textToBytes(euroAndYDiaeresis), "a?b\xFF");
    EXPECT_EQ(bytesToText("", 0), wxString());
}

TEST(TextBytes, TrimmingBytesTrimsAsTheTextIsTrimmed)
{
    const std::string cases[] = {"", " ", "value", "value \t\r\n\v\f", "a b ", "\xA0", "\t\tlead"};
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        std::string trimmed = bytes;
        trimRightBytes(trimmed);
        EXPECT_EQ(bytesToText(trimmed.data(), trimmed.size()),
                  trimRight(bytesToText(bytes.data(), bytes.size())));
    }
    std::string blanks = " \t \r\n";
    trimRightBytes(blanks);
    EXPECT_EQ(blanks, "");
}

TEST(ByteOutputStream, KeepsEveryWriteInOrder)
{
    ByteOutputStream output;
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        const std::string line = "Route" + std::to_string(i) + "=1;2;3;4;\r\n";
        output.Write(line.data(), line.size());
        ASSERT_EQ(output.LastWrite(), line.size());
        expected += line;
    }
    // The explicit length carries the NUL through, which a C string would end at.
    output.Write("\0\xFF", 2);
    expected.append("\0\xFF", 2);
    EXPECT_TRUE(output.IsOk());
    EXPECT_EQ(output.bytes(), expected);
    EXPECT_EQ(output.GetLength(), static_cast<wxFileOffset>(expected.size()));
    EXPECT_EQ(output.TellO(), static_cast<wxFileOffset>(expected.size()));
}

} // namespace
