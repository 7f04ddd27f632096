/*
 * Drives the firmware update dialog from opening a package to the end of an update, against a
 * simulated router on a serial port. The fixture prepares a package of two files and a folder; a
 * test makes the dialog for a package path, and a test that writes starts the router first so that
 * the port is configured. Modal windows meet wxTEST_DIALOG expectations in order: the dialog's own
 * callback presses buttons and runs the event loop, and boxes raised meanwhile take the
 * expectations after it. The procedure's result, and after a full write the router's files, show
 * the outcome.
 */
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>
#include <wx/testing.h>
#include <wx/textctrl.h>

#include "device/ui/firmware_update_dialog.h"
#include "device/package_maker.h"
#include "link/serial_port.h"
#include "sim/router_simulator.h"
#include "support/dialog_expect.h"
#include "support/event_loop.h"

namespace fs = std::filesystem;

namespace {

const char* const kConfirmText = "The firmware update is about to proceed.\n"
                                 "Ensure that the device remains connected until the update is complete.\n"
                                 "Disconnecting the device during the update may render it inoperable.\n\n"
                                 "Do you still wish to proceed?";
const char* const kCompleteText = "Firmware successfully written.\nRemove configuration cable and re-power to activate.";

// A missing id and a control of another class both give null here. EXPECT_NE records the id but
// does not stop the test, so the returned pointer can be null.
template <class T>
T* control(wxWindow* dialog, int id)
{
    auto* found = dynamic_cast<T*>(dialog->FindWindow(id));
    EXPECT_NE(found, nullptr) << "control " << id;
    return found;
}

// The event goes straight to the dialog and is handled before this returns. wxWidgets does not
// look at the button's enabled state on this path, so a click on a disabled button still reaches
// the dialog's handler.
void click(FirmwareUpdateDialog* dialog, int id)
{
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(dialog->FindWindow(id));
    dialog->ProcessWindowEvent(event);
}

// Any result but none counts as the end, whether the update completed, failed or was left. Waits
// built on this therefore also stop on a failure, and the result itself has to be checked
// afterwards.
bool isFinal(const FirmwareUpdateDialog* dialog)
{
    return dialog->procedure().result() != DeviceProcedure::Result::none;
}

class FirmwareUpdateDialogTest : public testing::Test {
protected:
    FirmwareUpdateDialogTest()
    {
        // The update test compares the router's copy with the same patternBytes(1200, 3), so size
        // and seed must change in both places.
        maker.addFile("bin/app.exe", patternBytes(1200, 3));
        maker.addFile("readme.txt", "read me");
        maker.addFolder("logs");
    }

    // The dialog was built on the port, so it goes first. The simulator follows while its file
    // directory still exists; left to member order, it would go after the port instead.
    ~FirmwareUpdateDialogTest() override
    {
        dialog.reset();
        simulator.reset();
    }

    // For tests that really write; the others leave the port unconfigured. A failed ASSERT leaves
    // just this helper, and the calling test carries on.
    void startRouter()
    {
        RouterSimulator::Options options;
        options.fileDirectory = routerFiles.path();
        options.identity.platformVersion = 2;
        simulator = std::make_unique<RouterSimulator>(options);
        std::string error;
        ASSERT_TRUE(simulator->start(&error)) << error;
        port.configurePort(simulator->portPath(), routerLinkSettings());
    }

    // The fixture keeps ownership, and the returned pointer is valid until the next call or the
    // end of the test. The new dialog is built before the previous one is destroyed.
    FirmwareUpdateDialog* makeDialog(const std::string& packagePath)
    {
        dialog = std::make_unique<FirmwareUpdateDialog>(nullptr, port, packagePath);
        return dialog.get();
    }

    PackageMaker maker;
    TempDir routerFiles;
    std::unique_ptr<RouterSimulator> simulator;
    RouterPort port;
    std::unique_ptr<FirmwareUpdateDialog> dialog;
};

TEST_F(FirmwareUpdateDialogTest, ShowsThePackageAndWaitsForWrite)
{
    makeDialog(maker.buildGenerated(1, -1, "New router firmware\nwith two lines"));
    EXPECT_EQ(dialog->GetTitle(), "Firmware Update");
    EXPECT_EQ(control<wxButton>(dialog.get(), ID_FIRMWARE_EXIT)->GetLabel(), "E&xit");
    EXPECT_EQ(control<wxButton>(dialog.get(), ID_FIRMWARE_WRITE)->GetLabel(), "&Write");
    EXPECT_EQ(control<wxButton>(dialog.get(), ID_FIRMWARE_DETAILS)->GetLabel(), "Show &Details");
    EXPECT_EQ(control<wxGauge>(dialog.get(), ID_FIRMWARE_GAUGE)->GetRange(), 100);
    // Before ShowModal the label still reads "text"; the callback below finds "test". The
    // package's name is thus filled in on showing, not on construction.
    EXPECT_EQ(control<wxStaticText>(dialog.get(), ID_FIRMWARE_PACKAGE)->GetLabel(), "text");

    // Starts at a value that neither the callback nor a refused package gives, so a ShowModal that
    // was never reached cannot pass for one that returned.
    int result = -1;
    wxTEST_DIALOG(result = dialog->ShowModal(), ExpectDialog<FirmwareUpdateDialog>([](FirmwareUpdateDialog* shown) {
                      EXPECT_EQ(control<wxStaticText>(shown, ID_FIRMWARE_PACKAGE)->GetLabel(), "test");
                      EXPECT_EQ(control<wxTextCtrl>(shown, ID_FIRMWARE_DESCRIPTION)->GetValue(),
                                "New router firmware\nwith two lines");
                      EXPECT_TRUE(control<wxButton>(shown, ID_FIRMWARE_WRITE)->IsEnabled());
                      EXPECT_TRUE(control<wxButton>(shown, ID_FIRMWARE_EXIT)->IsEnabled());
                      EXPECT_TRUE(shown->procedure().awaitsWrite());
                      // An arbitrary code: seeing 7 again below shows that the callback's return
                      // value becomes ShowModal's result.
                      return 7;
                  }));
    EXPECT_EQ(result, 7);
}

TEST_F(FirmwareUpdateDialogTest, PackageThatCannotBeUsedIsNeverShown)
{
    maker.build("##ManifestFormat=1\n##PlatformVerMin=0\nbin/app.exe\n");
    std::string bytes = maker.bytes();
    // Flipping one bit always changes the byte and keeps the length, so the package differs from a
    // good one in content alone.
    bytes[bytes.size() / 2] ^= 0x01;
    maker.setBytes(bytes);
    makeDialog(maker.packagePath());
    int result = -1;
    // The single expectation is the message box. If the update dialog came up as well, it would be
    // a modal window nobody expects.
    wxTEST_DIALOG(result = dialog->ShowModal(),
                  ExpectMessage("The firmware package is corrupt.\n", "Firmware Update Error", wxOK));
    EXPECT_EQ(result, 0);

    // A file that cannot be opened at all shows nothing (the unexpected-dialog hook would fail).
    makeDialog(maker.dir().file("absent.vpk"));
    EXPECT_EQ(dialog->ShowModal(), 0);

    // A path that is no file is named as what it is.
    makeDialog(maker.dir().path());
    wxTEST_DIALOG(result = dialog->ShowModal(),
                  ExpectMessage("The selected firmware package could not be opened:\n" + maker.dir().path() +
                                    " is a directory, not a file.",
                                "Firmware Update Error", wxOK));
    EXPECT_EQ(result, 0);
}

TEST_F(FirmwareUpdateDialogTest, WriteUpdatesTheRouterAndCloses)
{
    startRouter();
    makeDialog(maker.buildGenerated(2, 2));
    int result = -1;
    int gaugeAtEnd = -1;
    // The callback for the update dialog is still running when the confirmation and the completion
    // box appear, so their expectations come second and third, in the order the boxes open.
    wxTEST_DIALOG(result = dialog->ShowModal(),
                  ExpectDialog<FirmwareUpdateDialog>([&](FirmwareUpdateDialog* shown) {
                      // The confirmation is answered Yes inside this call, which is why both
                      // buttons can be expected to be disabled on the next lines without running
                      // the event loop.
                      click(shown, ID_FIRMWARE_WRITE);
                      EXPECT_FALSE(control<wxButton>(shown, ID_FIRMWARE_EXIT)->IsEnabled());
                      EXPECT_FALSE(control<wxButton>(shown, ID_FIRMWARE_WRITE)->IsEnabled());
                      EXPECT_TRUE(runEventLoopUntil([shown] { return isFinal(shown); }, 30000));
                      // Read while the dialog is still in its callback, then compared after
                      // ShowModal has returned.
                      gaugeAtEnd = control<wxGauge>(shown, ID_FIRMWARE_GAUGE)->GetValue();
                      // The callback stands in for the modal loop, so it hands on the code with
                      // which the dialog ended itself; the test expects 0 for a completed update.
                      return shown->GetReturnCode();
                  }),
                  ExpectMessage(kConfirmText, "Firmware Update", wxYES),
                  ExpectMessage(kCompleteText, "Firmware Update Complete", wxOK));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(dialog->procedure().result(), DeviceProcedure::Result::completed);
    // Three folders push the progress past the gauge's range; it stops at its top.
    EXPECT_EQ(gaugeAtEnd, 100);
    EXPECT_EQ(readFileBytes(routerFiles.file("bin/app.exe")), patternBytes(1200, 3));
    EXPECT_EQ(readFileBytes(routerFiles.file("readme.txt")), "read me");
    EXPECT_TRUE(fs::is_directory(routerFiles.file("logs")));
    EXPECT_FALSE(port.isOpen());
}

TEST_F(FirmwareUpdateDialogTest, FrameCloseIsIgnoredWhileTheUpdateRuns)
{
    startRouter();
    Fault slow;
    std::string error;
    ASSERT_TRUE(parseFault("P#1:delay=150", &slow, &error)) << error;
    // Added after the start because startRouter fills in the options itself. The delayed answer
    // gives the wait below a moment when the procedure is running and a request is still open.
    simulator->router().addFault(slow);
    makeDialog(maker.buildGenerated(0, -1));
    wxTEST_DIALOG(dialog->ShowModal(),
                  ExpectDialog<FirmwareUpdateDialog>([&](FirmwareUpdateDialog* shown) {
                      click(shown, ID_FIRMWARE_WRITE);
                      EXPECT_TRUE(runEventLoopUntil(
                          [shown] { return shown->procedure().isRunning() && shown->procedure().awaitsAnswer(); },
                          10000));
                      // Close returns false when the close event is vetoed, so this checks the
                      // refusal itself and not merely that the window stayed.
                      EXPECT_FALSE(shown->Close());
                      click(shown, ID_FIRMWARE_EXIT); // disabled: does nothing either
                      EXPECT_TRUE(shown->procedure().isRunning());
                      EXPECT_TRUE(runEventLoopUntil([shown] { return isFinal(shown); }, 30000));
                      return 0;
                  }),
                  ExpectMessage(kConfirmText, "Firmware Update", wxYES),
                  ExpectMessage(kCompleteText, "Firmware Update Complete", wxOK));
    EXPECT_EQ(dialog->procedure().result(), DeviceProcedure::Result::completed);
}

TEST_F(FirmwareUpdateDialogTest, FrameCloseBeforeTheUpdateExits)
{
    makeDialog(maker.buildGenerated(0, -1));
    wxTEST_DIALOG(dialog->ShowModal(), ExpectDialog<FirmwareUpdateDialog>([](FirmwareUpdateDialog* shown) {
                      // No update has begun, so closing counts as leaving. No message box is
                      // expected either: a question at this point would fail the test.
                      shown->Close();
                      EXPECT_EQ(shown->procedure().result(), DeviceProcedure::Result::exited);
                      return shown->GetReturnCode();
                  }));
}

// Works on a dialog that is never shown, so just the size arithmetic is under test: one click adds
// the delta to the height and the next takes it off again.
TEST_F(FirmwareUpdateDialogTest, DetailsUnfoldAndFoldTheLog)
{
    makeDialog(maker.buildGenerated(0, -1));
    const int height = dialog->GetSize().GetHeight();
    const int delta = dialog->getDetailsDelta();
    EXPECT_GT(delta, 100);
    EXPECT_FALSE(dialog->isDetailsShown());
    click(dialog.get(), ID_FIRMWARE_DETAILS);
    EXPECT_EQ(dialog->GetSize().GetHeight(), height + delta);
    EXPECT_TRUE(dialog->isDetailsShown());
    // Asking for details that are already open must not grow the window twice. With a height of
    // 300 and a delta of 150 it stays at 450 and does not reach 600.
    dialog->showDetails(true);
    EXPECT_EQ(dialog->GetSize().GetHeight(), height + delta);
    click(dialog.get(), ID_FIRMWARE_DETAILS);
    EXPECT_EQ(dialog->GetSize().GetHeight(), height);
}

} // namespace
