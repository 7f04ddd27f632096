#pragma once

#include <array>
#include <memory>
#include <vector>

#include <wx/arrstr.h>
#include <wx/frame.h>

#include "common/internal_errors.h"
#include "config/config_pool.h"
#include "config/config_schema.h"
#include "config/editing_rules.h"
#include "link/serial_port.h"
#include "link/port_discovery.h"
#include "sim/simulated_port.h"

class wxButton;
class wxCheckBox;
class wxChoice;
class wxFileHistory;
class wxMenu;
class wxTextCtrl;
class wxWindow;
class ConfigPanel;
class ReportPrinting;

// The controls of one channel row of the panel, looked up by identifier.
struct ChannelControls {
    wxCheckBox* enable = nullptr;
    wxTextCtrl* name = nullptr;
    wxTextCtrl* application = nullptr;
    wxTextCtrl* charTimer = nullptr;
    wxTextCtrl* frameSize = nullptr;
    wxTextCtrl* eomChar = nullptr;
    wxTextCtrl* sid = nullptr;
    wxTextCtrl* serialSummary = nullptr;
    wxButton* charLayerButton = nullptr;
    wxChoice* protocol = nullptr;
    wxChoice* streamType = nullptr;

    std::array<wxWindow*, 11> windows() const;
    bool complete() const;
};

// Command identifiers of the main window.
constexpr int ID_FILE_OPEN = 10031;
constexpr int ID_FILE_SAVE = 10032;
constexpr int ID_FILE_PRINT = 10033;
constexpr int ID_FILE_PRINT_SETUP = 10034;
constexpr int ID_FILE_QUIT = 10035;
constexpr int ID_DEVICE_READ = 10038;
constexpr int ID_DEVICE_WRITE = 10039;
constexpr int ID_DEVICE_FIRMWARE = 10040;
constexpr int ID_HELP_ABOUT = 10042;
constexpr int ID_TOOL_NEW = 10043;
constexpr int ID_TOOL_OPEN = 10044;
constexpr int ID_TOOL_SAVE = 10045;
constexpr int ID_TOOL_READ = 10046;
constexpr int ID_TOOL_WRITE = 10047;
constexpr int ID_TOOL_ROUTES = 10048;
constexpr int ID_TOOL_PRINT = 10049;
constexpr int ID_TOOL_EXIT = 10050;
constexpr int ID_FILE_RECENT = 10051; // the recent files submenu; its items are wxID_FILE1 upward
constexpr int ID_PORT_MENU = 12000;
constexpr int ID_PORT_FIRST = 12001;
constexpr int ID_PORT_LAST = 12997;      // the Port menu lists at most this many ports
constexpr int ID_PORT_SIMULATED = 12998; // its last item: the simulated router
constexpr int ID_PORT_NONE = 12999;      // the item that says there are no ports
constexpr int ID_SIMULATED_FAULTS = 13000; // engineering mode: the faults the simulated router commits

// The program's only top-level window: owns the configuration pool and what the commands share,
// carries the menus, toolbar and status bar, hosts the channel panel and dispatches commands.
class MainFrame : public wxFrame {
public:
    MainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
              const wxSize& size, long style);
    ~MainFrame() override;

    // Configuration operations (pool logic lives in the core; these add the window steps).
    void resetToDefaults(bool onlyUnusedChannels);
    void updateActiveItems();

    // Channel panel: binding the controls to the items and bringing them up to date.
    void bindControls();
    void refreshFromPool();
    void updateChannelEnables();
    void updateSerialSummaries();
    void updateControlStates();
    // What the editing rules say of editing an item now, in the state the panel shows: the
    // controls of the items it refuses are greyed.
    EditPermission editPermission(const wxString& key);

    // Builds the Port submenu under Settings; it is filled anew each time Settings opens.
    void listSerialPorts();
    // Lists the ports again and rebuilds the Port submenu, keeping the chosen port by its name
    // (marked as not present when it has gone). The simulated router is its last item.
    void refreshPortMenu();
    // Chooses the port of that name (a device path, or kSimulatedPortName), else the first port.
    void selectPortNamed(const wxString& name);
    // Where the ports are looked for (the system's own places unless a test lays out others);
    // the ports are listed anew from there, the first one chosen, as at start-up.
    void setPortScanPlaces(const PortScanPlaces& places);
    void updateStatusBar();
    void showInternalError(InternalError error);
    void loadSettings();
    void saveSettings();

    ConfigurationPool& getPool() { return pool_; }
    ConfigPanel* getPanel() const { return panel_; }
    const wxArrayString& getPorts() const { return ports_; }
    int getSelectedPort() const { return selectedPort_; }
    // The chosen port's name: its device path, kSimulatedPortName for the simulated router, or "".
    wxString getSelectedPortName() const;
    bool isSimulatedRouterChosen() const { return simulatedChosen_; }
    // The simulated router while it runs (it starts when chosen or first used), else nothing.
    SimulatedPort* getSimulatedRouter() const { return simulatedRouter_.get(); }
    const wxString& getConfigDirectory() const { return configDirectory_; }
    const wxString& getFirmwareDirectory() const { return firmwareDirectory_; }
    RouterPort& getSerialPort() { return serialPort_; }
    ReportPrinting* getPrinting() const { return printing_.get(); }

    // The configuration file the window shows (empty: none) and whether the window holds changes
    // not saved to it; the title shows both ("plant.mtb - title", with "*" while changed).
    const wxString& getDocumentPath() const { return documentPath_; }
    bool isModified() const { return modified_; }
    void markModified();
    wxFileHistory& getFileHistory() { return *fileHistory_; }

    // Opens a configuration file as Open does once its dialog has chosen the file, with all its
    // questions.
    void openConfigurationFile(const wxString& path);
    // The same for a file named from outside the file dialog (the command line, a recent file),
    // first telling the user when it is missing or cannot be read. False when it was not opened.
    bool openNamedFile(const wxString& path);

    // Command handlers.
    void onNew(wxCommandEvent& event);
    void onRead(wxCommandEvent& event);
    void onWrite(wxCommandEvent& event);
    void onFirmwareUpdate(wxCommandEvent& event);
    void onOpen(wxCommandEvent& event);
    void onSave(wxCommandEvent& event);
    void onPrint(wxCommandEvent& event);
    void onPrintSetup(wxCommandEvent& event);
    void onRoutes(wxCommandEvent& event);
    void onProtocolChoice(wxCommandEvent& event);
    void onStreamTypeChoice(wxCommandEvent& event);
    void onCharLayerButton(wxCommandEvent& event);
    void onChannelEnable(wxCommandEvent& event);
    void onAbout(wxCommandEvent& event);
    void onExit(wxCommandEvent& event);
    void onClose(wxCloseEvent& event);
    void onPortSelected(wxCommandEvent& event);
    void onSimulatedPortSelected(wxCommandEvent& event);
    void onSimulatedFaults(wxCommandEvent& event);
    void onMenuOpen(wxMenuEvent& event);
    void onRecentFile(wxCommandEvent& event);

private:
    void buildMenuBar();
    void buildToolBar();
    void buildStatusBar();
    int channelCount() const;
    void enableChannelControls(int channel, bool enable);
    bool routeTableIsValid();
    wxString chooseConfigurationFile(const wxString& title, long style);
    bool writeConfigurationFile(const wxString& path);
    // Sets the port object up with the chosen port, starting the simulated router when it is the
    // one; false (the user told why) when it cannot start.
    bool setUpSerialPort();
    bool startSimulatedRouter();
    void markChosenPort(); // in the Port menu
    wxString portStatusText() const;
    void showDocument(const wxString& path, bool modified);
    void updateTitle();
    void updateRecentMenu();
    void onPanelEdit(wxCommandEvent& event);
    // Makes in the panel's controls what the editing rules imply once the user changed the
    // control of an item.
    void followEditingRules(const wxString& key);

    wxArrayString ports_; // the Port submenu's ports, in its order
    int selectedPort_ = -1;        // into ports_; -1 with none or the simulated router chosen
    bool simulatedChosen_ = false; // the simulated router is the chosen port
    std::unique_ptr<SimulatedPort> simulatedRouter_;
    std::vector<Fault> simulatedFaults_; // engineering mode
    wxMenu* portMenu_ = nullptr;
    PortScanPlaces portPlaces_;
    wxString configDirectory_;
    wxString firmwareDirectory_;
    RouterPort serialPort_;
    SerialSettings serialSettings_;
    ConfigurationPool pool_;
    std::unique_ptr<ReportPrinting> printing_;
    ConfigPanel* panel_ = nullptr;
    std::array<ChannelControls, kChannelCount> channels_;
    wxString baseTitle_;
    wxString documentPath_;
    bool modified_ = false;
    bool refreshing_ = false; // the window is being filled from the pool: no edit of the user's
    std::unique_ptr<wxFileHistory> fileHistory_;
    wxMenu* recentMenu_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};

// The settings store (application "StreamRouterConfigTool", the application's vendor), opened
// for one load or save at a time.
std::unique_ptr<class wxConfigBase> openSettingsStore();
