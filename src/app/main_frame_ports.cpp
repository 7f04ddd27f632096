// The Port submenu of the main window: the computer's serial ports, listed anew each time the
// Settings menu opens, so that an adapter plugged in (or a simulator started) after start-up can
// be chosen, and one that has gone is seen to be gone.

#include <algorithm>
#include <vector>

#include <wx/menu.h>

#include "app/main_frame.h"

namespace {

const char* const kNoPortsLabel = "(no serial ports found)";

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
    return selectedPort_ >= 0 && selectedPort_ < static_cast<int>(ports_.size()) ? ports_[selectedPort_]
                                                                                 : wxString();
}

void MainFrame::listSerialPorts()
{
    portMenu_ = new wxMenu;
    Bind(wxEVT_MENU, &MainFrame::onPortSelected, this, ID_PORT_FIRST, ID_PORT_LAST);
    Bind(wxEVT_MENU_OPEN, &MainFrame::onMenuOpen, this);
    refreshPortMenu();
    if (selectedPort_ == 0)
        SetStatusText(ports_[0], 0);

    const int settings = GetMenuBar()->FindMenu("Settings");
    if (settings != wxNOT_FOUND) {
        GetMenuBar()->GetMenu(settings)->AppendSubMenu(portMenu_, "Port")->SetId(ID_PORT_MENU);
    } else {
        delete portMenu_;
        portMenu_ = nullptr;
    }
}

void MainFrame::refreshPortMenu()
{
    if (!portMenu_)
        return;
    const wxString chosen = getSelectedPortName();
    const std::vector<SerialPortEntry> ports = portsKeeping(portPlaces_, chosen);
    while (portMenu_->GetMenuItemCount() > 0)
        portMenu_->Destroy(portMenu_->FindItemByPosition(0));

    ports_.Clear();
    for (const SerialPortEntry& port : ports) {
        portMenu_->AppendRadioItem(ID_PORT_FIRST + static_cast<int>(ports_.size()),
                                   menuText(portLabel(port)));
        ports_.Add(port.path);
    }
    if (ports_.empty())
        portMenu_->Append(ID_PORT_NONE, kNoPortsLabel)->Enable(false);

    // The chosen port stays chosen; with none chosen yet, the first port is, as at start-up.
    selectedPort_ = ports_.empty() ? -1 : std::max(0, ports_.Index(chosen, true));
    if (selectedPort_ >= 0)
        portMenu_->Check(ID_PORT_FIRST + selectedPort_, true);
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
    updateStatusBar();
}
