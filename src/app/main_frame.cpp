/*
 * Runs the main window: it builds the menus, toolbar, status bar and channel panel, and keeps the
 * panel's controls in step with the configuration pool. The constructor fills the pool, ties
 * controls to its items by identifier and then shows them through refreshFromPool, the path that
 * later commands such as New also take. Between transfers the controls may hold newer values than
 * the pool, so the editing rules work through PanelValues, which prefers what a control shows.
 * Choosing a protocol or stream type runs those rules and works out again which controls are
 * greyed. Port, directories and recent files are loaded at start-up and saved on closing.
 */
#include "app/main_frame.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/config.h>
#include <wx/fileconf.h>
#include <wx/filehistory.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/statusbr.h>
#include <wx/stdpaths.h>
#include <wx/textctrl.h>
#include <wx/toolbar.h>

#include "ui/artwork.h"
#include "app/char_layer_dialog.h"
#include "app/config_panel.h"
#include "common/app_globals.h"
#include "common/product.h"
#include "config/editing_rules.h"
#include "config/ui/item_validators.h"
#include "output/ui/report_printing.h"

namespace {

// These names are the stored format: renaming one makes the program lose the value a user has
// already saved under it.
const wxString kSettingSerialPort = "SerialPort";
const wxString kSettingFilePath = "FilePath";
const wxString kSettingFirmwarePath = "FirmwarePath";
const wxString kSettingRecentFiles = "/RecentFiles"; // a group of its own: "file1" upward

// What a status bar field needs beside its text: the field's border and the text's margins.
constexpr int kStatusFieldPadding = 6;

// Gives a null pointer both when no window below root has the identifier and when the window found
// is of another class, so callers must test the result.
template <class T>
T* findControl(wxWindow* root, int id)
{
    return wxDynamicCast(root->FindWindow(id), T);
}

// Accepts a null control, so that a row with a missing control can still be walked through.
void enableControl(wxWindow* control, bool enable)
{
    if (control)
        control->Enable(enable);
}

// The per-channel controls bound to an item: the first identifier of their kind and the item's
// stem.
struct ChannelBinding {
    // A reference, not a copy: the key string named in the table has to outlive it.
    const wxString& stem;
    int firstId;
};
// One entry here makes bindControls attach the item, lets PanelValues read and fill its control,
// and has updateControlStates grey it. The control for channel n has the identifier firstId + n.
// The serial summary and its button are absent because they stand for several items at once, and
// are handled separately.
const ChannelBinding kChannelBindings[] = {
    {ConfigKey::Enable, ID_CHANNEL_ENABLE},   {ConfigKey::Name, ID_CHANNEL_NAME},
    {ConfigKey::Application, ID_CHANNEL_APPLICATION}, {ConfigKey::CharTimer, ID_CHAR_TIMER},
    {ConfigKey::FrameSize, ID_FRAME_SIZE},    {ConfigKey::EOMChar, ID_EOM_CHAR},
    {ConfigKey::SID, ID_SID},                 {ConfigKey::Protocol, ID_PROTOCOL},
    {ConfigKey::StreamType, ID_STREAM_TYPE},
};

// The editing rules' view of the window: a channel's controls show its values until the window
// saves them into the items, so the rules read and fill the controls; other items are the pool's.
class PanelValues : public EditedValues {
public:
    PanelValues(ConfigurationPool& pool, wxWindow* frame) : EditedValues(pool), frame_(frame) {}

    wxString text(const wxString& key) const override
    {
        wxString shown;
        // A key without a control makes control() return null; whenever controlText reports false,
        // the answer comes from the pool instead.
        return controlText(control(key), shown) ? shown : EditedValues::text(key);
    }
    // Must choose between control and pool exactly as text() does, or a rule could see two
    // different values for one key.
    bool holds(const wxString& key, const wxString& text) const override
    {
        wxString shown;
        return controlText(control(key), shown) ? shown == text : EditedValues::holds(key, text);
    }
    void setText(const wxString& key, const wxString& text) override
    {
        // When the control takes the text the pool item is left as it was; it catches up at the
        // next transfer from the window. The pool is written directly just for keys that no
        // control could show.
        if (!showControlText(control(key), text))
            EditedValues::setText(key, text);
    }

private:
    // Finds the control by rebuilding the key of each bound item for the key's channel and
    // comparing. For the Protocol key of channel 2 the match gives the window ID_PROTOCOL + 2.
    // Device-wide keys and unbound channel items give null.
    wxWindow* control(const wxString& key) const
    {
        const int n = channelOfKey(key);
        for (const ChannelBinding& binding : kChannelBindings) {
            // The test of n comes first so that channelKey is not called with a negative channel.
            if (n >= 0 && key == channelKey(binding.stem, n))
                return frame_->FindWindow(binding.firstId + n);
        }
        return nullptr;
    }

    wxWindow* frame_;
};

// The channel index of a per-channel control's event, or -1 when the identifier is not one.
int channelOf(const wxCommandEvent& event, int firstId)
{
    // For firstId ID_PROTOCOL, an event from ID_PROTOCOL + 3 gives 3; an identifier below the
    // first, or kChannelCount or more above it, gives -1.
    const int channel = event.GetId() - firstId;
    return channel >= 0 && channel < kChannelCount ? channel : -1;
}

} // namespace

// The caller owns the store and lets it go after one load or save. The file layout has to be set
// before the wxConfig is made, because its constructor settles where the file lies.
std::unique_ptr<wxConfigBase> openSettingsStore()
{
    // On Linux the store is a file where the XDG layout keeps user configuration
    // ($XDG_CONFIG_HOME, else ~/.config).
    wxStandardPaths::Get().SetFileLayout(wxStandardPaths::FileLayout_XDG);
    return std::make_unique<wxConfig>("StreamRouterConfigTool", wxEmptyString, wxEmptyString,
                                      wxEmptyString, wxCONFIG_USE_LOCAL_FILE);
}

// Menu items and toolbar pictures have separate identifiers but share handlers, so a command added
// to both needs two entries. The channel ranges span kChannelCount identifiers, which must stay
// free of other controls. Choice and checkbox events pass panel_ on their way up to the frame, so
// onPanelEdit has to skip them for these entries to be reached.
wxBEGIN_EVENT_TABLE(MainFrame, wxFrame)
    EVT_CLOSE(MainFrame::onClose)
    EVT_MENU(ID_TOOL_EXIT, MainFrame::onExit)
    EVT_MENU(ID_TOOL_NEW, MainFrame::onNew)
    EVT_MENU(ID_HELP_ABOUT, MainFrame::onAbout)
    EVT_MENU(ID_FILE_QUIT, MainFrame::onExit)
    EVT_MENU(ID_TOOL_OPEN, MainFrame::onOpen)
    EVT_MENU(ID_TOOL_SAVE, MainFrame::onSave)
    EVT_MENU(ID_FILE_OPEN, MainFrame::onOpen)
    EVT_MENU(ID_FILE_SAVE, MainFrame::onSave)
    EVT_MENU(ID_TOOL_READ, MainFrame::onRead)
    EVT_MENU(ID_DEVICE_READ, MainFrame::onRead)
    EVT_MENU(ID_TOOL_WRITE, MainFrame::onWrite)
    EVT_MENU(ID_DEVICE_WRITE, MainFrame::onWrite)
    EVT_MENU(ID_DEVICE_FIRMWARE, MainFrame::onFirmwareUpdate)
    EVT_MENU(ID_FILE_PRINT, MainFrame::onPrint)
    EVT_MENU(ID_TOOL_PRINT, MainFrame::onPrint)
    EVT_MENU(ID_FILE_PRINT_SETUP, MainFrame::onPrintSetup)
    EVT_MENU(ID_TOOL_ROUTES, MainFrame::onRoutes)
    EVT_MENU_RANGE(wxID_FILE1, wxID_FILE9, MainFrame::onRecentFile)
    EVT_COMMAND_RANGE(ID_PROTOCOL, ID_PROTOCOL + kChannelCount - 1, wxEVT_CHOICE, MainFrame::onProtocolChoice)
    EVT_COMMAND_RANGE(ID_STREAM_TYPE, ID_STREAM_TYPE + kChannelCount - 1, wxEVT_CHOICE,
                      MainFrame::onStreamTypeChoice)
    EVT_COMMAND_RANGE(ID_CHAR_LAYER_BUTTON, ID_CHAR_LAYER_BUTTON + kChannelCount - 1, wxEVT_BUTTON,
                      MainFrame::onCharLayerButton)
    EVT_COMMAND_RANGE(ID_CHANNEL_ENABLE, ID_CHANNEL_ENABLE + kChannelCount - 1, wxEVT_CHECKBOX,
                      MainFrame::onChannelEnable)
wxEND_EVENT_TABLE()

std::array<wxWindow*, 11> ChannelControls::windows() const
{
    // A control added to the structure must be listed here too, with the array's size raised, or
    // complete() will not check it and enableChannelControls will leave it alone.
    return {enable, name,          application,     charTimer, frameSize, eomChar,
            sid,    serialSummary, charLayerButton, protocol,  streamType};
}

// Handlers that use a row's pointers without testing them rely on this having returned true.
bool ChannelControls::complete() const
{
    const auto all = windows();
    return std::all_of(all.begin(), all.end(), [](const wxWindow* control) { return control != nullptr; });
}

// The order of the steps matters. The file history must exist before buildMenuBar hands it a menu;
// the menu and status bars before the ports are listed and the settings loaded; the pool before
// bindControls looks up its items; and the bound rows before resetToDefaults enables them. Filling
// the window from the pool comes last.
MainFrame::MainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& position,
                     const wxSize& size, long style)
    : wxFrame(parent, id, title, position, size, style), baseTitle_(title)
{
    serialSettings_ = routerLinkSettings(); // 115200 baud, 8N1, no flow control
    printing_ = std::make_unique<ReportPrinting>(this);
    fileHistory_ = std::make_unique<wxFileHistory>();

    SetIcon(applicationIcon());
    buildMenuBar();
    buildToolBar();
    buildStatusBar();
    panel_ = new ConfigPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
    // The bound controls are children of panel_, not of the frame. With this style Validate and
    // the data transfers descend to them.
    SetExtraStyle(GetExtraStyle() | wxWS_EX_VALIDATE_RECURSIVELY);
    // Whatever the user changes in the panel is a change not yet saved.
    panel_->Bind(wxEVT_TEXT, &MainFrame::onPanelEdit, this);
    panel_->Bind(wxEVT_CHOICE, &MainFrame::onPanelEdit, this);
    panel_->Bind(wxEVT_CHECKBOX, &MainFrame::onPanelEdit, this);

    // The window keeps the size engineers know where the panel fits in it; where the system's
    // fonts make the panel larger (Windows' dialog font, a larger text scale) it grows until the
    // panel shows whole, since its border does not let the user make it larger. The controls'
    // sizes are known once they are on the screen.
    CallAfter([this] {
        wxSize client = GetClientSize();
        // IncTo raises width and height separately: a client area of 800 by 600 with a panel
        // wanting 760 by 640 becomes 800 by 640. Neither side ever shrinks.
        client.IncTo(panel_->GetBestSize());
        if (client != GetClientSize()) {
            SetClientSize(client);
            Centre(wxBOTH);
        }
    });

    listSerialPorts();
    // Needs the port list from the line before: the first port is the fallback when no port name
    // was saved.
    loadSettings();
    Centre(wxBOTH);

    buildConfigurationPool(pool_);
    bindControls();
    resetToDefaults(false);
    refreshFromPool();
}

// Defined here and not in the header because the unique_ptr members need the complete
// ReportPrinting and wxFileHistory types to delete them, and the header just declares those.
MainFrame::~MainFrame() = default;

void MainFrame::buildMenuBar()
{
    auto* file = new wxMenu;
    file->Append(ID_TOOL_NEW, "&New\tCtrl+N"); // the toolbar's New
    file->Append(ID_FILE_OPEN, "&Open\tCtrl+O");
    recentMenu_ = new wxMenu;
    // AppendSubMenu chooses an identifier itself; SetId replaces it with a fixed one by which the
    // item can be found.
    file->AppendSubMenu(recentMenu_, "Open &Recent")->SetId(ID_FILE_RECENT);
    file->Append(ID_FILE_SAVE, "&Save\tCtrl+S");
    file->AppendSeparator();
    file->Append(ID_FILE_PRINT, "&Print\tCtrl+P");
    file->Append(ID_FILE_PRINT_SETUP, "Print Se&tup");
    file->AppendSeparator();
    file->Append(ID_FILE_QUIT, "&Quit\tCtrl+Q");
    // Has to happen before loadSettings, since loading the history adds the names to the menus
    // registered with it.
    fileHistory_->UseMenu(recentMenu_);

    // Route setup is also the toolbar's Routes picture.
    auto* edit = new wxMenu;
    edit->Append(ID_TOOL_ROUTES, "&Routes...");

    auto* device = new wxMenu;
    device->Append(ID_DEVICE_READ, "&Read");
    device->Append(ID_DEVICE_WRITE, "&Write");
    device->Append(ID_DEVICE_FIRMWARE, "&Firmware Update");

    auto* help = new wxMenu;
    help->Append(ID_HELP_ABOUT, "&About\tF1");

    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(edit, "&Edit");
    // Starts empty and keeps its place between Edit and Device; listSerialPorts puts the Port
    // submenu in it, so it must run after this.
    bar->Append(new wxMenu, "&Settings");
    bar->Append(device, "&Device");
    bar->Append(help, "&Help");
    SetMenuBar(bar);
}

void MainFrame::buildToolBar()
{
    wxToolBar* bar = CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT | wxNO_BORDER);
    bar->SetMargins(2, 2);
    // Set before the first AddTool so that the tools are laid out for pictures of this size.
    bar->SetToolBitmapSize(wxSize(32, 32));
    bar->AddTool(ID_TOOL_NEW, "New", artworkBitmap(Artwork::newConfiguration), "New blank configuration");
    bar->AddTool(ID_TOOL_OPEN, "Open", artworkBitmap(Artwork::open), "Open configuration file");
    bar->AddTool(ID_TOOL_SAVE, "Save", artworkBitmap(Artwork::save), "Save configuration to file");
    bar->AddSeparator();
    bar->AddTool(ID_TOOL_READ, "Read", artworkBitmap(Artwork::deviceRead), "Read configuration from stream router");
    bar->AddTool(ID_TOOL_WRITE, "Write", artworkBitmap(Artwork::deviceWrite), "Write configuration to stream router");
    bar->AddSeparator();
    bar->AddTool(ID_TOOL_ROUTES, "Routes", artworkBitmap(Artwork::routes), "Setup stream routing table");
    bar->AddSeparator();
    bar->AddTool(ID_TOOL_PRINT, "Print", artworkBitmap(Artwork::print), "Print configuration");
    bar->AddTool(ID_TOOL_EXIT, "Exit", artworkBitmap(Artwork::exit), "Exit program");
    // Must follow the last AddTool: the toolbar does not show tools added before it until it is
    // realized.
    bar->Realize();
}

// The middle field widens with the font: if "ENG" measures 24 pixels the field gets 24 + 2 * 6 =
// 36, while a 10 pixel text needs 22 and so keeps the minimum of 25.
void MainFrame::buildStatusBar()
{
    wxStatusBar* bar = CreateStatusBar(3, 0); // no size grip
    // The engineering mark's field is 25 pixels unless "ENG" needs more in the desktop's font.
    const int markWidth = std::max(25, bar->GetTextExtent("ENG").GetWidth() + 2 * kStatusFieldPadding);
    // The -1 gives the first field whatever width the two fixed fields leave.
    const int widths[] = {-1, markWidth, 45};
    SetStatusWidths(3, widths);
    // The first field names the port; menus and tools have no help text that could stand in for
    // it, and the toolkit would blank it while the pointer rests on one.
    SetStatusBarPane(-1);
}

// The leading :: calls the pool's function; without it this method would call itself. A full reset
// also enables all channel rows, while a reset of unused channels leaves the controls' state to
// the caller, as refreshFromPool does.
void MainFrame::resetToDefaults(bool onlyUnusedChannels)
{
    ::resetToDefaults(pool_, onlyUnusedChannels);
    if (!onlyUnusedChannels) {
        for (int n = 0; n < kChannelCount; ++n)
            enableChannelControls(n, true);
    }
}

void MainFrame::updateActiveItems()
{
    ::updateActiveItems(pool_);
}

// ---------------------------------------------------------------------------------------------
// Channel panel

void MainFrame::bindControls()
{
    // Device-wide items have one control each, so they are bound by plain identifier, without a
    // channel offset.
    const struct {
        const wxString& key;
        int id;
    } deviceBindings[] = {
        {ConfigKey::FirmwareVersion, ID_FIRMWARE_VERSION},
        {ConfigKey::Serial, ID_SERIAL_NUMBER},
        {ConfigKey::Description, ID_DESCRIPTION},
    };
    for (const auto& binding : deviceBindings)
        bindItemValidator(pool_.findItem(binding.key), FindWindow(binding.id));

    for (int n = 0; n < kChannelCount; ++n) {
        for (const ChannelBinding& binding : kChannelBindings)
            bindItemValidator(pool_.findItem(channelKey(binding.stem, n)), FindWindow(binding.firstId + n));

        // The pointers are kept for later use but not owned; the windows belong to their parent.
        ChannelControls& c = channels_[n];
        c.enable = findControl<wxCheckBox>(this, ID_CHANNEL_ENABLE + n);
        c.name = findControl<wxTextCtrl>(this, ID_CHANNEL_NAME + n);
        c.application = findControl<wxTextCtrl>(this, ID_CHANNEL_APPLICATION + n);
        c.charTimer = findControl<wxTextCtrl>(this, ID_CHAR_TIMER + n);
        c.frameSize = findControl<wxTextCtrl>(this, ID_FRAME_SIZE + n);
        c.eomChar = findControl<wxTextCtrl>(this, ID_EOM_CHAR + n);
        c.sid = findControl<wxTextCtrl>(this, ID_SID + n);
        c.serialSummary = findControl<wxTextCtrl>(this, ID_SERIAL_SUMMARY + n);
        c.charLayerButton = findControl<wxButton>(this, ID_CHAR_LAYER_BUTTON + n);
        c.protocol = findControl<wxChoice>(this, ID_PROTOCOL + n);
        c.streamType = findControl<wxChoice>(this, ID_STREAM_TYPE + n);
        // Reports a missing control in builds with assertions. Elsewhere the program goes on with
        // null pointers in the row, which is why the handlers test complete() again.
        wxASSERT_MSG(c.complete(), "channel panel control missing");
    }
}

// Brings the whole panel in line with the pool, overwriting edits not yet transferred. Unused
// channels are reset first so that the transfer shows their defaults. updateControlStates comes
// after updateChannelEnables because it has the last word on greying, and it reads the controls,
// so they must already be filled.
void MainFrame::refreshFromPool()
{
    // The former value is put back at the end, so a refresh started inside another does not clear
    // the flag while the outer one is still filling controls.
    const bool wasRefreshing = refreshing_;
    refreshing_ = true;
    resetToDefaults(true);
    TransferDataToWindow();
    updateChannelEnables();
    updateSerialSummaries();
    updateControlStates();
    refreshing_ = wasRefreshing;
}

int MainFrame::channelCount() const
{
    // Keeps a count read from a file or device usable as a bound for channels_: -3 becomes 0, and
    // a count above kChannelCount becomes kChannelCount.
    return std::clamp(poolInt(pool_, ConfigKey::ChannelCount), 0, kChannelCount);
}

void MainFrame::enableChannelControls(int channel, bool enable)
{
    // at() throws for a channel outside the array instead of reading past it.
    for (wxWindow* control : channels_.at(channel).windows())
        enableControl(control, enable);
}

// With a count of 2, rows 0 and 1 are enabled and the rest are disabled with their summaries
// blanked. updateSerialSummaries stops at the count, so old texts in unused rows are cleared here.
void MainFrame::updateChannelEnables()
{
    const int count = channelCount();
    for (int n = 0; n < kChannelCount; ++n) {
        const bool enabled = n < count;
        enableChannelControls(n, enabled);
        // ChangeValue, unlike SetValue, sends no text event, so blanking the field does not look
        // like a user's edit.
        if (!enabled && channels_[n].serialSummary)
            channels_[n].serialSummary->ChangeValue(wxString());
    }
    updateActiveItems();
}

// Joins baud rate, a comma, the first letter of the parity, data bits and stop bits: 115200, None,
// 8 and 1 would show as "115200,N81". The values come from the pool, since these settings have no
// controls of their own in the panel.
void MainFrame::updateSerialSummaries()
{
    const int count = channelCount();
    for (int n = 0; n < count; ++n) {
        if (!channels_[n].serialSummary)
            continue;
        auto setting = [&](const wxString& stem) { return poolText(pool_, channelKey(stem, n)); };
        channels_[n].serialSummary->ChangeValue(setting(ConfigKey::BaudRate) + "," +
                                                setting(ConfigKey::Parity).Left(1) +
                                                setting(ConfigKey::DataBits) + setting(ConfigKey::StopBits));
    }
}

EditPermission MainFrame::editPermission(const wxString& key)
{
    // Built anew for each question; it holds no values itself, so the answer reflects what the
    // controls show at this moment.
    const PanelValues values(pool_, this);
    return ::editPermission(values, key);
}

// Asks the rules about each bound item in turn. Rows with a missing control are passed over, which
// lets the summary and button below be used untested.
void MainFrame::updateControlStates()
{
    for (int n = 0; n < kChannelCount; ++n) {
        const ChannelControls& c = channels_[n];
        if (!c.complete())
            continue;
        for (const ChannelBinding& binding : kChannelBindings)
            enableControl(FindWindow(binding.firstId + n), editPermission(channelKey(binding.stem, n)).editable());
        // The summary and its Change button stand for the serial settings the button edits.
        const bool serial = editPermission(channelKey(ConfigKey::BaudRate, n)).editable();
        c.serialSummary->Enable(serial);
        c.charLayerButton->Enable(serial);
    }
}

// Treats the text the control now shows as an edit just made. Whatever the rules change as a
// result goes through PanelValues::setText, and so into controls where there are any.
void MainFrame::followEditingRules(const wxString& key)
{
    PanelValues values(pool_, this);
    applyEdit(values, key, values.text(key));
}

void MainFrame::onProtocolChoice(wxCommandEvent& event)
{
    const int n = channelOf(event, ID_PROTOCOL);
    if (n < 0 || !channels_[n].complete())
        return;
    updateControlStates();
    // The preset goes into the packet layer fields only; the items take it at the next transfer.
    followEditingRules(channelKey(ConfigKey::Protocol, n));
    updateSerialSummaries();
}

void MainFrame::onStreamTypeChoice(wxCommandEvent& event)
{
    const int n = channelOf(event, ID_STREAM_TYPE);
    wxLogDebug("Dialog: stream type setup id=%d, channelNum=%d", event.GetId(), n);
    // The channel test must come first, as -1 cannot index channels_.
    if (n < 0 || !channels_[n].complete())
        return;
    // A trunk selects SLIP in the protocol choice only: the packet layer fields keep their texts.
    followEditingRules(channelKey(ConfigKey::StreamType, n));
    // Done after the rules, unlike in onProtocolChoice, because they may have changed the protocol
    // choice, on which greying can depend.
    updateControlStates();
}

void MainFrame::onCharLayerButton(wxCommandEvent& event)
{
    const int n = channelOf(event, ID_CHAR_LAYER_BUTTON);
    wxLogDebug("Dialog: Char layer setup id=%d, channelNum=%d", event.GetId(), n);
    if (n < 0)
        return;
    // The dialog gets the pool and a zero-based channel, while its title counts from one: channel
    // 0 is shown as "Channel 1".
    CharLayerSetupDialog dialog(pool_, n, this, wxID_ANY,
                                wxString::Format("Channel %d Character Layer", n + 1));
    const wxString before = channels_[n].serialSummary ? channels_[n].serialSummary->GetValue() : wxString();
    if (dialog.ShowModal() == wxID_OK) {
        updateSerialSummaries();
        // The dialog's controls are outside panel_ and ChangeValue sends no event, so onPanelEdit
        // hears nothing of this change and the mark has to be set here.
        if (channels_[n].serialSummary && channels_[n].serialSummary->GetValue() != before)
            markModified();
    }
}

void MainFrame::onChannelEnable(wxCommandEvent&)
{
    // Works out all rows again, not just the one ticked; the rules read the new tick from the
    // checkbox.
    updateControlStates();
}

// ---------------------------------------------------------------------------------------------

void MainFrame::updateStatusBar()
{
    SetStatusText(portStatusText(), 0);
    SetStatusText(engineeringMode ? "ENG" : "", 1);
}

void MainFrame::showInternalError(InternalError error)
{
    const wxString code = internalErrorCode(error);
    wxMessageBox("An error has occured that may indicate a lack of available memory.\n"
                 "Try closing down any other running applications, then try again."
                 "(Internal error # " + code + ")",
                 "Internal Error # " + code, wxOK | wxICON_ERROR, this);
}

// Expects ports_ to be filled and the status bar to exist. Without a saved port or any listed
// port, the name asked for is empty.
void MainFrame::loadSettings()
{
    const auto store = openSettingsStore();
    selectPortNamed(store->Read(kSettingSerialPort, ports_.empty() ? wxString() : ports_[0]));
    configDirectory_ = store->Read(kSettingFilePath, wxString());
    firmwareDirectory_ = store->Read(kSettingFirmwarePath, wxString());
    // Entry names are relative to the store's current path, so the three single settings must be
    // read before moving into the group.
    store->SetPath(kSettingRecentFiles);
    fileHistory_->Load(*store);
    updateRecentMenu();
    updateStatusBar();
}

// Writes the same entries in the same order as loadSettings reads them; a setting added to one
// belongs in the other.
void MainFrame::saveSettings()
{
    const auto store = openSettingsStore();
    store->Write(kSettingSerialPort, getSelectedPortName());
    store->Write(kSettingFilePath, configDirectory_);
    store->Write(kSettingFirmwarePath, firmwareDirectory_);
    store->SetPath(kSettingRecentFiles);
    fileHistory_->Save(*store);
    // Writes the changes out now, without waiting for the store to be destroyed.
    store->Flush();
}

void MainFrame::onNew(wxCommandEvent&)
{
    resetToDefaults(false);
    // Set after the reset, which would otherwise replace it, and before the refresh, which takes
    // the number of usable rows from it.
    setPoolInt(pool_, ConfigKey::ChannelCount, kChannelCount);
    refreshFromPool();
    // An empty path and no changes: the new configuration belongs to no file yet.
    showDocument(wxString(), false);
}

void MainFrame::onAbout(wxCommandEvent&)
{
    const wxString version =
        engineeringMode
            ? wxString::Format("Version %d.%d.%d (build %d)", kVersionMajor, kVersionMinor, kVersionRelease, kBuildNumber)
            : wxString::Format("Version %d.%d.%d", kVersionMajor, kVersionMinor, kVersionRelease);
    wxMessageBox(kProductName + ("\n" + version) + "\nCopyright (c) Vesk Linkora. All rights reserved.",
                 wxString("About ") + kProductName, wxOK | wxICON_INFORMATION, this);
}

void MainFrame::onExit(wxCommandEvent&)
{
    // False leaves onClose free to veto, so Quit and the Exit tool ask the same question as the
    // window's close button.
    Close(false);
}

void MainFrame::onClose(wxCloseEvent& event)
{
    // When the close cannot be refused, as with a forced Close(true), the question is left out and
    // the settings are still saved.
    if (event.CanVeto()) {
        const int answer = wxMessageBox("Any changes made will be lost.\nAre you sure you want to exit?",
                                        "Confirm Exit", wxYES_NO | wxICON_QUESTION, this);
        if (answer != wxYES) {
            // Returning without the veto would tell the caller that the close was accepted though
            // the window stays open.
            event.Veto();
            return;
        }
    }
    // Saved before Destroy, while the window's members and chosen port are still there to be read.
    saveSettings();
    Destroy();
}
