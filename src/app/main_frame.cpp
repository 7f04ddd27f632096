#include "app/main_frame.h"

#include <wx/artprov.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/html/htmprint.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/stdpaths.h>
#include <wx/toolbar.h>

#include "app/artwork.h"
#include "common/app_globals.h"
#include "config/config_schema.h"
#include "link/serial_ports.h"

namespace {

const wxString kSettingSerialPort = "SerialPort";
const wxString kSettingFilePath = "FilePath";
const wxString kSettingFirmwarePath = "FirmwarePath";

// The version shown in the About box; the build number only in engineering mode.
constexpr int kVersionMajor = 2;
constexpr int kVersionMinor = 0;
constexpr int kVersionRelease = 0;
constexpr int kBuildNumber = 1291;

wxBitmap toolBitmap(const wxArtID& stock)
{
    return wxArtProvider::GetBitmap(stock, wxART_TOOLBAR, wxSize(32, 32));
}

} // namespace

std::unique_ptr<wxConfigBase> openSettingsStore()
{
    // On Linux the store is a file where the XDG layout keeps user configuration
    // ($XDG_CONFIG_HOME, else ~/.config).
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    return std::make_unique<wxConfig>("StreamRouterConfigTool", wxEmptyString, wxEmptyString,
                                      wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
}

wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_CLOSE(MainFrame::onClose)
    EVT_MENU(ID_TOOL_EXIT, MainFrame::onExit)
    EVT_MENU(ID_TOOL_NEW, MainFrame::onNew)
    EVT_MENU(ID_HELP_ABOUT, MainFrame::onAbout)
    EVT_MENU(ID_FILE_QUIT, MainFrame::onExit)
wxEND_EVENT_TABLE()

MainFrame::MainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                     const wxSize& size, long style)
    : wxFrame(parent, id, title, position, size, style)
{
    printing_ = std::make_unique<wxHtmlEasyPrinting>("VQN4 Stream Router Configuration", this);

    SetIcon(applicationIcon());
    buildMenuBar();
    buildToolBar();
    buildStatusBar();
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);

    listSerialPorts();
    loadSettings();
    Centre(wxBOTH);

    buildConfigurationPool(pool_);
    resetToDefaults(false);
}

MainFrame::~MainFrame() = default;

void MainFrame::buildMenuBar()
{
    auto* file = new wxMenu;
    file->Append(ID_FILE_OPEN, "&Open");
    file->Append(ID_FILE_SAVE, "&Save");
    file->Append(ID_FILE_PRINT, "&Print");
    file->Append(ID_FILE_PRINT_SETUP, "Print Se&tup");
    file->Append(ID_FILE_QUIT, "&Quit");

    auto* device = new wxMenu;
    device->Append(ID_DEVICE_READ, "&Read");
    device->Append(ID_DEVICE_WRITE, "&Write");
    device->Append(ID_DEVICE_FIRMWARE, "&Firmware Update");

    auto* help = new wxMenu;
    help->Append(ID_HELP_ABOUT, "&About");

    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(new wxMenu, "&Settings");
    bar->Append(device, "&Device");
    bar->Append(help, "&Help");
    SetMenuBar(bar);
}

void MainFrame::buildToolBar()
{
    wxToolBar* bar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxNO_BORDER);
    bar->SetMargins(2, 2);
    bar->SetToolBitmapSize(wxSize(32, 32));
    bar->AddTool(ID_TOOL_NEW, "New", toolBitmap(wxART_NEW), "New blank configuration");
    bar->AddTool(ID_TOOL_OPEN, "Open", toolBitmap(wxART_FILE_OPEN), "Open configuration file");
    bar->AddTool(ID_TOOL_SAVE, "Save", toolBitmap(wxART_FILE_SAVE), "Save configuration to file");
    bar->AddSeparator();
    bar->AddTool(ID_TOOL_READ, "Read", artworkBitmap(Artwork::DeviceRead), "Read configuration from stream router");
    bar->AddTool(ID_TOOL_WRITE, "Write", artworkBitmap(Artwork::DeviceWrite), "Write configuration to stream router");
    bar->AddSeparator();
    bar->AddTool(ID_TOOL_ROUTES, "Routes", artworkBitmap(Artwork::Routes), "Setup stream routing table");
    bar->AddSeparator();
    bar->AddTool(ID_TOOL_PRINT, "Print", toolBitmap(wxART_PRINT), "Print configuration");
    bar->AddTool(ID_TOOL_EXIT, "Exit", toolBitmap(wxART_QUIT), "Exit program");
    bar->Realize();
}

void MainFrame::buildStatusBar()
{
    CreateStatusBar(3, 0); // no size grip
    const int widths[] = {-1, 25, 45};
    SetStatusWidths(3, widths);
}

wxString MainFrame::getSelectedPortName() const
{
    return selectedPort_ >= 0 && selectedPort_ < static_cast<int>(ports_.size()) ? ports_[selectedPort_] : wxString();
}

void MainFrame::resetToDefaults(bool onlyUnusedChannels)
{
    ::resetToDefaults(pool_, onlyUnusedChannels);
}

void MainFrame::updateActiveItems()
{
    ::updateActiveItems(pool_);
}

long MainFrame::computeConfigurationChecksum()
{
    return ::computeConfigurationChecksum(pool_);
}

void MainFrame::listSerialPorts()
{
    ports_ = listSystemSerialPorts();
    ports_.Sort();

    auto* portMenu = new wxMenu;
    for (size_t i = 0; i < ports_.size(); ++i) {
        const int id = ID_PORT_FIRST + static_cast<int>(i);
        portMenu->AppendRadioItem(id, ports_[i]);
        Bind(wxEVT_MENU, &MainFrame::onPortSelected, this, id);
    }
    selectedPort_ = ports_.empty() ? -1 : 0;
    if (selectedPort_ == 0)
        SetStatusText(ports_[0], 0);

    const int settings = GetMenuBar()->FindMenu("Settings");
    if (settings != wxNOT_FOUND)
        GetMenuBar()->GetMenu(settings)->AppendSubMenu(portMenu, "Port")->SetId(ID_PORT_MENU);
    else
        delete portMenu;
}

void MainFrame::updateStatusBar()
{
    SetStatusText(getSelectedPortName(), 0);
    SetStatusText(engineeringMode ? "ENG" : "", 1);
}

void MainFrame::showInternalError(const wxString& code)
{
    wxMessageBox("An error has occured that may indicate a lack of available memory.\n"
                 "Try closing down any other running applications, then try again."
                 "(Internal error # " + code + ")",
                 "Internal Error # " + code, wxOK | wxICON_ERROR, this);
}

void MainFrame::loadSettings()
{
    const auto store = openSettingsStore();
    const wxString port = store->Read(kSettingSerialPort, ports_.empty() ? wxString() : ports_[0]);
    const int found = ports_.Index(port, true);
    if (found != wxNOT_FOUND) {
        selectedPort_ = found;
        GetMenuBar()->Check(ID_PORT_FIRST + found, true);
    } else {
        selectedPort_ = ports_.empty() ? -1 : 0;
    }
    configDirectory_ = store->Read(kSettingFilePath, wxString());
    firmwareDirectory_ = store->Read(kSettingFirmwarePath, wxString());
    updateStatusBar();
}

void MainFrame::saveSettings()
{
    const auto store = openSettingsStore();
    store->Write(kSettingSerialPort, getSelectedPortName());
    store->Write(kSettingFilePath, configDirectory_);
    store->Write(kSettingFirmwarePath, firmwareDirectory_);
    store->Flush();
}

void MainFrame::onNew(wxCommandEvent&)
{
    resetToDefaults(false);
    setPoolInt(pool_, ConfigKey::ChannelCount, kChannelCount);
}

void MainFrame::onAbout(wxCommandEvent&)
{
    const wxString version =
        engineeringMode
            ? wxString::Format("Version %d.%d.%d (build %d)", kVersionMajor, kVersionMinor, kVersionRelease, kBuildNumber)
            : wxString::Format("Version %d.%d.%d", kVersionMajor, kVersionMinor, kVersionRelease);
    wxMessageBox("VQN4 Stream Router Configuration Tool\n" + version +
                     "\nCopyright (c) Vesk Linkora. All rights reserved.",
                 "About Stream Router Configuration Tool", wxOK | wxICON_INFORMATION, this);
}

void MainFrame::onExit(wxCommandEvent&)
{
    Close(false);
}

void MainFrame::onClose(wxCloseEvent& event)
{
    if (event.CanVeto()) {
        const int answer = wxMessageBox("Any changes made will be lost.\nAre you sure you want to exit?",
                                        "Confirm Exit", wxYES_NO | wxICON_QUESTION, this);
        if (answer != wxYES) {
            event.Veto();
            return;
        }
    }
    saveSettings();
    Destroy();
}

void MainFrame::onPortSelected(wxCommandEvent& event)
{
    selectedPort_ = event.GetId() - ID_PORT_FIRST;
    updateStatusBar();
}
