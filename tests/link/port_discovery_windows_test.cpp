#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "link/port_discovery.h"
#include "support/wx_print.h"

// The COM ports as Windows lists them: the values of a registry key, in natural order.

namespace {

// A key of the current user's, made for one test and removed with its values: the list as the
// system would keep it under HKEY_LOCAL_MACHINE.
class ListKey {
public:
    explicit ListKey(const std::wstring& path) : path_(path)
    {
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
        RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    }
    ~ListKey()
    {
        RegCloseKey(key_);
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    }
    ListKey(const ListKey&) = delete;
    ListKey& operator=(const ListKey&) = delete;

    bool isOpen() const { return key_ != nullptr; }
    void add(const std::wstring& value, const std::wstring& port)
    {
        RegSetValueExW(key_, value.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(port.c_str()),
                       static_cast<DWORD>((port.size() + 1) * sizeof(wchar_t)));
    }
    void addNumber(const std::wstring& value, DWORD number)
    {
        RegSetValueExW(key_, value.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    }

private:
    std::wstring path_;
    HKEY key_ = nullptr;
};

std::vector<std::string> paths(const std::vector<SerialPortEntry>& ports)
{
    std::vector<std::string> result;
    for (const SerialPortEntry& port : ports)
        result.push_back(port.path.utf8_string());
    return result;
}

TEST(WindowsPortScan, PortsOfTheListInNaturalOrderOnce)
{
    ListKey list(L"Software\\vqn4-tests\\SERIALCOMM");
    ASSERT_TRUE(list.isOpen());
    list.add(L"\\Device\\Serial9", L"COM10");
    list.add(L"\\Device\\Serial1", L"COM2");
    list.add(L"\\Device\\VCP0", L"COM9");
    list.add(L"\\Device\\Serial0", L"COM1");
    list.add(L"\\Device\\Copy", L"COM9");                // one port under two drivers' names
    list.add(L"\\Device\\Long", std::wstring(300, L'C')); // longer than any port name: left out
    list.add(L"\\Device\\Empty", L"");
    list.addNumber(L"\\Device\\Number", 3);               // not a name at all
    list.add(L"\\Device\\Serial3", L"COM3\x1b[2J");       // control characters dropped

    PortScanPlaces places;
    places.serialCommKey = "HKCU\\Software\\vqn4-tests\\SERIALCOMM";
    EXPECT_EQ(paths(scanSerialPorts(places)),
              (std::vector<std::string>{"COM1", "COM2", "COM3[2J", "COM9", "COM10"}));
}

TEST(WindowsPortScan, NoListNoPorts)
{
    PortScanPlaces places;
    places.serialCommKey = "HKCU\\Software\\vqn4-tests\\no such key";
    EXPECT_TRUE(scanSerialPorts(places).empty());
}

} // namespace
