// The Port submenu of the main window: the computer's serial ports, listed anew each time the
// Settings menu opens, so that an adapter plugged in (or a simulator started) after start-up can
// be chosen, and one that has gone is seen to be gone; and, last, a simulated router that the
// program runs itself, for trying the device commands without hardware.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/textdlg.h>
#include <wx/tokenzr.h>

#include "app/main_frame.h"
#include "common/app_globals.h"

namespace {

const char* const kNoPortsLabel = "(no serial ports found)";
const char* const kSimulatedLabel = "Simulated router";

// A path as the user knows it: the home folder written "~".
wxString shortPath(const std::string& path)
{
    const char* home = std::getenv("HOME");
    const std::string prefix = home && *home ? std::string(home) + "/" : std::string();
    const bool inHome = !prefix.empty() && path.rfind(prefix, 0) == 0;
    return wxString::FromUTF8(inHome ? "~/" + path.substr(prefix.size()) : path);
}

// A menu shows '&' as a mnemonic mark and a tab as the start of an accelerator.
wxString menuText(const wxString& text)
{
    wxString shown = text;
    shown.Replace("&", "&&");
    shown.Replace("\t", " ");
    return shown;
}

// The ports found, with the chosen one kept in its place by name when it has gone.
std::vector<SerialPortEntry> portsKeeping(const PortScanPlaces& places, const wxString& chosen)
{
    std::vector<SerialPortEntry> ports = scanSerialPorts(places);
    const size_t limit = ID_PORT_LAST - ID_PORT_FIRST + 1;
    if (ports.size() > limit)
        ports.resize(limit);
    const auto found = std::find_if(ports.begin(), ports.end(),
                                    [&](const SerialPortEntry& port) { return port.path == chosen; });
    if (!chosen.empty() && found == ports.end()) {
        if (ports.size() == limit)
            ports.pop_back();
        const auto place = std::find_if(ports.begin(), ports.end(), [&](const SerialPortEntry& port) {
            return port.path.compare(chosen) > 0;
        });
        ports.insert(place, SerialPortEntry{chosen, "not present"});
    }
    return ports;
}

} // namespace

wxString MainFrame::getSelectedPortName() const
{
    if (simulatedChosen_)
        return kSimulatedPortName;
    return selectedPort_ >= 0 && selectedPort_ < static_cast<int>(ports_.size()) ? ports_[selectedPort_]
                                                                                 : wxString();
}

void MainFrame::listSerialPorts()
{
    portMenu_ = new wxMenu;
    Bind(wxEVT_MENU, &MainFrame::onPortSelected, this, ID_PORT_FIRST, ID_PORT_LAST);
    Bind(wxEVT_MENU, &MainFrame::onSimulatedPortSelected, this, ID_PORT_SIMULATED);
    Bind(wxEVT_MENU, &MainFrame::onSimulatedFaults, this, ID_SIMULATED_FAULTS);
    Bind(wxEVT_MENU_OPEN, &MainFrame::onMenuOpen, this);
    refreshPortMenu();
    if (selectedPort_ == 0)
        SetStatusText(ports_[0], 0);

    const int settings = GetMenuBar()->FindMenu("Settings");
    if (settings != wxNOT_FOUND) {
        wxMenu* menu = GetMenuBar()->GetMenu(settings);
        menu->AppendSubMenu(portMenu_, "Port")->SetId(ID_PORT_MENU);
        if (engineeringMode)
            menu->Append(ID_SIMULATED_FAULTS, "Simulated Router &Faults...");
    } else {
        delete portMenu_;
        portMenu_ = nullptr;
    }
}

void MainFrame::refreshPortMenu()
{
    if (!portMenu_)
        return;
    const wxString chosen = simulatedChosen_ ? wxString() : getSelectedPortName();
    const std::vector<SerialPortEntry> ports = portsKeeping(portPlaces_, chosen);
    while (portMenu_->GetMenuItemCount() > 0)
        portMenu_->Destroy(portMenu_->FindItemByPosition(0));

    ports_.Clear();
    for (const SerialPortEntry& port : ports) {
        portMenu_->AppendRadioItem(ID_PORT_FIRST + static_cast<int>(ports_.size()),
                                   menuText(portLabel(port)));
        ports_.Add(port.path);
    }
    // In the same group as the ports (a radio item alone in its group always shows chosen), so
    // with no ports the item that says so is one too, chosen while nothing else is.
    if (ports_.empty())
        portMenu_->AppendRadioItem(ID_PORT_NONE, kNoPortsLabel)->Enable(false);
    portMenu_->AppendRadioItem(ID_PORT_SIMULATED, kSimulatedLabel);

    // The chosen port stays chosen; with none chosen yet, the first port is, as at start-up.
    selectedPort_ = ports_.empty() || simulatedChosen_ ? -1 : std::max(0, ports_.Index(chosen, true));
    markChosenPort();
}

void MainFrame::markChosenPort()
{
    if (!portMenu_)
        return;
    const int chosen = simulatedChosen_ ? ID_PORT_SIMULATED
                       : selectedPort_ >= 0 ? ID_PORT_FIRST + selectedPort_
                                            : ID_PORT_NONE;
    if (portMenu_->FindItem(chosen))
        portMenu_->Check(chosen, true);
}

void MainFrame::selectPortNamed(const wxString& name)
{
    simulatedChosen_ = name == kSimulatedPortName; // the router starts when first used
    const int found = simulatedChosen_ ? wxNOT_FOUND : ports_.Index(name, true);
    selectedPort_ = found != wxNOT_FOUND ? found : ports_.empty() || simulatedChosen_ ? -1 : 0;
    markChosenPort();
}

void MainFrame::setPortScanPlaces(const PortScanPlaces& places)
{
    portPlaces_ = places;
    selectedPort_ = -1;
    refreshPortMenu();
    updateStatusBar();
}

void MainFrame::onMenuOpen(wxMenuEvent& event)
{
    event.Skip();
    // The submenu is rebuilt while it is closed, as its parent opens.
    if (portMenu_ && event.GetMenu() && event.GetMenu() == portMenu_->GetParent()) {
        refreshPortMenu();
        updateStatusBar();
    }
}

void MainFrame::onPortSelected(wxCommandEvent& event)
{
    selectedPort_ = event.GetId() - ID_PORT_FIRST;
    simulatedChosen_ = false;
    simulatedRouter_.reset();
    updateStatusBar();
}

void MainFrame::onSimulatedPortSelected(wxCommandEvent&)
{
    if (startSimulatedRouter()) {
        simulatedChosen_ = true;
        selectedPort_ = -1;
    }
    refreshPortMenu(); // the mark on the port chosen, whichever it is
    updateStatusBar();
}

bool MainFrame::startSimulatedRouter()
{
    if (simulatedRouter_)
        return true;
    std::string error;
    simulatedRouter_ = SimulatedPort::start(kSimulatedPortName, &error);
    if (!simulatedRouter_) {
        wxMessageBox("The simulated router could not be started:\n" + wxString::FromUTF8(error),
                     "Simulated Router", wxOK | wxICON_ERROR, this);
        return false;
    }
    for (const Fault& fault : simulatedFaults_)
        simulatedRouter_->router().addFault(fault);
    return true;
}

bool MainFrame::setUpSerialPort()
{
    if (simulatedChosen_ && !startSimulatedRouter())
        return false;
    // The simulated router's line is opened by its name, as a port of the system is.
    serialPort_.configurePort(getSelectedPortName(), serialSettings_);
    return true;
}

wxString MainFrame::portStatusText() const
{
    if (!simulatedChosen_)
        return getSelectedPortName();
    return wxString(kSimulatedLabel) + wxString::FromUTF8(" — its files in ") +
           shortPath(simulatedRouterDirectory(kSimulatedPortName).u8string());
}

// Engineering mode: faults for the simulated router to commit, written as the simulator program
// takes them. They are counted from the router's start, which setting them begins anew.
void MainFrame::onSimulatedFaults(wxCommandEvent&)
{
    wxString written;
    for (const Fault& fault : simulatedFaults_)
        written += (written.empty() ? "" : " ") + wxString::FromUTF8(describeFault(fault));
    const wxString prompt =
        "Faults the simulated router commits, separated by blanks: [CODE][#N]:KIND[=VALUE],\n"
        "for example P#3:io-error V:delay=5000 (see the router simulator's manual page).\n"
        "Requests are counted from now.";
    wxTextEntryDialog dialog(this, prompt, "Simulated Router Faults", written);
    if (dialog.ShowModal() != wxID_OK)
        return;
    std::vector<Fault> faults;
    wxStringTokenizer words(dialog.GetValue(), " \t\r\n", wxTOKEN_STRTOK);
    while (words.HasMoreTokens()) {
        Fault fault;
        std::string error;
        if (!parseFault(words.GetNextToken().utf8_string(), &fault, &error)) {
            wxMessageBox(wxString::FromUTF8(error), "Simulated Router Faults", wxOK | wxICON_WARNING, this);
            return;
        }
        faults.push_back(fault);
    }
    simulatedFaults_ = faults;
    simulatedRouter_.reset(); // started anew, with these faults and fresh counts, when next used
}
