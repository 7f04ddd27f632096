#include "app/config_tool_app.h"

#include <wx/filesys.h>
#include <wx/fs_zip.h>

#include "app/main_frame.h"
#include "common/app_globals.h"
#include "common/display_text.h"

namespace {

const wxCmdLineEntryDesc kCommandLine[] = {
    {wxCMD_LINE_SWITCH, "h", "help", "show this help message", wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_SWITCH, "?", nullptr, "show this help message", wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_SWITCH, "e", "engineering", "enable engineering mode features, WARNING: not for normal use.",
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_SWITCH, nullptr, "verbose", "generate verbose log messages", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};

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
    auto* frame = new MainFrame(nullptr, wxID_ANY, "VQN4 Stream Router Configuration Programmer",
                                wxPoint(20, 20), wxSize(628, 460),
                                wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMINIMIZE_BOX | wxMAXIMIZE_BOX);
    frame->Show(true);
    return true;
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
    if (ok)
        engineeringMode = parser.Found("engineering");
    return ok;
}
