/*
 * Runs a configuration read against a simulated router, one table row at a time, and expects it to
 * fail. A row sets the identity the router reports, the faults in how it sends and the file it
 * holds. The test spins the event loop until the read ends, then compares the recorded device
 * error, the last log events and the number of requests with the row.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/mstream.h>

#include "config/config_file.h"
#include "config/config_schema.h"
#include "device/procedure_harness.h"
#include "device/read_procedure.h"
#include "support/config_bytes.h"
#include "support/event_loop.h"
#include "support/wx_print.h"

// A router whose answers cannot be trusted: its identity is checked before anything of it can
// reach the pool, and a read ends however long the router keeps sending.

namespace {

const char* const kBadVersion = "**FAILED** : Could not read device version!\n";
const char* const kBadFormat = " **FAILED** : The device information returned is invalid (bad format).";
const char* const kBadAttributes = "**FAILED** : Timeout while fetching configuration attributes\n";
const char* const kBadPiece = "**FAILED** : Timeout while fetching configuration\n";

// Baseline inside the limits the table probes: the serial has 5 of at most 6 characters, the
// version 10 of at most 50.
RouterIdentity goodIdentity()
{
    RouterIdentity id;
    id.firmwareVersion = "VQN4 2.1.7";
    id.serialNumber = "A1234";
    return id;
}

struct HostileAnswer {
    const char* name;
    RouterIdentity identity;
    std::vector<std::string> faults;
    std::string stored; // the router's configuration file
    // Expected twice: as the sole entry of the view's device errors and, written "#2" for 2, as
    // the third event from the end.
    int deviceError;
    const char* logLine;
    const char* reason; // the log line after it
    std::size_t mostRequests;
};

// GoogleTest finds this through argument-dependent lookup and prints the name in failure messages
// instead of the object's raw bytes.
void PrintTo(const HostileAnswer& row, std::ostream* out)
{
    *out << row.name;
}

// Takes a plain function pointer, so the lambdas passed in cannot capture. The change is made to a
// fresh copy of the baseline and cannot leak into other rows.
RouterIdentity with(void (*change)(RouterIdentity&))
{
    RouterIdentity id = goodIdentity();
    change(id);
    return id;
}

class HostileRouterTest : public testing::TestWithParam<HostileAnswer> {};

TEST_P(HostileRouterTest, ReadFailsWithTheBadAnswersErrorAndItsReason)
{
    const HostileAnswer& row = GetParam();
    SimulatedRouterRig rig(row.identity, row.faults);
    writeFileBytes(rig.file("mconfig.mtb"), row.stored);
    ConfigurationPool pool;
    buildConfigurationPool(pool);
    resetToDefaults(pool, false);
    RecordingView view;
    ReadProcedure procedure(rig.port, pool, view);
    procedure.start();
    ASSERT_TRUE(runEventLoopUntil([&] { return view.ended || procedure.hasFailed(); }, 20000));

    EXPECT_TRUE(procedure.hasFailed());
    EXPECT_EQ(view.deviceErrors, std::vector<int>{row.deviceError});
    // Guards the indexing below: size() is unsigned, so with two events size() - 3 would wrap
    // around to a huge index.
    ASSERT_GE(view.events.size(), 3u);
    EXPECT_EQ(view.events[view.events.size() - 3], wxString::Format("#%d", row.deviceError));
    EXPECT_EQ(view.events[view.events.size() - 2], row.logLine);
    EXPECT_EQ(view.events.back(), wxString("**FAILED** : ") + row.reason + "\n");
    EXPECT_TRUE(procedure.configNotRead());
    // The last three rows report a good serial, "A1234", and fail later; even then the pool must
    // not show it.
    EXPECT_EQ(poolText(pool, ConfigKey::Serial), "") << "nothing of the router reached the pool";
    EXPECT_LE(rig.requests().size(), row.mostRequests);
    EXPECT_EQ(view.log.Find('\x1b'), wxNOT_FOUND) << "a control character reached the log raw";
    EXPECT_FALSE(rig.port.isOpen());
}

// mostRequests bounds how far a read may get: 1 request when the version is refused, 2 for the
// serial or channel count, 3 for the announced size, then 4 or 9 more for the pieces. Several rows
// sit one step past a limit: 7 characters against 6, 51 against 50, 1048577 bytes against 1048576.
// The first serial is also too long, at 16 characters, but the expected reason is its control
// character.
const HostileAnswer kHostileAnswers[] = {
    {"SerialWithCarriageReturn", with([](RouterIdentity& id) { id.serialNumber = "A1\rDescription=x"; }), {},
     defaultConfigurationBytes(), 2, kBadFormat,
     "The router's answer cannot be kept: device serial number \"A1\\x0dDescription=x\" holds a control character",
     2},
    {"SerialTooLong", with([](RouterIdentity& id) { id.serialNumber = "A123456"; }), {}, defaultConfigurationBytes(), 2,
     kBadFormat,
     "The router's answer cannot be kept: device serial number must be between 0 and 6 characters long.", 2},
    {"ChannelCount99", with([](RouterIdentity& id) { id.channels = 99; }), {}, defaultConfigurationBytes(), 2, kBadFormat,
     "The router's answer cannot be kept: number of available channels is out of range. It must be a number "
     "between 1 and 6",
     2},
    {"ChannelCount0", with([](RouterIdentity& id) { id.channels = 0; }), {}, defaultConfigurationBytes(), 2, kBadFormat,
     "The router's answer cannot be kept: number of available channels is out of range. It must be a number "
     "between 1 and 6",
     2},
    {"VersionTooLong", with([](RouterIdentity& id) { id.firmwareVersion = std::string(51, 'v'); }), {},
     defaultConfigurationBytes(), 3, kBadVersion,
     "The router's answer cannot be kept: device firmware version must be between 0 and 50 characters long.", 1},
    {"VersionWithAnEscape", with([](RouterIdentity& id) { id.firmwareVersion = "2.0\x1b]0;title\x07"; }), {},
     defaultConfigurationBytes(), 3, kBadVersion,
     "The router's answer cannot be kept: device firmware version \"2.0\\x1b]0;title\\x07\" holds a control "
     "character",
     1},
    {"AnnouncesMoreThanAnyConfiguration", goodIdentity(), {}, std::string(kMaxConfigBytes + 1, ';'), 4,
     kBadAttributes, "The router announced 1048577 bytes; a configuration has at most 1048576.", 3},
    {"KeepsSendingPastWhatItAnnounced", goodIdentity(), {"G:endless"}, defaultConfigurationBytes(), 4, kBadPiece,
     "The router sent more than the 1401 bytes it announced.", 3 + 4},
    {"KeepsSendingEmptyPieces", goodIdentity(), {"G:endless", "G:short=1"}, defaultConfigurationBytes(), 4, kBadPiece,
     "The router sent 9 pieces in a row without data.", 3 + 9},
};

// The row name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores, without blanks.
INSTANTIATE_TEST_SUITE_P(Rows, HostileRouterTest, testing::ValuesIn(kHostileAnswers),
                         [](const testing::TestParamInfo<HostileAnswer>& info) { return std::string(info.param.name); });

} // namespace
