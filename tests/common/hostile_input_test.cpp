/*
 * Feeds line reading, file opening and text display with input at and past their limits. Two
 * streams made here drive LineReader: one has no end and counts what it gives, which shows whether
 * reading stopped; the other reports a length unrelated to its contents. When readLineBytes
 * returns false, limit() and failed() tell a crossed bound or an error from a plain end of input.
 * The display tests run tables of input and expected output, and check conversions in both
 * directions where nothing may be lost.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <wx/file.h>
#include <wx/mstream.h>

#include "common/display_text.h"
#include "common/input_file.h"
#include "common/line_reader.h"
#include "common/seam_helpers.h"
#include "support/temp_dir.h"
#include "support/wx_print.h"

// Input from outside on its way in: lines within bounds, only regular files opened, and what is
// shown of it made harmless.

namespace {

// A stream that never ends: a prefix, then one byte repeated, counting every byte handed out.
class EndlessStream : public wxInputStream {
public:
    EndlessStream(std::string prefix, char filler) : prefix_(std::move(prefix)), filler_(filler) {}
    unsigned long long handedOut() const { return handedOut_; }

protected:
    // Fills the whole request each time and sets no end or error, so only the reader's own bounds
    // can stop a loop over this stream.
    size_t OnSysRead(void* buffer, size_t size) override
    {
        auto* out = static_cast<char*>(buffer);
        for (size_t i = 0; i < size; ++i, ++handedOut_)
            out[i] = handedOut_ < prefix_.size() ? prefix_[handedOut_] : filler_;
        return size;
    }

private:
    std::string prefix_;
    char filler_;
    // Both the count and the position in the prefix, so a prefix longer than one request continues
    // in the next.
    unsigned long long handedOut_ = 0;
};

LineLimits limits(std::size_t longestLine, unsigned long long largestTotal)
{
    LineLimits bounds;
    bounds.longestLine = longestLine;
    bounds.largestTotal = largestTotal;
    return bounds;
}

TEST(LineReaderBounds, EndlessLineStopsAtItsBoundWithoutReadingOn)
{
    EndlessStream input("first\r\n", 'a');
    // The total of 2^40 bytes is out of reach here, which leaves the line bound of 4096 as the one
    // that must stop the reading.
    LineReader reader(input, limits(4096, 1ULL << 40));
    std::string line;
    ASSERT_TRUE(reader.readLineBytes(line));
    EXPECT_EQ(line, "first");
    EXPECT_FALSE(reader.readLineBytes(line));
    EXPECT_EQ(reader.limit(), LineReader::Limit::longLine);
    // A crossed bound looks like the end of the input to a caller, although the stream has more to
    // give; limit() is what tells the two apart.
    EXPECT_TRUE(reader.atEnd());
    EXPECT_FALSE(reader.readLineBytes(line)) << "nothing more once a bound is crossed";
    // The count includes bytes fetched ahead in blocks, not only those examined, so up to 12288
    // are allowed for a line bound of 4096.
    EXPECT_LE(input.handedOut(), 3u * 4096) << "read on past the bound";
}

TEST(LineReaderBounds, EndlessShortLinesStopAtTheLargestTotal)
{
    // Each line is a single line feed, so 100000 bytes are exactly 100000 empty lines. Line ends
    // therefore count towards the total, though no line comes near its own bound.
    EndlessStream input("", '\n');
    LineReader reader(input, limits(4096, 100000));
    std::string line;
    int lines = 0;
    while (reader.readLineBytes(line))
        ++lines;
    EXPECT_EQ(lines, 100000);
    EXPECT_EQ(reader.limit(), LineReader::Limit::largeInput);
    EXPECT_LE(input.handedOut(), 100000u + 4096);
}

TEST(LineReaderBounds, InputExactlyAtItsBoundsReadsWhole)
{
    const std::string longest(100, 'x');
    // Four lines of 100 bytes with CR LF, CR, LF and no line end make 404 bytes. The total bound
    // is those 404, while the line bound of 100 leaves the line ends out.
    const std::string text = longest + "\r\n" + longest + "\r" + longest + "\n" + longest;
    wxMemoryInputStream input(text.data(), text.size());
    LineReader reader(input, limits(100, text.size()));
    std::string line;
    int lines = 0;
    while (reader.readLineBytes(line)) {
        EXPECT_EQ(line, longest);
        ++lines;
    }
    EXPECT_EQ(lines, 4);
    EXPECT_EQ(reader.limit(), LineReader::Limit::none);

    // The first stream has been read to its end, so the tighter bound needs a new one. With 99
    // allowed, the first line of 100 already fails.
    wxMemoryInputStream longer(text.data(), text.size());
    LineReader tight(longer, limits(99, text.size()));
    EXPECT_FALSE(tight.readLineBytes(line));
    EXPECT_EQ(tight.limit(), LineReader::Limit::longLine);
}

// Lines are taken a block at a time: a CR LF or a line that straddles two blocks is one line end
// or one line all the same.
TEST(LineReaderBounds, LineEndsAcrossBlocksCountOnce)
{
    // Around multiples of 4096: 4094 ends the CR LF just before the boundary, 4095 puts CR at
    // offset 4095 and LF at 4096, and 4096 starts the line end on the boundary. 8191 splits the
    // pair at the second boundary.
    for (const std::size_t at : {4094u, 4095u, 4096u, 8191u}) {
        SCOPED_TRACE(at);
        std::string text(at, 'p');
        text += "\r\nnext\rlast";
        wxMemoryInputStream input(text.data(), text.size());
        LineReader reader(input);
        std::string line;
        ASSERT_TRUE(reader.readLineBytes(line));
        EXPECT_EQ(line.size(), at);
        ASSERT_TRUE(reader.readLineBytes(line));
        EXPECT_EQ(line, "next");
        ASSERT_TRUE(reader.readLineBytes(line));
        EXPECT_EQ(line, "last");
        EXPECT_FALSE(reader.readLineBytes(line));
    }
}

// A stream that says it holds fewer bytes than it gives, as an archive member may.
class UnderstatedStream : public wxInputStream {
public:
    UnderstatedStream(std::string bytes, wxFileOffset claimed) : bytes_(std::move(bytes)), claimed_(claimed)
    {
    }
    // Only the claim is reported here; OnSysRead goes by the real bytes and does not look at it.
    wxFileOffset GetLength() const override { return claimed_; }

protected:
    size_t OnSysRead(void* buffer, size_t size) override
    {
        // given_ grows by no more than what is left, so the subtraction cannot wrap. A last,
        // partial read returns its bytes without an error; the end is flagged by the next read,
        // which finds nothing.
        const size_t n = std::min(size, bytes_.size() - given_);
        std::memcpy(buffer, bytes_.data() + given_, n);
        given_ += n;
        if (n == 0)
            m_lasterror = wxSTREAM_EOF;
        return n;
    }

private:
    std::string bytes_;
    wxFileOffset claimed_;
    size_t given_ = 0;
};

// A short input is read in a block of its own size; one that goes on past the size it claims is
// read whole all the same.
TEST(LineReaderBounds, InputLongerThanItSaysIsReadWhole)
{
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    for (const wxFileOffset claimed :
         {wxFileOffset{0}, wxFileOffset{3}, wxFileOffset{100}, wxFileOffset{5000}}) {
        SCOPED_TRACE(claimed);
        UnderstatedStream input(text, claimed);
        LineReader reader(input);
        std::string line;
        int lines = 0;
        // The number in each line must match the running count, so a line lost, repeated or cut at
        // the claimed size shows up at once.
        while (reader.readLineBytes(line))
            EXPECT_EQ(line, "line " + std::to_string(lines++));
        EXPECT_EQ(lines, 2000);
        EXPECT_FALSE(reader.failed());
    }
}

// ---- only regular files ----

// What every system refuses the same way; hostile_input_posix_test.cpp and
// hostile_input_windows_test.cpp hold the kinds of files only one of them has.
TEST(RegularFile, FoldersAndMissingFilesAreRefusedAndNamed)
{
    TempDir dir;
    // notOpened is true in the rows where nothing exists at the path, and false for the folder,
    // which is there but of the wrong kind. A missing parent folder gives the same reason as a
    // missing file.
    const struct {
        std::string path;
        std::string problem;
        bool notOpened;
    } rows[] = {
        {dir.path(), dir.path() + " is a directory, not a file", false},
        {dir.file("absent"), "cannot open " + dir.file("absent") + ": No such file or directory", true},
        {dir.file("absent/deeper"), "cannot open " + dir.file("absent/deeper") + ": No such file or directory", true},
    };
    for (const auto& row : rows)
        expectRefused(row.path, row.problem, row.notOpened);
}

TEST(RegularFile, RegularFileOpensWithItsSizeAndReadsNormally)
{
    TempDir dir;
    writeFileBytes(dir.file("data"), "twelve bytes");
    // Starts at a value no file has, so a size left unset cannot pass.
    long long size = -1;
    EXPECT_EQ(openedBytes(dir.file("data"), &size), "twelve bytes");
    EXPECT_EQ(size, 12);
}

TEST(RegularFile, PathKindNamesWhatIsThere)
{
    TempDir dir;
    writeFileBytes(dir.file("data"), "x");
    FileKind kind = FileKind::other;
    wxString reason;
    ASSERT_TRUE(pathKind(dir.file("data"), &kind, &reason)) << reason;
    EXPECT_EQ(kind, FileKind::regular);
    ASSERT_TRUE(pathKind(dir.path(), &kind, &reason)) << reason;
    EXPECT_EQ(kind, FileKind::directory);
    // The reason comes without the path or "cannot open", unlike the messages for a refused
    // opening.
    EXPECT_FALSE(pathKind(dir.file("absent"), &kind, &reason));
    EXPECT_EQ(reason, "No such file or directory");
}

// ---- what is shown ----

TEST(DisplayText, ControlCharactersAreShownEscaped)
{
    // keepLineEnds spares line feeds and tabs but not a lone CR, which would let later text
    // overwrite the line. U+009B is one character and gives one escape, \x9b. Its literal is split
    // because a hex escape would take in the following 1.
    const struct {
        wxString text;
        bool keepLineEnds;
        wxString shown;
    } rows[] = {
        {"plain text", true, "plain text"},
        {"two\nlines\tand a tab", true, "two\nlines\tand a tab"},
        {"two\nlines", false, "two\\x0alines"},
        {"\x1b]0;retitled\x07", true, "\\x1b]0;retitled\\x07"},
        {"fake\roverwrite\x1b[2J", true, "fake\\x0doverwrite\\x1b[2J"},
        {wxString::FromUTF8("caf\xc3\xa9 \xc2\x9b" "1m\x7f"), true, wxString::FromUTF8("caf\xc3\xa9 \\x9b1m\\x7f")},
        {wxString("nul ") + wxUniChar(0) + "byte", true, "nul \\x00byte"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(escapeControls(row.text, row.keepLineEnds), row.shown);
    }
}

TEST(DisplayText, BytesKeepTheirLineEndsAndUtf8)
{
    // CR stays only as part of CR LF, so one at the very end is escaped. Escapes here stand for
    // bytes: U+009B, held as C2 9B, becomes two of them, and E9 is escaped because it starts no
    // valid sequence.
    const struct {
        std::string bytes;
        std::string shown;
    } rows[] = {
        {"Key=value\r\nNext=1\n", "Key=value\r\nNext=1\n"},
        {"lone\rCR", "lone\\x0dCR"},
        {"escape \x1b[31mred", "escape \\x1b[31mred"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"latin \xe9 and C1 \xc2\x9b", "latin \\xe9 and C1 \\xc2\\x9b"},
        {"end\r", "end\\x0d"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        EXPECT_EQ(escapeControlBytes(row.bytes), row.shown);
    }
}

TEST(DisplayText, FileNamesShowEveryByte)
{
    EXPECT_EQ(fileNameText("caf\xc3\xa9.mtb"), wxString::FromUTF8("caf\xc3\xa9.mtb"));
    EXPECT_EQ(fileNameText("caf\xe9.mtb"), "caf\\xe9.mtb");
    EXPECT_EQ(fileNameText("new\nline\x1b"), "new\\x0aline\\x1b");
    // ED A0 80 is the three-byte pattern of the surrogate U+D800, which UTF-8 does not allow, so
    // each byte is shown by itself.
    EXPECT_EQ(fileNameText("\xed\xa0\x80 surrogate"), "\\xed\\xa0\\x80 surrogate");
}

TEST(DisplayText, FileNamesInAnyScriptSurviveTheToolkitsStrings)
{
    keepFileNameBytes();
    for (const std::string name : {"plain.mtb", "caf\xc3\xa9.mtb", "Anlage S\xc3\xbc" "d.mtb",
                                   "\xe8\xb7\xaf\xe7\x94\xb1 \xf0\x9f\x9a\xa6.mtb"}) {
        SCOPED_TRACE(fileNameText(name));
        EXPECT_EQ(fileNameBytes(fileNameString(name)), name);
        // The round trip alone would also pass with a private encoding; for valid UTF-8 the string
        // must hold the real characters.
        EXPECT_EQ(fileNameString(name), wxString::FromUTF8(name));
    }
}

// Names kept in UTF-16 (Windows) as UTF-8 and back: every sequence of 16-bit units survives,
// also a lone surrogate, which a Windows file name may hold.
TEST(DisplayText, Utf16UnitsSurviveUtf8)
{
    // U+1F6A6 is the pair D83D DEA6 in UTF-16 and must become one sequence of four bytes. A
    // surrogate without its partner becomes three bytes, as D800 gives ED A0 80. DC00 before D800
    // is in the wrong order for a pair, so it gives two such sequences.
    const struct {
        std::u16string units;
        std::string bytes;
    } rows[] = {
        {u"plain.mtb", "plain.mtb"},
        {u"Anlage S\u00fcd.mtb", "Anlage S\xc3\xbc" "d.mtb"},
        {u"\u8def\u7531 \U0001F6A6", "\xe8\xb7\xaf\xe7\x94\xb1 \xf0\x9f\x9a\xa6"},
        {std::u16string(u"lone ") + char16_t(0xD800) + u"x", "lone \xed\xa0\x80x"},
        {std::u16string(u"end ") + char16_t(0xDFFF), "end \xed\xbf\xbf"},
        {std::u16string(u"reversed ") + char16_t(0xDC00) + char16_t(0xD800), "reversed \xed\xb0\x80\xed\xa0\x80"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(utf8FromUtf16(row.units), row.bytes);
        EXPECT_TRUE(utf16FromUtf8(row.bytes) == row.units);
    }
    // Bytes that are no UTF-8 (no Windows name gives them) become U+FFFD, one for each byte.
    EXPECT_TRUE(utf16FromUtf8("a\xff\xc3") == std::u16string(u"a\ufffd\ufffd"));
    // C0 AF spells U+002F, the slash, in two bytes where one is enough. UTF-8 forbids that, so no
    // slash may come out of it.
    EXPECT_TRUE(utf16FromUtf8("\xc0\xaf") == std::u16string(u"\ufffd\ufffd")) << "overlong";
}

} // namespace
