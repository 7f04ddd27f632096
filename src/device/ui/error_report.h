#pragma once

#include <wx/string.h>

#include "device/device_errors.h"

class wxWindow;

// Shows a numbered device error in a modal box over parent: caption "Device Error #nnn", the
// table text (or "Unknown Device Error (n).") and the detail. buttons is wxOK or wxYES_NO; the
// error icon is added. Returns the box's answer: wxOK, wxYES or wxNO.
int reportDeviceError(wxWindow* parent, DeviceError error, long buttons, const wxString& detail);
