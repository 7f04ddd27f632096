#pragma once

#include <wx/string.h>

// Numbered device errors: the explanation and advice shown for each number. Kept free of windows
// so that console programs print the same texts as the error box.
constexpr int kDeviceErrorCount = 18; // numbers 0..17; 0 is never raised

// The table text for a number; empty for 0 and for any number outside the table.
wxString deviceErrorText(int number);

// "Device Error #004" for number 4.
wxString deviceErrorCaption(int number);

// The table text (or "Unknown Device Error (n)." when there is none), a line break and the detail.
wxString deviceErrorMessage(int number, const wxString& detail);
