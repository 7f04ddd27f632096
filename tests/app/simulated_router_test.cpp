/*
 * Drives the main window and the router it simulates through choosing, writing, reading, updating
 * and failing, all over one temporary home. The fixture can replace the window in the middle of a
 * test while that home stays, so settings and router files pass from one window to the next.
 * Commands are sent as menu events and their dialogs are answered by hooks listed in the order the
 * dialogs come. Results are read from the pool, the Port menu, the status bar and the router's
 * folder.
 */
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>
#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/mstream.h>
#include <wx/textdlg.h>

#include "app/main_frame.h"
#include "app/progress_run.h"
#include "common/app_globals.h"
#include "config/config_schema.h"
#include "device/device_errors.h"
#include "device/package_maker.h"
#include "device/ui/firmware_update_dialog.h"
#include "device/ui/preview_config_dialog.h"
#include "device/ui/read_dialog.h"
#include "device/ui/write_dialog.h"
#include "link/port_discovery.h"
#include "link/posix_ports.h"
#include "support/dialog_expect.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"

// The Port menu's "Simulated router": a router the window runs itself on a line in memory,
// whose files stay in the user's data directory from one run of the program to the next.

namespace fs = std::filesystem;

namespace {

const std::string kSimulated = "Simulated router";
const char* const kWriteComplete =
    "Configuration successfully written.\nRemove configuration cable and re-power to activate.";

// A configuration file as Save writes it, from the simulated router, with one route.
std::string configurationFile()
{
    ConfigurationPool pool;
    buildConfigurationPool(pool);
    resetToDefaults(pool, false);
    setPoolText(pool, ConfigKey::Description, "tried without hardware");
    // Version and serial number are those of a default RouterIdentity, because this text is
    // compared byte for byte with the file the router holds after a write.
    setPoolText(pool, ConfigKey::FirmwareVersion, wxString::FromUTF8(RouterIdentity().firmwareVersion));
    setPoolText(pool, ConfigKey::Serial, wxString::FromUTF8(RouterIdentity().serialNumber));
    setPoolText(pool, channelKey(ConfigKey::Name, 1), "radio");
    // The count must match the route keys set below, 0 and 1.
    setPoolInt(pool, ConfigKey::RouteCount, 2);
    setPoolText(pool, routeKey(0), "1;1;0;2;to the radio");
    setPoolText(pool, routeKey(1), "1;2;0;3;back");
    updateActiveItems(pool);
    // The checksum is computed from the pool as it stands, so this stays the last value set before
    // the pool is written out.
    setPoolText(pool, ConfigKey::CheckSum, formatChecksum(computeConfigurationChecksum(pool)));
    wxMemoryOutputStream out;
    pool.writeValuesToStream(out);
    // CopyTo fills memory that is already there and adds no terminator, so the string gets its
    // full length first.
    std::string text(out.GetLength(), '\0');
    out.CopyTo(text.data(), text.size());
    return text;
}

class SimulatedRouterTest : public testing::Test {
protected:
    void SetUp() override { start(); }

    void TearDown() override
    {
        // A global that outlives the window; left set, it would carry over into the next test.
        engineeringMode = false;
        if (frame)
            frame->Destroy();
        // Destroy only marks a top-level window for deletion in idle time. Turning the event loop
        // lets that happen while the temporary home still exists.
        runEventLoopFor(0);
    }

    // The program started (again) over the same settings and data.
    void start()
    {
        // The old pointer is overwritten, so the earlier window must have been closed or destroyed
        // first, as restart() and the tests that call TearDown() do.
        frame = new MainFrame(nullptr, wxID_ANY, "VQN4 Stream Router Configuration Programmer",
                              wxPoint(20, 20), wxSize(628, 460),
                              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX);
        frame->Show();
    }

    void restart()
    {
        // Without force the window may ask before it closes, and the hook answers Yes.
        wxTEST_DIALOG(frame->Close(false),
                      ExpectMessage("Any changes made will be lost.\nAre you sure you want to exit?",
                                    "Confirm Exit", wxYES));
        // Lets the closed window be deleted before the next one opens over the same settings.
        runEventLoopFor(0);
        start();
    }

    // Only the ports a test announces.
    void withoutSystemPorts()
    {
        PortScanPlaces places;
        // A folder that is not made, so the search finds no system ports. Announced ports are
        // looked for elsewhere and still show up.
        places.root = home.dir().file("no-system");
        frame->setPortScanPlaces(places);
    }

    void command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        // The event is handled at once rather than queued, so the command has run when this
        // returns and the caller can check its effects directly.
        frame->ProcessWindowEvent(event);
    }

    // The Port menu as the user reads it after opening Settings, "[x] " before the chosen item.
    std::vector<std::string> portItems()
    {
        wxMenuBar* bar = frame->GetMenuBar();
        wxMenuEvent opened(wxEVT_MENU_OPEN, 0, bar->GetMenu(bar->FindMenu("Settings")));
        // The window looks for ports when the Settings menu opens. Without this event the items
        // read below could be out of date.
        frame->ProcessWindowEvent(opened);
        std::vector<std::string> items;
        for (wxMenuItem* item : bar->FindItem(ID_PORT_MENU)->GetSubMenu()->GetMenuItems())
            items.push_back((item->IsChecked() ? "[x] " : "") + item->GetItemLabelText().utf8_string());
        return items;
    }

    // The test-made configuration, opened as the user opens a file.
    std::string openConfiguration()
    {
        const std::string file = home.dir().file("site.mtb");
        writeFileBytes(file, configurationFile());
        wxTEST_DIALOG(command(ID_FILE_OPEN), wxExpectModal<wxFileDialog>(file));
        // The path lets a test compare this file with one the window saves later.
        return file;
    }

    std::string statusText() const { return frame->GetStatusBar()->GetStatusText(0).utf8_string(); }
    std::string routerFile(const char* name) const
    {
        return readFileBytes(home.dir().file("data/vqn4/simulated-router/") + name);
    }

    // Made before SetUp() opens the first window and removed only after TearDown(), so it spans
    // every window of a test.
    ScopedTempHome home;
    MainFrame* frame = nullptr;
};

// The router object exists only while its menu item is the chosen one: null before, made by the
// command, and gone again when another port is taken.
TEST_F(SimulatedRouterTest, ChoosingItStartsARouterAndTheStatusBarSaysItIsSimulated)
{
    withoutSystemPorts();
    EXPECT_EQ(portItems(), (std::vector<std::string>{"[x] (no serial ports found)", kSimulated}));
    EXPECT_EQ(frame->getSimulatedRouter(), nullptr);

    command(ID_PORT_SIMULATED);
    ASSERT_NE(frame->getSimulatedRouter(), nullptr);
    EXPECT_TRUE(fs::is_directory(home.dir().file("data/vqn4/simulated-router")));
    EXPECT_EQ(frame->getSelectedPortName(), "sim");
    EXPECT_EQ(statusText(), "Simulated router — its files in ~/data/vqn4/simulated-router");
    // The line for no ports stays listed but gives up its mark.
    EXPECT_EQ(portItems(), (std::vector<std::string>{"(no serial ports found)", "[x] " + kSimulated}));

    // A port plugged in meanwhile is listed before it; the simulated router stays chosen.
    writeFileBytes(home.dir().file("device"), "");
    VirtualPortAnnouncement announcement;
    std::string error;
    ASSERT_TRUE(announcement.announce(virtualPortDirectory(), "bench", home.dir().file("device"), &error))
        << error;
    const std::string bench =
        announcement.linkPath() + " — virtual port (" + home.dir().file("device") + ")";
    // Reading the items opens the menu again, which finds the new port; it takes the place of the
    // line for no ports.
    EXPECT_EQ(portItems(), (std::vector<std::string>{bench, "[x] " + kSimulated}));
    EXPECT_NE(frame->getSimulatedRouter(), nullptr);

    // The first port id now means the announced port, the only one listed.
    command(ID_PORT_FIRST);
    EXPECT_EQ(frame->getSimulatedRouter(), nullptr) << "stopped once another port is chosen";
    EXPECT_EQ(statusText(), announcement.linkPath());
    EXPECT_EQ(portItems(), (std::vector<std::string>{"[x] " + bench, kSimulated}));
}

// What a new user does without hardware: open a configuration, choose the simulated router,
// write it, and read it back, in this run of the program and after a restart.
TEST_F(SimulatedRouterTest, WrittenConfigurationReadsBackAfterARestart)
{
    const std::string file = openConfiguration();
    EXPECT_EQ(poolText(frame->getPool(), routeKey(1)), "1;2;0;3;back");
    command(ID_PORT_SIMULATED);
    // The write dialog is run to its end by its hook, and the message box uses up the second one.
    wxTEST_DIALOG(command(ID_TOOL_WRITE), ExpectDialog<WriteDialog>(runProgressDialog<WriteDialog>),
                  ExpectMessage(kWriteComplete, "Write Complete", wxOK));
    // Nothing was edited after opening, so the router must hold the very bytes of the opened file.
    EXPECT_EQ(routerFile("mconfig.mtb"), configurationFile());
    // Each route gives one line from its middle three fields: "1;1;0;2;to the radio" becomes "1 0
    // 2" and "1;2;0;3;back" becomes "2 0 3". The first field and the notes are left out.
    EXPECT_NE(routerFile("vqn4.cfg").find("[RouteMap]\r\n1 0 2 \r\n2 0 3 \r\n"), std::string::npos)
        << routerFile("vqn4.cfg");

    restart();
    EXPECT_TRUE(frame->isSimulatedRouterChosen()) << "the choice is kept in the settings";
    EXPECT_EQ(openSettingsStore()->Read("SerialPort", ""), "sim");
    EXPECT_EQ(statusText(), "Simulated router — its files in ~/data/vqn4/simulated-router");
    // The new window starts without the description, so finding it after the read proves that it
    // came from the router.
    EXPECT_EQ(poolText(frame->getPool(), ConfigKey::Description), "");
    wxString log;
    wxTEST_DIALOG(command(ID_TOOL_READ), ExpectDialog<ReadDialog>([&](ReadDialog* dialog) {
                      const int result = runProgressDialog(dialog);
                      // The log is copied while the dialog is still there; after the command
                      // returns the control may be gone.
                      log = wxDynamicCast(dialog->FindWindow(ID_PROGRESS_LOG), wxTextCtrl)->GetValue();
                      return result;
                  }));
    EXPECT_TRUE(log.StartsWith("Opening Port sim\n")) << log;
    EXPECT_EQ(poolText(frame->getPool(), ConfigKey::Description), "tried without hardware");
    const std::string back = home.dir().file("back.mtb");
    wxTEST_DIALOG(command(ID_FILE_SAVE), wxExpectModal<wxFileDialog>(back));
    // Closes the circle from file to router to new window to file: a value lost or changed on the
    // way would show as a difference in bytes.
    EXPECT_EQ(readFileBytes(back), readFileBytes(file));
}

TEST_F(SimulatedRouterTest, FirmwareUpdateReachesItsFiles)
{
    PackageMaker maker;
    // The same length and seed are used again at the end to work out what the router's file must
    // contain.
    maker.addFile("bin/app.exe", patternBytes(1200, 3));
    const std::string package = maker.buildGenerated(1, 1); // the simulated router's platform
    command(ID_PORT_SIMULATED);
    wxTEST_DIALOG(command(ID_DEVICE_FIRMWARE), wxExpectModal<wxFileDialog>(package),
                  ExpectDialog<FirmwareUpdateDialog>([](FirmwareUpdateDialog* shown) {
                      // Pressing the button brings up the question about proceeding, which the
                      // next hook answers with Yes.
                      wxCommandEvent write(wxEVT_BUTTON, ID_FIRMWARE_WRITE);
                      shown->ProcessWindowEvent(write);
                      // The hook stands in for the modal loop, so the event loop is turned here
                      // until the procedure has a result; otherwise the dialog would be left with
                      // the update unfinished.
                      EXPECT_TRUE(runEventLoopUntil(
                          [shown] { return shown->procedure().result() != DeviceProcedure::Result::none; },
                          20000));
                      return shown->GetReturnCode();
                  }),
                  ExpectMessage("The firmware update is about to proceed.\n"
                                "Ensure that the device remains connected until the update is complete.\n"
                                "Disconnecting the device during the update may render it inoperable.\n\n"
                                "Do you still wish to proceed?",
                                "Firmware Update", wxYES),
                  ExpectMessage("Firmware successfully written.\nRemove configuration cable and re-power to "
                                "activate.",
                                "Firmware Update Complete", wxOK));
    EXPECT_EQ(routerFile("bin/app.exe"), patternBytes(1200, 3));
}

TEST_F(SimulatedRouterTest, ARouterThatCannotStartIsToldAndNothingElseHappens)
{
    withoutSystemPorts();
    // A plain file in the place of a parent folder makes creating the router's folder fail with
    // ENOTDIR. The expected text takes the system's own wording for that code, so it does not
    // depend on the platform's phrasing.
    writeFileBytes(home.dir().file("data"), "a file where the data directory should be");
    const wxString message =
        "The simulated router could not be started:\ncannot make the simulated router's folder " +
        home.dir().file("data/vqn4/simulated-router") + ": " +
        std::error_code(ENOTDIR, std::generic_category()).message();
    wxTEST_DIALOG(command(ID_PORT_SIMULATED), ExpectMessage(message, "Simulated Router", wxOK));
    // A failed start leaves the earlier choice as it was.
    EXPECT_FALSE(frame->isSimulatedRouterChosen());
    EXPECT_EQ(portItems(), (std::vector<std::string>{"[x] (no serial ports found)", kSimulated}));

    // Chosen in an earlier run, it starts when first used: the command stops at the same box.
    openSettingsStore()->Write("SerialPort", "sim");
    // Used in place of restart() to drop the window without the question about exiting. The
    // setting is written before, since the next window takes its choice from it.
    TearDown();
    start();
    EXPECT_TRUE(frame->isSimulatedRouterChosen());
    wxTEST_DIALOG(command(ID_TOOL_READ), ExpectMessage(message, "Simulated Router", wxOK));
    // Being chosen and running are separate: the choice came from the settings, while the router
    // is still null after the failed start.
    EXPECT_EQ(frame->getSimulatedRouter(), nullptr);
}

TEST_F(SimulatedRouterTest, FaultsAreOfferedInEngineeringModeOnly)
{
    EXPECT_EQ(frame->GetMenuBar()->FindItem(ID_SIMULATED_FAULTS), nullptr);
    // The order matters: TearDown() clears engineeringMode, so the flag is set after it, and
    // before start(), because the new window is the one that must offer the item.
    TearDown();
    engineeringMode = true;
    start();
    wxMenuItem* item = frame->GetMenuBar()->FindItem(ID_SIMULATED_FAULTS);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetItemLabel(), "Simulated Router &Faults...");

    openConfiguration();
    command(ID_PORT_SIMULATED);
    wxTEST_DIALOG(command(ID_SIMULATED_FAULTS), ExpectDialog<wxTextEntryDialog>([](wxTextEntryDialog* d) {
                      d->SetValue("V:nonsense");
                      return wxID_OK;
                  }),
                  ExpectMessage("'V:nonsense': unknown fault 'nonsense'", "Simulated Router Faults", wxOK));
    wxTEST_DIALOG(command(ID_SIMULATED_FAULTS), ExpectDialog<wxTextEntryDialog>([](wxTextEntryDialog* d) {
                      EXPECT_EQ(d->GetValue(), "") << "a refused list is not kept";
                      // Blanks and the line end around the list are dropped: the last dialog of
                      // this test shows "S:text=A1234;4;2".
                      d->SetValue(" S:text=A1234;4;2\n");
                      return wxID_OK;
                  }));
    // In engineering mode a preview comes before the write dialog and has to be accepted. The
    // fault then makes the write fail, and runProgressDialog leaves the failed run with Exit.
    wxTEST_DIALOG(command(ID_TOOL_WRITE),
                  ExpectDialog<PreviewConfigDialog>([](PreviewConfigDialog*) { return wxID_OK; }),
                  ExpectDialog<WriteDialog>(runProgressDialog<WriteDialog>),
                  ExpectMessage(deviceErrorMessage(DeviceError::channelCount, ""), deviceErrorCaption(DeviceError::channelCount), wxOK));
    // The write stopped before any configuration reached the router's file.
    EXPECT_EQ(routerFile("mconfig.mtb"), "");
    // An accepted list is kept after the failed write and offered again; Cancel closes the dialog
    // without entering another.
    wxTEST_DIALOG(command(ID_SIMULATED_FAULTS), ExpectDialog<wxTextEntryDialog>([](wxTextEntryDialog* d) {
                      EXPECT_EQ(d->GetValue(), "S:text=A1234;4;2");
                      return wxID_CANCEL;
                  }));
}

} // namespace
