// The ports as a POSIX system shows them: sysfs, /dev/serial/by-id and the announced virtual ports.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "link/port_discovery.h"
#include "link/posix_ports.h"

namespace fs = std::filesystem;

namespace {

// The most entries taken from one directory: far more than any computer has ports.
constexpr int kMaxEntries = 4096;
// How far up from a tty's device the USB device that carries it may sit (port, interface,
// device, with a hub's levels to spare).
constexpr int kMaxLevelsToUsbDevice = 6;

// One sysfs attribute: a short line of text, read with a bound.
std::string readAttribute(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char buffer[256];
    in.read(buffer, sizeof buffer);
    std::string text(buffer, static_cast<std::size_t>(in.gcount()));
    const std::size_t end = text.find('\n');
    return end == std::string::npos ? text : text.substr(0, end);
}

// The USB device (the directory with idVendor) above a tty's device, or an empty path.
fs::path usbDeviceOf(const fs::path& ttyClassEntry, const fs::path& sysRoot)
{
    std::error_code error;
    fs::path at = fs::canonical(ttyClassEntry / "device", error);
    const fs::path top = fs::canonical(sysRoot, error);
    if (at.empty() || top.empty())
        return {};
    for (int level = 0; level <= kMaxLevelsToUsbDevice && at != top && at.has_parent_path(); ++level) {
        if (fs::exists(at / "idVendor", error))
            return at;
        at = at.parent_path();
    }
    return {};
}

wxString usbDescription(const fs::path& usb)
{
    wxString text = printableName(readAttribute(usb / "product"));
    if (text.empty())
        text = "USB serial adapter " + printableName(readAttribute(usb / "idVendor"), 4) + ":" +
               printableName(readAttribute(usb / "idProduct"), 4);
    wxString details;
    for (const char* attribute : {"manufacturer", "serial"}) {
        const wxString value = printableName(readAttribute(usb / attribute));
        if (!value.empty())
            details += (details.empty() ? "" : ", ") + value;
    }
    return details.empty() ? text : text + " (" + details + ")";
}

// The description of a real device: the USB adapter it belongs to, or a port of the computer's own.
wxString ttyDescription(const fs::path& sysRoot, const wxString& devicePath)
{
    const fs::path entry = sysRoot / "class/tty" / devicePath.AfterLast('/').utf8_string();
    const fs::path usb = usbDeviceOf(entry, sysRoot);
    return usb.empty() ? wxString("built-in serial port") : usbDescription(usb);
}

// "/dev/..." for a path under the scan root.
wxString underRoot(const fs::path& path, const fs::path& root)
{
    const fs::path relative = path.lexically_relative(root);
    if (relative.empty() || *relative.begin() == "..")
        return {};
    return wxString::FromUTF8(("/" / relative).string());
}

// The stable names the device manager makes for adapters, each described as the port it names.
void addStableNames(const fs::path& root, std::vector<SerialPortEntry>& ports)
{
    const fs::path directory = root / "dev/serial/by-id";
    std::error_code error;
    int taken = 0;
    const std::size_t realCount = ports.size();
    for (fs::directory_iterator it(directory, error), end; !error && it != end && ++taken <= kMaxEntries;
         it.increment(error)) {
        const fs::directory_entry& link = *it;
        std::error_code ignored;
        if (!link.is_symlink(ignored) || !fs::exists(link.path(), ignored))
            continue;
        const fs::path target = (directory / fs::read_symlink(link.path(), ignored)).lexically_normal();
        const wxString device = underRoot(target, root);
        const wxString path = underRoot(link.path(), root);
        if (device.empty() || path.empty())
            continue;
        const auto named = std::find_if(ports.begin(), ports.begin() + static_cast<long>(realCount),
                                        [&](const SerialPortEntry& port) { return port.path == device; });
        wxString description = "same port as " + device;
        if (named != ports.begin() + static_cast<long>(realCount) && !named->description.empty())
            description += ": " + named->description;
        ports.push_back({path, description});
    }
}

} // namespace

std::vector<SerialPortEntry> scanSerialPorts(const PortScanPlaces& places)
{
    const fs::path root(places.root);
    const fs::path sysRoot = root / "sys";
    std::vector<SerialPortEntry> ports;
    for (const wxString& path : listRealSerialDevices((sysRoot / "class/tty").string()))
        ports.push_back({path, ttyDescription(sysRoot, path)});
    addStableNames(root, ports);
    const std::string announced = places.virtualPorts.empty() ? virtualPortDirectory() : places.virtualPorts;
    for (const wxString& path : listVirtualSerialPorts(announced)) {
        std::error_code ignored;
        const fs::path target = fs::read_symlink(path.utf8_string(), ignored);
        ports.push_back({path, "virtual port (" + printableName(target.string(), 255) + ")"});
    }
    std::sort(ports.begin(), ports.end(),
              [](const SerialPortEntry& a, const SerialPortEntry& b) { return a.path.compare(b.path) < 0; });
    return ports;
}
