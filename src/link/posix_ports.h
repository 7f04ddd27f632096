#pragma once

#include <string>

#include <wx/arrstr.h>

// What only POSIX systems have among the ports: the kernel's registry of terminal devices in sysfs,
// and virtual ports. A program that offers a serial line without hardware behind it (the router
// simulator on a pseudo-terminal, a test rig, a network bridge) announces it with a symbolic link
// to its device in one per-user directory:
//     $XDG_RUNTIME_DIR/vqn4/NAME         or, when XDG_RUNTIME_DIR is unset,   /tmp/vqn4-UID/NAME
// The directory belongs to the user and is not writable by others. While it lives, the program
// holds a lock on ".NAME.lock" beside its link, which the system drops however the program ends.
// Every link whose target exists is a port, listed by the link's full path, unless its lock is
// there and held by no one (its program has gone); a link without a lock file counts while its
// target exists. A program removes its link when it ends. (Windows has no pseudo-terminals: there
// the programs run their simulated routers on lines in memory, see link/memory_line.h.)
std::string virtualPortDirectory();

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
