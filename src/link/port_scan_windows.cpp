// The ports as Windows lists them: the registry key HARDWARE\DEVICEMAP\SERIALCOMM, whose values'
// data are the port names, each described by the device manager's name for it where it has one.

#include <algorithm>
#include <map>
#include <string>

#include <windows.h>
#include <initguid.h>
#include <devguid.h>
#include <setupapi.h>

#include "link/port_discovery.h"

namespace {

// Far more than any computer has ports; a name or a description longer than this is cut.
constexpr DWORD kMaxPorts = 4096;
constexpr DWORD kMaxText = 256;

wxString shown(const wchar_t* text)
{
    return printableName(wxString(text).utf8_string(), kMaxText);
}

// A string value of a key, or "" when it is none.
wxString stringValue(HKEY key, const wchar_t* name)
{
    wchar_t text[kMaxText + 1] = {};
    DWORD type = 0;
    DWORD size = kMaxText * sizeof(wchar_t);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return shown(text);
}

// The device manager's names of the ports it knows, by port name: "COM3" -> "USB Serial Port (COM3)".
std::map<wxString, wxString> friendlyNames()
{
    std::map<wxString, wxString> names;
    const HDEVINFO devices = SetupDiGetClassDevsW(&GUID_DEVCLASS_PORTS, nullptr, nullptr, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE)
        return names;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; index < kMaxPorts && SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        const HKEY key = SetupDiOpenDevRegKey(devices, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE)
            continue;
        const wxString port = stringValue(key, L"PortName");
        RegCloseKey(key);
        wchar_t friendly[kMaxText + 1] = {};
        DWORD type = 0;
        if (!port.empty() &&
            SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME, &type,
                                              reinterpret_cast<BYTE*>(friendly), kMaxText * sizeof(wchar_t),
                                              nullptr) &&
            type == REG_SZ)
            names[port] = shown(friendly);
    }
    SetupDiDestroyDeviceInfoList(devices);
    return names;
}

// Opens the key of the list for reading: under HKEY_LOCAL_MACHINE, or under HKEY_CURRENT_USER for
// a name that begins with "HKCU\\".
HKEY openListKey(const std::string& name)
{
    const std::string user = "HKCU\\";
    const bool underUser = name.rfind(user, 0) == 0;
    const wxString path = wxString::FromUTF8(underUser ? name.substr(user.size()) : name);
    HKEY key = nullptr;
    if (RegOpenKeyExW(underUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, path.wc_str(), 0, KEY_READ, &key) !=
        ERROR_SUCCESS)
        return nullptr;
    return key;
}

} // namespace

std::vector<SerialPortEntry> scanSerialPorts(const PortScanPlaces& places)
{
    std::vector<SerialPortEntry> ports;
    const HKEY key = openListKey(places.serialCommKey);
    if (!key)
        return ports;
    const std::map<wxString, wxString> names = friendlyNames();
    for (DWORD index = 0; index < kMaxPorts; ++index) {
        wchar_t value[kMaxText + 1] = {};
        DWORD valueLength = kMaxText;
        wchar_t port[kMaxText + 1] = {};
        DWORD size = kMaxText * sizeof(wchar_t);
        DWORD type = 0;
        const LONG found =
            RegEnumValueW(key, index, value, &valueLength, nullptr, &type, reinterpret_cast<BYTE*>(port), &size);
        if (found == ERROR_NO_MORE_ITEMS)
            break;
        const wxString path = found == ERROR_SUCCESS && type == REG_SZ ? shown(port) : wxString();
        if (path.empty())
            continue;
        const auto name = names.find(path);
        ports.push_back({path, name == names.end() ? wxString() : name->second});
    }
    RegCloseKey(key);
    std::sort(ports.begin(), ports.end(),
              [](const SerialPortEntry& a, const SerialPortEntry& b) { return naturalLess(a.path, b.path); });
    ports.erase(std::unique(ports.begin(), ports.end(),
                            [](const SerialPortEntry& a, const SerialPortEntry& b) { return a.path == b.path; }),
                ports.end());
    return ports;
}
