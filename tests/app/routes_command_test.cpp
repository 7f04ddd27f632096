/*
 * Runs the route setup command against a pool that holds one stored route and judges it by what
 * the pool holds afterwards. The dialog is worked by a callback while the command is still inside
 * it, so checks made there see the pool after the window's values were taken and before the
 * dialog's answer is acted on. An entry the window refuses ends the command before any route
 * dialog comes.
 */
#include <gtest/gtest.h>
#include <wx/grid.h>
#include <wx/testing.h>

#include "app/frame_fixture.h"
#include "routing/ui/route_grid.h"
#include "routing/ui/route_setup_dialog.h"
#include "support/dialog_expect.h"

namespace {

class RoutesCommandTest : public MainFrameFixture {
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        giveOneRoute();
    }

    // Opens the route setup from the toolbar and lets answer() work the dialog.
    void openRoutes(std::function<int(RouteSetupDialog*)> answer)
    {
        // The number answer() returns is what the command gets as the dialog's modal result.
        wxTEST_DIALOG(command(ID_TOOL_ROUTES), ExpectDialog<RouteSetupDialog>(std::move(answer)));
    }
};

TEST_F(RoutesCommandTest, DialogShowsTheStoredRoutesAfterTakingTheChannelsFromTheWindow)
{
    setChecked(enableBox(4), false);
    choose(choice(ID_STREAM_TYPE, 2), "Trunk");
    text(ID_SID, 1)->ChangeValue("9");
    // ChangeValue sends no text event, so the 9 and this name sit in their controls until the
    // command reads them. The name must still be missing from the pool when the dialog opens.
    text(ID_CHANNEL_NAME, 0)->ChangeValue("not needed for routes");

    openRoutes([&](RouteSetupDialog* dialog) {
        EXPECT_EQ(dialog->GetTitle(), "Route Setup");
        EXPECT_EQ(poolInt(pool(), "Enable4"), 0);
        EXPECT_EQ(poolText(pool(), "StreamType2"), "Trunk");
        EXPECT_EQ(poolInt(pool(), "SID1"), 9);
        EXPECT_EQ(poolText(pool(), "Name0"), "");
        wxGrid* grid = dialog->getGrid();
        EXPECT_EQ(grid->GetNumberRows(), 1);
        EXPECT_EQ(grid->GetCellValue(0, RouteColumn::notes), "to the logger");
        return int(wxID_CANCEL);
    });
}

TEST_F(RoutesCommandTest, CancelKeepsTheStoredRoutes)
{
    openRoutes([](RouteSetupDialog* dialog) {
        dialog->getGrid()->SetCellValue(0, RouteColumn::notes, "edited");
        wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
        // No modal loop runs under the hook, so the press is sent straight to the button; the
        // returned id then tells the command how the dialog ended.
        dialog->FindWindow(wxID_CANCEL)->ProcessWindowEvent(cancel);
        return int(wxID_CANCEL);
    });
    EXPECT_EQ(poolInt(pool(), ConfigKey::RouteCount), 1);
    EXPECT_EQ(poolText(pool(), "Route0"), kOneRoute);
}

TEST_F(RoutesCommandTest, OkStoresTheEditedRoutes)
{
    openRoutes([](RouteSetupDialog* dialog) {
        dialog->getGrid()->SetCellValue(0, RouteColumn::notes, "edited");
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        dialog->FindWindow(wxID_OK)->ProcessWindowEvent(ok);
        return int(wxID_OK);
    });
    // The notes are the last of the five fields, so the edit shows there and the numbers stay.
    EXPECT_EQ(poolText(pool(), "Route0"), "1;1;0;2;edited");
}

TEST_F(RoutesCommandTest, InvalidChannelEntryKeepsTheDialogClosed)
{
    text(ID_SID, 3)->ChangeValue("300");
    wxTEST_DIALOG(command(ID_TOOL_ROUTES),
                  ExpectMessage("channel 3 SID is out of range.\nIt must be a number between 0 and 255",
                                "Invalid Entry", wxOK));
    // No route setup dialog: the fallback hook would have failed the test.
}

} // namespace
