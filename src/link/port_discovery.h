#pragma once

#include <string>
#include <vector>

#include <wx/arrstr.h>

// Virtual ports. A program that offers a serial line without hardware behind it (the router
// simulator on a pseudo-terminal, a test rig, a network bridge) announces it with a symbolic link
// to its device in one per-user directory:
//     $XDG_RUNTIME_DIR/vqn4/NAME         or, when XDG_RUNTIME_DIR is unset,   /tmp/vqn4-UID/NAME
// The directory belongs to the user and is not writable by others. While it lives, the program
// holds a lock on ".NAME.lock" beside its link, which the system drops however the program ends.
// Every link whose target exists is a port, listed by the link's full path, unless its lock is
// there and held by no one (its program has gone); a link without a lock file counts while its
// target exists. A program removes its link when it ends.
std::string virtualPortDirectory();

// One serial port as the system knows it.
struct SerialPortEntry {
    wxString path;        // the name to open: "/dev/ttyUSB0"
    wxString description; // what it is: "FT232R USB UART (FTDI, A9J1X2)"; may be empty
};

// Where the system shows its ports. Tests lay out trees of their own.
struct PortScanPlaces {
    std::string root = "/"; // holds sys/class/tty and dev/serial/by-id
    std::string virtualPorts = virtualPortDirectory();
};

// The serial ports this computer offers, sorted ascending by path in plain string order: the
// real devices (listRealSerialDevices; USB adapters described by product, manufacturer and
// serial number), their stable names under /dev/serial/by-id where the system makes them, and
// the virtual ports announced by other programs. Read from sysfs directly: that needs no device
// manager running (containers, build machines), and a manager adds nothing sysfs lacks.
std::vector<SerialPortEntry> scanSerialPorts(const PortScanPlaces& places = PortScanPlaces());

// "path — description", or the path alone when there is no description.
wxString portLabel(const SerialPortEntry& entry);

// The paths of scanSerialPorts(), sorted.
wxArrayString listSystemSerialPorts();

// A name the system (or a device) gave, made fit to show: decoded as UTF-8 (Latin-1 when it is
// not), control characters dropped, outer blanks trimmed, cut to maxChars.
wxString printableName(const std::string& bytes, std::size_t maxChars = 64);

// Terminal devices the kernel registered with hardware behind them: entries of the sysfs tty
// class directory that have a "device" link, without legacy 8250 slots whose UART type is 0.
// Named "/dev/NAME", sorted.
wxArrayString listRealSerialDevices(const std::string& sysfsTtyDirectory = "/sys/class/tty");

// The links in the directory whose targets exist and whose programs have not gone, by full link
// path, sorted. Nothing when the directory is missing, is not a real directory, or belongs to
// another user.
wxArrayString listVirtualSerialPorts(const std::string& directory);

// One announced port, withdrawn on destruction.
class VirtualPortAnnouncement {
public:
    VirtualPortAnnouncement() = default;
    ~VirtualPortAnnouncement() { withdraw(); }
    VirtualPortAnnouncement(const VirtualPortAnnouncement&) = delete;
    VirtualPortAnnouncement& operator=(const VirtualPortAnnouncement&) = delete;

    // Creates the directory when needed, takes the name's lock and makes the link
    // directory/name -> target, replacing one that a program which has gone left behind. Refuses
    // a name with a slash or starting with '.', a name whose lock a running program holds, and a
    // lock-less link that points at an existing device. Returns false with a reason in *error.
    bool announce(const std::string& directory, const std::string& name, const std::string& target,
                  std::string* error);
    // Removes the link, if it still points at the announced target, and lets go of the name.
    void withdraw();

    const std::string& linkPath() const { return linkPath_; }

private:
    void releaseLock();

    std::string linkPath_;
    std::string target_;
    std::string lockPath_;
    int lockFd_ = -1;
};
