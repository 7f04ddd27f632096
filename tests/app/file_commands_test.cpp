/*
 * Runs the main window's open and save commands against real files in a temporary folder and
 * checks the bytes written, the values loaded and the messages shown. A typical test starts from
 * the configuration built in SetUp, saves it with savedConfiguration, alters the bytes with
 * replaced and opens the result. wxTEST_DIALOG lists, in order, the dialogs a command should raise
 * and supplies their answers, so a missing or extra dialog is a failure too. Afterwards
 * expectFixtureLoaded or expectDefaults looks at both the pool and the controls, which tells a
 * loaded or kept configuration from one that was reset.
 */
#include <csignal>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dir.h>
#include <wx/filedlg.h>
#include <wx/testing.h>

#include "app/frame_fixture.h"
#include "ui/verbose_error_dialog.h"
#include "support/dialog_expect.h"
#include "support/temp_dir.h"

namespace {

// A configuration that differs from the defaults in every kind of item, with a valid route.
class FileCommandsTest : public MainFrameFixture {
protected:
    void SetUp() override
    {
        // The base class creates the window, and pool() reaches through it, so this call has to
        // come before the first pool write.
        MainFrameFixture::SetUp();
        // The line break matters: the file format holds one item per line, so this value has to be
        // encoded on save and decoded on open.
        setPoolText(pool(), ConfigKey::Description, "Test rig\nsecond line");
        setPoolText(pool(), "Name0", "Gateway");
        setPoolText(pool(), "Application0", "modbus-gw");
        setPoolText(pool(), "Protocol0", "MODBUS");
        setPoolInt(pool(), "CharTimer0", 4);
        setPoolInt(pool(), "FrameSize0", 255);
        setPoolText(pool(), "Protocol1", "Custom");
        setPoolInt(pool(), "CharTimer1", 10);
        setPoolInt(pool(), "FrameSize1", 20);
        setPoolInt(pool(), "EOMChar1", 13);
        setPoolText(pool(), "BaudRate2", "19200");
        setPoolText(pool(), "StreamType3", "Trunk");
        setPoolInt(pool(), "SID4", 7);
        // Stays last because giveOneRoute also calls refreshFromPool, which carries the values
        // above into the controls. Saving takes what the fields hold, so a pool change that is not
        // shown first may not survive a save.
        giveOneRoute();
    }

    std::string path(const char* name) const { return dir.file(name); }

    // Expects the file dialog and nothing else, so a message box raised while loading fails the
    // calling test. Tests that expect a message run the command themselves.
    void open(const std::string& file)
    {
        wxTEST_DIALOG(command(ID_TOOL_OPEN), wxExpectModal<wxFileDialog>(file));
    }

    // Saves the fixture's configuration and returns the file's bytes.
    std::string savedConfiguration()
    {
        // Expects no overwrite question, so saved.mtb must not exist yet: call this at most once
        // in a test.
        saveAs(path("saved.mtb"));
        return readFileBytes(path("saved.mtb"));
    }

    // Matches the state after New, and also the state after a load that was refused part way,
    // since such a load does not bring the earlier configuration back.
    void expectDefaults()
    {
        EXPECT_EQ(poolText(pool(), "Name0"), "");
        EXPECT_EQ(poolInt(pool(), ConfigKey::RouteCount), 0);
        EXPECT_EQ(text(ID_CHANNEL_NAME, 0)->GetValue(), "");
        // IsThisEnabled asks about the box itself and ignores a disabled parent, so a failure here
        // points at the channel's own box.
        for (int n = 0; n < kChannelCount; ++n)
            EXPECT_TRUE(enableBox(n)->IsThisEnabled()) << n;
    }

    // Samples values of different kinds, first in the pool and then in the controls, so a load
    // that fills the pool without refreshing the window is caught.
    void expectFixtureLoaded()
    {
        EXPECT_EQ(poolText(pool(), ConfigKey::Description), "Test rig\nsecond line");
        EXPECT_EQ(poolText(pool(), "Name0"), "Gateway");
        EXPECT_EQ(poolText(pool(), "Route0"), kOneRoute);
        EXPECT_EQ(text(ID_CHANNEL_NAME, 0)->GetValue(), "Gateway");
        EXPECT_EQ(choice(ID_PROTOCOL, 1)->GetStringSelection(), "Custom");
        EXPECT_EQ(text(ID_EOM_CHAR, 1)->GetValue(), "13");
        // SetUp changes just the baud rate of channel 2. The N81 part comes from defaults: no
        // parity, 8 data bits, 1 stop bit.
        EXPECT_EQ(text(ID_SERIAL_SUMMARY, 2)->GetValue(), "19200,N81");
    }

    // Kept apart from the fixture's temporary home, so a test can count the files here without
    // meeting settings files.
    TempDir dir;
};

// Changes the first occurrence of from and leaves later ones alone. If from is absent, the test is
// marked as failed and the bytes come back unchanged, so a variant can't silently equal its
// source.
std::string replaced(std::string bytes, const std::string& from, const std::string& to)
{
    const size_t at = bytes.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        bytes.replace(at, from.size(), to);
    return bytes;
}

std::string checksumOf(const std::string& bytes)
{
    // Searches from the end because the checksum is the last item. The 9 is the length of
    // "CheckSum=", and the 4 characters after it are the value; a file without the item gives an
    // empty string.
    const size_t at = bytes.rfind("CheckSum=");
    return at == std::string::npos ? std::string() : bytes.substr(at + 9, 4);
}

// ---------------------------------------------------------------------------------------------
// Save and open

TEST_F(FileCommandsTest, SavedFileOpensSilentlyAndSavesToTheSameBytes)
{
    const std::string first = savedConfiguration();
    // rfind with position 0 can match just at the start, so a result of 0 means that the file
    // begins with this text. The line break in the description is stored as ^_@@_^.
    EXPECT_EQ(first.rfind(";\r\n; Vesk Linkora Stream Router Configuration File\r\n;\r\n"
                          "Description=Test rig^_@@_^second line\r\n",
                          0),
              0u);
    EXPECT_NE(first.find("\r\nRoute0=1;1;0;2;to the logger\r\nIRQ0=4\r\n"), std::string::npos);
    const std::string checksum = checksumOf(first);
    EXPECT_EQ(checksum, poolText(pool(), ConfigKey::CheckSum).ToStdString());
    // The last 15 bytes are 9 for "CheckSum=", 4 for the digits and 2 for the line end, so nothing
    // may follow the checksum.
    EXPECT_EQ(first.substr(first.size() - 15), "CheckSum=" + checksum + "\r\n");
    EXPECT_EQ(checksum.find_first_not_of("0123456789abcdef"), std::string::npos) << checksum;
    EXPECT_EQ(frame->getConfigDirectory(), wxString(dir.path()));

    // Clears the configuration first; otherwise the fixture's values would still be there and the
    // check after opening would pass even if nothing had been loaded.
    command(ID_TOOL_NEW);
    expectDefaults();
    open(path("saved.mtb"));
    expectFixtureLoaded();

    saveAs(path("again.mtb"));
    // Equal bytes cover the items that expectFixtureLoaded does not look at, as well as item order
    // and the checksum.
    EXPECT_EQ(readFileBytes(path("again.mtb")), first);
}

TEST_F(FileCommandsTest, HandEditedValueIsRefusedAsCorrupt)
{
    // Swaps one letter and keeps the length and the old checksum, so the value is still acceptable
    // text and the mismatch has to be found through the checksum.
    const std::string edited = replaced(savedConfiguration(), "Name0=Gateway", "Name0=Gatewax");
    writeFileBytes(path("edited.mtb"), edited);
    wxTEST_DIALOG(command(ID_FILE_OPEN), wxExpectModal<wxFileDialog>(path("edited.mtb")),
                  ExpectMessage("The file is corrupt and cannot be loaded.", "Configuration File Corrupt", wxOK));
    // The fixture's configuration was loaded before this open. A corrupt file therefore leaves the
    // defaults behind, unlike a cancelled or unreadable open, which keeps what was there.
    expectDefaults();
}

// The checksum line is the same in these variants as in the saved file, so the checksum must not
// depend on item order, comment lines, blanks at the end of a line or the kind of line end.
TEST_F(FileCommandsTest, ReorderedCommentedOrPaddedFileStillOpens)
{
    const std::string saved = savedConfiguration();
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"reordered", replaced(replaced(saved, "Name0=Gateway\r\n", ""), "Protocol5=SLIP\r\n",
                               "Protocol5=SLIP\r\nName0=Gateway\r\n")},
        {"comments", replaced(replaced(saved, "IRQ0=4\r\n", "; channel one\r\nIRQ0=4\r\n"), "SID0=",
                              "# stream\r\nSID0=")},
        {"trailing blanks", replaced(replaced(saved, "Name0=Gateway\r\n", "Name0=Gateway  \t\r\n"), "SID0=0\r\n",
                                     "SID0=0 \r\n")},
        {"LF line ends", replaced(replaced(saved, "Name0=Gateway\r\n", "Name0=Gateway\n"), "SID0=0\r\n", "SID0=0\n")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // Without this reset, a variant that failed to load could pass on the values left by the
        // previous one.
        command(ID_TOOL_NEW);
        writeFileBytes(path("variant.mtb"), row.bytes);
        open(path("variant.mtb"));
        expectFixtureLoaded();
    }
}

TEST_F(FileCommandsTest, ChecksumMustMatchExactlyInLowerCase)
{
    const std::string saved = savedConfiguration();
    const std::string checksum = checksumOf(saved);
    std::string upper = checksum;
    for (char& c : upper)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    // A checksum made of digits alone, such as 1234, has no upper case form: the altered file
    // would equal the valid one and open normally.
    ASSERT_NE(upper, checksum) << "the fixture's checksum needs a letter for this test";

    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"upper case", replaced(saved, "CheckSum=" + checksum, "CheckSum=" + upper)},
        {"missing", replaced(saved, "CheckSum=" + checksum + "\r\n", "")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        writeFileBytes(path("variant.mtb"), row.bytes);
        wxTEST_DIALOG(command(ID_FILE_OPEN), wxExpectModal<wxFileDialog>(path("variant.mtb")),
                      ExpectMessage("The file is corrupt and cannot be loaded.", "Configuration File Corrupt", wxOK));
        // Covers the missing checksum as well: a file without one is treated as corrupt, not as
        // unchecked.
        expectDefaults();
    }
}

// Presses a button of the error dialog and returns what its modal loop would.
int answer(VerboseErrorDialog* dialog, int buttonId)
{
    // ProcessWindowEvent runs the dialog's handler before it returns, so the return code can be
    // read straight afterwards. Handing that code back makes it the result the frame gets for the
    // dialog.
    wxCommandEvent event(wxEVT_BUTTON, buttonId);
    event.SetEventObject(dialog->FindWindow(buttonId));
    dialog->ProcessWindowEvent(event);
    return dialog->GetReturnCode();
}

TEST_F(FileCommandsTest, DisallowedValueListsTheLineAndYesLoadsTheRest)
{
    const std::string saved = savedConfiguration();
    // Differs from the allowed value in case alone. The checksum is left as saved, yet no corrupt
    // message is expected: the line error is what gets reported.
    const std::string bad = replaced(saved, "Parity2=None", "Parity2=none");
    int lineNumber = 1;
    for (size_t i = 0; i < bad.find("Parity2=none"); ++i)
        lineNumber += bad[i] == '\n';
    writeFileBytes(path("bad.mtb"), bad);

    for (int button : {wxID_YES, wxID_NO}) {
        SCOPED_TRACE(button);
        command(ID_TOOL_NEW);
        wxTEST_DIALOG(command(ID_FILE_OPEN), wxExpectModal<wxFileDialog>(path("bad.mtb")),
                      ExpectDialog<VerboseErrorDialog>([&](VerboseErrorDialog* d) {
                          EXPECT_EQ(d->GetTitle(), "File Read Error");
                          EXPECT_TRUE(d->FindWindow(wxID_YES) && d->FindWindow(wxID_NO));
                          EXPECT_EQ(wxDynamicCast(d->FindWindow(ID_VERBOSE_DETAILS), wxTextCtrl)->GetValue(),
                                    wxString::Format("Line %d: Value specified for channel 2 parity is not allowed.\n",
                                                     lineNumber));
                          return answer(d, button);
                      }));
        if (button == wxID_YES) {
            expectFixtureLoaded();
            // The refused item keeps the value that New gave it, while the other items come from
            // the file.
            EXPECT_EQ(poolText(pool(), "Parity2"), "None");
        } else {
            // Answering No drops the valid items too, so no half-loaded configuration remains.
            expectDefaults();
        }
    }
}

TEST_F(FileCommandsTest, FileWithFourChannelsOpensWithChannelsFiveAndSixDisabled)
{
    setPoolInt(pool(), ConfigKey::ChannelCount, 4);
    // Shows the lower count in the window before saving, as a save also takes in what the controls
    // hold.
    frame->refreshFromPool();
    const std::string saved = savedConfiguration();
    EXPECT_NE(saved.find("\r\nParity3=None\r\n"), std::string::npos);
    // Channels are numbered from 0, so a count of 4 writes items for 0 to 3 and nothing for 4 and
    // 5, even though SetUp gave channel 4 a stream ID.
    EXPECT_EQ(saved.find("IRQ4="), std::string::npos);
    EXPECT_EQ(saved.find("Name5="), std::string::npos);

    command(ID_TOOL_NEW);
    open(path("saved.mtb"));
    EXPECT_EQ(poolInt(pool(), ConfigKey::ChannelCount), 4);
    EXPECT_EQ(poolText(pool(), "Name0"), "Gateway");
    for (int n : {4, 5}) {
        // The file says nothing about these channels, so opening it has to switch them off; the
        // defaults set by New have them on.
        EXPECT_EQ(poolInt(pool(), channelKey(ConfigKey::Enable, n)), 0) << n;
        EXPECT_FALSE(enableBox(n)->IsThisEnabled()) << n;
        EXPECT_EQ(text(ID_SERIAL_SUMMARY, n)->GetValue(), "") << n;
    }
}

TEST_F(FileCommandsTest, CancelledOrUnreadableOpenChangesNothing)
{
    // Called for its side effect: saving makes the temporary folder the configuration directory,
    // which the cancelled dialog below, with a path in another folder, must not change.
    savedConfiguration();
    const wxString directory = frame->getConfigDirectory();
    wxTEST_DIALOG(command(ID_FILE_OPEN), wxExpectModal<wxFileDialog>(path("other/x.mtb"), wxID_CANCEL));
    EXPECT_EQ(frame->getConfigDirectory(), directory);
    expectFixtureLoaded();

    open(path("missing.mtb"));
    expectFixtureLoaded();
}

// Anything that is no configuration file is named as what it is, at once (a FIFO without a
// writer would hang the window), and changes nothing.
TEST_F(FileCommandsTest, OpenNamesWhatIsNoConfigurationFileAndChangesNothing)
{
    ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0600), 0);
    wxDir::Make(path("folder"));
    writeFileBytes(path("huge.mtb"), "");
    // Extends the empty file to 10 << 20 = 10485760 bytes, the size quoted in the message, without
    // writing that much data.
    ASSERT_EQ(::truncate(path("huge.mtb").c_str(), 10 << 20), 0);
    const struct {
        std::string file;
        std::string message;
    } rows[] = {
        {path("pipe"), path("pipe") + " is a FIFO (named pipe), not a file."},
        {path("folder"), path("folder") + " is a directory, not a file."},
        {path("huge.mtb"), path("huge.mtb") + " is not a configuration file: it holds 10485760 bytes, more than the "
                                              "1048576 a configuration may have."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file);
        wxTEST_DIALOG(command(ID_FILE_OPEN), wxExpectModal<wxFileDialog>(row.file),
                      ExpectMessage(row.message, "Cannot Open File", wxOK));
        expectFixtureLoaded();
    }
}

TEST_F(FileCommandsTest, SaveThroughASymbolicLinkKeepsTheLink)
{
    wxDir::Make(path("real"));
    writeFileBytes(path("real/site.mtb"), "old");
    // The target is relative to the link's own folder, so the save has to resolve it from there
    // and not from the working directory.
    ASSERT_EQ(::symlink("real/site.mtb", path("link.mtb").c_str()), 0);
    wxTEST_DIALOG(command(ID_FILE_SAVE), wxExpectModal<wxFileDialog>(path("link.mtb")),
                  ExpectMessage("Overwrite existing file?", "File Exists", wxYES));
    struct stat info {};
    // lstat describes the link itself where stat would follow it. A save that put a new file in
    // place of the link would fail the next check.
    ASSERT_EQ(::lstat(path("link.mtb").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(readFileBytes(path("real/site.mtb")), savedConfiguration());
}

// ---------------------------------------------------------------------------------------------
// Save refusals and failures

TEST_F(FileCommandsTest, InvalidFieldShowsItsMessageAndSavesNothing)
{
    // ChangeValue sets the text without sending a change event, so the value is first examined by
    // the save command. No file dialog is expected, as the fields are checked before a name is
    // asked for.
    text(ID_SID, 0)->ChangeValue("300");
    wxTEST_DIALOG(command(ID_TOOL_SAVE),
                  ExpectMessage("channel 0 SID is out of range.\nIt must be a number between 0 and 255",
                                "Invalid Entry", wxOK));
    EXPECT_EQ(text(ID_SID, 0)->GetValue(), "300");
    EXPECT_EQ(poolInt(pool(), "SID0"), 0);
    EXPECT_EQ(poolText(pool(), ConfigKey::CheckSum), "");
}

TEST_F(FileCommandsTest, ClearedEomFieldIsSavedBlank)
{
    text(ID_EOM_CHAR, 1)->ChangeValue("");
    const std::string saved = savedConfiguration();
    // A blank field is -1 in the pool and an empty value in the file, which keeps it distinct from
    // character 0.
    EXPECT_EQ(poolInt(pool(), "EOMChar1"), -1);
    EXPECT_NE(saved.find("\r\nEOMChar1=\r\n"), std::string::npos);
}

TEST_F(FileCommandsTest, ExistingFileIsReplacedOnlyAfterYes)
{
    writeFileBytes(path("old.mtb"), "old contents");
    wxTEST_DIALOG(command(ID_FILE_SAVE), wxExpectModal<wxFileDialog>(path("old.mtb")),
                  ExpectMessage("Overwrite existing file?", "File Exists", wxNO));
    EXPECT_EQ(readFileBytes(path("old.mtb")), "old contents");

    wxTEST_DIALOG(command(ID_FILE_SAVE), wxExpectModal<wxFileDialog>(path("old.mtb")),
                  ExpectMessage("Overwrite existing file?", "File Exists", wxYES));
    EXPECT_EQ(readFileBytes(path("old.mtb")), savedConfiguration());
}

TEST_F(FileCommandsTest, CancelledOrUncreatableSaveWritesNothing)
{
    wxTEST_DIALOG(command(ID_FILE_SAVE), wxExpectModal<wxFileDialog>(path("x.mtb"), wxID_CANCEL));
    EXPECT_FALSE(wxFileExists(path("x.mtb")));

    // The refusal names the system's reason.
    wxTEST_DIALOG(command(ID_FILE_SAVE), wxExpectModal<wxFileDialog>(path("no-such-folder/x.mtb")),
                  ExpectMessage("An error occured while saving configuration.\nPlease check that the file is "
                                "writable.\n\nCannot create " + path("no-such-folder/x.mtb") +
                                    ": No such file or directory.",
                                "Write Error", wxOK));
    EXPECT_FALSE(wxFileExists(path("no-such-folder/x.mtb")));
}

// Limits the size of files this process may write, so that a save fails part way.
class FileSizeLimit {
public:
    // The limit applies to the whole process, so keep the object's scope small. Lowering just the
    // soft limit leaves the hard one in place, which lets the destructor raise it again without
    // privileges.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN); // a failed write, not a killed process
        rlimit limited = saved_;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // Lifts the limit before the old signal handling returns, so there is no moment when a
        // large write could kill the process.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_F(FileCommandsTest, FailedSaveKeepsTheOldFileAndSaysSo)
{
    const std::string old = savedConfiguration();
    // Makes the new contents differ from the old, so the comparison below can tell a kept file
    // from a replaced one.
    setPoolText(pool(), "Name0", "Renamed");
    frame->refreshFromPool();
    {
        // 200 bytes is less than the configuration needs, so the write starts and then fails. The
        // block ends the limit before the results are checked.
        FileSizeLimit limit(200);
        wxTEST_DIALOG(command(ID_FILE_SAVE), wxExpectModal<wxFileDialog>(path("saved.mtb")),
                      ExpectMessage("Overwrite existing file?", "File Exists", wxYES),
                      ExpectMessage("An error occured while saving configuration.\nPlease check that the file is "
                                    "writable.\n\nCannot write " + path("saved.mtb") + ": File too large.",
                                    "Write Error", wxOK));
    }
    EXPECT_EQ(readFileBytes(path("saved.mtb")), old);
    wxArrayString left;
    EXPECT_EQ(wxDir::GetAllFiles(dir.path(), &left), 1u) << "temporary file left behind";
}

TEST_F(FileCommandsTest, InvalidRouteTableRefusesSave)
{
    // The fourth field names the target channel. The check reads the pool's route table and comes
    // before the file dialog, which is why that dialog is not expected.
    setPoolText(pool(), "Route0", "1;1;0;9;"); // no channel 9
    wxTEST_DIALOG(command(ID_FILE_SAVE),
                  ExpectMessage("The routing table contains errors.\nYou must fix the errors in the route setup window",
                                "Routing Table Invalid", wxOK));
    EXPECT_EQ(poolText(pool(), ConfigKey::CheckSum), "");
}

} // namespace
