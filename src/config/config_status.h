#pragma once

#include <wx/string.h>

// Result of item checks and of pool reads and writes.
enum ConfigPoolStatus {
    cpstatNO_ERROR = 0,        // success
    cpstatINCOMPLETE_READ = 1, // read without errors, but fewer lines accepted than items
    cpstatERROR = 2,           // errors were collected in the pool's error list
    cpstatBAD_VALUE = 3,       // wrong type, badly formatted or not allowed
    cpstatRANGE_ERROR = 4,     // out of range, wrong length or not one of the choices
    cpstatSTREAM_ERROR = 5,    // the stream failed
};

// The status code's name for debug messages ("Unknown Error" for any other value).
wxString statusName(int status);
