/*
 * Joins the caption and text lookups for a device error to wxWidgets' message box.
 */
#include "device/ui/error_report.h"

#include <wx/msgdlg.h>

int reportDeviceError(wxWindow* parent, DeviceError error, long buttons, const wxString& detail)
{
    return wxMessageBox(deviceErrorMessage(error, detail), deviceErrorCaption(error),
                        buttons | wxICON_ERROR, parent);
}
