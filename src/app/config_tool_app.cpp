/*
 * Takes the program from its command line to the open main window. answerWithoutDisplay handles
 * help, version and usage errors without creating a window; for a normal start the base class's
 * OnInit parses the arguments through the two command line overrides, which record engineering
 * mode and the file to open. Only then is the main window created, because it picks up that file.
 */
#include "app/config_tool_app.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_zip.h>

#include "app/main_frame.h"
#include "common/app_globals.h"
#include "common/command_line.h"
#include "common/product.h"
#include "common/display_text.h"

namespace
{

// The override of OnInitCmdLine hands the parser this table alone, so the toolkit's standard
// switches exist only if listed here. A new switch must also be added to the options in
// answerWithoutDisplay, which would otherwise refuse it. The wxCMD_LINE_NONE row ends the table.
const wxCmdLineEntryDesc kCommandLine[] = {
    {wxCMD_LINE_SWITCH, "h", "help", "show this help message", wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_SWITCH, "?", nullptr, "show this help message", wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_SWITCH, "e", "engineering", "enable engineering mode features, WARNING: not for normal use.",
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, nullptr, "verbose", "generate verbose log messages", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, nullptr, "version", "show the version and exit", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_PARAM, nullptr, nullptr, "FILE.mtb", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};

const char* const kProgramName = "vqn4-config";

} // namespace

ConfigToolApp::ConfigToolApp()
{
    SetVendorName("Vesk Linkora");
}

bool ConfigToolApp::OnInit()
{
    keepFileNameBytes();
    // Lets wxFileSystem open files inside zip archives; it takes ownership of the handler.
    wxFileSystem::AddHandler(new wxZipFSHandler);
    // Parses the command line, calling OnInitCmdLine and then OnCmdLineParsed. A false result ends
    // the program before any window is made.
    if (!wxApp::OnInit())
        return false;
    openMainWindow();
    return true;
}

MainFrame* ConfigToolApp::openMainWindow()
{
    MainFrame* frame = createMainFrame();
    frame->Show(true);
    if (!startFile_.empty()) {
        // Once the window is up, so that the file's questions appear over it.
        const wxString path = startFile_;
        frame->CallAfter([frame, path] { frame->openNamedFile(path); });
    }
    return frame;
}

int ConfigToolApp::OnExit()
{
    wxApp::OnExit();
    return 0;
}

void ConfigToolApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    parser.SetDesc(kCommandLine);
}

bool ConfigToolApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
    // The base class goes first; if it refuses, engineering mode and the start file stay as they
    // were.
    const bool ok = wxApp::OnCmdLineParsed(parser);
    if (ok) {
        engineeringMode = parser.Found("engineering");
        if (parser.GetParamCount() > 0) {
            wxFileName file(parser.GetParam(0));
            // Resolved against the directory the program was started in, so a later change of the
            // working directory does not affect it.
            file.MakeAbsolute();
            startFile_ = file.GetFullPath();
        }
    }
    return ok;
}

// There is no wxRESIZE_BORDER, so the frame cannot be dragged away from the size the panel's
// layout is made for.
MainFrame* createMainFrame()
{
    return new MainFrame(nullptr, wxID_ANY, kProductName, wxPoint(20, 20), wxSize(628, 460),
                         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX);
}

// Returns -1 when there was nothing to answer and the start can go on, otherwise the exit status.
// argv[0] is skipped, so argc must be at least 1. Parse errors come first, then help, then
// version, then the limit of one file: "--help a b" prints the help.
int answerWithoutDisplay(int argc, char** argv)
{
    // The switch table above, in the parser every program of the product shares, so that a
    // mistyped option is refused as the other programs refuse it, before any display is needed.
    // The toolkit's own options (GTK and GDK take them before the switch table is read) pass too.
    const std::vector<OptionSpec> options = {
        {"help", 'h', "", ""},        {"?", '?', "", ""},           {"engineering", 'e', "", ""},
        {"verbose", 0, "", ""},       {"version", 0, "", ""},       {"display", 0, "X", ""},
        {"class", 0, "X", ""},        {"name", 0, "X", ""},         {"gtk-module", 0, "X", ""},
        {"gdk-debug", 0, "X", ""},    {"gdk-no-debug", 0, "X", ""}, {"gtk-debug", 0, "X", ""},
        {"gtk-no-debug", 0, "X", ""}, {"g-fatal-warnings", 0, "", ""},
    };
    Arguments arguments;
    std::string error;
    if (!parseArguments(std::vector<std::string>(argv + 1, argv + argc), options, &arguments, &error)) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", kProgramName, error.c_str(), kProgramName);
        return kExitUsageError;
    }
    wxString text;
    if (arguments.has("help") || arguments.has("?")) {
        // The usage text comes from the switch table itself, so it lists what a normal start
        // accepts.
        wxCmdLineParser parser(kCommandLine);
        char program[] = "vqn4-config"; // the name the usage shows, however the program was started
        char* programOnly[] = {program, nullptr};
        parser.SetCmdLine(1, programOnly);
        text = parser.GetUsageString();
    } else if (arguments.has("version")) {
        text = versionLine(kProgramName) + "\n";
    } else if (arguments.words.size() > 1) {
        std::fprintf(stderr, "%s: too many arguments\nTry '%s --help'.\n", kProgramName, kProgramName);
        return kExitUsageError;
    } else {
        return -1;
    }
    std::fputs(text.utf8_str(), stdout);
    return 0;
}
