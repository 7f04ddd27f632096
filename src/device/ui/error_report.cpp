#include "device/ui/error_report.h"

#include <wx/msgdlg.h>

#include "device/device_errors.h"

int reportDeviceError(wxWindow* parent, int number, long buttons, const wxString& detail)
{
    return wxMessageBox(deviceErrorMessage(number, detail), deviceErrorCaption(number),
                        buttons | wxICON_ERROR, parent);
}
