#pragma once

#include <gtest/gtest.h>
#include <wx/event.h>

#include "device/device_procedure.h"
#include "device/ui/progress_dialog.h"
#include "support/event_loop.h"

// Runs a progress dialog's procedure to its end in place of the modal loop; a failed run is left
// with Exit, as a user would.
template <class Dialog>
int runProgressDialog(Dialog* dialog)
{
    auto finished = [dialog] { return dialog->procedure().result() != DeviceProcedure::Result::none; };
    EXPECT_TRUE(runEventLoopUntil(finished, 20000));
    if (dialog->procedure().hasFailed()) {
        wxCommandEvent exit(wxEVT_BUTTON, ID_PROGRESS_EXIT);
        dialog->ProcessWindowEvent(exit);
    }
    return dialog->GetReturnCode();
}
