#pragma once

#include <wx/string.h>

#include "link/config_message.h"

class ConfigurationPool;

// The router's identification, from the text of an `s` answer: "serial;channels;platform".
struct DeviceInfo {
    int status = -1;       // payload byte 0; 0 when the router vouches for the information
    wxString serial;       // field 1, as sent
    long channels = -1;    // field 2; -1 when missing or not a number
    long platform = -1;    // field 3, the platform (hardware) version; -1 likewise
    bool channelsPresent = false;
    bool platformPresent = false;
    bool channelsConverted = false;
    bool platformConverted = false;

    // Read and write accept only a non-empty serial number with both numbers given, well formed
    // and not -1.
    bool isWellFormedForConfiguration() const;
    // The firmware update needs the channel count; a missing platform version is tolerated when
    // a serial number is given (it then fails the compatibility test as version -1).
    bool isWellFormedForFirmware() const;
};

// Parses an `s` answer of at least 2 payload bytes. Fields are split at ";" keeping empty fields
// between separators; numbers must convert completely as decimal integers (leading blanks and a
// sign allowed).
DeviceInfo parseDeviceInfo(const ConfigMessage& answer);

// Why a text of the router's identity cannot be kept in the pool item of this key, or empty when
// it can: a control character (which would end or add lines of a saved file), or a value the item
// refuses (too long, a channel count out of range). The reason names the item.
wxString identityProblem(const ConfigurationPool& pool, const wxString& key, const wxString& value);
