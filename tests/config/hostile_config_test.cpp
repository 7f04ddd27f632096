#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "config/config_file.h"
#include "config/config_schema.h"
#include "support/config_bytes.h"
#include "support/temp_dir.h"
#include "support/wx_print.h"

// Configuration files as an attacker or an unlucky user hands them over: read within bounds,
// refused up front when they are no configuration at all, and never saved in a form that cannot
// be opened again.

namespace fs = std::filesystem;

namespace {

// A stream of a few lines, then one line that never ends, counting the bytes handed out.
class EndlessLineStream : public wxInputStream {
public:
    explicit EndlessLineStream(std::string start) : start_(std::move(start)) {}
    unsigned long long handedOut() const { return handedOut_; }

protected:
    size_t OnSysRead(void* buffer, size_t size) override
    {
        auto* out = static_cast<char*>(buffer);
        for (size_t i = 0; i < size; ++i, ++handedOut_)
            out[i] = handedOut_ < start_.size() ? start_[handedOut_] : 'D';
        return size;
    }

private:
    std::string start_;
    unsigned long long handedOut_ = 0;
};

class HostileConfigTest : public testing::Test {
protected:
    HostileConfigTest()
    {
        buildConfigurationPool(pool);
        resetToDefaults(pool, false);
    }

    ConfigurationPool pool;
    TempDir dir;
};

TEST_F(HostileConfigTest, EndlessLineEndsTheReadWithItsLineNumber)
{
    EndlessLineStream input(";\r\nDescription=fine\r\nSerial=");
    const ConfigFileLoad load = loadConfigurationFile(pool, input);
    EXPECT_EQ(load.status, ConfigPoolStatus::error);
    EXPECT_EQ(load.errors, wxArrayString(1, wxString("Line 3: Line is longer than 4096 characters.")));
    EXPECT_LE(input.handedOut(), 3u * 4096) << "the line was read on past its bound";
    EXPECT_EQ(poolText(pool, ConfigKey::Description), "fine") << "lines before it stay read, as with too many lines";
}

TEST_F(HostileConfigTest, InputBeyondTheLargestConfigurationEndsTheRead)
{
    // 1025 lines are allowed, each up to 4096 bytes: the total bound comes first.
    std::string text;
    const std::string comment = ";" + std::string(4000, 'c') + "\r\n";
    while (text.size() <= kMaxConfigBytes)
        text += comment;
    wxMemoryInputStream input(text.data(), text.size());
    const ConfigFileLoad load = loadConfigurationFile(pool, input);
    EXPECT_EQ(load.status, ConfigPoolStatus::error);
    EXPECT_EQ(load.errors, wxArrayString(1, wxString("Input file is larger than 1048576 bytes.")));
}

TEST_F(HostileConfigTest, TheLongestConfigurationIsWellWithinTheBounds)
{
    // Every text item at its longest, made of line breaks (each written as a six-byte marker).
    setPoolInt(pool, ConfigKey::RouteCount, kMaxRoutes);
    for (ConfigurationItem* item : pool.getItems()) {
        if (auto* text = dynamic_cast<StringConfigItem*>(item)) {
            if (item->getKey() != ConfigKey::CheckSum)
                text->setValue(wxString('\n', text->getMaximumLength()));
        }
    }
    const std::string text = savedConfigurationBytes(pool);
    EXPECT_LT(text.size(), kMaxConfigBytes / 4);
    std::size_t longest = 0;
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        longest = std::max(longest, end - start);
    EXPECT_LT(longest, kMaxConfigLineBytes / 2);

    ConfigurationPool reopened;
    buildConfigurationPool(reopened);
    wxMemoryInputStream input(text.data(), text.size());
    EXPECT_TRUE(loadConfigurationFile(reopened, input).loadsSilently());
}

// A CR in a value (typed, pasted, or come from elsewhere) is a line break like any other: the
// saved file opens again without a word, the CR read back as a line feed.
TEST_F(HostileConfigTest, CarriageReturnsInValuesAreSavedSoTheFileReopens)
{
    setPoolText(pool, ConfigKey::Description, "first\rDescription=injected\r\nthird");
    setPoolText(pool, channelKey(ConfigKey::Name, 0), "a\rb");
    const std::string text = savedConfigurationBytes(pool);
    EXPECT_EQ(text.find("\rD"), std::string::npos);

    ConfigurationPool reopened;
    buildConfigurationPool(reopened);
    wxMemoryInputStream input(text.data(), text.size());
    const ConfigFileLoad load = loadConfigurationFile(reopened, input);
    EXPECT_TRUE(load.loadsSilently()) << load.errors.size() << " " << load.calculated << " " << load.stored;
    EXPECT_EQ(poolText(reopened, ConfigKey::Description), "first\nDescription=injected\nthird");
    EXPECT_EQ(poolText(reopened, channelKey(ConfigKey::Name, 0)), "a\nb");
}

TEST_F(HostileConfigTest, PathsThatAreNoConfigurationAreRefusedUntouched)
{
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    fs::create_directories(dir.file("folder"));
    // A huge file costs nothing here: its size alone refuses it.
    ASSERT_EQ(::truncate((writeFileBytes(dir.file("huge.mtb"), ""), dir.file("huge.mtb")).c_str(), 300LL << 20), 0);
    writeFileBytes(dir.file("just-too-large.mtb"), std::string(kMaxConfigBytes + 1, ';'));
    const struct {
        std::string path;
        std::string problem;
        bool notOpened;
    } rows[] = {
        {dir.file("pipe"), dir.file("pipe") + " is a FIFO (named pipe), not a file", false},
        {dir.file("folder"), dir.file("folder") + " is a directory, not a file", false},
        {"/dev/zero", "/dev/zero is a character device, not a file", false},
        {dir.file("huge.mtb"),
         dir.file("huge.mtb") + " is not a configuration file: it holds 314572800 bytes, more than the 1048576 a "
                                "configuration may have",
         false},
        {dir.file("just-too-large.mtb"),
         dir.file("just-too-large.mtb") + " is not a configuration file: it holds 1048577 bytes, more than the "
                                          "1048576 a configuration may have",
         false},
        {dir.file("absent.mtb"), "cannot open " + dir.file("absent.mtb") + ": No such file or directory", true},
    };
    setPoolText(pool, ConfigKey::Description, "before");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        const ConfigFileLoad load = loadConfigurationFile(pool, row.path);
        EXPECT_FALSE(load.wasRead());
        EXPECT_EQ(load.fileProblem, row.problem);
        EXPECT_EQ(load.notOpened, row.notOpened);
        EXPECT_EQ(poolText(pool, ConfigKey::Description), "before") << "the pool is left as it was";
    }
}

TEST_F(HostileConfigTest, FileWithAnOverlongLineSaysWhichLine)
{
    const std::string good = savedConfigurationBytes(pool);
    writeFileBytes(dir.file("long.mtb"), good.substr(0, 20) + "\r\nName0=" + std::string(5000, 'n') + "\r\n" + good);
    const ConfigFileLoad load = loadConfigurationFile(pool, dir.file("long.mtb"));
    EXPECT_TRUE(load.wasRead());
    EXPECT_EQ(load.status, ConfigPoolStatus::error);
    EXPECT_EQ(load.errors, wxArrayString(1, wxString("Line 3: Line is longer than 4096 characters.")));
}

} // namespace
