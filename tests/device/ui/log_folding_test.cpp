// The progress windows of Read, Write and Firmware Update as the user sees them: the log is
// below the visible area until "Show Details" unfolds it.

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
#include "device/ui/write_dialog.h"
#include "link/serial_port.h"
#include "support/event_loop.h"

namespace
{

// One of the three windows, made the way its command makes it (nothing is sent: the procedures
// start only in ShowModal).
struct FoldingCase {
    const char* name;
    int logId;
    int detailsId;
    int exitId;
    std::function<wxDialog*(RouterPort&, ConfigurationPool&)> make;
};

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
         return new FirmwareUpdateDialog(nullptr, port, "no-such-package.vpk");
     }},
};

void PrintTo(const FoldingCase& folding, std::ostream* out)
{
    *out << folding.name;
}

class LogFoldingTest : public testing::TestWithParam<FoldingCase>
{
protected:
    void SetUp() override
    {
        buildConfigurationPool(pool);
        dialog.reset(GetParam().make(port, pool));
        ASSERT_EQ(dialog->GetTitle(), GetParam().name);
    }

    void TearDown() override
    {
        dialog->Hide();
        dialog.reset();
    }

    wxRect visibleArea() const { return wxRect(dialog->GetClientSize()); }
    wxRect rectOf(int id) const { return dialog->FindWindow(id)->GetRect(); }
    bool logHidden() const { return !visibleArea().Intersects(rectOf(GetParam().logId)); }
    bool logVisible() const { return visibleArea().Contains(rectOf(GetParam().logId)); }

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
    EXPECT_TRUE(runEventLoopUntil([this] { return logHidden(); }, 2000))
        << "log " << rectOf(GetParam().logId).y << " in a window " << visibleArea().height << " high";
    // Everything above the log stays in view.
    EXPECT_TRUE(visibleArea().Contains(rectOf(GetParam().exitId)));
    EXPECT_TRUE(visibleArea().Contains(rectOf(GetParam().detailsId)));
    const int foldedHeight = visibleArea().height;

    pressDetails();
    EXPECT_TRUE(runEventLoopUntil([this] { return logVisible(); }, 2000));
    EXPECT_EQ(rectOf(GetParam().logId).height, 100) << "the log keeps its height";
    EXPECT_EQ(visibleArea().height, foldedHeight + 110) << "the window grows by the log's height and 10";

    pressDetails();
    EXPECT_TRUE(runEventLoopUntil([this] { return logHidden(); }, 2000));
    EXPECT_EQ(visibleArea().height, foldedHeight);
}

// Engineering mode opens the details before the window is shown.
TEST_P(LogFoldingTest, DetailsOpenedBeforeShowingAreVisible)
{
    auto* procedureWindow = dynamic_cast<ProcedureDialog<ProcedureView>*>(dialog.get());
    auto* firmwareWindow = dynamic_cast<ProcedureDialog<FirmwareView>*>(dialog.get());
    ASSERT_TRUE(procedureWindow || firmwareWindow);
    if (procedureWindow)
        procedureWindow->showDetails(true);
    else
        firmwareWindow->showDetails(true);
    showOnScreen();
    EXPECT_TRUE(runEventLoopUntil([this] { return logVisible(); }, 2000));
}

INSTANTIATE_TEST_SUITE_P(ProgressWindows, LogFoldingTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FoldingCase>& info) {
                             std::string name = info.param.name;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name;
                         });

} // namespace
