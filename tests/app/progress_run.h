#pragma once

#include <gtest/gtest.h>
#include <wx/event.h>

#include "device/ui/progress_dialog.h"
#include "support/event_loop.h"

// Runs a progress dialog's procedure to its end in place of the modal loop; a failed run is left
// with Exit, as a user would.
template <class Dialog>
int runProgressDialog(Dialog* dialog)
{
    auto finished = [dialog] {
        const int state = dialog->procedure().getState();
        return state == 2 || state == 3 || state == 4 || state == 5;
    };
    EXPECT_TRUE(runEventLoopUntil(finished, 20000));
    if (dialog->procedure().getState() == 2) {
        wxCommandEvent exit(wxEVT_BUTTON, ID_PROGRESS_EXIT);
        dialog->ProcessWindowEvent(exit);
    }
    return dialog->GetReturnCode();
}
