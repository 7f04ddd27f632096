/*
 * Turns a device error into the strings shown for it, with one table indexed by the error's number
 * as the source of the fixed texts. The caption needs the number alone, while the message builds
 * on the table lookup and falls back to a text carrying the number when the lookup comes back
 * empty. No state is kept, so the functions can be called in any order.
 */
#include "device/device_errors.h"

namespace {

const char* const kIdentificationInvalid =
    "Device identification information is invalid.\nPlease return for service.";
const char* const kConfigurationWriteFailed =
    "An error occured while writing the device's configuration.\nThe device may have developed a fault.";
const char* const kFirmwareWriteFailed =
    "An error occured while writing the device's firmware.\nThe device may have developed a fault.";

// A row's position is its error number, so the order must follow DeviceError: a row inserted in
// the middle shifts the text of each later error. Literals with no comma between them join into
// one row. Too few rows would still compile and leave null pointers at the end.
const char* const kDeviceErrorTexts[kDeviceErrorCount] = {
    "",
    kIdentificationInvalid, // `s` answer with a bad status byte
    kIdentificationInvalid, // `s` answer text malformed
    "Can't detect device.\nEnsure that the programming cable is connected to channel 1\n"
    "and that power has been cycled.",
    "Communications Timeout.\nCheck power and data cables are securely connected.",
    "The device does not contain configuration data.\n"
    "A configuration must first be written to this device.",
    "An error occured while fetching the device's configuration.\nThe device may have developed a fault.",
    "Configuration data is invalid and cannot be read.",
    "Configuration data is corrupt, this may indicate that the device is developing a fault.\n"
    "Try reading the device again or rewriting a valid configuration.\n"
    "If the problem persists, return the device for service.",
    "Configuration data is corrupt, this may indicate that the device is developing a fault.\n"
    "If the problem persists, return the device for service.",
    "Number of device channels differs from number of channels in configuration.\n"
    "You must change the number of channels using the device settings menu.",
    kConfigurationWriteFailed, // `p` I/O error
    kConfigurationWriteFailed, // CRC of a written file differs
    kConfigurationWriteFailed, // `m` I/O error
    kFirmwareWriteFailed,      // `p` I/O error
    kFirmwareWriteFailed,      // `m` I/O error
    kFirmwareWriteFailed,      // `c` I/O error
    kFirmwareWriteFailed,      // CRC of a written file differs
};

} // namespace

wxString deviceErrorText(DeviceError error)
{
    const int number = deviceErrorNumber(error);
    // An int-based enum can hold any int, so the range is tested before indexing: 17 is the last
    // row, 18 gives an empty string.
    if (number < 0 || number >= kDeviceErrorCount)
        return wxString();
    return kDeviceErrorTexts[number];
}

wxString deviceErrorCaption(DeviceError error)
{
    // Pads to three digits without cutting longer numbers.
    return wxString::Format("Device Error #%03d", deviceErrorNumber(error));
}

wxString deviceErrorMessage(DeviceError error, const wxString& detail)
{
    wxString text = deviceErrorText(error);
    // Catches number 0 too, whose row exists but is empty: it reads "Unknown Device Error (0)."
    if (text.empty())
        text = wxString::Format("Unknown Device Error (%d).", deviceErrorNumber(error));
    return text + "\n" + detail;
}
