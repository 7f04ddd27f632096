/*
 * Checks the main window outside its file handling: menus, toolbar, status bar, the About and exit
 * dialogs, stored settings, the New command and port selection, along with the command line switch
 * for engineering mode. Tests based on MainFrameTest call open themselves, so they can first set
 * engineeringMode or write settings for the window to pick up. Commands are sent as events
 * straight to the window, and the dialogs they raise are answered by wxTEST_DIALOG. Window
 * deletion is deferred by the toolkit, so the event loop is run after a window is destroyed. The
 * mode flag is global and has to be reset between tests.
 */
#include <algorithm>
#include <iterator>
#include <memory>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/accel.h>
#include <wx/dialog.h>
#include <wx/config.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "app/main_frame.h"
#include "app/config_tool_app.h"
#include "common/app_globals.h"
#include "config/config_schema.h"
#include "link/posix_ports.h"
#include "support/dialog_expect.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"

namespace {

class MainFrameTest : public testing::Test {
protected:
    // Runs after a failed assertion too, so a test that stops early still leaves no window and no
    // engineering mode to the next one.
    void TearDown() override
    {
        // Null when the test never opened a window, or when the window was already closed or
        // destroyed by the test.
        if (frame)
            frame->Destroy();
        runEventLoopFor(0); // let the toolkit delete destroyed windows
        engineeringMode = false;
    }

    // Overwrites the pointer without destroying an earlier window, so a test that opens a second
    // one must destroy the first itself. Unlike MainFrameFixture, it does not show the window.
    MainFrame* open()
    {
        frame = new MainFrame(nullptr, wxID_ANY, "VQN4 Stream Router Configuration Programmer", wxPoint(20, 20),
                              wxSize(628, 460), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX);
        return frame;
    }

    // Closes the window as its close button does, answering "Confirm Exit".
    void closeAnswering(int answer)
    {
        // The false means that the close is not forced, so the handler may ask its question and
        // refuse.
        wxTEST_DIALOG(frame->Close(false),
                      ExpectMessage("Any changes made will be lost.\nAre you sure you want to exit?", "Confirm Exit", answer));
        if (answer == wxYES)
            frame = nullptr; // destroyed by its close handler
    }

    // Gives each test its own settings, so stored paths and ports neither come from the user's
    // account nor pass between tests.
    ScopedTempHome home;
    MainFrame* frame = nullptr;
};

// The menus of the window, and in them the commands a desktop user looks for there: New beside
// Open and Save, the recent files, route setup under Edit, each with its usual accelerator.
TEST_F(MainFrameTest, MenusCarryTheirLabelsIdentifiersAndAccelerators)
{
    open();
    wxMenuBar* bar = frame->GetMenuBar();
    const char* titles[] = {"&File", "&Edit", "&Settings", "&Device", "&Help"};
    // Stops the test on a wrong count, because the loop below indexes the bar by the position of
    // each expected title.
    ASSERT_EQ(bar->GetMenuCount(), std::size(titles));
    for (size_t i = 0; i < std::size(titles); ++i)
        EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);

    // Identifiers are written as numbers, so a changed constant shows up here. New and Routes have
    // the same number as their toolbar tools (10043 and 10048), while Open, Save and Quit have
    // numbers of their own.
    const struct {
        int id;
        const char* menu;
        const char* label;
        const char* accelerator;
    } items[] = {
        {10043, "&File", "&New", "Ctrl+N"},
        {10031, "&File", "&Open", "Ctrl+O"},
        {10051, "&File", "Open &Recent", ""},
        {10032, "&File", "&Save", "Ctrl+S"},
        {10033, "&File", "&Print", "Ctrl+P"},
        {10034, "&File", "Print Se&tup", ""},
        {10035, "&File", "&Quit", "Ctrl+Q"},
        {10048, "&Edit", "&Routes...", ""},
        {12000, "&Settings", "Port", ""},
        {10038, "&Device", "&Read", ""},
        {10039, "&Device", "&Write", ""},
        {10040, "&Device", "&Firmware Update", ""},
        {10042, "&Help", "&About", "F1"},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.label);
        wxMenu* menu = bar->GetMenu(bar->FindMenu(item.menu));
        ASSERT_NE(menu, nullptr);
        // Searching in the named menu, not in the whole bar, also proves that the item sits under
        // the right title.
        wxMenuItem* found = menu->FindItem(item.id);
        ASSERT_NE(found, nullptr);
        // The item's label carries its accelerator after a tab, as in "&New\tCtrl+N". BeforeFirst
        // returns the whole label when there is no tab.
        EXPECT_EQ(found->GetItemLabel().BeforeFirst('\t'), item.label);
        EXPECT_EQ(found->GetHelp(), "");
        // GetAccel hands over a new object that the caller must delete, or null for an item
        // without an accelerator; null is compared as an empty string.
        const std::unique_ptr<wxAcceleratorEntry> accelerator(found->GetAccel());
        EXPECT_EQ(accelerator ? accelerator->ToString() : wxString(), item.accelerator);
    }
    // One item a port, or the one that says there are none, and the simulated router.
    EXPECT_EQ(bar->FindItem(12000)->GetSubMenu()->GetMenuItemCount(),
              std::max<size_t>(1, frame->getPorts().size()) + 1);
}

// The menu items run the same commands as the toolbar's pictures.
TEST_F(MainFrameTest, RoutesMenuItemOpensRouteSetup)
{
    open();
    wxMenuItem* routes = frame->GetMenuBar()->FindItem(ID_TOOL_ROUTES);
    ASSERT_NE(routes, nullptr);
    wxString title;
    // Takes the identifier from the menu item itself, so the event is the one that choosing the
    // item would send.
    wxCommandEvent chosen(wxEVT_MENU, routes->GetId());
    wxTEST_DIALOG(frame->ProcessWindowEvent(chosen), ExpectDialog<wxDialog>([&](wxDialog* dialog) {
                      // The expectation accepts any dialog, so the title is copied out here and
                      // compared once the dialog has been answered. If no dialog opens, it stays
                      // empty.
                      title = dialog->GetTitle();
                      return int(wxID_CANCEL);
                  }));
    EXPECT_EQ(title, "Route Setup");
}

TEST_F(MainFrameTest, ToolbarHoldsTheToolsInOrder)
{
    open();
    wxToolBar* bar = frame->GetToolBar();
    ASSERT_NE(bar, nullptr);
    const struct {
        int id;
        const char* label;
        const char* tip;
    } tools[] = {
        {10043, "New", "New blank configuration"},
        {10044, "Open", "Open configuration file"},
        {10045, "Save", "Save configuration to file"},
        {wxID_SEPARATOR, "", ""},
        {10046, "Read", "Read configuration from stream router"},
        {10047, "Write", "Write configuration to stream router"},
        {wxID_SEPARATOR, "", ""},
        {10048, "Routes", "Setup stream routing table"},
        {wxID_SEPARATOR, "", ""},
        {10049, "Print", "Print configuration"},
        {10050, "Exit", "Exit program"},
    };
    // Separators count as tools, so the total is 11: eight pictures and three separators. A wrong
    // count stops the test before positions are looked up.
    ASSERT_EQ(bar->GetToolsCount(), std::size(tools));
    for (size_t i = 0; i < std::size(tools); ++i) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
        SCOPED_TRACE(i);
        if (tools[i].id == wxID_SEPARATOR) {
            EXPECT_TRUE(tool->IsSeparator());
            // A separator has no command, label or picture to compare.
            continue;
        }
        EXPECT_EQ(tool->GetId(), tools[i].id);
        EXPECT_EQ(tool->GetLabel(), tools[i].label);
        EXPECT_EQ(tool->GetShortHelp(), tools[i].tip);
        EXPECT_EQ(tool->GetLongHelp(), "");
        // A tool whose picture failed to load would not have this size, so the check covers
        // missing pictures too.
        EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(32, 32));
    }
    EXPECT_FALSE(bar->HasFlag(wxTB_TEXT)) << "tools show their pictures only";
}

TEST_F(MainFrameTest, WindowIsAFixedSizeFrameWithAThreeFieldStatusBar)
{
    open();
    EXPECT_EQ(frame->GetTitle(), "VQN4 Stream Router Configuration Programmer");
    // The style passed by open has no resize border; this confirms that the frame does not add
    // one.
    EXPECT_FALSE(frame->HasFlag(wxRESIZE_BORDER));
    wxStatusBar* status = frame->GetStatusBar();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetFieldsCount(), 3);
    EXPECT_FALSE(status->HasFlag(wxSTB_SIZEGRIP));
    // Compared with the frame's own answer and not with a fixed name, since the ports depend on
    // the machine running the test.
    EXPECT_EQ(status->GetStatusText(0), frame->getSelectedPortName());
    EXPECT_EQ(status->GetStatusText(1), "");
    EXPECT_EQ(status->GetStatusText(2), "");
}

TEST_F(MainFrameTest, EngineeringModeShowsItsMarkAndTheBuildNumber)
{
    const struct {
        bool engineering;
        const char* mark;
        const char* version;
    } modes[] = {{false, "", "Version 2.0.0"}, {true, "ENG", "Version 2.0.0 (build 1291)"}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.mark);
        // Set before the window is created, so the mark in the status bar and the version text are
        // both produced under this mode.
        engineeringMode = mode.engineering;
        open();
        EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), mode.mark);
        wxCommandEvent about(wxEVT_MENU, ID_HELP_ABOUT);
        wxTEST_DIALOG(frame->GetEventHandler()->ProcessEvent(about),
                      ExpectMessage(wxString("VQN4 Stream Router Configuration Programmer\n") + mode.version +
                                        "\nCopyright (c) Vesk Linkora. All rights reserved.",
                                    "About VQN4 Stream Router Configuration Programmer", wxOK));
        frame->Destroy();
        // The window is already on its way out; clearing the pointer keeps TearDown from
        // destroying it a second time.
        frame = nullptr;
        runEventLoopFor(0);
    }
}

// The engineering mark's field is 25 pixels, or what "ENG" needs in the status bar's font: the
// toolkit draws a field's text 2 pixels in from each side and clips it at the field's edge.
TEST_F(MainFrameTest, EngineeringMarkFitsItsField)
{
    engineeringMode = true;
    open();
    wxStatusBar* status = frame->GetStatusBar();
    wxRect field;
    ASSERT_TRUE(status->GetFieldRect(1, field));
    EXPECT_GE(field.GetWidth(), status->GetTextExtent("ENG").GetWidth() + 4);
    // A negative status width would mean a field that stretches with the window, so this also
    // requires the field to have a fixed width.
    EXPECT_GE(status->GetStatusWidth(1), 25);
}

TEST_F(MainFrameTest, ConfirmExitAnsweredNoKeepsTheWindowAndItsConfiguration)
{
    open();
    setPoolText(frame->getPool(), ConfigKey::Description, "keep me");
    // The menu's Quit and the toolbar's Exit are separate commands, and both have to ask the same
    // question as the close button tried below.
    for (int command : {ID_FILE_QUIT, ID_TOOL_EXIT}) {
        wxCommandEvent quit(wxEVT_MENU, command);
        wxTEST_DIALOG(frame->GetEventHandler()->ProcessEvent(quit),
                      ExpectMessage("Any changes made will be lost.\nAre you sure you want to exit?", "Confirm Exit", wxNO));
    }
    closeAnswering(wxNO);
    // Gives a pending deletion the chance to happen, so the next check would notice a window that
    // closed in spite of the answer.
    runEventLoopFor(0);
    EXPECT_FALSE(frame->IsBeingDeleted());
    EXPECT_EQ(poolText(frame->getPool(), ConfigKey::Description), "keep me");
    EXPECT_FALSE(openSettingsStore()->HasEntry("FilePath")) << "a cancelled close saves nothing";
}

TEST_F(MainFrameTest, AcceptedCloseSavesTheSettings)
{
    {
        // The inner block lets go of this store before the window opens and reads the settings.
        const auto store = openSettingsStore();
        store->Write("FilePath", "/configs");
        store->Write("FirmwarePath", "/firmware");
        store->Write("SerialPort", "/dev/no-such-port");
    }
    open();
    EXPECT_EQ(frame->getConfigDirectory(), "/configs");
    EXPECT_EQ(frame->getFirmwareDirectory(), "/firmware");
    // A machine without ports gives an empty name here, and the test then expects an empty
    // selection.
    const wxString firstPort = frame->getPorts().empty() ? wxString() : frame->getPorts()[0];
    EXPECT_EQ(frame->getSelectedPortName(), firstPort) << "a port that is gone falls back to the first one";
    closeAnswering(wxYES);

    const auto store = openSettingsStore();
    EXPECT_EQ(store->Read("FilePath", "?"), "/configs");
    EXPECT_EQ(store->Read("FirmwarePath", "?"), "/firmware");
    // The fallback port replaces the stored name. The "?" default separates an entry that is
    // missing from one saved as empty, which matters on a machine without ports.
    EXPECT_EQ(store->Read("SerialPort", "?"), firstPort);
}

TEST_F(MainFrameTest, NewResetsEveryChannelAndClearsTheRoutes)
{
    open();
    ConfigurationPool& pool = frame->getPool();
    // These writes move channel state, a name, the channel count and the routes away from their
    // defaults, so the checks after New can't pass on untouched values.
    setPoolInt(pool, channelKey(ConfigKey::Enable, 3), 0);
    setPoolText(pool, channelKey(ConfigKey::Name, 1), "radio");
    setPoolInt(pool, ConfigKey::ChannelCount, 4);
    setPoolInt(pool, ConfigKey::RouteCount, 1);
    setPoolText(pool, routeKey(0), "1;1;1;2;");

    wxCommandEvent newCommand(wxEVT_MENU, ID_TOOL_NEW);
    frame->GetEventHandler()->ProcessEvent(newCommand);

    EXPECT_EQ(poolInt(pool, ConfigKey::ChannelCount), 6);
    EXPECT_EQ(poolInt(pool, ConfigKey::RouteCount), 0);
    // The route's text has to go as well as the count; otherwise the old route would reappear once
    // the count was raised again.
    EXPECT_EQ(poolText(pool, routeKey(0)), "");
    EXPECT_EQ(poolText(pool, channelKey(ConfigKey::Name, 1)), "");
    for (int n = 0; n < kChannelCount; ++n)
        EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::Enable, n)), 1);
}

TEST_F(MainFrameTest, InternalErrorNamesItsCode)
{
    open();
    // The code has to appear in both the text and the title, so it can be quoted from either.
    wxTEST_DIALOG(frame->showInternalError(InternalError::metaConfigurationBlock),
                  ExpectMessage("An error has occured that may indicate a lack of available memory.\n"
                                "Try closing down any other running applications, then try again.(Internal error # mc004)",
                                "Internal Error # mc004", wxOK));
}

TEST(CommandLine, EngineeringSwitchSetsTheModeInEitherForm)
{
    // Remembered so that it can be put back: the tests that follow need the toolkit to find the
    // application that runs them.
    wxAppConsole* const testApp = wxAppConsole::GetInstance();
    for (const char* arg : {"-e", "--engineering", "--verbose"}) {
        SCOPED_TRACE(arg);
        // A second application object takes over the toolkit's instance pointer while it lives.
        std::unique_ptr<ConfigToolApp> app = std::make_unique<ConfigToolApp>();
        char program[] = "vqn4-config";
        // The argument list needs writable characters, which a string literal does not offer. The
        // copy outlives the parse.
        std::string copy = arg;
        char* argv[] = {program, copy.data(), nullptr};
        wxCmdLineParser parser;
        app->OnInitCmdLine(parser);
        parser.SetCmdLine(2, argv);
        // Passing false keeps the parser from showing a usage message; 0 means that the arguments
        // were accepted.
        ASSERT_EQ(parser.Parse(false), 0);
        EXPECT_TRUE(app->OnCmdLineParsed(parser));
        app.reset();
        wxAppConsole::SetInstance(testApp);
        // "-e" meets the first test. "--engineering" begins with two dashes and needs the second.
        // "--verbose" meets neither and shows that another accepted switch leaves the mode off.
        EXPECT_EQ(engineeringMode, wxString(arg).StartsWith("-e") || wxString(arg) == "--engineering");
        // Without this reset, the mode set by one argument would still be on for the next, and
        // "--verbose" would fail.
        engineeringMode = false;
    }
}

} // namespace

namespace {

// Three ports announced by test rigs: choosing the third shows it and saves it on exit, and the
// next start selects it again.
TEST(PortSelection, ChosenPortIsShownSavedAndRestored)
{
    ScopedTempHome home;
    // An empty file serves as the target of the three announced ports, so no real device is
    // needed.
    writeFileBytes(home.dir().file("device"), "");
    // Declared after home, so the announcements are destroyed before the folder that holds their
    // target. They have to last to the end of the test, because the second window must still find
    // the third port.
    VirtualPortAnnouncement ports[3];
    std::string error;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ports[i].announce(virtualPortDirectory(), "p" + std::to_string(i), home.dir().file("device"),
                                      &error))
            << error;
    const wxString third = wxString::FromUTF8(ports[2].linkPath());

    auto* frame = new MainFrame(nullptr, wxID_ANY, "test", wxDefaultPosition, wxSize(628, 460), wxDEFAULT_FRAME_STYLE);
    // Looked up because the machine may have ports of its own, so the third announced port need
    // not be at index 2. The menu identifier is the first port's identifier plus this index.
    const int index = frame->getPorts().Index(third);
    ASSERT_NE(index, wxNOT_FOUND);
    wxCommandEvent choose(wxEVT_MENU, ID_PORT_FIRST + index);
    frame->ProcessWindowEvent(choose);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), third);
    // Resting the pointer on a menu item or a tool leaves the port shown.
    wxMenuEvent highlight(wxEVT_MENU_HIGHLIGHT, ID_FILE_OPEN);
    frame->ProcessWindowEvent(highlight);
    // This event carries the toolbar's identifier, with the tool under the pointer in its integer
    // value.
    wxCommandEvent toolEnter(wxEVT_TOOL_ENTER, frame->GetToolBar()->GetId());
    toolEnter.SetInt(ID_TOOL_OPEN);
    frame->GetToolBar()->ProcessWindowEvent(toolEnter);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), third);
    wxTEST_DIALOG(frame->Close(false),
                  ExpectMessage("Any changes made will be lost.\nAre you sure you want to exit?", "Confirm Exit", wxYES));
    // Lets the first window be deleted before the settings are read and a second window is
    // created.
    runEventLoopFor(0);
    EXPECT_EQ(openSettingsStore()->Read("SerialPort", ""), third);

    frame = new MainFrame(nullptr, wxID_ANY, "test", wxDefaultPosition, wxSize(628, 460), wxDEFAULT_FRAME_STYLE);
    EXPECT_EQ(frame->getSelectedPortName(), third);
    // The index found earlier still fits, because the announced ports have not changed between the
    // two windows.
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(ID_PORT_FIRST + index));
    frame->Destroy();
    runEventLoopFor(0);
}

} // namespace
