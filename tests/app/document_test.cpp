// The configuration as a desktop document: the title names its file and marks unsaved changes,
// recent files are kept with the settings, and a file named from outside opens as Open does.

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/cmdline.h>
#include <wx/config.h>
#include <wx/filedlg.h>
#include <wx/filefn.h>
#include <wx/filehistory.h>
#include <wx/filename.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/testing.h>

#include "app/char_layer_dialog.h"
#include "app/config_tool_app.h"
#include "app/frame_fixture.h"
#include "common/app_globals.h"
#include "common/product.h"
#include "ui/verbose_error_dialog.h"
#include "routing/ui/route_grid.h"
#include "routing/ui/route_setup_dialog.h"
#include "support/dialog_expect.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"

namespace
{

const wxString kTitle = "VQN4 Stream Router Configuration Programmer";
// Asked on closing the window even when everything has been saved.
const char* const kConfirmExit = "Any changes made will be lost.\nAre you sure you want to exit?";

// Adds a temporary folder and one route to the main window fixture. Tests recognise a loaded file
// by that route, kOneRoute, in the pool.
class DocumentTest : public MainFrameFixture
{
protected:
    void SetUp() override
    {
        // The base class comes first, because the route is given to the window it creates.
        MainFrameFixture::SetUp();
        giveOneRoute();
    }

    std::string path(const char* name) const { return dir.file(name); }

    // Expects the file dialog and nothing else, so it suits only files that load without a
    // question. It also shows that Open does not ask before dropping unsaved changes.
    void open(const std::string& file)
    {
        wxTEST_DIALOG(command(ID_FILE_OPEN), wxExpectModal<wxFileDialog>(file));
    }

    // Saves the configuration as it is into a file, through the Save command.
    std::string savedFile(const char* name)
    {
        // Saving also makes the file the window's document and adds it to the recent files, which
        // several tests build on.
        saveAs(path(name));
        return path(name);
    }

    wxString title() const { return frame->GetTitle(); }

    TempDir dir;
};

// Follows the title through save, edit, save, New, edit and open. The asterisk appears with the
// first change, and "Untitled" only when a configuration without a file has been changed.
TEST_F(DocumentTest, TitleNamesTheOpenFileAndMarksUnsavedChanges)
{
    EXPECT_EQ(title(), kTitle) << "a new configuration: the title alone";
    const std::string plant = savedFile("plant.mtb");
    EXPECT_EQ(title(), "plant.mtb - " + kTitle);
    EXPECT_FALSE(frame->isModified());

    // SetValue sends the same text event as typing does; ChangeValue would set the text silently
    // and leave no mark.
    text(ID_CHANNEL_NAME, 0)->SetValue("typed"); // what typing a letter does
    EXPECT_EQ(title(), "*plant.mtb - " + kTitle);
    // The file exists by now, so the command asks before overwriting it.
    wxTEST_DIALOG(command(ID_FILE_SAVE), wxExpectModal<wxFileDialog>(plant),
                  ExpectMessage("Overwrite existing file?", "File Exists", wxYES));
    EXPECT_EQ(title(), "plant.mtb - " + kTitle) << "saving clears the mark";

    command(ID_TOOL_NEW);
    EXPECT_EQ(title(), kTitle);
    text(ID_CHANNEL_APPLICATION, 1)->SetValue("edited");
    EXPECT_EQ(title(), "*Untitled - " + kTitle);

    open(plant);
    // Without this wait, a change event still in the queue could set the mark after the checks had
    // passed.
    runEventLoopFor(50); // any late notice of the controls filled from the file
    EXPECT_EQ(title(), "plant.mtb - " + kTitle) << "filling the window from the file is no change";
    EXPECT_EQ(frame->getDocumentPath(), wxString(plant));
}

// A file that could not be written is not the window's file: the title keeps the old one and
// the change mark.
TEST_F(DocumentTest, SaveThatFailsKeepsTheTitle)
{
    savedFile("plant.mtb");
    text(ID_CHANNEL_NAME, 0)->SetValue("typed");
    // The missing folder makes the save fail for every user, even one whom file permissions would
    // not stop.
    const std::string other = path("no-such-folder/other.mtb"); // cannot be created
    wxTEST_DIALOG(command(ID_FILE_SAVE), wxExpectModal<wxFileDialog>(other),
                  ExpectMessage("An error occured while saving configuration.\nPlease check that the file is "
                                "writable.\n\nCannot create " + other + ": No such file or directory.",
                                "Write Error", wxOK));
    EXPECT_EQ(title(), "*plant.mtb - " + kTitle);
    // Only plant.mtb is listed: a file that could not be written does not enter the recent files.
    EXPECT_EQ(frame->getFileHistory().GetCount(), 1u);
}

// Every way of changing the configuration in the window marks it; looking without changing
// does not.
TEST_F(DocumentTest, EachKindOfEditMarksTheConfigurationChanged)
{
    const std::string plant = savedFile("plant.mtb");
    // Each row is one edit, whether it must count as a change, and the code that makes it. The
    // lambdas work on the fixture's window and run within this test.
    const struct {
        const char* edit;
        bool changes;
        std::function<void()> make;
    } edits[] = {
        {"description typed", true, [&] { text(ID_DESCRIPTION, 0)->SetValue("new words"); }},
        {"enable box", true, [&] { setChecked(enableBox(3), false); }},
        {"protocol", true, [&] { choose(choice(ID_PROTOCOL, 2), "MODBUS"); }},
        {"stream type", true, [&] { choose(choice(ID_STREAM_TYPE, 1), "Trunk"); }},
        {"character layer", true,
         [&] {
             wxTEST_DIALOG(click(ID_CHAR_LAYER_BUTTON),
                           ExpectDialog<CharLayerSetupDialog>([](CharLayerSetupDialog* d) {
                               // The dialog is not really shown, so nobody presses OK: the value
                               // is chosen and then transferred from the control by hand.
                               wxDynamicCast(d->FindWindow(10004), wxChoice)->SetStringSelection("19200");
                               d->TransferDataFromWindow();
                               return int(wxID_OK);
                           }));
         }},
        {"character layer unchanged", false,
         [&] {
             // The second channel's button this time. Confirming the dialog with the same values
             // is not a change.
             wxTEST_DIALOG(
                 click(ID_CHAR_LAYER_BUTTON + 1),
                 ExpectDialog<CharLayerSetupDialog>([](CharLayerSetupDialog*) { return int(wxID_OK); }));
         }},
        {"route setup OK", true,
         [&] {
             wxTEST_DIALOG(command(ID_TOOL_ROUTES), ExpectDialog<RouteSetupDialog>([](RouteSetupDialog* d) {
                               d->getGrid()->SetCellValue(0, RouteColumn::notes, "edited");
                               // Sends the real button event, so that the dialog's own OK handling
                               // takes over the edited grid. Returning wxID_OK alone would not run
                               // it.
                               wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                               d->FindWindow(wxID_OK)->ProcessWindowEvent(ok);
                               return int(wxID_OK);
                           }));
         }},
        {"route setup cancelled", false,
         [&] {
             wxTEST_DIALOG(command(ID_TOOL_ROUTES), ExpectDialog<RouteSetupDialog>([](RouteSetupDialog* d) {
                               // The grid is edited as in the row above, but without an OK event
                               // the edit must stay in the dialog.
                               d->getGrid()->SetCellValue(0, RouteColumn::notes, "forgotten");
                               return int(wxID_CANCEL);
                           }));
         }},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.edit);
        // Opening the file again undoes the previous row's edit and clears the mark, so every row
        // starts from the same state.
        open(plant);
        ASSERT_FALSE(frame->isModified());
        edit.make();
        EXPECT_EQ(frame->isModified(), edit.changes);
        // The title must agree with the flag in both directions: a mark for a change, none
        // otherwise.
        EXPECT_EQ(title().StartsWith("*"), edit.changes) << title();
    }
}

// A file whose items in error were replaced by defaults differs from the window.
TEST_F(DocumentTest, FileLoadedDespiteErrorsIsMarkedChanged)
{
    const std::string plant = savedFile("plant.mtb");
    std::string bytes = readFileBytes(plant);
    // "Parity2=None" is 12 characters long and so is its replacement. Only the case of one letter
    // differs, which is enough to make the value an error.
    bytes.replace(bytes.find("Parity2=None"), 12, "Parity2=none");
    writeFileBytes(plant, bytes);
    // Clears the window first, so the name and the mark in the title both come from the opening
    // that follows.
    command(ID_TOOL_NEW);
    wxTEST_DIALOG(command(ID_FILE_OPEN), wxExpectModal<wxFileDialog>(plant),
                  ExpectDialog<VerboseErrorDialog>([](VerboseErrorDialog*) { return int(wxYES); }));
    EXPECT_EQ(title(), "*plant.mtb - " + kTitle);
}

TEST_F(DocumentTest, RecentFilesAreKeptWithTheSettingsAndOpenFromTheMenu)
{
    const std::string first = savedFile("first.mtb");
    const std::string second = savedFile("second.mtb");
    EXPECT_EQ(frame->getFileHistory().GetCount(), 2u);
    // An ordinary close, not a forced one, so the window may ask and the answer Yes lets it go.
    wxTEST_DIALOG(frame->Close(false), ExpectMessage(kConfirmExit, "Confirm Exit", wxYES));
    runEventLoopFor(0);
    {
        // The braces release the settings store before the next window is created. The newest file
        // is listed first: second.mtb is file1.
        const auto store = openSettingsStore();
        EXPECT_EQ(store->Read("/RecentFiles/file1", ""), wxString(second));
        EXPECT_EQ(store->Read("/RecentFiles/file2", ""), wxString(first));
        EXPECT_TRUE(store->HasEntry("/FilePath")) << "the other settings keep their keys";
    }

    // Stands for the next start of the program. It takes the place of the closed window in the
    // fixture, so the helpers act on it from here on.
    frame =
        new MainFrame(nullptr, wxID_ANY, kTitle, wxDefaultPosition, wxSize(628, 460), wxDEFAULT_FRAME_STYLE);
    frame->Show();
    ASSERT_EQ(frame->getFileHistory().GetCount(), 2u);
    EXPECT_EQ(frame->getFileHistory().GetHistoryFile(0), wxString(second));
    wxMenuItem* recent = frame->GetMenuBar()->FindItem(ID_FILE_RECENT);
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(recent->IsEnabled());
    EXPECT_EQ(recent->GetSubMenu()->GetMenuItemCount(), 2u);
    // wxID_FILE2 is the second entry of the menu, the older of the two files.
    EXPECT_TRUE(recent->GetSubMenu()->FindItem(wxID_FILE2)->GetItemLabel().Contains("first.mtb"));

    command(wxID_FILE2);
    EXPECT_EQ(frame->getDocumentPath(), wxString(first));
    EXPECT_EQ(title(), "first.mtb - " + kTitle);
    // Opening first.mtb reorders the list: it was at index 1 and is now at index 0.
    EXPECT_EQ(frame->getFileHistory().GetHistoryFile(0), wxString(first))
        << "the file opened moves to the top";
    EXPECT_EQ(poolText(pool(), "Route0"), kOneRoute);
}

TEST_F(DocumentTest, RecentFileThatIsGoneIsReportedAndDropped)
{
    const std::string gone = savedFile("gone.mtb");
    // Deleted behind the program's back, so the history still names a file that no longer exists.
    std::remove(gone.c_str());
    // The text stays in the control and does not reach the pool. An empty Name0 together with
    // "kept" in the control shows that the command neither loaded values nor refreshed the window.
    text(ID_CHANNEL_NAME, 0)->SetValue("kept");
    wxTEST_DIALOG(command(wxID_FILE1),
                  ExpectMessage("Cannot open the configuration file\n" + gone + "\nThe file does not exist.",
                                "Open Configuration File", wxOK));
    EXPECT_EQ(frame->getFileHistory().GetCount(), 0u);
    // With the last entry dropped, the submenu has nothing to offer and is greyed out.
    EXPECT_FALSE(frame->GetMenuBar()->FindItem(ID_FILE_RECENT)->IsEnabled());
    EXPECT_EQ(poolText(pool(), "Name0"), "") << "nothing was loaded";
    EXPECT_EQ(text(ID_CHANNEL_NAME, 0)->GetValue(), "kept") << "the window is as it was";
}

TEST_F(DocumentTest, NamedFileThatCannotBeOpenedIsReported)
{
    const struct {
        std::string path;
        const char* problem;
    } cases[] = {{path("missing.mtb"), "The file does not exist."},
                 {dir.path(), "It is a folder, not a file."}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.path);
        // Starts as true, so that false can only come from the call.
        bool opened = true;
        wxTEST_DIALOG(opened = frame->openNamedFile(row.path),
                      ExpectMessage("Cannot open the configuration file\n" + row.path + "\n" + row.problem,
                                    "Open Configuration File", wxOK));
        EXPECT_FALSE(opened);
        EXPECT_EQ(title(), kTitle);
    }
}

// A file named on the command line opens as Open does once the window is up, questions included.
TEST_F(DocumentTest, FileNamedOnTheCommandLineOpensAtStart)
{
    // The copy with an error in it makes the start ask a question, which a clean file would not
    // do.
    const std::string plant = savedFile("plant.mtb");
    std::string bytes = readFileBytes(plant);
    bytes.replace(bytes.find("Parity2=None"), 12, "Parity2=none");
    writeFileBytes(path("errors.mtb"), bytes);

    // Constructing a second application object makes it the current one, so the test's own is
    // remembered here to be put back.
    wxAppConsole* const testApp = wxAppConsole::GetInstance();
    auto app = std::make_unique<ConfigToolApp>();
    wxCmdLineParser parser;
    // The application declares its options to the parser, which must happen before the arguments
    // are parsed.
    app->OnInitCmdLine(parser);
    char program[] = "vqn4-config";
    char engineering[] = "-e";
    char relative[] = "errors.mtb";
    // The closing null pointer is not counted, so the parser is told of three arguments.
    char* argv[] = {program, engineering, relative, nullptr};
    parser.SetCmdLine(3, argv);
    const wxString cwd = wxGetCwd();
    // The relative name must be resolved in this folder. The old working directory returns before
    // anything is checked, so a failure cannot leave it changed.
    wxSetWorkingDirectory(dir.path());
    const int parsed = parser.Parse(false);
    const bool accepted = app->OnCmdLineParsed(parser);
    wxSetWorkingDirectory(cwd);
    // Back to the test's own application object, which runs the event loop below.
    wxAppConsole::SetInstance(testApp);
    EXPECT_EQ(parsed, 0);
    EXPECT_TRUE(accepted);
    // The -e option sets the global flag during parsing; it is switched off again below for the
    // tests that follow.
    EXPECT_TRUE(engineeringMode);
    EXPECT_EQ(app->getStartFile(), wxString(path("errors.mtb"))) << "made absolute where it was named";

    MainFrame* started = nullptr;
    bool asked = false;
    // The window is returned before its file is loaded, and the event loop then runs until the
    // document path is set. The error dialog opens inside that loop, when "started" already points
    // to the window.
    wxTEST_DIALOG(
        {
            started = app->openMainWindow();
            EXPECT_TRUE(runEventLoopUntil([&] { return !started->getDocumentPath().empty(); }, 5000));
        },
        ExpectDialog<VerboseErrorDialog>([&](VerboseErrorDialog* dialog) {
            asked = true;
            EXPECT_EQ(dialog->GetTitle(), "File Read Error");
            EXPECT_TRUE(started->IsShown()) << "the question comes over the shown window";
            return int(wxYES);
        }));
    // Destroying an application object clears the current instance, so the test's own has to be
    // set a second time.
    app.reset();
    wxAppConsole::SetInstance(testApp);
    engineeringMode = false;
    EXPECT_TRUE(asked);
    EXPECT_EQ(started->GetTitle(), "*errors.mtb - " + kTitle);
    EXPECT_EQ(poolText(started->getPool(), "Route0"), kOneRoute);
    // The fixture only knows its own window; this second one has to be destroyed here.
    started->Destroy();
}

} // namespace
