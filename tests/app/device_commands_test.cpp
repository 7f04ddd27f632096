/*
 * Drives the main window's Read and Write commands against a simulated router and checks both
 * ends: the files the router holds and the values in the window's pool. The fixture announces the
 * simulator's port as a link, builds the window and picks that port, so a test starts with a
 * router selected. A test then fills the pool, sends a menu command and lists the dialogs it
 * expects in the order they appear, letting the progress dialogs run their procedure. The
 * announcement must precede the window, whose port list is searched for the link, and the window
 * must go before the simulator does.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <wx/filedlg.h>
#include <wx/mstream.h>

#include "app/frame_fixture.h"
#include "app/progress_run.h"
#include "common/app_globals.h"
#include "device/procedure_harness.h"
#include "device/ui/preview_config_dialog.h"
#include "device/ui/read_dialog.h"
#include "ui/verbose_error_dialog.h"
#include "device/ui/write_dialog.h"
#include "link/posix_ports.h"
#include "routing/route_compiler.h"
#include "support/dialog_expect.h"
#include "support/event_loop.h"
#include "tools/program_run.h"

namespace {

constexpr const char* kWriteComplete = "Configuration successfully written.\nRemove configuration cable and re-power to activate.";
// Asked when the serial number in the pool is not the router's. A configuration that was never
// read from a router has an empty serial, against R77 here, so it always meets this question.
constexpr const char* kMismatch = "The configuration about to be written is not originally from this device.\n"
                                  "Do you still wish to write the configuration?";

// The main window with a simulated router announced as a port and selected in the Port menu.
class DeviceCommandsTest : public testing::Test {
protected:
    // Each step needs the one before it: the directory, the simulator, the link to its port, then
    // the window. A failed assertion leaves the later members unset, which TearDown has to cope
    // with.
    void SetUp() override
    {
        // A short runtime directory keeps the announced link's path short.
        char runtime[] = "/tmp/vqXXXXXX";
        // mkdtemp writes the chosen name over the six X's, so the template must be a writable
        // array and not a string literal.
        ASSERT_NE(mkdtemp(runtime), nullptr);
        runtimeDir = runtime;
        setenv("XDG_RUNTIME_DIR", runtime, 1);

        // The version and serial are the values the tests later look for in the pool after a read.
        // The channel count keeps its default.
        RouterIdentity id;
        id.firmwareVersion = "VQN4 3.0.1";
        id.serialNumber = "R77";
        rig = std::make_unique<SimulatedRouterRig>(id);
        std::string error;
        ASSERT_TRUE(announcement.announce(virtualPortDirectory(), "r0", rig->simulator->portPath(), &error)) << error;

        // Created after the announcement so that the link is among the ports the window lists.
        frame = new MainFrame(nullptr, wxID_ANY, "VQN4 Stream Router Configuration Programmer", wxPoint(20, 20),
                              wxSize(628, 460), wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX);
        frame->Show();
        // A port's menu id is ID_PORT_FIRST plus its place in the list, so the port at index 2 is
        // chosen with ID_PORT_FIRST + 2. The lookup is checked first, because wxNOT_FOUND is -1
        // and would select some other command.
        const int index = frame->getPorts().Index(wxString::FromUTF8(announcement.linkPath()));
        ASSERT_NE(index, wxNOT_FOUND);
        command(ID_PORT_FIRST + index);
        ASSERT_EQ(frame->getSelectedPortName(), wxString::FromUTF8(announcement.linkPath()));
    }

    // Runs even when SetUp stopped half way, hence the check of the window pointer. The window is
    // deleted before the link is withdrawn and the simulator destroyed, so it does not outlive the
    // port it uses.
    void TearDown() override
    {
        // A global of the whole program: left on, it would add the preview dialog to the writes of
        // the tests that follow.
        engineeringMode = false;
        if (frame)
            frame->Destroy();
        // Destroy only schedules the deletion of a top-level window; a turn of the event loop
        // carries it out.
        runEventLoopFor(0);
        announcement.withdraw();
        rig.reset();
        // The overload with an error code does not throw, so a directory that cannot be removed
        // does not fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(runtimeDir, ignored);
    }

    void command(int id)
    {
        // The event is handled before ProcessWindowEvent returns, so a command has finished, with
        // all its modal dialogs, when this method returns.
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }

    // A configuration that compiles: one route from channel 1 stream 0 to channel 2.
    void enterRoutableConfiguration(const wxString& description)
    {
        // The values go straight into the pool; the final refresh brings the window's controls in
        // line with them, along with whatever a test put in the pool beforehand.
        ConfigurationPool& pool = frame->getPool();
        setPoolText(pool, ConfigKey::Description, description);
        setPoolInt(pool, ConfigKey::RouteCount, 1);
        // The second to fourth fields are the source channel, the stream and the destination,
        // which the router's file lists as "1 0 2".
        setPoolText(pool, routeKey(0), "1;1;0;2;first");
        setPoolText(pool, channelKey(ConfigKey::Name, 1), "radio");
        frame->refreshFromPool();
    }

    // For a pool whose serial is not the router's. The dialogs are listed in order of appearance,
    // and one too many or too few fails the test: Yes leads on to the completion box, No ends
    // without it.
    void writeAnsweringMismatch(int answer)
    {
        if (answer == wxYES) {
            wxTEST_DIALOG(command(ID_TOOL_WRITE), ExpectDialog<WriteDialog>(runProgressDialog<WriteDialog>),
                          ExpectMessage(kMismatch, "Serial Number Mismatch", wxYES),
                          ExpectMessage(kWriteComplete, "Write Complete", wxOK));
        } else {
            wxTEST_DIALOG(command(ID_TOOL_WRITE), ExpectDialog<WriteDialog>(runProgressDialog<WriteDialog>),
                          ExpectMessage(kMismatch, "Serial Number Mismatch", wxNO));
        }
    }

    // Reads the file from the simulator's own storage, past the window and the link. Tests take an
    // empty result to mean that the router was never given the file.
    std::string storedFile(const char* name) const { return readFileBytes(rig->file(name)); }

    // A temporary home directory, which also holds the file that the command-line test saves.
    ScopedTempHome home;
    std::string runtimeDir;
    std::unique_ptr<SimulatedRouterRig> rig;
    VirtualPortAnnouncement announcement;
    // A plain pointer because wxWidgets deletes a top-level window itself after Destroy; an owning
    // pointer would delete it twice.
    MainFrame* frame = nullptr;
};

// A full round trip: write, clear the window, read back, write again. The second write shows that
// the read brought the router's identity along.
TEST_F(DeviceCommandsTest, WrittenConfigurationReadsBackIntoAFreshWindow)
{
    enterRoutableConfiguration("written then read");
    writeAnsweringMismatch(wxYES);
    const std::string stored = storedFile("mconfig.mtb");
    EXPECT_NE(stored.find("Description=written then read\r\n"), std::string::npos);
    EXPECT_NE(storedFile("vqn4.cfg").find("[RouteMap]\r\n1 0 2 \r\n"), std::string::npos);
    EXPECT_NE(storedFile("vqn4.bat").find("tc-slip 60 3f8 4 9600 n 8 1 \r\n"), std::string::npos);

    // Emptied first, so that whatever the pool holds after the read can only have come from the
    // router.
    command(ID_TOOL_NEW);
    EXPECT_EQ(poolText(frame->getPool(), ConfigKey::Description), "");
    // Only the progress dialog is listed: a read that goes well asks nothing and shows no closing
    // message.
    wxTEST_DIALOG(command(ID_TOOL_READ), ExpectDialog<ReadDialog>(runProgressDialog<ReadDialog>));

    ConfigurationPool& pool = frame->getPool();
    EXPECT_EQ(poolText(pool, ConfigKey::Description), "written then read");
    EXPECT_EQ(poolText(pool, routeKey(0)), "1;1;0;2;first");
    EXPECT_EQ(poolText(pool, channelKey(ConfigKey::Name, 1)), "radio");
    // Nobody typed the version and the serial; they are the identity given to the simulator in
    // SetUp.
    EXPECT_EQ(poolText(pool, ConfigKey::FirmwareVersion), "VQN4 3.0.1");
    EXPECT_EQ(poolText(pool, ConfigKey::Serial), "R77");
    EXPECT_EQ(poolInt(pool, ConfigKey::ChannelCount), 6);
    // Two separate notions of change: the items count as unmodified after the read, while the
    // window counts the document as changed because no file holds it.
    EXPECT_FALSE(pool.findItem(ConfigKey::Description)->isModified());
    // Read from the router, not from a file, and not saved yet.
    EXPECT_TRUE(frame->isModified());
    EXPECT_EQ(frame->getDocumentPath(), "");
    EXPECT_EQ(frame->GetTitle(), "*Untitled - VQN4 Stream Router Configuration Programmer");

    // Written again, the configuration now comes from this router: no question, and the stored
    // file differs from the first only by the identity the read added.
    wxTEST_DIALOG(command(ID_TOOL_WRITE), ExpectDialog<WriteDialog>(runProgressDialog<WriteDialog>),
                  ExpectMessage(kWriteComplete, "Write Complete", wxOK));
    EXPECT_NE(storedFile("mconfig.mtb").find("FirmwareVersion=VQN4 3.0.1\r\nSerial=R77\r\n"), std::string::npos);
}

// The example configurations installed with the program: each opens without a question,
// compiles, and is written to the router (after the serial number question: an example comes
// from no router).
TEST_F(DeviceCommandsTest, ExamplesOpenSilentlyAndWriteToTheRouter)
{
    for (const char* example : {"slip-bridge.mtb", "trunk-three-channels.mtb", "modbus-line.mtb"}) {
        SCOPED_TRACE(example);
        const wxString path = wxString(VQN4_EXAMPLES_DIR) + "/" + example;
        ASSERT_TRUE(frame->openNamedFile(path));
        EXPECT_EQ(frame->GetTitle(), wxString(example) + " - VQN4 Stream Router Configuration Programmer");
        EXPECT_TRUE(poolText(frame->getPool(), ConfigKey::Description).StartsWith("Example: "));
        // Compiled here before the write so that an example with a bad route fails with the
        // compiler's own message. The routes must be read from the pool before compiling.
        RouteCompiler compiler(frame->getPool());
        compiler.readRoutesFromPool();
        // The first error is taken only if there is one, since indexing an empty list is not
        // allowed.
        EXPECT_TRUE(compiler.compile(nullptr))
            << (compiler.getErrors().empty() ? wxString() : compiler.getErrors()[0]);

        // Opening the next example replaces the pool, so the serial is foreign again and the
        // question returns in each round.
        writeAnsweringMismatch(wxYES);
        const std::string stored = storedFile("mconfig.mtb");
        EXPECT_NE(stored.find("Description=Example: "), std::string::npos);
        EXPECT_NE(storedFile("vqn4.cfg").find("[RouteMap]"), std::string::npos);
        EXPECT_FALSE(frame->isModified()) << "writing is no change of the configuration";
    }
}

// The command-line front takes the same steps over the same core: what it renders from a file
// this window saved is what this window writes, but for the generation date.
TEST_F(DeviceCommandsTest, CommandLineRendersWhatTheWindowWrites)
{
    // The serial the router will report, so the write further down meets no mismatch question.
    setPoolText(frame->getPool(), ConfigKey::Serial, "R77");
    setPoolText(frame->getPool(), channelKey(ConfigKey::StreamType, 2), "Trunk");
    setPoolText(frame->getPool(), channelKey(ConfigKey::Protocol, 3), "Custom");
    // Matches the channel count given to the router's identity below.
    setPoolInt(frame->getPool(), ConfigKey::ChannelCount, 5);
    // Comes last because its refresh also carries the values set above into the window before the
    // save.
    enterRoutableConfiguration("rendered alike");
    const std::string file = home.dir().file("saved.mtb");
    wxTEST_DIALOG(command(ID_FILE_SAVE), wxExpectModal<wxFileDialog>(file));
    // The router now reports five channels, as the configuration has, under the same version and
    // serial as before.
    rig->simulator->router().setIdentity([] {
        RouterIdentity id;
        id.firmwareVersion = "VQN4 3.0.1";
        id.serialNumber = "R77";
        id.channels = 5;
        return id;
    }());
    wxTEST_DIALOG(command(ID_TOOL_WRITE), ExpectDialog<WriteDialog>(runProgressDialog<WriteDialog>),
                  ExpectMessage(kWriteComplete, "Write Complete", wxOK));

    // Both texts are cut the same way before they are compared. In "; generated on today\r\n" the
    // marker is found at 2, the cut starts at 14 and stops at the carriage return at 20, leaving
    // "; generated on\r\n".
    const auto undated = [](std::string text) { // the generation date cut from each "generated on" line
        const std::string marker = "generated on";
        // The marker itself stays in the text, so the search resumes one character further on;
        // from the same place it would find it again for ever.
        for (std::size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + 1)) {
            const std::size_t kept = at + marker.size();
            // Without a carriage return find gives npos, the largest value, and min turns it into
            // the end of the text.
            const std::size_t end = std::min(text.find('\r', kept), text.size());
            text.erase(kept, end - kept);
        }
        return text;
    };
    // Each rendering option with the file on the router that must hold the same text.
    const struct {
        const char* option;
        const char* deviceFile;
    } renders[] = {{"--meta", "mconfig.mtb"}, {"--router-config", "vqn4.cfg"}, {"--driver-script", "vqn4.bat"}};
    for (const auto& render : renders) {
        SCOPED_TRACE(render.option);
        const ProgramRun shown = runProgram(VQN4_PROGRAM, {"render", file, render.option});
        EXPECT_EQ(shown.status, 0) << shown.err;
        // Guards the comparison below, which two empty texts would also satisfy.
        EXPECT_NE(storedFile(render.deviceFile), "");
        EXPECT_EQ(undated(shown.out), undated(storedFile(render.deviceFile)));
    }
}

// Answering No ends the write before the configuration file is stored, and the serial port is
// closed again.
TEST_F(DeviceCommandsTest, RefusedSerialMismatchLeavesTheRouterAlone)
{
    enterRoutableConfiguration("not for this router");
    writeAnsweringMismatch(wxNO);
    EXPECT_EQ(storedFile("mconfig.mtb"), "");
    EXPECT_FALSE(frame->getSerialPort().isOpen());
}

TEST_F(DeviceCommandsTest, InvalidRouteTableStopsTheWriteBeforeAnyDialog)
{
    setPoolInt(frame->getPool(), ConfigKey::RouteCount, 1);
    // The same route as the routable one, except that its destination is 9 instead of 2.
    setPoolText(frame->getPool(), routeKey(0), "1;1;0;9;");
    wxTEST_DIALOG(command(ID_TOOL_WRITE),
                  ExpectMessage("The routing table contains errors.\nYou must fix the errors in the route setup window",
                                "Routing Table Invalid", wxOK));
    // The routes are checked before the router is spoken to: not even its identity has been asked
    // for.
    EXPECT_TRUE(rig->requests().empty());
}

// Engineering mode puts a preview before the write dialog. The first round cancels there, the
// second goes on through the whole write.
TEST_F(DeviceCommandsTest, EngineeringPreviewShowsTheFilesBeforeTheWrite)
{
    engineeringMode = true;
    enterRoutableConfiguration("previewed");
    wxString stats;
    wxString router;
    // The page texts are copied inside the callback, while the dialog exists, and checked after
    // the command has ended.
    wxTEST_DIALOG(command(ID_TOOL_WRITE), ExpectDialog<PreviewConfigDialog>([&](PreviewConfigDialog* preview) {
                      stats = preview->pageText(0);
                      router = preview->pageText(2);
                      // The value returned here becomes the dialog's modal result, as if the user
                      // had pressed Cancel.
                      return wxID_CANCEL;
                  }));
    EXPECT_TRUE(rig->requests().empty()) << "Cancel ends the command before the port is opened";
    EXPECT_TRUE(stats.StartsWith("Meta-config length : ")) << stats;
    EXPECT_NE(stats.Find("\nRouter config length : "), wxNOT_FOUND);
    EXPECT_NE(stats.Find("\nDriver exec script length : "), wxNOT_FOUND);
    EXPECT_TRUE(router.StartsWith(";-----")) << router;

    wxTEST_DIALOG(command(ID_TOOL_WRITE), ExpectDialog<PreviewConfigDialog>([](PreviewConfigDialog*) { return wxID_OK; }),
                  ExpectDialog<WriteDialog>([](WriteDialog* dialog) {
                      // Outside engineering mode the log starts folded, as the test of the port
                      // that cannot be opened shows for the read dialog.
                      EXPECT_TRUE(dialog->isDetailsShown()) << "the log is open from the start";
                      return runProgressDialog(dialog);
                  }),
                  ExpectMessage(kMismatch, "Serial Number Mismatch", wxYES),
                  ExpectMessage(kWriteComplete, "Write Complete", wxOK));
    EXPECT_NE(storedFile("mconfig.mtb").find("Description=previewed"), std::string::npos);
}

// A stored configuration as the router would hold it, with a chosen CheckSum line.
std::string storedConfiguration(const wxString& checksum, const std::string& extraLine = "")
{
    // A pool of its own, so that making the router's file leaves the window's configuration alone.
    ConfigurationPool pool;
    buildConfigurationPool(pool);
    resetToDefaults(pool, false);
    setPoolText(pool, ConfigKey::Description, "on the router");
    // An empty argument stands for the right checksum. It is computed from the pool as it is at
    // this point, which is why the description is set first.
    setPoolText(pool, ConfigKey::CheckSum,
                checksum.empty() ? formatChecksum(computeConfigurationChecksum(pool)) : checksum);
    wxMemoryOutputStream out;
    pool.writeValuesToStream(out);
    // The string gets its full length beforehand, since CopyTo fills an existing buffer and does
    // not enlarge it.
    std::string text(out.GetLength(), '\0');
    out.CopyTo(text.data(), text.size());
    return extraLine + text;
}

// A wrong checksum leaves the decision to the user: No returns the pool to its defaults, including
// the serial the router reported, and Yes keeps everything read.
TEST_F(DeviceCommandsTest, ChecksumQuestionDecidesWhetherTheReadStays)
{
    writeFileBytes(rig->file("mconfig.mtb"), storedConfiguration("abcd"));
    for (int answer : {wxNO, wxYES}) {
        SCOPED_TRACE(answer);
        wxTEST_DIALOG(command(ID_TOOL_READ), ExpectDialog<ReadDialog>(runProgressDialog<ReadDialog>),
                      ExpectMessage("Configuration data is corrupt, this may indicate that the device is developing a "
                                    "fault.\nIf the problem persists, return the device for service.\nContinue Anyway?",
                                    "Device Error #009", answer));
        ConfigurationPool& pool = frame->getPool();
        EXPECT_EQ(poolText(pool, ConfigKey::Description), answer == wxYES ? "on the router" : "");
        EXPECT_EQ(poolText(pool, ConfigKey::Serial), answer == wxYES ? "R77" : "");
    }
}

TEST_F(DeviceCommandsTest, ItemsInErrorAreShownBeforeTheyAreKept)
{
    // The checksum is the right one, so the parity line is the only complaint. The value is
    // refused for its case: "none" is not "None".
    writeFileBytes(rig->file("mconfig.mtb"), storedConfiguration("", "Parity1=none\r\n"));
    // The casts give both answers the same type, which the braced list needs: one is an
    // enumerator, the other a plain constant.
    for (int answer : {int(wxID_NO), int(wxYES)}) {
        SCOPED_TRACE(answer);
        wxString details;
        wxTEST_DIALOG(command(ID_TOOL_READ), ExpectDialog<ReadDialog>(runProgressDialog<ReadDialog>),
                      ExpectDialog<VerboseErrorDialog>([&](VerboseErrorDialog* dialog) {
                          EXPECT_EQ(dialog->GetTitle(), "Internal Error # mc001");
                          details = wxDynamicCast(dialog->FindWindow(ID_VERBOSE_DETAILS), wxTextCtrl)->GetValue();
                          return answer;
                      }));
        EXPECT_EQ(details, "Line 1: Value specified for channel 1 parity is not allowed.\n");
        ConfigurationPool& pool = frame->getPool();
        EXPECT_EQ(poolText(pool, ConfigKey::Description), answer == wxYES ? "on the router" : "");
        // Holds for both answers: No restores the defaults, and Yes keeps the rest of the file
        // with the refused value replaced by the default.
        EXPECT_EQ(poolText(pool, channelKey(ConfigKey::Parity, 1)), "None");
    }
}

TEST_F(DeviceCommandsTest, FailedReadLeavesTheDefaults)
{
    // Gives the pool something to lose, so that the empty description at the end shows the
    // defaults took its place.
    enterRoutableConfiguration("replaced by defaults");
    // Nothing stored on the router: the read ends with "Config file missing" and closes.
    wxTEST_DIALOG(command(ID_TOOL_READ), ExpectDialog<ReadDialog>(runProgressDialog<ReadDialog>),
                  ExpectMessage("The device does not contain configuration data.\nA configuration must first be "
                                "written to this device.\n",
                                "Device Error #005", wxOK));
    EXPECT_EQ(poolText(frame->getPool(), ConfigKey::Description), "");
    EXPECT_EQ(poolText(frame->getPool(), ConfigKey::Serial), "");
    EXPECT_FALSE(frame->getSerialPort().isOpen());
}

// The chosen port went away: the box says what it always said, and the read window unfolds its log
// on the line that tells the real cause.
TEST_F(DeviceCommandsTest, APortThatCannotBeOpenedShowsItsCauseInTheUnfoldedLog)
{
    // Taken while the port is still announced; the expected log text is built from it afterwards.
    const wxString link = wxString::FromUTF8(announcement.linkPath());
    announcement.withdraw(); // the simulator's port is no longer offered
    wxString log;
    bool unfolded = false;
    wxTEST_DIALOG(command(ID_TOOL_READ), ExpectDialog<ReadDialog>([&](ReadDialog* dialog) {
                      EXPECT_FALSE(dialog->isDetailsShown());
                      // Runs the event loop for up to five seconds until the procedure fails, so
                      // that the log is looked at before the dialog is brought to its end.
                      EXPECT_TRUE(runEventLoopUntil(
                          [&] { return dialog->procedure().hasFailed(); }, 5000));
                      unfolded = dialog->isDetailsShown();
                      log = wxStaticCast(dialog->FindWindow(ID_PROGRESS_LOG), wxTextCtrl)->GetValue();
                      return runProgressDialog(dialog);
                  }),
                  ExpectMessage("Can't open the serial port\nThe port may be in use by another application.",
                                "Can't Serial Port", wxOK));
    EXPECT_TRUE(unfolded);
    // Only the beginning is compared, so the log may go on after the cause.
    EXPECT_TRUE(log.StartsWith("Opening Port " + link + "\n**FAILED** : Could not open serial port\nCause : " + link +
                               " is not present: unplugged, or a different name? "))
        << log;
}

TEST_F(DeviceCommandsTest, ClosingTheWindowsDuringARun)
{
    writeFileBytes(rig->file("mconfig.mtb"), storedConfiguration(""));
    // Holds back the answer to the first G request, which leaves time to close the window while
    // the request is pending.
    rig->simulator->router().addFault(parseTestFault("G#1:delay=150"));
    // The read window closed through its frame ends the run as Exit does.
    wxTEST_DIALOG(command(ID_TOOL_READ), ExpectDialog<ReadDialog>([this](ReadDialog* dialog) {
                      EXPECT_TRUE(runEventLoopUntil(
                          [&] { return dialog->procedure().awaitsAnswer() && rig->requests().size() == 4; }, 5000));
                      dialog->Close();
                      EXPECT_EQ(dialog->procedure().result(), DeviceProcedure::Result::exited);
                      // Closing has already set the return code, which is handed on as the
                      // dialog's result.
                      return dialog->GetReturnCode();
                  }));
    EXPECT_FALSE(frame->getSerialPort().isOpen());
    EXPECT_EQ(poolText(frame->getPool(), ConfigKey::Description), "");
    // The late answer to the abandoned request (V, S, I, then G) reaches the closed port; the next
    // run discards it.
    EXPECT_TRUE(runEventLoopUntil([&] { return rig->answeredCount() == 4; }, 5000));

    // The write window refuses to close while files are moving, and closes as Exit otherwise.
    setPoolText(frame->getPool(), ConfigKey::Serial, "R77");
    enterRoutableConfiguration("kept on close");
    // Slows the second P request, so that the transfer lasts long enough to be caught in the act.
    rig->simulator->router().addFault(parseTestFault("P#2:delay=150"));
    wxTEST_DIALOG(command(ID_TOOL_WRITE), ExpectDialog<WriteDialog>([](WriteDialog* dialog) {
                      EXPECT_TRUE(runEventLoopUntil([&] { return dialog->procedure().isTransferring(); }, 5000));
                      // Close returns false when the window refuses. The procedure must still be
                      // transferring afterwards, and the run then goes on to its normal end.
                      EXPECT_FALSE(dialog->Close());
                      EXPECT_TRUE(dialog->procedure().isTransferring());
                      return runProgressDialog(dialog);
                  }),
                  ExpectMessage(kWriteComplete, "Write Complete", wxOK));
    EXPECT_NE(storedFile("mconfig.mtb").find("Description=kept on close"), std::string::npos);
}

} // namespace
