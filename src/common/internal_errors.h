#pragma once

#include <cstddef>

#include <wx/string.h>

// Failures that should never happen and are shown as "Internal Error # CODE" (a box, or the end
// of a route message): each has one code, one meaning and one place that raises it, so a code a
// user reads out on the telephone leads to one line of this table.
enum class InternalError {
    readItemsInError,            // mc001
    routerConfigurationBlock,    // mc002
    driverScriptBlock,           // mc003
    metaConfigurationBlock,      // mc004
    streamRangeUnreadable,       // rc001
    singleNumberUnreadable,      // rc002
    destinationRangeUnreadable,  // rc003
    readDataUncollected,         // rd001
    readCheckBufferMissing,      // rd002
    writeStreamMissing,          // wd001
    packageUnreadable,           // fu001
    packageWithoutBytes,         // fu002
    manifestLineRefused,         // fu003
    manifestVersionsMissing,     // fu004
};

struct InternalErrorEntry {
    InternalError error;
    const char* code;     // what the user sees: "fu001"
    const char* meaning;  // what went wrong
    const char* raisedBy; // where
};

// The whole table, in code order.
const InternalErrorEntry* internalErrorTable(std::size_t* count);

// The code the user sees for the error: "fu001".
wxString internalErrorCode(InternalError error);

// The box text of a procedure's internal error: what it was doing (its own lines, each ended by
// a line break), then that memory may be short, and the code.
wxString memoryShortText(const wxString& doing, InternalError error);
