/*
 * Finds the serial ports the kernel lists under a sysfs directory, and shares virtual ports
 * between programs of one user through a directory of symbolic links. An announcement creates a
 * link to its target, a listing shows the links whose targets exist, and a withdrawal deletes the
 * link again. Both announcing and listing first require the directory to be private, since the
 * links in it decide which device gets opened.
 */
#include "link/serial_ports.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Legacy 8250 ports that exist only as driver slots report UART type 0.
bool isPhantomLegacyPort(const fs::path& entry)
{
    if (entry.filename().string().rfind("ttyS", 0) != 0)
        return false;
    std::ifstream type(entry / "type");
    int uart = 0;
    // A missing or unreadable type file counts as phantom too, as does UART type 0.
    return !(type >> uart) || uart == 0;
}

// A directory of our own: a real directory (not a link), owned by this user, writable by no one
// else. Links found elsewhere could have been planted by another user.
bool isPrivateDirectory(const std::string& directory)
{
    struct stat info {
    };
    return lstat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == getuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string readLink(const std::string& path)
{
    std::error_code error;
    const fs::path target = fs::read_symlink(path, error);
    return error ? std::string() : target.string();
}

} // namespace

wxArrayString listRealSerialDevices(const std::string& sysfsTtyDirectory)
{
    wxArrayString ports;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(sysfsTtyDirectory, error)) {
        std::error_code ignored;
        // Entries without a "device" link, such as virtual consoles, have no hardware behind them.
        if (!fs::exists(entry.path() / "device", ignored))
            continue;
        if (isPhantomLegacyPort(entry.path()))
            continue;
        ports.Add("/dev/" + entry.path().filename().string());
    }
    // Directory order is unspecified, hence the sort; as plain strings, ttyS10 comes before ttyS2.
    ports.Sort();
    return ports;
}

std::string virtualPortDirectory()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return std::string(runtime) + "/vqn4";
    // /tmp is shared by all users, so the user id keeps their directories apart.
    return "/tmp/vqn4-" + std::to_string(getuid());
}

wxArrayString listVirtualSerialPorts(const std::string& directory)
{
    wxArrayString ports;
    if (!isPrivateDirectory(directory))
        return ports;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(directory, error)) {
        std::error_code ignored;
        // The exists() test follows the link, so one whose target is gone is left out.
        if (entry.is_symlink(ignored) && fs::exists(entry.path(), ignored))
            ports.Add(wxString::FromUTF8(entry.path().string()));
    }
    ports.Sort();
    return ports;
}

bool VirtualPortAnnouncement::announce(const std::string& directory, const std::string& name,
                                       const std::string& target, std::string* error)
{
    // One object holds at most one link, so an earlier announcement ends even if this one then
    // fails.
    withdraw();
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        *error = "'" + name + "' is not a port name (no slashes, not '.' or '..')";
        return false;
    }
    // An existing directory is accepted here and judged by the ownership check below.
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        *error = "cannot create " + directory + ": " + std::strerror(errno);
        return false;
    }
    if (!isPrivateDirectory(directory)) {
        *error = directory + " is not a directory of this user's that only this user can write to";
        return false;
    }

    const std::string link = directory + "/" + name;
    std::error_code ignored;
    // Only links are ever replaced; a regular file of that name stays, and symlink() then fails
    // with EEXIST.
    if (fs::is_symlink(link, ignored)) {
        if (fs::exists(link, ignored)) {
            *error = link + " is already announced by another program (it points at " + readLink(link) + ")";
            return false;
        }
        fs::remove(link, ignored); // left behind by a program that ended without removing it
    }
    if (symlink(target.c_str(), link.c_str()) != 0) {
        *error = "cannot create " + link + ": " + std::strerror(errno);
        return false;
    }
    // Remembered only after success, so that withdraw() has nothing to remove after a failed
    // announcement.
    linkPath_ = link;
    target_ = target;
    return true;
}

void VirtualPortAnnouncement::withdraw()
{
    if (linkPath_.empty())
        return;
    // The link may have been replaced by another program since; it is removed only while it still
    // points at our target.
    if (readLink(linkPath_) == target_)
        unlink(linkPath_.c_str());
    linkPath_.clear();
    target_.clear();
}
