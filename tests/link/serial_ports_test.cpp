/*
 * Tests the two sources of port names on throwaway directories: hardware terminals found in a
 * sysfs-like tree, and virtual ports published as symbolic links in a per-user directory. An
 * announcement creates a link from a port name to a device, the listing returns the links whose
 * target exists, and withdrawing or destroying the announcement removes the link again. The same
 * directory is shared by several programs, so the tests also cover name clashes, leftovers and
 * links that somebody else has put in place.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "link/serial_ports.h"
#include "support/temp_dir.h"
#include "support/wx_print.h"

namespace fs = std::filesystem;

namespace {

// Comparisons with the result are sensitive to order, so the names must be given in the sorted
// order that the listings return.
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
    if (hardware)
        fs::create_directory_symlink(sysfs.file("devices/" + name), sysfs.file(name + "/device"));
    if (uartType)
        writeFileBytes(sysfs.file(name + "/type"), uartType);
}

// Three entries must drop out: ttyS1 because its type reads 0, ttyS2 because it has no type file,
// and tty0 because it has no device link. The USB and ACM entries have no type file either and
// still count, so that check concerns the ttyS names only.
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

// Without a runtime directory the path falls back to /tmp, where the user id in the name keeps the
// directories of different users apart.
TEST(VirtualPorts, DirectoryFollowsTheRuntimeDirectory)
{
    ScopedTempHome home;
    EXPECT_EQ(virtualPortDirectory(), home.dir().file("runtime") + "/vqn4");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(virtualPortDirectory(), "/tmp/vqn4-" + std::to_string(getuid()));
}

// SetUp names the directory but does not create it: announce has to do that, and one test depends
// on its absence. The device is a plain file, which is enough for a link to it to have a live
// target.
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
    // Announced in reverse alphabetical order, so the expected list proves that the listing sorts.
    ASSERT_TRUE(second.announce(directory, "router1", device, &error)) << error;
    ASSERT_TRUE(first.announce(directory, "bench", device, &error)) << error;
    EXPECT_EQ(first.linkPath(), directory + "/bench");
    EXPECT_EQ(fs::status(directory).permissions() & fs::perms::all, fs::perms::owner_all);

    const wxArrayString expected = array({(directory + "/bench").c_str(), (directory + "/router1").c_str()});
    EXPECT_EQ(listVirtualSerialPorts(directory), expected);
    // The machine running the test may have ports of its own, so only the presence of the two
    // links and the overall order can be checked, not the whole list.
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
    // The mode that create_directories leaves depends on the umask; setting it here keeps the
    // permission check from hiding the live link.
    chmod(directory.c_str(), 0700);
    fs::create_symlink(device, directory + "/live");
    fs::create_symlink(home.dir().file("gone"), directory + "/dangling");
    writeFileBytes(directory + "/plain", "");
    EXPECT_EQ(listVirtualSerialPorts(directory), array({(directory + "/live").c_str()}));
}

// The link is live, so only the directory's mode can be what empties the list. Announcing into
// such a directory fails too, and has to give an error text.
TEST_F(VirtualPortsTest, ADirectoryOthersCanWriteToIsIgnored)
{
    fs::create_directories(directory);
    fs::create_symlink(device, directory + "/live");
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

// What decides is whether the existing link still leads somewhere. While its target exists the
// name is taken; once it dangles, the same announcement object can try again and replace it.
TEST_F(VirtualPortsTest, ANameInUseIsRefusedAndAStaleOneReplaced)
{
    VirtualPortAnnouncement running;
    std::string error;
    ASSERT_TRUE(running.announce(directory, "router0", device, &error)) << error;

    VirtualPortAnnouncement another;
    EXPECT_FALSE(another.announce(directory, "router0", device, &error));
    EXPECT_NE(error.find("already announced"), std::string::npos) << error;

    fs::remove(directory + "/router0");
    fs::create_symlink(home.dir().file("gone"), directory + "/router0"); // left by a crash
    EXPECT_TRUE(another.announce(directory, "router0", device, &error)) << error;
    EXPECT_EQ(fs::read_symlink(directory + "/router0"), device);
}

// The link is swapped for one with a different target after the announcement, so withdraw must
// look at where the link points before removing it. The new target does not exist, hence
// is_symlink, which does not follow the link.
TEST_F(VirtualPortsTest, WithdrawLeavesAnotherProgramsLinkAlone)
{
    VirtualPortAnnouncement announcement;
    std::string error;
    ASSERT_TRUE(announcement.announce(directory, "router0", device, &error)) << error;
    fs::remove(directory + "/router0");
    fs::create_symlink(home.dir().file("other"), directory + "/router0");
    announcement.withdraw();
    EXPECT_TRUE(fs::is_symlink(directory + "/router0"));
}

// A name becomes a single path component below the directory, so an empty one, a dot entry or one
// with a slash must be refused. The link path stays empty after the refusal.
TEST_F(VirtualPortsTest, BadNamesAreRefused)
{
    for (const char* name : {"", ".", "..", "a/b", "../escape"}) {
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
        VirtualPortAnnouncement announcement;
        std::string error;
        ASSERT_TRUE(announcement.announce(directory, "router0", device, &error)) << error;
    }
    EXPECT_FALSE(fs::is_symlink(directory + "/router0"));
}

} // namespace
