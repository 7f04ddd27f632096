#pragma once

#include <string>
#include <vector>

#include <wx/arrstr.h>
#include <wx/string.h>

// The serial ports of this computer, for the Port menu, "vqn4 ports" and the messages that say
// which ports exist. One implementation per system: port_scan_posix.cpp (sysfs, the stable names
// under /dev/serial/by-id, and the virtual ports other programs announce, see posix_ports.h) and
// port_scan_windows.cpp (the registry's list of COM ports, described by the device manager).

// One serial port as the system knows it.
struct SerialPortEntry {
    wxString path;        // the name to open: "/dev/ttyUSB0", "COM3"
    wxString description; // what it is: "FT232R USB UART (FTDI, A9J1X2)"; may be empty
};

// Where the system shows its ports; tests lay out places of their own.
struct PortScanPlaces {
    // POSIX systems.
    std::string root = "/";   // holds sys/class/tty and dev/serial/by-id
    std::string virtualPorts; // the directory of announced ports; empty: virtualPortDirectory()
    // Windows: the registry key whose values name the COM ports, under HKEY_LOCAL_MACHINE, or under
    // HKEY_CURRENT_USER when it begins with "HKCU\".
    std::string serialCommKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
};

// The serial ports this computer offers, sorted ascending by path. On POSIX systems in plain
// string order: the real devices (USB adapters described by product, manufacturer and serial
// number), their stable names under /dev/serial/by-id where the system makes them, and the
// virtual ports announced by other programs, read from sysfs directly (that needs no device
// manager running: containers, build machines). On Windows the ports of the registry key
// HARDWARE\DEVICEMAP\SERIALCOMM, in natural order (COM10 after COM9), each described by the
// device manager's name for it where it has one ("USB Serial Port (COM3)").
std::vector<SerialPortEntry> scanSerialPorts(const PortScanPlaces& places = PortScanPlaces());

// "path — description", or the path alone when there is no description.
wxString portLabel(const SerialPortEntry& entry);

// The paths of scanSerialPorts(), in its order.
wxArrayString listSystemSerialPorts();

// Natural order of names: runs of digits compare by their value, so "COM9" comes before "COM10"
// and "ttyUSB2" before "ttyUSB10"; the rest compares character by character. Names equal that
// way (a leading zero) are ordered by plain string order.
bool naturalLess(const wxString& a, const wxString& b);

// A name the system (or a device) gave, made fit to show: decoded as UTF-8 (Latin-1 when it is
// not), control characters dropped, outer blanks trimmed, cut to maxChars.
wxString printableName(const std::string& bytes, std::size_t maxChars = 64);
