/*
 * Follows a failed open from the Windows error to the sentence the user reads. openAndDiagnose
 * runs the whole path on real names and gives back result, cause and text together; portCauseOf
 * and describePortProblem are fed made-up failures, so no port is opened for them. No serial
 * hardware is needed, only a machine on which COM199 does not exist.
 */
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "link/port_discovery.h"
#include "link/port_outcome.h"
#include "support/temp_dir.h"
#include "support/wx_print.h"

// Every cause of a failed open on Windows that can be made for real: names that are no ports and a
// COM port that is not there; the rest from the errors Windows reports.

namespace {

TEST(WindowsPortCauses, NamesThatAreNoPortsAreRefused)
{
    TempDir dir;
    writeFileBytes(dir.file("file"), "not a port");
    std::filesystem::create_directory(std::filesystem::u8path(dir.file("folder")));
    // The temporary paths are read as UTF-8, so letters outside the system's code page survive.
    // make_preferred turns forward slashes into backslashes, and the resulting string is both the
    // name opened and the start of the expected sentence, so the two cannot differ in spelling.
    const std::string file = std::filesystem::u8path(dir.file("file")).make_preferred().u8string();
    const std::string folder = std::filesystem::u8path(dir.file("folder")).make_preferred().u8string();

    // COM199 is listed in capitals and in small letters because the sentence must repeat the name
    // as it was given. The empty name has a result of its own, badName, instead of openFailed.
    const struct {
        std::string name;
        IoResult result;
        PortCause cause;
        std::string text; // the sentence, or its start
    } cases[] = {
        {file, IoResult::notSerial, PortCause::notSerial, file + " is not a serial port (a regular file)."},
        {folder, IoResult::notSerial, PortCause::notSerial, folder + " is not a serial port (a directory)."},
        {"NUL", IoResult::notSerial, PortCause::notSerial, "NUL is not a serial port (a device that is not a serial port)."},
        {"COM199", IoResult::openFailed, PortCause::notPresent, "COM199 is not present: unplugged, or a different name? "},
        {"com199", IoResult::openFailed, PortCause::notPresent, "com199 is not present: unplugged, or a different name? "},
        {"", IoResult::badName, PortCause::noPort, "No serial port is chosen. "},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const PortOutcome outcome = openAndDiagnose(row.name);
        EXPECT_EQ(outcome.result, row.result);
        EXPECT_EQ(outcome.problem.cause, row.cause);
        // Searching backwards from position 0 can match only at the very start, so this is a
        // "starts with" test; a row may leave out the part of the sentence that follows.
        EXPECT_EQ(outcome.text.utf8_string().rfind(row.text, 0), 0u) << outcome.text;
    }
}

// A COM port that is not there: the sentence names the ports that are.
TEST(WindowsPortCauses, AMissingPortIsToldWithThePortsThatAre)
{
    const PortOutcome outcome = openAndDiagnose("COM199");
    EXPECT_EQ(outcome.problem.osError, ERROR_FILE_NOT_FOUND);
    // Both lists come from the running system, so this also holds where no port exists at all. A
    // port plugged in or removed between the two calls would make them differ.
    EXPECT_EQ(outcome.problem.present, listSystemSerialPorts());
}

TEST(WindowsPortCauses, EachErrorOfAFailedOpenHasItsCause)
{
    const struct {
        IoFailure failure;
        PortCause cause;
    } cases[] = {
        {{IoResult::openFailed, ERROR_FILE_NOT_FOUND}, PortCause::notPresent},
        {{IoResult::openFailed, ERROR_PATH_NOT_FOUND}, PortCause::notPresent},
        {{IoResult::openFailed, ERROR_DEV_NOT_EXIST}, PortCause::notPresent},
        {{IoResult::openFailed, ERROR_DEVICE_REMOVED}, PortCause::notPresent},
        {{IoResult::busy, ERROR_ACCESS_DENIED}, PortCause::inUse},
        {{IoResult::openFailed, ERROR_ACCESS_DENIED}, PortCause::inUse}, // what Windows says of a held port
        {{IoResult::openFailed, ERROR_SHARING_VIOLATION}, PortCause::inUse},
        {{IoResult::notSerial, ERROR_INVALID_FUNCTION}, PortCause::notSerial},
        {{IoResult::badSettings, ERROR_INVALID_PARAMETER}, PortCause::settings},
        {{IoResult::gone, ERROR_DEVICE_NOT_CONNECTED}, PortCause::gone},
        {{IoResult::timeout, 0}, PortCause::stalled},
        {{IoResult::openFailed, ERROR_FILENAME_EXCED_RANGE}, PortCause::nameTooLong},
        {{IoResult::openFailed, ERROR_NOT_ENOUGH_MEMORY}, PortCause::failed},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.failure.osError);
        // The error number alone does not name the row: ERROR_ACCESS_DENIED appears once with busy
        // and once with openFailed.
        SCOPED_TRACE(describeIoResult(row.failure.result));
        EXPECT_EQ(portCauseOf("COM3", row.failure), row.cause);
    }
}

// Any other error is told in the system's words, as one sentence.
TEST(WindowsPortCauses, AnotherErrorIsToldInTheSystemsWords)
{
    PortProblem other;
    other.port = "COM3";
    other.osError = ERROR_NOT_ENOUGH_MEMORY;
    const wxString text = describePortProblem(other);
    EXPECT_TRUE(text.StartsWith("COM3: ")) << text;
    EXPECT_TRUE(text.EndsWith(".")) << text;
    // Windows usually ends its message texts with a full stop and a line break, so the text has to
    // be trimmed before it can close with exactly one stop.
    EXPECT_FALSE(text.EndsWith("..")) << text;
    EXPECT_FALSE(text.Contains("\n")) << text;
    // The frame "COM3: ." is 7 characters long, so 8 or more prove that some words stand between
    // the prefix and the stop.
    EXPECT_GT(text.length(), wxString("COM3: .").length()) << text;
}

} // namespace
