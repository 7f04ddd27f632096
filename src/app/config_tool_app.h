#pragma once

#include <wx/app.h>
#include <wx/cmdline.h>

class MainFrame;

// The application object: registers the ZIP file system, reads the command line (help,
// engineering and verbose switches, a configuration file to open) and opens the one main window.
class ConfigToolApp : public wxApp
{
public:
    ConfigToolApp();

    bool OnInit() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

    // Shows the main window and, once it is up, opens the file named on the command line.
    MainFrame* openMainWindow();

    // The configuration file named on the command line, as an absolute path (empty: none).
    const wxString& getStartFile() const { return startFile_; }

private:
    wxString startFile_;
};

// The main window as the program opens it, with the product's title, size and style.
MainFrame* createMainFrame();

// Answers --help and --version before the window toolkit starts, so that they work without a
// display: prints the usage or the version line on standard output and returns 0. A command
// line the program does not take (an unknown option, a value given to a switch, more than one
// file) is refused there too, on standard error, with 2. -1 for a command line to start with.
int answerWithoutDisplay(int argc, char** argv);
