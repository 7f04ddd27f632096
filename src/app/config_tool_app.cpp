#include "app/config_tool_app.h"

#include <cstdio>
#include <cstring>

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_zip.h>

#include "app/main_frame.h"
#include "common/app_globals.h"
#include "common/product.h"
#include "common/display_text.h"

namespace
{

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
    wxFileSystem::AddHandler(new wxZipFSHandler);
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
    const bool ok = wxApp::OnCmdLineParsed(parser);
    if (ok) {
        engineeringMode = parser.Found("engineering");
        if (parser.GetParamCount() > 0) {
            wxFileName file(parser.GetParam(0));
            file.MakeAbsolute();
            startFile_ = file.GetFullPath();
        }
    }
    return ok;
}

MainFrame* createMainFrame()
{
    return new MainFrame(nullptr, wxID_ANY, kProductName, wxPoint(20, 20), wxSize(628, 460),
                         wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX);
}

bool answerWithoutDisplay(int argc, char** argv)
{
    bool help = false;
    bool version = false;
    for (int i = 1; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        help = help || !std::strcmp(argv[i], "-h") || !std::strcmp(argv[i], "--help") ||
               !std::strcmp(argv[i], "-?");
        version = version || !std::strcmp(argv[i], "--version");
    }
    wxString text;
    if (help) {
        wxCmdLineParser parser(kCommandLine);
        char program[] = "vqn4-config"; // the name the usage shows, however the program was started
        char* programOnly[] = {program, nullptr};
        parser.SetCmdLine(1, programOnly);
        text = parser.GetUsageString();
    } else if (version) {
        text = versionLine(kProgramName) + "\n";
    } else {
        return false;
    }
    std::fputs(text.utf8_str(), stdout);
    return true;
}
