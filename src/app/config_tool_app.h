#pragma once

#include <wx/app.h>
#include <wx/cmdline.h>

// The application object: registers the ZIP file system, reads the command line (help,
// engineering and verbose switches) and opens the one main window.
class ConfigToolApp : public wxApp {
public:
    ConfigToolApp();

    bool OnInit() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;
};
