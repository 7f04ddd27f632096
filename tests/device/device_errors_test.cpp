/*
 * Pins down how a device error is presented: its number, its box caption and its message. The
 * number ties the functions together, since it indexes the table of texts, is printed in the
 * caption and stands in for the text when the table has none. The expected strings are written out
 * here instead of being taken from the code under test, so a changed text or a shifted number
 * fails.
 */
#include <gtest/gtest.h>

#include "device/device_errors.h"
#include "support/wx_print.h"

namespace {

// The texts are the device's own: they are checked letter for letter, typos included.
TEST(DeviceErrors, TableHoldsTheTextOfEveryNumber)
{
    // Numbers 1 and 2 share this text, so only the number in the caption tells the two errors
    // apart. The same holds for 11 to 13 with configWrite and 14 to 17 with firmwareWrite.
    const wxString identification = "Device identification information is invalid.\nPlease return for service.";
    const wxString configWrite =
        "An error occured while writing the device's configuration.\nThe device may have developed a fault.";
    const wxString firmwareWrite =
        "An error occured while writing the device's firmware.\nThe device may have developed a fault.";
    // The position in the array is the error number. An entry inserted in the middle shifts the
    // ones after it, and a missing one at the end leaves an empty string that the loop compares as
    // well. Number 0 has an empty text.
    const wxString expected[kDeviceErrorCount] = {
        "",
        identification,
        identification,
        "Can't detect device.\nEnsure that the programming cable is connected to channel 1\n"
        "and that power has been cycled.",
        "Communications Timeout.\nCheck power and data cables are securely connected.",
        "The device does not contain configuration data.\nA configuration must first be written to this device.",
        "An error occured while fetching the device's configuration.\nThe device may have developed a fault.",
        "Configuration data is invalid and cannot be read.",
        "Configuration data is corrupt, this may indicate that the device is developing a fault.\n"
        "Try reading the device again or rewriting a valid configuration.\n"
        "If the problem persists, return the device for service.",
        "Configuration data is corrupt, this may indicate that the device is developing a fault.\n"
        "If the problem persists, return the device for service.",
        "Number of device channels differs from number of channels in configuration.\n"
        "You must change the number of channels using the device settings menu.",
        configWrite,
        configWrite,
        configWrite,
        firmwareWrite,
        firmwareWrite,
        firmwareWrite,
        firmwareWrite,
    };
    for (int number = 0; number < kDeviceErrorCount; ++number) {
        SCOPED_TRACE(number);
        EXPECT_EQ(deviceErrorText(DeviceError(number)), expected[number]);
    }
}

// Each name stands for the number its box shows.
TEST(DeviceErrors, NamesCarryTheNumbersTheBoxesShow)
{
    // Numbers 1 to 17 appear once each. Reordering the enumerators would change the number a user
    // sees, and fails here.
    const struct {
        DeviceError error;
        int number;
    } names[] = {
        {DeviceError::identityStatus, 1},   {DeviceError::identityFormat, 2},  {DeviceError::notDetected, 3},
        {DeviceError::timeout, 4},          {DeviceError::configMissing, 5},   {DeviceError::configFetchFailed, 6},
        {DeviceError::configInvalid, 7},    {DeviceError::configCorrupt, 8},   {DeviceError::configChecksum, 9},
        {DeviceError::channelCount, 10},    {DeviceError::configWriteIo, 11},  {DeviceError::configWriteCrc, 12},
        {DeviceError::configMoveIo, 13},    {DeviceError::firmwareWriteIo, 14}, {DeviceError::firmwareMoveIo, 15},
        {DeviceError::firmwareMkdirIo, 16}, {DeviceError::firmwareCrc, 17},
    };
    for (const auto& row : names) {
        SCOPED_TRACE(row.number);
        EXPECT_EQ(deviceErrorNumber(row.error), row.number);
        EXPECT_EQ(deviceErrorCaption(row.error), wxString::Format("Device Error #%03d", row.number));
    }
}

// Short numbers are padded with zeros, so 4 becomes "004". A number outside the table, such as
// 123, still gets a normal caption.
TEST(DeviceErrors, CaptionHasThreeDigits)
{
    EXPECT_EQ(deviceErrorCaption(DeviceError::timeout), "Device Error #004");
    EXPECT_EQ(deviceErrorCaption(DeviceError::firmwareCrc), "Device Error #017");
    EXPECT_EQ(deviceErrorCaption(DeviceError(123)), "Device Error #123");
}

TEST(DeviceErrors, MessageIsTextLineBreakAndDetail)
{
    // The line break follows the text even when the detail is empty. The numbers 0, 18 and -1 show
    // both ends of the valid range: they give "Unknown Device Error" with the number, and 0 does
    // so although its table entry exists.
    const struct {
        int number;
        const char* detail;
        wxString message;
    } cases[] = {
        {7, "", "Configuration data is invalid and cannot be read.\n"},
        {9, "Continue Anyway?",
         "Configuration data is corrupt, this may indicate that the device is developing a fault.\n"
         "If the problem persists, return the device for service.\nContinue Anyway?"},
        {0, "x", "Unknown Device Error (0).\nx"},
        {18, "", "Unknown Device Error (18).\n"},
        {-1, "", "Unknown Device Error (-1).\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.number);
        EXPECT_EQ(deviceErrorMessage(DeviceError(row.number), row.detail), row.message);
    }
}

} // namespace
