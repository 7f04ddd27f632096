#pragma once

#include <wx/string.h>

// Result of item checks and of pool reads and writes.
enum class ConfigPoolStatus {
    noError = 0,        // success
    incompleteRead = 1, // read without errors, but fewer lines accepted than items
    error = 2,          // errors were collected in the pool's error list
    badValue = 3,       // wrong type, badly formatted or not allowed
    rangeError = 4,     // out of range, wrong length or not one of the choices
    streamError = 5,    // the stream failed
};

// The status code's name for debug messages ("Unknown Error" for any other value).
wxString statusName(ConfigPoolStatus status);
