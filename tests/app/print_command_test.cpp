#include <gtest/gtest.h>
#include <wx/printdlg.h>
#include <wx/prntbase.h>
#include <wx/testing.h>

#include "app/frame_fixture.h"
#include "common/app_globals.h"
#include "output/ui/report_printing.h"
#include "support/dialog_expect.h"

namespace {

// Printing never reaches a printer here: the system print dialog is answered Cancel, and in
// engineering mode the preview window is checked and closed.
class PrintCommandTest : public MainFrameFixture {
protected:
    void TearDown() override
    {
        engineeringMode = false;
        if (wxPreviewFrame* preview = openPreview())
            preview->Destroy();
        MainFrameFixture::TearDown();
    }

    static wxPreviewFrame* openPreview()
    {
        for (wxWindow* window : wxTopLevelWindows) {
            // Not wxDynamicCast: it static-casts before it checks, undefined for other windows.
            auto* preview = dynamic_cast<wxPreviewFrame*>(window);
            if (preview && !wxPendingDelete.Member(preview)) // closed ones wait there for idle time
                return preview;
        }
        return nullptr;
    }

    // Print with the system print dialog cancelled; false when no print dialog came.
    bool printCancelled(int commandId)
    {
        bool offered = false;
        wxTEST_DIALOG(command(commandId), ExpectDialog<wxPrintDialogBase>([&](wxPrintDialogBase*) {
                          offered = true;
                          return int(wxID_CANCEL);
                      }));
        return offered;
    }
};

TEST_F(PrintCommandTest, PagesCarryTheSerialNumberWhenThereIsOneAndPageNumbers)
{
    const struct {
        const char* serial;
        const char* header;
    } cases[] = {
        {"A01234", "<b>Stream Router Configuration - Serial# A01234</b><hr>"},
        {"", "<b>Stream Router Configuration</b><hr>"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.serial);
        setPoolText(pool(), ConfigKey::Serial, row.serial);
        frame->refreshFromPool();
        ASSERT_TRUE(printCancelled(ID_FILE_PRINT));
        EXPECT_EQ(frame->getPrinting()->getHeader(), row.header);
        EXPECT_EQ(frame->getPrinting()->getFooter(), "<hr><b>Page @PAGENUM@ of @PAGESCNT@</b>");
        EXPECT_EQ(openPreview(), nullptr);
    }
}

TEST_F(PrintCommandTest, ReportIsBuiltFromTheWindowsValues)
{
    text(ID_DESCRIPTION, 0)->ChangeValue("typed just now");
    EXPECT_TRUE(printCancelled(ID_TOOL_PRINT));
    EXPECT_EQ(poolText(pool(), ConfigKey::Description), "typed just now");
}

TEST_F(PrintCommandTest, InvalidEntryStopsPrinting)
{
    engineeringMode = true;
    text(ID_SID, 1)->ChangeValue("300");
    wxTEST_DIALOG(command(ID_FILE_PRINT),
                  ExpectMessage("channel 1 SID is out of range.\nIt must be a number between 0 and 255",
                                "Invalid Entry", wxOK));
    EXPECT_EQ(openPreview(), nullptr);
    EXPECT_EQ(frame->getPrinting()->getHeader(), "");
}

TEST_F(PrintCommandTest, EngineeringModeShowsThePreviewInstead)
{
    engineeringMode = true;
    giveOneRoute();
    command(ID_FILE_PRINT); // no print dialog: the fallback hook would fail the test

    wxPreviewFrame* preview = openPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->IsShown());
    EXPECT_EQ(preview->GetTitle(), "VQN4 Stream Router Configuration Preview");
    wxPrintPreviewBase* pages = nullptr;
    for (wxWindow* child : preview->GetChildren()) {
        if (auto* bar = dynamic_cast<wxPreviewControlBar*>(child))
            pages = bar->GetPrintPreview();
    }
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->GetPrintout()->GetTitle(), "VQN4 Stream Router Configuration");
    EXPECT_GE(pages->GetMaxPage(), 1);
    EXPECT_FALSE(frame->IsEnabled()); // the preview keeps the main window until it closes

    EXPECT_TRUE(preview->Close());
    EXPECT_EQ(openPreview(), nullptr);
    EXPECT_TRUE(frame->IsEnabled());
}

TEST_F(PrintCommandTest, PrintSetupOpensThePageSetupDialog)
{
    bool opened = false;
    wxTEST_DIALOG(command(ID_FILE_PRINT_SETUP), ExpectDialog<wxPageSetupDialogBase>([&](wxPageSetupDialogBase*) {
                      opened = true;
                      return int(wxID_CANCEL);
                  }));
    EXPECT_TRUE(opened);
}

} // namespace
