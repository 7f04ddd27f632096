/*
 * Runs the port search against file trees built in temporary folders, and announces virtual ports
 * as symbolic links that the listing functions read back. Tests steer the search through its
 * arguments: a class directory, a PortScanPlaces or a directory of links. listSystemSerialPorts
 * takes no path, so tests calling it redirect the runtime directory with ScopedTempHome and look
 * for their own entries among the machine's. An announcement holds its name until it is withdrawn
 * or its object or program ends, so scopes and call order decide what is listed.
 */
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "link/port_discovery.h"
#include "link/posix_ports.h"
#include "support/holding_process.h"
#include "support/temp_dir.h"
#include "support/wx_print.h"

namespace fs = std::filesystem;

namespace {

wxArrayString array(std::initializer_list<const char*> names)
{
    wxArrayString result;
    for (const char* name : names)
        result.Add(name);
    return result;
}

// A tty class directory as the kernel shows it: device links where hardware stands behind.
void addTty(const TempDir& sysfs, const std::string& name, bool hardware, const char* uartType = nullptr)
{
    fs::create_directories(sysfs.file(name));
    if (hardware)
        fs::create_directories(sysfs.file("devices/" + name));
    // This link marks a terminal as hardware: tty0 gets none and is not listed. The target is
    // created first so that the link resolves.
    if (hardware)
        fs::create_directory_symlink(sysfs.file("devices/" + name), sysfs.file(name + "/device"));
    if (uartType)
        writeFileBytes(sysfs.file(name + "/type"), uartType);
}

// Of the ttyS ports just the one with a non-zero type counts; 0 and a missing type file both drop
// the port. USB and ACM names need no type. The result is in name order, not the order of
// creation.
TEST(RealSerialDevices, HardwareBackedTerminalsWithoutPhantomLegacyPorts)
{
    TempDir sysfs;
    addTty(sysfs, "ttyUSB0", true);
    addTty(sysfs, "ttyS0", true, "4\n");
    addTty(sysfs, "ttyS1", true, "0\n");
    addTty(sysfs, "ttyS2", true);
    addTty(sysfs, "tty0", false);
    addTty(sysfs, "ttyACM1", true);
    EXPECT_EQ(listRealSerialDevices(sysfs.path()), array({"/dev/ttyACM1", "/dev/ttyS0", "/dev/ttyUSB0"}));
}

TEST(RealSerialDevices, NoSysfsNoPorts)
{
    EXPECT_TRUE(listRealSerialDevices("/nonexistent/tty").empty());
}

// A computer as sysfs and the device manager show it: a USB adapter (an FTDI cable, reached from
// its tty through the usb-serial port and the interface), a built-in UART, a phantom legacy slot,
// a virtual console, and the stable name the device manager made for the adapter.
class FakeSystem {
public:
    FakeSystem()
    {
        // The tty's device link names the port directory; the interface lies one level above it,
        // and the USB device with its vendor, product and serial two levels above. The files end
        // in a newline as in sysfs, and labels must show the text without it.
        const std::string usb = "sys/devices/pci0000:00/0000:00:14.0/usb1/1-2";
        fs::create_directories(root.file(usb + "/1-2:1.0/ttyUSB0/tty/ttyUSB0"));
        writeFileBytes(root.file(usb + "/idVendor"), "0403\n");
        writeFileBytes(root.file(usb + "/idProduct"), "6001\n");
        writeFileBytes(root.file(usb + "/product"), "FT232R USB UART\n");
        writeFileBytes(root.file(usb + "/manufacturer"), "FTDI\n");
        writeFileBytes(root.file(usb + "/serial"), "A9J1X2\n");
        writeFileBytes(root.file(usb + "/1-2:1.0/bInterfaceNumber"), "00\n");
        addClassEntry("ttyUSB0", usb + "/1-2:1.0/ttyUSB0");

        fs::create_directories(root.file("sys/devices/pnp0/00:00/tty/ttyS0"));
        addClassEntry("ttyS0", "sys/devices/pnp0/00:00", "4\n");
        fs::create_directories(root.file("sys/devices/platform/serial8250/tty/ttyS1"));
        addClassEntry("ttyS1", "sys/devices/platform/serial8250", "0\n");
        fs::create_directories(root.file("sys/class/tty/tty1"));

        fs::create_directories(root.file("dev/serial/by-id"));
        // An empty file is enough as target for the by-id link, which is relative and so stays
        // inside the root. ttyS0 gets no file under dev and is still found through its class
        // entry.
        writeFileBytes(root.file("dev/ttyUSB0"), "");
        fs::create_symlink("../../ttyUSB0", root.file("dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9J1X2-if00-port0"));
        fs::create_symlink("../../ttyUSB9", root.file("dev/serial/by-id/usb-gone-if00-port0")); // stale
    }

    // virtualPorts names a directory that does not exist. At its default the scan would also read
    // the user's virtual port directory, as the virtual port test below relies on, and ports
    // announced there would disturb the expected lists.
    PortScanPlaces places() const
    {
        PortScanPlaces places;
        places.root = root.path();
        places.virtualPorts = root.file("no-virtual-ports");
        return places;
    }

    TempDir root;

private:
    void addClassEntry(const std::string& name, const std::string& device, const char* type = nullptr)
    {
        fs::create_directories(root.file("sys/class/tty/" + name));
        // The target is relative to the directory holding the link, as in sysfs: ttyS0 gets
        // ../../../devices/pnp0/00:00. The class entry must exist first, because the link lies in
        // it.
        fs::create_directory_symlink(fs::relative(root.file(device), root.file("sys/class/tty/" + name)),
                                     root.file("sys/class/tty/" + name + "/device"));
        if (type)
            writeFileBytes(root.file("sys/class/tty/" + name + "/type"), type);
    }
};

TEST(PortScan, LabelsEachPortWithWhatTheSystemKnows)
{
    FakeSystem system;
    const std::vector<SerialPortEntry> ports = scanSerialPorts(system.places());
    std::vector<std::string> labels;
    for (const SerialPortEntry& port : ports)
        labels.push_back(portLabel(port).utf8_string());
    EXPECT_EQ(labels, (std::vector<std::string>{
                          "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A9J1X2-if00-port0 — same port as "
                          "/dev/ttyUSB0: FT232R USB UART (FTDI, A9J1X2)",
                          "/dev/ttyS0 — built-in serial port",
                          "/dev/ttyUSB0 — FT232R USB UART (FTDI, A9J1X2)",
                      }));
}

TEST(PortScan, WhatAnAdapterSaysOfItselfIsShownTamed)
{
    FakeSystem system;
    const std::string usb = "sys/devices/pci0000:00/0000:00:14.0/usb1/1-2";
    fs::remove(system.root.file(usb + "/product"));
    writeFileBytes(system.root.file(usb + "/manufacturer"), "Evil\x1b[2J\tCorp" + std::string(500, 'x') + "\n");
    fs::remove(system.root.file(usb + "/serial"));
    const std::vector<SerialPortEntry> ports = scanSerialPorts(system.places());
    ASSERT_EQ(ports.size(), 3u);
    EXPECT_EQ(ports[2].path, "/dev/ttyUSB0");
    // The escape and the tab are dropped, which leaves the 11 characters Evil[2JCorp, and 53 of
    // the 500 x bring the text to its limit of 64. Without a product the two id numbers take its
    // place; without a serial the brackets hold the maker alone.
    EXPECT_EQ(ports[2].description, "USB serial adapter 0403:6001 (Evil[2JCorp" + std::string(53, 'x') + ")");
}

TEST(PortScan, VirtualPortsAreDescribedByTheirDevice)
{
    ScopedTempHome home;
    writeFileBytes(home.dir().file("device"), "");
    VirtualPortAnnouncement announcement;
    std::string error;
    ASSERT_TRUE(announcement.announce(virtualPortDirectory(), "bench", home.dir().file("device"), &error)) << error;
    PortScanPlaces places;
    places.root = home.dir().file("empty-root");
    const std::vector<SerialPortEntry> ports = scanSerialPorts(places);
    ASSERT_EQ(ports.size(), 1u);
    EXPECT_EQ(portLabel(ports[0]),
              wxString::FromUTF8(announcement.linkPath() + " — virtual port (" + home.dir().file("device") + ")"));
    // This call searches the real machine as well, so the test looks for its entry instead of
    // comparing the list.
    EXPECT_NE(listSystemSerialPorts().Index(wxString::FromUTF8(announcement.linkPath())), wxNOT_FOUND);
}

TEST(VirtualPorts, DirectoryFollowsTheRuntimeDirectory)
{
    ScopedTempHome home;
    EXPECT_EQ(virtualPortDirectory(), home.dir().file("runtime") + "/vqn4");
    // The variable is read again on the next call, so the change takes effect at once. The
    // fallback carries the user id, which keeps users apart in the shared /tmp.
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(virtualPortDirectory(), "/tmp/vqn4-" + std::to_string(getuid()));
}

// SetUp works out the directory's path but does not create it: announce or the test itself does,
// and the test without a directory depends on that. The device must be a real file, as links
// without a live target are not listed.
class VirtualPortsTest : public testing::Test {
protected:
    void SetUp() override
    {
        directory = home.dir().file("runtime/vqn4");
        device = home.dir().file("device");
        writeFileBytes(device, "");
    }

    ScopedTempHome home;
    std::string directory;
    std::string device; // stands for a terminal device
};

TEST_F(VirtualPortsTest, AnnouncedPortsAreListedByTheirLinkPath)
{
    VirtualPortAnnouncement first;
    VirtualPortAnnouncement second;
    std::string error;
    ASSERT_TRUE(second.announce(directory, "router1", device, &error)) << error;
    ASSERT_TRUE(first.announce(directory, "bench", device, &error)) << error;
    EXPECT_EQ(first.linkPath(), directory + "/bench");
    EXPECT_EQ(fs::status(directory).permissions() & fs::perms::all, fs::perms::owner_all);

    const wxArrayString expected = array({(directory + "/bench").c_str(), (directory + "/router1").c_str()});
    EXPECT_EQ(listVirtualSerialPorts(directory), expected);
    const wxArrayString all = listSystemSerialPorts();
    EXPECT_NE(all.Index(expected[0]), wxNOT_FOUND);
    EXPECT_NE(all.Index(expected[1]), wxNOT_FOUND);
    wxArrayString sorted = all;
    sorted.Sort();
    EXPECT_EQ(all, sorted);

    second.withdraw();
    EXPECT_FALSE(fs::is_symlink(directory + "/router1"));
    EXPECT_EQ(listVirtualSerialPorts(directory), array({(directory + "/bench").c_str()}));
}

TEST_F(VirtualPortsTest, OnlyLinksWithALiveTargetCount)
{
    fs::create_directories(directory);
    // create_directories leaves the mode to the umask, which might let the group write; setting
    // 0700 makes sure the links, not the mode, decide the result.
    chmod(directory.c_str(), 0700);
    fs::create_symlink(device, directory + "/live");
    fs::create_symlink(home.dir().file("gone"), directory + "/dangling");
    writeFileBytes(directory + "/plain", "");
    EXPECT_EQ(listVirtualSerialPorts(directory), array({(directory + "/live").c_str()}));
}

TEST_F(VirtualPortsTest, ADirectoryOthersCanWriteToIsIgnored)
{
    fs::create_directories(directory);
    fs::create_symlink(device, directory + "/live");
    // The link is sound, so the mode alone explains the empty list. chmod sets 0777 whatever the
    // umask. Announcing into such a directory fails too, with a message.
    chmod(directory.c_str(), 0777);
    EXPECT_TRUE(listVirtualSerialPorts(directory).empty());
    VirtualPortAnnouncement announcement;
    std::string error;
    EXPECT_FALSE(announcement.announce(directory, "router0", device, &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(VirtualPortsTest, NoDirectoryNoPorts)
{
    EXPECT_TRUE(listVirtualSerialPorts(directory).empty());
}

TEST_F(VirtualPortsTest, ANameInUseIsRefused)
{
    VirtualPortAnnouncement running;
    std::string error;
    ASSERT_TRUE(running.announce(directory, "router0", device, &error)) << error;

    VirtualPortAnnouncement another;
    EXPECT_FALSE(another.announce(directory, "router0", home.dir().file("other"), &error));
    // Both announcements live in this process, so the refusal works between objects and not just
    // between programs, and the process number is our own.
    EXPECT_EQ(error, directory + "/router0 is already announced by another program (process " +
                         std::to_string(getpid()) + ", it points at " + device + ")");
    EXPECT_EQ(fs::read_symlink(directory + "/router0"), device);
    EXPECT_EQ(listVirtualSerialPorts(directory), array({(directory + "/router0").c_str()}));
}

// A link made without a lock (by a program that announces in the plain way) cannot be asked
// about its program: it counts while its device exists.
TEST_F(VirtualPortsTest, ALinkWithoutALockCountsWhileItsDeviceExists)
{
    fs::create_directories(directory);
    chmod(directory.c_str(), 0700);
    fs::create_symlink(device, directory + "/bridge");
    EXPECT_EQ(listVirtualSerialPorts(directory), array({(directory + "/bridge").c_str()}));
    VirtualPortAnnouncement announcement;
    std::string error;
    EXPECT_FALSE(announcement.announce(directory, "bridge", home.dir().file("other"), &error));
    EXPECT_EQ(error,
              directory + "/bridge is already announced by another program (it points at " + device + ")");
    EXPECT_EQ(fs::read_symlink(directory + "/bridge"), device);

    fs::remove(directory + "/bridge");
    fs::create_symlink(home.dir().file("gone"), directory + "/bridge"); // its device has gone
    // With its target gone, nothing vouches for the link any more, and announce replaces it
    // instead of refusing.
    EXPECT_TRUE(announcement.announce(directory, "bridge", device, &error)) << error;
    EXPECT_EQ(fs::read_symlink(directory + "/bridge"), device);
}

// A program of its own that announces a name and ends without a word, as a kill -9 or a crash
// ends it: its link stays behind, pointing at a device that still exists.
std::function<bool()> announcing(const std::string& directory, const std::string& name, const std::string& target)
{
    // Captures by copy, because the function may run after the arguments are gone. The static
    // object outlives the call; a local one would withdraw the name on return.
    return [=] {
        static VirtualPortAnnouncement announcement; // never withdrawn by the program
        std::string error;
        return announcement.announce(directory, name, target, &error);
    };
}

TEST_F(VirtualPortsTest, AnAnnouncementLastsAsLongAsItsProgram)
{
    const std::string link = directory + "/router0";
    const std::string other = home.dir().file("other");
    writeFileBytes(other, "");
    HoldingProcess program(announcing(directory, "router0", device));
    ASSERT_TRUE(program.holds());

    VirtualPortAnnouncement another;
    std::string error;
    EXPECT_FALSE(another.announce(directory, "router0", other, &error));
    EXPECT_NE(error.find("(process " + std::to_string(program.pid()) + ", it points at " + device + ")"),
              std::string::npos)
        << error;
    EXPECT_EQ(listVirtualSerialPorts(directory), array({link.c_str()}));

    // Until now the name was refused to others and listed. Afterwards link and device are
    // unchanged, so the end of the program is what makes the difference: the name can be taken
    // over and its link is pointed at the new device.
    program.end();
    ASSERT_TRUE(fs::exists(link)) << "the link and its device stay behind";
    EXPECT_TRUE(listVirtualSerialPorts(directory).empty()) << "a port whose program has gone is not offered";
    EXPECT_TRUE(another.announce(directory, "router0", other, &error)) << error;
    EXPECT_EQ(fs::read_symlink(link), other);
    EXPECT_EQ(listVirtualSerialPorts(directory), array({link.c_str()}));

    another.withdraw();
    EXPECT_TRUE(fs::is_empty(directory)) << "neither the link nor its lock is left";
}

TEST_F(VirtualPortsTest, WithdrawLeavesAnotherProgramsLinkAlone)
{
    VirtualPortAnnouncement announcement;
    std::string error;
    ASSERT_TRUE(announcement.announce(directory, "router0", device, &error)) << error;
    // Swaps the link behind the announcement's back. The new target was never created, so the
    // check below uses is_symlink, which looks at the link itself; exists would follow it and say
    // no.
    fs::remove(directory + "/router0");
    fs::create_symlink(home.dir().file("other"), directory + "/router0");
    announcement.withdraw();
    EXPECT_TRUE(fs::is_symlink(directory + "/router0"));
}

TEST_F(VirtualPortsTest, BadNamesAreRefused)
{
    // A slash could lead out of the directory, and names that begin with a dot are refused along
    // with the empty one. linkPath stays empty, so a refused announcement names no port.
    for (const char* name : {"", ".", "..", "a/b", "../escape", ".hidden"}) {
        SCOPED_TRACE(name);
        VirtualPortAnnouncement announcement;
        std::string error;
        EXPECT_FALSE(announcement.announce(directory, name, device, &error));
        EXPECT_TRUE(announcement.linkPath().empty());
    }
}

TEST_F(VirtualPortsTest, DestructionWithdraws)
{
    {
        // The inner block ends the object before the check, while the device still exists, so the
        // link's absence is the destructor's work.
        VirtualPortAnnouncement announcement;
        std::string error;
        ASSERT_TRUE(announcement.announce(directory, "router0", device, &error)) << error;
    }
    EXPECT_FALSE(fs::is_symlink(directory + "/router0"));
}

} // namespace
