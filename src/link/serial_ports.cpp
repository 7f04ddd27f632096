#include "link/serial_ports.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Legacy 8250 ports that exist only as driver slots report UART type 0.
bool isPhantomLegacyPort(const fs::path& entry)
{
    if (entry.filename().string().rfind("ttyS", 0) != 0)
        return false;
    std::ifstream type(entry / "type");
    int uart = 0;
    return !(type >> uart) || uart == 0;
}

} // namespace

wxArrayString listSystemSerialPorts()
{
    wxArrayString ports;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/sys/class/tty", error)) {
        std::error_code ignored;
        if (!fs::exists(entry.path() / "device", ignored))
            continue;
        if (isPhantomLegacyPort(entry.path()))
            continue;
        ports.Add("/dev/" + entry.path().filename().string());
    }
    ports.Sort();
    return ports;
}
