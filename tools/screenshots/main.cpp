// vqn4-screenshots: takes the README's pictures from the program's real windows, as a user gets
// them in the quick start: the main window with an example configuration open, route setup, and a
// write in progress to a router simulator that runs beside it. It works the windows through their
// commands, answers the message boxes as a user would (Yes to the serial number question, OK to
// the rest) and grabs each window from the screen. Run by scripts/screenshots.sh on a virtual
// display; not installed.
//
// With --after-write it takes one picture instead, for the Windows build under Wine: the example
// written to the port (the window's own simulated router, say), then the main window, grabbed by
// the toolkit into a BMP file since Wine's screen has no X tools beside it; it fails when the
// simulated router holds no configuration written by this run, or when the window, which the
// user cannot make larger, does not show the whole panel.

#include <filesystem>
#include <functional>
#include <memory>
#include <system_error>

#include <wx/app.h>
#include <wx/cmdline.h>
#include <wx/config.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/log.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include "app/config_panel.h"
#include "app/config_tool_app.h"
#include "app/main_frame.h"
#include "device/ui/write_dialog.h"
#include "routing/ui/route_setup_dialog.h"
#include "sim/simulated_port.h"

namespace
{

// Answers the message boxes of the tour; every other dialog is shown for real.
class MessageBoxAnswers : public wxModalDialogHook
{
protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box)
            return wxID_NONE;
        wxLogMessage("Answered \"%s\"", box->GetTitle());
        return box->GetTitle() == "Serial Number Mismatch" ? wxID_YES : wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// Calls a function every 100 ms until it returns true.
class Poll : public wxTimer
{
public:
    explicit Poll(std::function<bool()> step) : step_(std::move(step)) { Start(100); }
    void Notify() override
    {
        if (step_())
            Stop();
    }

private:
    std::function<bool()> step_;
};

// A window of the kind that has been on the screen for half a second, time for the window
// manager to frame it and for it to be drawn.
template <class T> T* settledWindow(int& polls)
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* found = dynamic_cast<T*>(window); found && found->IsShownOnScreen())
            return ++polls > 5 ? found : nullptr;
    }
    polls = 0;
    return nullptr;
}

class ScreenshotApp : public wxApp
{
public:
    bool OnInit() override;
    int OnRun() override
    {
        const int result = wxApp::OnRun();
        return result_ != 0 ? result_ : result;
    }
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

private:
    void takeTour();
    void writeThenGrab();
    bool grab(wxWindow* window, const wxString& name);
    bool grabByToolkit(wxWindow* window, const wxString& name);
    void fail(const wxString& why);

    wxString port_;
    wxString example_;
    wxString output_;
    bool afterWrite_ = false;
    MainFrame* frame_ = nullptr;
    MessageBoxAnswers answers_;
    int result_ = 0;
};

const wxCmdLineEntryDesc kCommandLine[] = {
    {wxCMD_LINE_OPTION, nullptr, "port", "the simulator's announced port", wxCMD_LINE_VAL_STRING,
     wxCMD_LINE_OPTION_MANDATORY},
    {wxCMD_LINE_OPTION, nullptr, "example", "the configuration file to open", wxCMD_LINE_VAL_STRING,
     wxCMD_LINE_OPTION_MANDATORY},
    {wxCMD_LINE_OPTION, nullptr, "output", "the folder of the pictures", wxCMD_LINE_VAL_STRING,
     wxCMD_LINE_OPTION_MANDATORY},
    {wxCMD_LINE_SWITCH, nullptr, "after-write",
     "only the main window once the example is written, grabbed by the toolkit (Wine)", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};

void ScreenshotApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    parser.SetDesc(kCommandLine);
}

bool ScreenshotApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
    parser.Found("port", &port_);
    parser.Found("example", &example_);
    parser.Found("output", &output_);
    afterWrite_ = parser.Found("after-write");
    return true;
}

bool ScreenshotApp::OnInit()
{
    if (!wxApp::OnInit())
        return false;
    delete wxLog::SetActiveTarget(new wxLogStderr); // a script reads what happened, no boxes
    answers_.Register();
    // The port the user would pick in Settings > Port, as the program remembers it.
    {
        const auto store = openSettingsStore();
        store->Write("SerialPort", port_);
    }
    frame_ = createMainFrame();
    frame_->Show();
    if (frame_->getSelectedPortName() != port_) {
        fail("the simulator's port " + port_ + " is not in the Port menu");
        return true;
    }
    CallAfter([this] { afterWrite_ ? writeThenGrab() : takeTour(); });
    return true;
}

// Each command opens a modal window; a poll started before it grabs the window once it shows
// what the picture is for, and then lets the command go on.
void ScreenshotApp::takeTour()
{
    if (!frame_->openNamedFile(example_) || frame_->getDocumentPath().empty())
        return fail("the example did not open");
    wxYield();
    if (!grab(frame_, "main-window"))
        return;

    int routesPolls = 0;
    Poll routes([this, &routesPolls] {
        auto* dialog = settledWindow<RouteSetupDialog>(routesPolls);
        if (!dialog)
            return false;
        grab(dialog, "route-setup");
        dialog->EndModal(wxID_CANCEL);
        return true;
    });
    wxCommandEvent routesCommand(wxEVT_MENU, ID_TOOL_ROUTES);
    frame_->ProcessWindowEvent(routesCommand);

    int writePolls = 0;
    Poll write([this, &writePolls] {
        auto* dialog = settledWindow<WriteDialog>(writePolls);
        auto* gauge = dialog ? wxDynamicCast(dialog->FindWindow(ID_PROGRESS_GAUGE), wxGauge) : nullptr;
        if (!gauge || gauge->GetValue() < 30)
            return false;
        grab(dialog, "write-in-progress");
        return true;
    });
    wxCommandEvent writeCommand(wxEVT_MENU, ID_TOOL_WRITE);
    frame_->ProcessWindowEvent(writeCommand);
    if (write.IsRunning())
        fail("the write ended before it could be pictured");

    frame_->Destroy();
}

// The write runs modal: when its command returns, the write has ended one way or the other, and
// only the files on the simulated router tell which.
void ScreenshotApp::writeThenGrab()
{
    namespace fs = std::filesystem;
    if (!frame_->openNamedFile(example_) || frame_->getDocumentPath().empty())
        return fail("the example did not open");
    const fs::path written = simulatedRouterDirectory(port_.utf8_string()) / "vqn4.cfg";
    std::error_code ignored;
    fs::remove(written, ignored);
    wxCommandEvent writeCommand(wxEVT_MENU, ID_TOOL_WRITE);
    frame_->ProcessWindowEvent(writeCommand);
    if (!fs::is_regular_file(written, ignored) || fs::file_size(written, ignored) == 0)
        return fail("the write left no vqn4.cfg on the simulated router");
    wxLogMessage("Written to %s", port_);
    // The window has no border to drag larger: on this system's fonts the panel must fit in it.
    const wxSize shown = frame_->getPanel()->GetClientSize();
    const wxSize needed = frame_->getPanel()->GetBestSize();
    if (shown.GetWidth() < needed.GetWidth() || shown.GetHeight() < needed.GetHeight())
        return fail(wxString::Format("the window shows %d x %d of the panel's %d x %d", shown.GetWidth(),
                                     shown.GetHeight(), needed.GetWidth(), needed.GetHeight()));
    if (grabByToolkit(frame_, "windows-main-window"))
        frame_->Destroy();
}

// The window brought to the front and drawn; its area of the screen, the part off the screen left
// out.
wxRect shownArea(wxWindow* window)
{
    window->Raise();
    window->Update();
    wxYield();
    wxRect area = window->GetScreenRect();
    area.Intersect(wxRect(wxGetDisplaySize()));
    return area;
}

// The window's area of the screen as the toolkit copies it, into NAME.bmp (the image libraries
// of the Windows build write only BMP; the script makes a PNG of it).
bool ScreenshotApp::grabByToolkit(wxWindow* window, const wxString& name)
{
    const wxRect area = shownArea(window);
    wxBitmap picture(area.GetSize());
    {
        wxScreenDC screen;
        wxMemoryDC copy(picture);
        copy.Blit(0, 0, area.GetWidth(), area.GetHeight(), &screen, area.GetX(), area.GetY());
    }
    const wxString path = wxFileName(output_, name + ".bmp").GetFullPath();
    if (!picture.ConvertToImage().SaveFile(path, wxBITMAP_TYPE_BMP)) {
        fail("the picture could not be saved as " + path);
        return false;
    }
    wxLogMessage("Took %s (%d x %d)", path, area.GetWidth(), area.GetHeight());
    return true;
}

// The window as it is on the screen, its frame included when a window manager draws one, taken
// by ImageMagick's import from the X server (the toolkit's screen copy misses windows mapped
// after the first one).
bool ScreenshotApp::grab(wxWindow* window, const wxString& name)
{
    const wxRect area = shownArea(window);
    const wxString path = wxFileName(output_, name + ".png").GetFullPath();
    const wxString crop =
        wxString::Format("%dx%d+%d+%d", area.GetWidth(), area.GetHeight(), area.GetX(), area.GetY());
    const wxScopedCharBuffer cropText = crop.utf8_str();
    const wxScopedCharBuffer pathText = path.utf8_str();
    const char* const command[] = {"import",        "-window", "root",          "-crop",
                                   cropText.data(), "+repage", pathText.data(), nullptr};
    if (wxExecute(command, wxEXEC_SYNC) != 0) {
        fail("import could not take " + path);
        return false;
    }
    wxLogMessage("Took %s (%d x %d)", path, area.GetWidth(), area.GetHeight());
    return true;
}

void ScreenshotApp::fail(const wxString& why)
{
    wxLogError("%s", why);
    result_ = 1;
    SetExitOnFrameDelete(true);
    if (frame_)
        frame_->Destroy();
    ExitMainLoop();
}

} // namespace

wxIMPLEMENT_APP(ScreenshotApp);
