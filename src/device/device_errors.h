#pragma once

#include <wx/string.h>

// The numbered device errors. Each value is the number the error box shows ("Device Error #004");
// several numbers share a text (see deviceErrorText). Kept free of windows so that console
// programs print the same texts as the error box.
enum class DeviceError : int {
    identityStatus = 1,     // `s` answer with a status byte other than 0
    identityFormat = 2,     // `s` answer text malformed
    notDetected = 3,        // the first request unanswered: `V` (read, write), `S` (firmware)
    timeout = 4,            // a later request unanswered, wrongly answered or answered too short
    configMissing = 5,      // read: `i` reports the file missing
    configFetchFailed = 6,  // read: `g` reports a read error
    configInvalid = 7,      // read: `i` reports the file not valid
    configCorrupt = 8,      // read: the fetched file's CRC differs from the router's
    configChecksum = 9,     // after a read: the configuration's own checksum differs
    channelCount = 10,      // write: the router's channel count differs from the configuration's
    configWriteIo = 11,     // write: `p` reports an I/O error
    configWriteCrc = 12,    // write: a written file's CRC differs
    configMoveIo = 13,      // write: `m` reports an I/O error
    firmwareWriteIo = 14,   // firmware update: `p` reports an I/O error
    firmwareMoveIo = 15,    // firmware update: `m` reports an I/O error
    firmwareMkdirIo = 16,   // firmware update: `c` reports an I/O error
    firmwareCrc = 17,       // firmware update: a written file's CRC differs
};

// Numbers 0..17 have a place in the table; 0 is never raised.
constexpr int kDeviceErrorCount = 18;

constexpr int deviceErrorNumber(DeviceError error)
{
    return static_cast<int>(error);
}

// The table text of an error; empty for a number without one (0, or outside the table).
wxString deviceErrorText(DeviceError error);

// "Device Error #004" for DeviceError::timeout.
wxString deviceErrorCaption(DeviceError error);

// The table text (or "Unknown Device Error (n).", when there is none), a line break and the
// detail.
wxString deviceErrorMessage(DeviceError error, const wxString& detail);
