// The progress windows of Read, Write and Firmware Update and the error dialog with details, as
// the user sees them: the log (the details) is below the visible area until "Show Details"
// ("Details >>") unfolds it.

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dialog.h>

#include "config/config_pool.h"
#include "config/config_schema.h"
#include "device/ui/firmware_update_dialog.h"
#include "device/ui/read_dialog.h"
#include "ui/verbose_error_dialog.h"
#include "device/ui/write_dialog.h"
#include "link/serial_port.h"
#include "support/event_loop.h"

namespace
{

// One of the three windows, made the way its command makes it (nothing is sent: the procedures
// start only in ShowModal).
struct FoldingCase {
    // Must equal the window's title, which SetUp checks; with its spaces removed it is also the
    // last part of the test's name.
    const char* name;
    int logId;
    int detailsId;
    int exitId; // a button that must always be in view
    // Returns a dialog the caller owns; SetUp puts it into a unique_ptr. The port and the pool
    // must outlive it.
    std::function<wxDialog*(RouterPort&, ConfigurationPool&)> make;
};

// Engineering mode opens a progress window's details before it is shown; the error dialog of the
// route checks opens its own.
void openDetails(wxDialog* dialog)
{
    // The casts go by the view type of the dialog's base class. A window that fits none of the
    // three fails the test here, rather than later as a log that did not unfold.
    if (auto* progress = dynamic_cast<ProcedureDialog<ProcedureView>*>(dialog))
        progress->showDetails(true);
    else if (auto* firmware = dynamic_cast<ProcedureDialog<FirmwareView>*>(dialog))
        firmware->showDetails(true);
    else if (auto* errors = dynamic_cast<VerboseErrorDialog*>(dialog))
        errors->showDetails(true);
    else
        ADD_FAILURE() << "no details to open";
}

// Stands in for all three blocks of the Write window. sizeof counts the closing null, so sizeof
// kMeta - 1 passes the 15 characters of the text.
const char kMeta[] = "Description=x\r\n";

const FoldingCase kCases[] = {
    {"Reading Router", ID_PROGRESS_LOG, ID_PROGRESS_DETAILS, ID_PROGRESS_EXIT,
     [](RouterPort& port, ConfigurationPool& pool) -> wxDialog* {
         return new ReadDialog(nullptr, port, pool);
     }},
    {"Writing Router", ID_PROGRESS_LOG, ID_PROGRESS_DETAILS, ID_PROGRESS_EXIT,
     [](RouterPort& port, ConfigurationPool& pool) -> wxDialog* {
         return new WriteDialog(nullptr, port, pool, kMeta, sizeof kMeta - 1, kMeta, sizeof kMeta - 1, kMeta,
                                sizeof kMeta - 1);
     }},
    {"Firmware Update", ID_FIRMWARE_LOG, ID_FIRMWARE_DETAILS, ID_FIRMWARE_EXIT,
     [](RouterPort& port, ConfigurationPool&) -> wxDialog* {
         // The file need not exist: the tests use Show, so the procedure that would open it does
         // not start.
         return new FirmwareUpdateDialog(nullptr, port, "no-such-package.vpk");
     }},
    {"File Read Error", ID_VERBOSE_DETAILS, ID_VERBOSE_DETAILS_BUTTON, wxID_NO,
     [](RouterPort&, ConfigurationPool&) -> wxDialog* {
         // wxYES_NO matters to the row: it gives the box the No button that the row names as its
         // exitId.
         auto* dialog = new VerboseErrorDialog(nullptr, wxID_ANY, "File Read Error",
                                               "The configuration file contains errors.\n", wxYES_NO);
         wxArrayString errors;
         errors.Add("Line 12: Value specified for channel 2 parity is not allowed.");
         dialog->addErrorDetails(errors);
         return dialog;
     }},
};

// GoogleTest finds this overload by argument lookup and prints the row's name in place of its raw
// bytes.
void PrintTo(const FoldingCase& folding, std::ostream* out)
{
    *out << folding.name;
}

// Each test runs once per row of kCases, on a fresh pool, port and dialog.
class LogFoldingTest : public testing::TestWithParam<FoldingCase>
{
protected:
    void SetUp() override
    {
        // The pool has to be built before make, which hands it to the Read and Write windows.
        buildConfigurationPool(pool);
        dialog.reset(GetParam().make(port, pool));
        // Ties the row to its window: a row with the wrong factory stops here and the test body is
        // not run.
        ASSERT_EQ(dialog->GetTitle(), GetParam().name);
    }

    // The dialog is hidden and deleted while the port and pool it was given still exist.
    void TearDown() override
    {
        dialog->Hide();
        dialog.reset();
    }

    // The client area as a rectangle at 0,0. GetRect of a direct child is measured from the same
    // origin, so the two can be compared.
    wxRect visibleArea() const { return wxRect(dialog->GetClientSize()); }
    wxRect rectOf(int id) const { return dialog->FindWindow(id)->GetRect(); }
    // Not the opposite of logVisible: a log cut by the lower edge is neither. With 200 visible and
    // a log from 180 to 250, Intersects is true and Contains is false, so both waits go on until
    // the layout settles.
    bool logHidden() const { return !visibleArea().Intersects(rectOf(GetParam().logId)); }
    bool logVisible() const { return visibleArea().Contains(rectOf(GetParam().logId)); }

    // Show returns before the window is necessarily on the screen, so the event loop runs until it
    // is. Sizes read earlier might not be final.
    void showOnScreen()
    {
        dialog->Show();
        ASSERT_TRUE(runEventLoopUntil([this] { return dialog->IsShownOnScreen(); }, 5000));
    }

    void pressDetails()
    {
        wxCommandEvent event(wxEVT_BUTTON, GetParam().detailsId);
        event.SetEventObject(dialog->FindWindow(GetParam().detailsId));
        dialog->ProcessWindowEvent(event);
    }

    RouterPort port;
    ConfigurationPool pool;
    std::unique_ptr<wxDialog> dialog;
};

TEST_P(LogFoldingTest, LogStartsBelowTheVisibleAreaAndShowDetailsBringsItIn)
{
    showOnScreen();
    // Polled, because the window system may deliver the final size some events after the window
    // appears.
    EXPECT_TRUE(runEventLoopUntil([this] { return logHidden(); }, 2000))
        << "log " << rectOf(GetParam().logId).y << " in a window " << visibleArea().height << " high";
    // Everything above the log stays in view.
    EXPECT_TRUE(visibleArea().Contains(rectOf(GetParam().exitId)));
    EXPECT_TRUE(visibleArea().Contains(rectOf(GetParam().detailsId)));
    const int foldedHeight = visibleArea().height;

    pressDetails();
    EXPECT_TRUE(runEventLoopUntil([this] { return logVisible(); }, 2000));
    const int logHeight = rectOf(GetParam().logId).height;
    EXPECT_GE(logHeight, 70) << "the log keeps its height";
    // With 200 visible when folded and a log 70 high, the unfolded window must show exactly 280.
    EXPECT_EQ(visibleArea().height, foldedHeight + logHeight + 10)
        << "the window grows by the log's height and 10";

    pressDetails();
    EXPECT_TRUE(runEventLoopUntil([this] { return logHidden(); }, 2000));
    // Folding must give back exactly what unfolding took, or the window would creep with every
    // press.
    EXPECT_EQ(visibleArea().height, foldedHeight);
}

TEST_P(LogFoldingTest, DetailsOpenedBeforeShowingAreVisible)
{
    // Opened before the first Show, so the unfolded size must survive the layout done on showing.
    openDetails(dialog.get());
    showOnScreen();
    EXPECT_TRUE(runEventLoopUntil([this] { return logVisible(); }, 2000));
}

INSTANTIATE_TEST_SUITE_P(FoldingWindows, LogFoldingTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FoldingCase>& info) {
                             std::string name = info.param.name;
                             // GoogleTest does not accept spaces in parameter names: "Reading
                             // Router" becomes "ReadingRouter".
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

} // namespace
