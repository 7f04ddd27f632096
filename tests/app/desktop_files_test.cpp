// What the desktop sees of the window program without opening a window: its command line
// without a display, its menu entry, the type of its configuration files, and the one product
// name of the title, the About box, the desktop entry, the README and the manual pages.

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "common/product.h"
#include "support/temp_dir.h"
#include "tools/program_run.h"

namespace
{

const std::string kSource = VQN4_SOURCE_DIR;
const std::string kMimeType = "application/x-vqn4-config";

// No display at all: the window toolkit could not start.
const std::map<std::string, std::string> kNoDisplay = {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};

// A program of the system, found as a shell would find it (empty when it is not installed).
std::string installed(const std::string& name)
{
    std::istringstream path(getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
    for (std::string folder; std::getline(path, folder, ':');) {
        const std::filesystem::path candidate = std::filesystem::path(folder) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    ADD_FAILURE() << name << " is not installed (scripts/deps.sh installs it)";
    return name;
}

std::string sourceFile(const std::string& name)
{
    return readFileBytes(kSource + "/" + name);
}

// The value of "key=" in a desktop entry.
std::string entryValue(const std::string& entry, const std::string& key)
{
    std::istringstream lines(entry);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return "<" + key + " missing>";
}

TEST(WindowProgram, HelpAndVersionNeedNoDisplay)
{
    for (const char* help : {"--help", "-h", "-?"}) {
        SCOPED_TRACE(help);
        const ProgramRun run = runProgram(VQN4_CONFIG_PROGRAM, {help}, kNoDisplay, 20000);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.rfind("Usage: vqn4-config [-h] [-?] [-e] [--verbose] [--version] [FILE.mtb]\n", 0),
                  0u)
            << run.out;
        for (const char* line :
             {"  -e, --engineering\tenable engineering mode features, WARNING: not for normal use.\n",
              "  --verbose        \tgenerate verbose log messages\n",
              "  --version        \tshow the version and exit\n"})
            EXPECT_NE(run.out.find(line), std::string::npos) << line;
        EXPECT_EQ(run.err, "");
    }
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--version"}, std::vector<std::string>{"-e", "--version", "plant.mtb"}}) {
        SCOPED_TRACE(arguments.front());
        const ProgramRun run = runProgram(VQN4_CONFIG_PROGRAM, arguments, kNoDisplay, 20000);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "vqn4-config (VQN4 Stream Router Configuration Programmer) 2.0.0\n");
        EXPECT_EQ(run.err, "");
    }
}

TEST(WindowProgram, DesktopEntryOpensConfigurationFiles)
{
    const std::string entry = sourceFile("data/vqn4-config.desktop");
    EXPECT_EQ(entryValue(entry, "Name"), kProductName);
    EXPECT_EQ(entryValue(entry, "Exec"), "vqn4-config %f") << "a double-clicked file reaches the program";
    EXPECT_EQ(entryValue(entry, "MimeType"), kMimeType + ";");
    const ProgramRun check =
        runProgram(installed("desktop-file-validate"), {kSource + "/data/vqn4-config.desktop"});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(check.out + check.err, "");
}

// The type as a desktop resolves it once installed: by the header a saved file starts with, and
// by the extension of a file edited by hand.
TEST(WindowProgram, ConfigurationFilesHaveTheirOwnType)
{
    TempDir dir;
    const std::string mime = dir.file("mime");
    const std::string packages = mime + "/packages";
    std::filesystem::create_directories(packages);
    writeFileBytes(packages + "/vqn4-config.xml", sourceFile("data/vqn4-config.xml"));
    const ProgramRun update = runProgram(installed("update-mime-database"), {mime});
    ASSERT_EQ(update.status, 0) << update.err;

    writeFileBytes(dir.file("saved"), sourceFile("data/examples/slip-bridge.mtb"));
    writeFileBytes(dir.file("by-hand.mtb"), "Description=typed\nChannelCount=6\n");
    writeFileBytes(dir.file("notes.txt"), "Description=typed\n");
    const struct {
        const char* file;
        std::string type;
    } cases[] = {{"saved", kMimeType}, {"by-hand.mtb", kMimeType}, {"notes.txt", "text/plain"}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.file);
        const ProgramRun info =
            runProgram(installed("gio"), {"info", "-a", "standard::content-type", dir.file(row.file)},
                       {{"XDG_DATA_DIRS", dir.path() + ":/usr/share"}, {"XDG_DATA_HOME", dir.path()}});
        ASSERT_EQ(info.status, 0) << info.err;
        EXPECT_NE(info.out.find("standard::content-type: " + row.type + "\n"), std::string::npos) << info.out;
    }
}

// The text between <tag> and </tag> of every such element, in order.
std::vector<std::string> elements(const std::string& xml, const std::string& tag)
{
    std::vector<std::string> found;
    const std::string open = "<" + tag + ">";
    const std::string close = "</" + tag + ">";
    for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
        const size_t start = at + open.size();
        found.push_back(xml.substr(start, xml.find(close, start) - start));
    }
    return found;
}

// A software centre finds the program by its metainfo: it passes the validator, names the
// program, its menu entry and the file type it opens as they are, and shows pictures that exist.
TEST(WindowProgram, SoftwareCentreEntryDescribesTheProgram)
{
    const std::string file = kSource + "/data/vqn4-config.metainfo.xml";
    const ProgramRun check = runProgram(installed("appstreamcli"), {"validate", "--no-net", "--pedantic", file});
    EXPECT_EQ(check.status, 0) << check.out << check.err;
    EXPECT_EQ(check.out.find("W: "), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("E: "), std::string::npos) << check.out;

    const std::string metainfo = sourceFile("data/vqn4-config.metainfo.xml");
    EXPECT_EQ(elements(metainfo, "name"), std::vector<std::string>{kProductName});
    EXPECT_NE(metainfo.find("<launchable type=\"desktop-id\">vqn4-config.desktop</launchable>"), std::string::npos);
    EXPECT_EQ(elements(metainfo, "mediatype"), std::vector<std::string>{kMimeType});
    EXPECT_NE(metainfo.find("<release version=\"" + std::string(VQN4_PROJECT_VERSION) + "\""), std::string::npos)
        << "the newest release is the project's version";
    const std::vector<std::string> images = elements(metainfo, "image");
    EXPECT_EQ(images.size(), 3u);
    for (const std::string& image : images) {
        SCOPED_TRACE(image);
        const std::string name = image.substr(image.rfind('/') + 1);
        EXPECT_TRUE(std::filesystem::is_regular_file(kSource + "/docs/screenshots/" + name))
            << "each picture is one of docs/screenshots";
    }
}

TEST(WindowProgram, OneProductNameAndVersionEverywhere)
{
    EXPECT_STREQ(kProductName, "VQN4 Stream Router Configuration Programmer");
    EXPECT_EQ(sourceFile("README.md").rfind(std::string("# ") + kProductName + "\n", 0), 0u);
    for (const char* page : {"docs/vqn4-config.1", "docs/vqn4.1", "docs/vqn4-pack.1", "docs/vqn4-router-sim.1"}) {
        SCOPED_TRACE(page);
        const std::string text = sourceFile(page);
        const std::string header = text.substr(0, text.find('\n'));
        EXPECT_NE(header.find(std::string("\"") + kProductName + "\""), std::string::npos) << header;
        EXPECT_NE(header.find("\"vqn4 " + std::string(VQN4_PROJECT_VERSION) + "\""), std::string::npos)
            << header;
    }
    EXPECT_EQ(productVersion(), VQN4_PROJECT_VERSION) << "the version the About box shows is the project's";
}

} // namespace
