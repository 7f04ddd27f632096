/*
 * Runs the Write command against a front that records what it is asked and answers from two flags.
 * The fixture fills a pool with defaults, a description and one valid route; runWriteCommand turns
 * it into three blocks and calls the front as far as the run gets. The recorded steps show the
 * order and the stopping point, and the copied blocks are compared with files generated separately
 * from an equal pool at the same fixed time.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "common/app_globals.h"
#include "config/config_schema.h"
#include "device/write_command.h"
#include "output/write_files.h"
#include "support/wx_print.h"

// The Write command's own steps, shared by the window and the command line: what it generates,
// when it stops, and what reaches the procedure.

namespace {

// Uses the given length and looks for no terminator, so null bytes inside a block survive the
// comparison.
std::string blockText(const std::unique_ptr<char[]>& block, long length)
{
    return std::string(block.get(), static_cast<std::size_t>(length));
}

// Steps are appended across runs and not cleared here, so a test that runs the command twice on
// one front must clear them itself to see the second run alone.
class RecordingFront : public WriteCommandFront {
public:
    void refuseRouteTable(const wxArrayString& errors) override
    {
        steps.push_back("refused");
        routeErrors = errors;
    }
    // Recorded as a step, so an internal error nobody expected shows up in the comparison of the
    // steps.
    void showInternalError(InternalError error) override
    {
        steps.push_back("internal " + internalErrorCode(error).ToStdString());
    }
    bool acceptPreview(const WriteBlocks& blocks) override
    {
        steps.push_back("preview");
        // The blocks are lent for the call, so their bytes are copied to be compared after the
        // command has returned.
        previewed = blockText(blocks.meta, blocks.metaLength);
        return previewAnswer;
    }
    bool runWrite(const WriteBlocks& blocks) override
    {
        steps.push_back("write");
        meta = blockText(blocks.meta, blocks.metaLength);
        router = blockText(blocks.router, blocks.routerLength);
        script = blockText(blocks.script, blocks.scriptLength);
        return writeAnswer;
    }

    std::vector<std::string> steps;
    wxArrayString routeErrors;
    std::string previewed, meta, router, script;
    // Both default to yes, so a test sets just the answer it wants to be a refusal.
    bool previewAnswer = true;
    bool writeAnswer = true;
};

class WriteCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        buildConfigurationPool(pool);
        // Defaults come first, since the settings below would otherwise be overwritten by them.
        resetToDefaults(pool, false);
        setPoolText(pool, ConfigKey::Description, "line one");
        setPoolInt(pool, ConfigKey::RouteCount, 1);
        setPoolText(pool, routeKey(0), "1;1;0;2;first");
    }
    // engineeringMode is global and would carry over into the tests that follow.
    void TearDown() override { engineeringMode = false; }

    ConfigurationPool pool;
    RecordingFront front;
    // One fixed time for both generations; with the current time, the files could differ by their
    // date.
    const wxDateTime when{1, wxDateTime::Mar, 2024, 10, 20, 30};
};

TEST_F(WriteCommandTest, TheProcedureGetsTheFilesTheCommandGenerates)
{
    EXPECT_EQ(runWriteCommand(pool, front, when), WriteCommandResult::written);
    EXPECT_EQ(front.steps, std::vector<std::string>{"write"}) << "no preview outside engineering mode";

    // A second pool with the same settings, since the command has already stamped its checksum
    // into the first. The expected files thus do not depend on anything the command left behind.
    ConfigurationPool again;
    buildConfigurationPool(again);
    resetToDefaults(again, false);
    setPoolText(again, ConfigKey::Description, "line one");
    setPoolInt(again, ConfigKey::RouteCount, 1);
    setPoolText(again, routeKey(0), "1;1;0;2;first");
    wxMemoryOutputStream router, script, meta;
    ASSERT_TRUE(writeConfigurationFiles(again, router, script, meta, nullptr, when));
    const auto text = [](const wxMemoryOutputStream& stream) {
        std::string bytes(stream.GetLength(), '\0');
        stream.CopyTo(bytes.data(), bytes.size());
        return bytes;
    };
    EXPECT_EQ(front.meta, text(meta));
    EXPECT_EQ(front.router, text(router));
    EXPECT_EQ(front.script, text(script));
    EXPECT_NE(front.meta.find("Description=line one\r\n"), std::string::npos);
    // The meta-configuration sent carries the checksum the pool now holds.
    const wxString stamped = poolText(pool, ConfigKey::CheckSum);
    // Computed over a pool that already holds the checksum and still equal to it, so the stamp
    // does not enter its own sum.
    EXPECT_EQ(stamped, formatChecksum(computeConfigurationChecksum(pool)));
    EXPECT_NE(front.meta.find("CheckSum=" + stamped.ToStdString() + "\r\n"), std::string::npos);

    front.writeAnswer = false;
    EXPECT_EQ(runWriteCommand(pool, front, when), WriteCommandResult::failed);
}

TEST_F(WriteCommandTest, ARouteTableThatDoesNotCompileStopsBeforeAnything)
{
    // Differs from the valid route in its second field, 9 where that has 1. Neither a preview nor
    // a write may follow the refusal.
    setPoolText(pool, routeKey(0), "1;9;0;2;nonsense");
    EXPECT_EQ(runWriteCommand(pool, front, when), WriteCommandResult::stopped);
    EXPECT_EQ(front.steps, std::vector<std::string>{"refused"});
    EXPECT_FALSE(front.routeErrors.empty());
}

TEST_F(WriteCommandTest, EngineeringModeShowsTheFilesFirstAndCancelStops)
{
    engineeringMode = true;
    front.previewAnswer = false;
    EXPECT_EQ(runWriteCommand(pool, front, when), WriteCommandResult::stopped);
    EXPECT_EQ(front.steps, std::vector<std::string>{"preview"});
    EXPECT_NE(front.previewed.find("Description=line one\r\n"), std::string::npos);

    front.previewAnswer = true;
    // Without this, the preview of the cancelled run would still head the list compared below.
    front.steps.clear();
    EXPECT_EQ(runWriteCommand(pool, front, when), WriteCommandResult::written);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(front.steps, (std::vector<std::string>{"preview", "write"}));
    // What the user accepted in the preview is byte for byte what is sent.
    EXPECT_EQ(front.meta, front.previewed);
}

} // namespace
