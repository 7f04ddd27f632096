#include <algorithm>
#include <memory>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/config.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/toolbar.h>

#include "app/main_frame.h"
#include "app/config_tool_app.h"
#include "common/app_globals.h"
#include "config/config_schema.h"
#include "link/serial_ports.h"
#include "support/dialog_expect.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"

namespace {

class MainFrameTest : public testing::Test {
protected:
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        runEventLoopFor(0); // let the toolkit delete destroyed windows
        engineeringMode = false;
    }

    MainFrame* open()
    {
        frame = new MainFrame(nullptr, wxID_ANY, "VQN4 Stream Router Configuration Programmer", wxPoint(20, 20),
                              wxSize(628, 460), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX);
        return frame;
    }

    // Closes the window as its close button does, answering "Confirm Exit".
    void closeAnswering(int answer)
    {
        wxTEST_DIALOG(frame->Close(false),
                      ExpectMessage("Any changes made will be lost.\nAre you sure you want to exit?", "Confirm Exit", answer));
        if (answer == wxYES)
            frame = nullptr; // destroyed by its close handler
    }

    ScopedTempHome home;
    MainFrame* frame = nullptr;
};

TEST_F(MainFrameTest, MenusCarryTheirLabelsAndIdentifiers)
{
    open();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_EQ(bar->GetMenuCount(), 4u);
    const char* titles[] = {"&File", "&Settings", "&Device", "&Help"};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(bar->GetMenuLabel(i), titles[i]);

    const struct {
        int id;
        const char* label;
    } items[] = {
        {10031, "&Open"}, {10032, "&Save"}, {10033, "&Print"}, {10034, "Print Se&tup"}, {10035, "&Quit"},
        {10038, "&Read"}, {10039, "&Write"}, {10040, "&Firmware Update"}, {10042, "&About"}, {12000, "Port"},
    };
    for (const auto& item : items) {
        SCOPED_TRACE(item.label);
        wxMenuItem* found = bar->FindItem(item.id);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetItemLabel(), item.label);
        EXPECT_EQ(found->GetHelp(), "");
    }
    // One item a port, or the one that says there are none, and the simulated router.
    EXPECT_EQ(bar->GetMenu(1)->FindItem(12000)->GetSubMenu()->GetMenuItemCount(),
              std::max<size_t>(1, frame->getPorts().size()) + 1);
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
    ASSERT_EQ(bar->GetToolsCount(), std::size(tools));
    for (size_t i = 0; i < std::size(tools); ++i) {
        const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
        SCOPED_TRACE(i);
        if (tools[i].id == wxID_SEPARATOR) {
            EXPECT_TRUE(tool->IsSeparator());
            continue;
        }
        EXPECT_EQ(tool->GetId(), tools[i].id);
        EXPECT_EQ(tool->GetLabel(), tools[i].label);
        EXPECT_EQ(tool->GetShortHelp(), tools[i].tip);
        EXPECT_EQ(tool->GetLongHelp(), "");
        EXPECT_EQ(tool->GetNormalBitmap().GetSize(), wxSize(32, 32));
    }
    EXPECT_FALSE(bar->HasFlag(wxTB_TEXT)) << "tools show their pictures only";
}

TEST_F(MainFrameTest, WindowIsAFixedSizeFrameWithAThreeFieldStatusBar)
{
    open();
    EXPECT_EQ(frame->GetTitle(), "VQN4 Stream Router Configuration Programmer");
    EXPECT_FALSE(frame->HasFlag(wxRESIZE_BORDER));
    wxStatusBar* status = frame->GetStatusBar();
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetFieldsCount(), 3);
    EXPECT_FALSE(status->HasFlag(wxSTB_SIZEGRIP));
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
        engineeringMode = mode.engineering;
        open();
        EXPECT_EQ(frame->GetStatusBar()->GetStatusText(1), mode.mark);
        wxCommandEvent about(wxEVT_MENU, ID_HELP_ABOUT);
        wxTEST_DIALOG(frame->GetEventHandler()->ProcessEvent(about),
                      ExpectMessage(wxString("VQN4 Stream Router Configuration Tool\n") + mode.version +
                                        "\nCopyright (c) Vesk Linkora. All rights reserved.",
                                    "About Stream Router Configuration Tool", wxOK));
        frame->Destroy();
        frame = nullptr;
        runEventLoopFor(0);
    }
}

TEST_F(MainFrameTest, ConfirmExitAnsweredNoKeepsTheWindowAndItsConfiguration)
{
    open();
    setPoolText(frame->getPool(), ConfigKey::Description, "keep me");
    for (int command : {ID_FILE_QUIT, ID_TOOL_EXIT}) {
        wxCommandEvent quit(wxEVT_MENU, command);
        wxTEST_DIALOG(frame->GetEventHandler()->ProcessEvent(quit),
                      ExpectMessage("Any changes made will be lost.\nAre you sure you want to exit?", "Confirm Exit", wxNO));
    }
    closeAnswering(wxNO);
    runEventLoopFor(0);
    EXPECT_FALSE(frame->IsBeingDeleted());
    EXPECT_EQ(poolText(frame->getPool(), ConfigKey::Description), "keep me");
    EXPECT_FALSE(openSettingsStore()->HasEntry("FilePath")) << "a cancelled close saves nothing";
}

TEST_F(MainFrameTest, AcceptedCloseSavesTheSettings)
{
    {
        const auto store = openSettingsStore();
        store->Write("FilePath", "/configs");
        store->Write("FirmwarePath", "/firmware");
        store->Write("SerialPort", "/dev/no-such-port");
    }
    open();
    EXPECT_EQ(frame->getConfigDirectory(), "/configs");
    EXPECT_EQ(frame->getFirmwareDirectory(), "/firmware");
    const wxString firstPort = frame->getPorts().empty() ? wxString() : frame->getPorts()[0];
    EXPECT_EQ(frame->getSelectedPortName(), firstPort) << "a port that is gone falls back to the first one";
    closeAnswering(wxYES);

    const auto store = openSettingsStore();
    EXPECT_EQ(store->Read("FilePath", "?"), "/configs");
    EXPECT_EQ(store->Read("FirmwarePath", "?"), "/firmware");
    EXPECT_EQ(store->Read("SerialPort", "?"), firstPort);
}

TEST_F(MainFrameTest, NewResetsEveryChannelAndClearsTheRoutes)
{
    open();
    ConfigurationPool& pool = frame->getPool();
    setPoolInt(pool, channelKey(ConfigKey::Enable, 3), 0);
    setPoolText(pool, channelKey(ConfigKey::Name, 1), "radio");
    setPoolInt(pool, ConfigKey::ChannelCount, 4);
    setPoolInt(pool, ConfigKey::RouteCount, 1);
    setPoolText(pool, routeKey(0), "1;1;1;2;");

    wxCommandEvent newCommand(wxEVT_MENU, ID_TOOL_NEW);
    frame->GetEventHandler()->ProcessEvent(newCommand);

    EXPECT_EQ(poolInt(pool, ConfigKey::ChannelCount), 6);
    EXPECT_EQ(poolInt(pool, ConfigKey::RouteCount), 0);
    EXPECT_EQ(poolText(pool, routeKey(0)), "");
    EXPECT_EQ(poolText(pool, channelKey(ConfigKey::Name, 1)), "");
    for (int n = 0; n < kChannelCount; ++n)
        EXPECT_EQ(poolInt(pool, channelKey(ConfigKey::Enable, n)), 1);
}

TEST_F(MainFrameTest, InternalErrorNamesItsCode)
{
    open();
    wxTEST_DIALOG(frame->showInternalError("mc004"),
                  ExpectMessage("An error has occured that may indicate a lack of available memory.\n"
                                "Try closing down any other running applications, then try again.(Internal error # mc004)",
                                "Internal Error # mc004", wxOK));
}

TEST(CommandLine, EngineeringSwitchSetsTheModeInEitherForm)
{
    wxAppConsole* const testApp = wxAppConsole::GetInstance();
    for (const char* arg : {"-e", "--engineering", "--verbose"}) {
        SCOPED_TRACE(arg);
        // A second application object takes over the toolkit's instance pointer while it lives.
        std::unique_ptr<ConfigToolApp> app = std::make_unique<ConfigToolApp>();
        char program[] = "vqn4-config";
        std::string copy = arg;
        char* argv[] = {program, copy.data(), nullptr};
        wxCmdLineParser parser;
        app->OnInitCmdLine(parser);
        parser.SetCmdLine(2, argv);
        ASSERT_EQ(parser.Parse(false), 0);
        EXPECT_TRUE(app->OnCmdLineParsed(parser));
        app.reset();
        wxAppConsole::SetInstance(testApp);
        EXPECT_EQ(engineeringMode, wxString(arg).StartsWith("-e") || wxString(arg) == "--engineering");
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
    writeFileBytes(home.dir().file("device"), "");
    VirtualPortAnnouncement ports[3];
    std::string error;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ports[i].announce(virtualPortDirectory(), "p" + std::to_string(i), home.dir().file("device"),
                                      &error))
            << error;
    const wxString third = wxString::FromUTF8(ports[2].linkPath());

    auto* frame = new MainFrame(nullptr, wxID_ANY, "test", wxDefaultPosition, wxSize(628, 460), wxDEFAULT_FRAME_STYLE);
    const int index = frame->getPorts().Index(third);
    ASSERT_NE(index, wxNOT_FOUND);
    wxCommandEvent choose(wxEVT_MENU, ID_PORT_FIRST + index);
    frame->ProcessWindowEvent(choose);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), third);
    wxTEST_DIALOG(frame->Close(false),
                  ExpectMessage("Any changes made will be lost.\nAre you sure you want to exit?", "Confirm Exit", wxYES));
    runEventLoopFor(0);
    EXPECT_EQ(openSettingsStore()->Read("SerialPort", ""), third);

    frame = new MainFrame(nullptr, wxID_ANY, "test", wxDefaultPosition, wxSize(628, 460), wxDEFAULT_FRAME_STYLE);
    EXPECT_EQ(frame->getSelectedPortName(), third);
    EXPECT_TRUE(frame->GetMenuBar()->IsChecked(ID_PORT_FIRST + index));
    frame->Destroy();
    runEventLoopFor(0);
}

} // namespace
