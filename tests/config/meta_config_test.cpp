/*
 * Checks the text form of a configuration in both directions: the exact bytes written, the
 * checksum over them, and what reading accepts, rejects and reports. Pools travel through memory
 * streams by way of writePool and readPool, which leave active flags and checksum alone. Where a
 * finished file is wanted, savedConfigurationBytes first makes the flags follow the counts and
 * stamps the checksum. A read that gives some items no value ends as incompleteRead, which is the
 * normal result for a saved file and not an error.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "common/crc16.h"
#include "config/config_file.h"
#include "config/config_schema.h"
#include "support/config_bytes.h"
#include "support/wx_print.h"

namespace {

// The file a new configuration writes, spelled out from the format's rules.
std::string newConfigurationFile(const std::string& checksum)
{
    struct Hardware {
        int irq, io, handle;
    };
    // Addresses are decimal because the file holds them so: 1016 is the default 0x3F8 of channel
    // 0.
    const Hardware hardware[6] = {{4, 1016, 60}, {3, 760, 61}, {5, 1000, 62}, {7, 744, 63}, {10, 720, 64}, {11, 736, 65}};
    // No route lines follow RouteCount=0, since inactive items are not written.
    std::string text = ";\r\n; Vesk Linkora Stream Router Configuration File\r\n;\r\n"
                       "Description=\r\nFirmwareVersion=\r\nSerial=\r\nFileFormat=1\r\nChannelCount=6\r\nRouteCount=0\r\n";
    for (int n = 0; n < 6; ++n) {
        const std::string i = std::to_string(n);
        text += "IRQ" + i + "=" + std::to_string(hardware[n].irq) + "\r\n";
        text += "IOAddress" + i + "=" + std::to_string(hardware[n].io) + "\r\n";
        text += "Handle" + i + "=" + std::to_string(hardware[n].handle) + "\r\n";
        text += "Enable" + i + "=1\r\nName" + i + "=\r\nApplication" + i + "=\r\nSID" + i + "=0\r\n";
        text += "CharTimer" + i + "=0\r\nEOMChar" + i + "=\r\nFrameSize" + i + "=0\r\nProtocol" + i + "=SLIP\r\n";
        text += "StreamType" + i + "=User\r\nBaudRate" + i + "=9600\r\nDataBits" + i + "=8\r\nStopBits" + i + "=1\r\n";
        text += "Parity" + i + "=None\r\n";
    }
    // The checksum line comes last and is the one part the caller chooses; an empty string gives
    // the file as it is before stamping.
    return text + "CheckSum=" + checksum + "\r\n";
}

// Writes the pool just as it stands. Items that are inactive stay out, and CheckSum appears with
// whatever value it holds.
std::string writePool(ConfigurationPool& pool)
{
    wxMemoryOutputStream out;
    EXPECT_EQ(pool.writeValuesToStream(out), ConfigPoolStatus::noError);
    // The string needs its full size beforehand, because CopyTo fills an existing buffer and does
    // not grow it.
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

ConfigPoolStatus readPool(ConfigurationPool& pool, const std::string& text)
{
    // The stream reads straight from the string's buffer without copying it, so the text has to
    // outlive the stream, as it does within this call.
    wxMemoryInputStream in(text.data(), text.size());
    return pool.readValuesFromStream(in);
}

// Turns the messages into standard strings so that a test can compare the whole list, order
// included, in one expectation.
std::vector<std::string> errorsOf(const ConfigurationPool& pool)
{
    std::vector<std::string> errors;
    for (const wxString& e : pool.getErrors())
        errors.push_back(e.ToStdString());
    return errors;
}

class MetaConfigTest : public testing::Test {
protected:
    void SetUp() override
    {
        buildConfigurationPool(pool);
        resetToDefaults(pool, false);
    }

    ConfigurationPool pool;
};

TEST_F(MetaConfigTest, NewConfigurationWritesTheFullFileByteForByte)
{
    const std::string text = writePool(pool);
    EXPECT_EQ(text, newConfigurationFile(""));
    size_t lines = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
        ++lines;
    // 3 header lines, 6 general items, 96 channel items and the checksum make 106; the 52 inactive
    // routes are absent.
    EXPECT_EQ(lines, 106u);
}

TEST_F(MetaConfigTest, ChecksumCoversEveryLineButTheChecksumLine)
{
    // Independently: the CRC of every line of the file (header included) without line ends.
    const std::string file = newConfigurationFile("");
    // One running value is carried from line to line, so the order of the lines counts as well as
    // their content.
    std::uint16_t expected = kCrc16Initial;
    size_t start = 0;
    // In the step, start moves past the two line-end bytes before find uses it; swapped, the
    // search would find the same line end again.
    for (size_t end = file.find("\r\n"); end != std::string::npos; start = end + 2, end = file.find("\r\n", start)) {
        const std::string line = file.substr(start, end - start);
        // Searching backwards from position 0 can match only at the start of the line, which makes
        // this a prefix test.
        if (line.rfind("CheckSum=", 0) != 0)
            expected = crc16Update(expected, line.data(), line.size());
    }
    EXPECT_EQ(computeConfigurationChecksum(pool), expected);
    EXPECT_EQ(savedConfigurationBytes(pool), newConfigurationFile(formatChecksum(expected).ToStdString()));
    // Always four lower-case hex digits here, with the leading zero kept.
    EXPECT_EQ(formatChecksum(0x0a0b), "0a0b");
}

TEST_F(MetaConfigTest, ChecksumDependsOnValuesNotOnTheFileBytes)
{
    const std::string saved = savedConfigurationBytes(pool);
    // Has to come after the save above, which is what puts the checksum into the pool.
    const wxString stored = poolText(pool, ConfigKey::CheckSum);

    // Reordered lines, extra comments, trailing blanks and LF-only ends read to the same checksum.
    std::string edited = saved;
    const std::string serialLine = "Serial=\r\n";
    edited.erase(edited.find(serialLine), serialLine.size());
    edited += "# a comment\r\n" + serialLine;
    // The 8 is the length of SID2=0 with its CR and LF, so the whole line is swapped for one with
    // trailing blanks and a tab.
    edited.replace(edited.find("SID2=0\r\n"), 8, "SID2=0   \t\r\n");
    std::string lfOnly;
    for (char c : edited)
        if (c != '\r')
            lfOnly += c;

    for (const std::string& variant : {edited, lfOnly}) {
        // Starting from defaults keeps values read from the first variant from hiding a line that
        // the second one fails to deliver.
        resetToDefaults(pool, false);
        // Incomplete because the 52 unused routes have no line in the file.
        ASSERT_EQ(readPool(pool, variant), ConfigPoolStatus::incompleteRead);
        EXPECT_EQ(formatChecksum(computeConfigurationChecksum(pool)), stored);
    }

    // A different CheckSum value alone changes nothing; any other value does.
    setPoolText(pool, ConfigKey::CheckSum, "ffff");
    EXPECT_EQ(formatChecksum(computeConfigurationChecksum(pool)), stored);
    // SID2 goes from 0 to 1, a change of a single digit in the text.
    setPoolInt(pool, channelKey(ConfigKey::SID, 2), 1);
    EXPECT_NE(formatChecksum(computeConfigurationChecksum(pool)), stored);
}

// The checksum is a question, not a change: the pool's active flags, its error list and what it
// writes stay as they were, whatever the counts say; only writing the configuration makes the
// flags follow the counts and stamps the checksum.
TEST_F(MetaConfigTest, ChecksumChangesNothingInThePool)
{
    setPoolInt(pool, ConfigKey::ChannelCount, 4);   // channels 5 and 6 still active
    setPoolInt(pool, ConfigKey::RouteCount, 1);     // route 0 still inactive
    setPoolText(pool, routeKey(0), "1;1;0;2;");
    // Taken while the flags still disagree with the counts, so it holds all six channels and no
    // route. A checksum call that adjusted the flags would change this text.
    const std::string before = writePool(pool);
    // Puts one message into the error list; had it been empty, clearing it would go unseen.
    ASSERT_EQ(readPool(pool, "Nonsense=1\n"), ConfigPoolStatus::error);
    const wxArrayString errors = pool.getErrors();
    ASSERT_EQ(errors.size(), 1u);

    const long checksum = computeConfigurationChecksum(pool);
    EXPECT_EQ(pool.getErrors(), errors) << "the error list untouched";
    EXPECT_EQ(computeConfigurationChecksum(pool), checksum) << "asked twice, the same answer";
    EXPECT_EQ(writePool(pool), before) << "the same lines: active flags untouched";

    const std::string saved = savedConfigurationBytes(pool);
    EXPECT_EQ(poolText(pool, ConfigKey::CheckSum), formatChecksum(checksum)) << "writing stamps it";
    // One search string covers both presence and place: route 0 follows its count and stands
    // directly before the first channel.
    EXPECT_NE(saved.find("RouteCount=1\r\nRoute0=1;1;0;2;\r\nIRQ0="), std::string::npos);
    EXPECT_EQ(saved.find("IRQ4="), std::string::npos);
    // 15 is 9 characters of CheckSum=, 4 digits and 2 for the line end. The size is tested first
    // because a shorter text would make the subtraction wrap around.
    EXPECT_TRUE(saved.size() > 15 && saved.compare(saved.size() - 15, 15, "CheckSum=" +
                                                  formatChecksum(checksum).ToStdString() + "\r\n") == 0)
        << saved;
}

TEST_F(MetaConfigTest, RoundTripKeepsEveryValue)
{
    // A raw line feed would end the line in the file, so this value survives only if the break is
    // written as a marker and turned back on reading.
    setPoolText(pool, ConfigKey::Description, "two\nlines");
    setPoolText(pool, ConfigKey::Serial, "A123");
    setPoolInt(pool, ConfigKey::RouteCount, 2);
    setPoolText(pool, routeKey(0), "1;1;0-3;2;");
    setPoolText(pool, routeKey(1), "0;2;5;1,3;note");
    setPoolText(pool, channelKey(ConfigKey::Protocol, 4), "Custom");
    setPoolInt(pool, channelKey(ConfigKey::EOMChar, 4), 13);
    const std::string saved = savedConfigurationBytes(pool);
    EXPECT_NE(saved.find("RouteCount=2\r\nRoute0=1;1;0-3;2;\r\nRoute1=0;2;5;1,3;note\r\nIRQ0=4\r\n"), std::string::npos);

    // A second pool, so that whatever it holds at the end can only have come from the defaults or
    // the saved bytes.
    ConfigurationPool other;
    buildConfigurationPool(other);
    resetToDefaults(other, false);
    // Unused routes are never written, so a saved file always reads as incomplete.
    EXPECT_EQ(readPool(other, saved), ConfigPoolStatus::incompleteRead);
    EXPECT_TRUE(other.getErrors().IsEmpty());
    updateActiveItems(other); // as the window refresh after a read does
    // Routes 0 and 1 were inactive after the reset and would be left out here without the update
    // above. The comparison includes the checksum line, whose value is carried over as read.
    EXPECT_EQ(writePool(other), saved);
    EXPECT_EQ(poolText(other, ConfigKey::Description), "two\nlines");
}

TEST_F(MetaConfigTest, EveryItemGivenReadsComplete)
{
    std::string text;
    // Goes through inactive items too, so the text has a line for all 155, including the unused
    // routes that a saved file leaves out.
    for (ConfigurationItem* item : pool.getItems()) {
        wxString value;
        item->getValue(value);
        text += (item->getKey() + "=" + value + "\n").ToStdString();
    }
    EXPECT_EQ(readPool(pool, text), ConfigPoolStatus::noError);
    // That makes 156 values for 155 items. No item lacks a value, yet the surplus alone keeps the
    // read from counting as complete.
    EXPECT_EQ(readPool(pool, text + "SID0=0\n"), ConfigPoolStatus::incompleteRead) << "a key given twice counts twice";
}

TEST_F(MetaConfigTest, FourChannelFileReadsIncompleteWithoutErrors)
{
    setPoolInt(pool, ConfigKey::ChannelCount, 4);
    const std::string saved = savedConfigurationBytes(pool);
    // IRQ4 is the first item of the unused channels and Parity5 the last, so the two searches
    // cover both ends of the range.
    EXPECT_EQ(saved.find("IRQ4="), std::string::npos);
    EXPECT_EQ(saved.find("Parity5="), std::string::npos);

    // Brings ChannelCount back to 6, so the 4 found at the end must come from the file.
    resetToDefaults(pool, false);
    EXPECT_EQ(readPool(pool, saved), ConfigPoolStatus::incompleteRead);
    EXPECT_TRUE(pool.getErrors().IsEmpty());
    EXPECT_EQ(poolInt(pool, ConfigKey::ChannelCount), 4);
}

TEST_F(MetaConfigTest, BadLinesAreReportedByLineNumber)
{
    const std::string text = ";comment\r\n"
                             "=55\r\n"
                             "Bogus=1\r\n"
                             "NoEqualsHere\r\n"
                             "Parity2=none\r\n"
                             "SID3=300\r\n"
                             "SID4=x\r\n"
                             "ab\r\n"
                             "a=\r\n"
                             "\r\n"
                             "Serial=TOOLONG1\r\n"
                             "SID1=9\r\n";
    // 7 differs from the default 0, so keeping the old value can be told apart from falling back
    // to the default.
    setPoolInt(pool, channelKey(ConfigKey::SID, 3), 7);
    EXPECT_EQ(readPool(pool, text), ConfigPoolStatus::error);
    EXPECT_EQ(errorsOf(pool), (std::vector<std::string>{
                                  "Line 2: Invalid line format.",
                                  "Line 3: Unknown configuration key 'Bogus'.",
                                  "Line 4: Unknown configuration key 'NoEqualsHere'.",
                                  "Line 5: Value specified for channel 2 parity is not allowed.",
                                  "Line 6: channel 3 SID is out of range.\nIt must be a number between 0 and 255",
                                  "Line 7: Value for channel 4 SID is not a valid number",
                                  "Line 11: device serial number must be between 0 and 6 characters long.",
                              }));
    EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::SID, 3)), 7) << "a rejected value keeps the old one";
    EXPECT_EQ(poolText(pool, channelKey(ConfigKey::Parity, 2)), "None");
    EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::SID, 1)), 9) << "lines after errors are still read";
}

TEST_F(MetaConfigTest, LoneCarriageReturnsEndLines)
{
    // The doubled CR makes an empty line, which is passed over, and the last line is read although
    // nothing ends it.
    EXPECT_EQ(readPool(pool, "SID0=3\rSID1=4\r\rSID2=5"), ConfigPoolStatus::incompleteRead);
    EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::SID, 0)), 3);
    EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::SID, 1)), 4);
    EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::SID, 2)), 5);
}

TEST_F(MetaConfigTest, AtMost1025LinesAreRead)
{
    std::string lines;
    // Comment lines use up the limit as well: 1024 of them leave room for exactly one value line.
    for (int i = 0; i < 1024; ++i)
        lines += ";\r\n";
    EXPECT_EQ(readPool(pool, lines + "SID0=8\r\n"), ConfigPoolStatus::incompleteRead);
    EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::SID, 0)), 8);

    EXPECT_EQ(readPool(pool, lines + "SID0=9\r\nSID1=9\r\n"), ConfigPoolStatus::error);
    EXPECT_EQ(errorsOf(pool), std::vector<std::string>{"Input file contains too many lines."});
    EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::SID, 0)), 9) << "values read before the limit stay";
    EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::SID, 1)), 0);
}

// A stream that fails after some bytes, like a file on a vanished disk.
class FailingInputStream : public wxInputStream {
public:
    explicit FailingInputStream(std::string bytes) : bytes_(std::move(bytes)) {}

protected:
    // Hands out the bytes in as many calls as the reader needs, then fails for good.
    size_t OnSysRead(void* buffer, size_t size) override
    {
        if (position_ >= bytes_.size()) {
            // This code is what sets a failure apart from an ordinary end of input, which would be
            // wxSTREAM_EOF.
            m_lasterror = wxSTREAM_READ_ERROR;
            return 0;
        }
        // The check above ensures that position_ is below the size, so the subtraction cannot wrap
        // and the copy stays within the string.
        const size_t n = std::min(size, bytes_.size() - position_);
        memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return n;
    }

private:
    std::string bytes_;
    size_t position_ = 0;
};

// Refuses the very first byte, so no part of a configuration gets through.
class FailingOutputStream : public wxOutputStream {
protected:
    size_t OnSysWrite(const void*, size_t) override
    {
        m_lasterror = wxSTREAM_WRITE_ERROR;
        return 0;
    }
};

TEST_F(MetaConfigTest, StreamFailuresAreReported)
{
    FailingInputStream in("SID0=3\r\n");
    EXPECT_EQ(pool.readValuesFromStream(in), ConfigPoolStatus::streamError);
    // The complete line before the failure was already applied, and the error does not undo it.
    EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::SID, 0)), 3);

    FailingOutputStream out;
    EXPECT_EQ(pool.writeValuesToStream(out), ConfigPoolStatus::streamError);
    ASSERT_FALSE(pool.getErrors().IsEmpty());
    EXPECT_EQ(pool.getErrors()[0], "An error occured while saving configuration.\nPlease check that the file is writable.");
}

} // namespace
