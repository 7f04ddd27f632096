// vqn4-router-sim: plays a VQN4 router on a pseudo-terminal, so that the configuration tool can
// be tried and tested without hardware. See README.md, "Router simulator".

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>

#include <wx/cmdline.h>
#include <wx/init.h>

#include "link/serial_port.h"
#include "link/serial_ports.h"
#include "router_simulator.h"

namespace {

const wxCmdLineEntryDesc kOptions[] = {
    {wxCMD_LINE_SWITCH, "h", "help", "show this help", wxCMD_LINE_VAL_NONE, wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_OPTION, "n", "name", "name of the announced port (default router0)", wxCMD_LINE_VAL_STRING,
     0},
    {wxCMD_LINE_SWITCH, nullptr, "no-announce", "do not announce the port; only print its device",
     wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_OPTION, nullptr, "firmware", "firmware version text of the v answer", wxCMD_LINE_VAL_STRING,
     0},
    {wxCMD_LINE_OPTION, nullptr, "status", "status byte of the s answer (default 0)", wxCMD_LINE_VAL_NUMBER,
     0},
    {wxCMD_LINE_OPTION, nullptr, "serial", "serial number (default SIM001)", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_OPTION, nullptr, "channels", "channel count (default 6)", wxCMD_LINE_VAL_NUMBER, 0},
    {wxCMD_LINE_OPTION, nullptr, "platform", "platform version (default 1)", wxCMD_LINE_VAL_NUMBER, 0},
    {wxCMD_LINE_OPTION, "f", "fault",
     "a fault to commit, [CODE][#N]:KIND[=VALUE]; repeatable (see README.md)", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_SWITCH, nullptr, "paced", "pace answers like a real 115200 baud line", wxCMD_LINE_VAL_NONE,
     0},
    {wxCMD_LINE_SWITCH, "l", "log", "print every request and answer", wxCMD_LINE_VAL_NONE, 0},
    {wxCMD_LINE_PARAM, nullptr, nullptr, "directory", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};

std::mutex outputMutex;

void printLine(const std::string& line)
{
    std::lock_guard<std::mutex> lock(outputMutex);
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

bool readOptions(const wxCmdLineParser& parser, RouterSimulator::Options* options)
{
    wxString text;
    long number = 0;
    RouterIdentity& identity = options->identity;
    if (parser.Found("firmware", &text))
        identity.firmwareVersion = text.ToStdString();
    if (parser.Found("status", &number))
        identity.status = static_cast<int>(number);
    if (parser.Found("serial", &text))
        identity.serialNumber = text.ToStdString();
    if (parser.Found("channels", &number))
        identity.channels = static_cast<int>(number);
    if (parser.Found("platform", &number))
        identity.platformVersion = static_cast<int>(number);
    options->pacedLine = parser.Found("paced");
    if (parser.Found("log"))
        options->log = printLine;

    for (const wxCmdLineArg& argument : parser.GetArguments()) {
        if (argument.GetKind() != wxCMD_LINE_OPTION || argument.GetLongName() != "fault")
            continue;
        Fault fault;
        std::string error;
        if (!parseFault(argument.GetStrVal().ToStdString(), &fault, &error)) {
            std::fprintf(stderr, "vqn4-router-sim: %s\n", error.c_str());
            return false;
        }
        options->faults.push_back(fault);
    }

    options->fileDirectory = parser.GetParam(0).ToStdString();
    std::error_code error;
    std::filesystem::create_directories(options->fileDirectory, error);
    if (!std::filesystem::is_directory(options->fileDirectory)) {
        std::fprintf(stderr, "vqn4-router-sim: %s is not a directory\n", options->fileDirectory.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer toolkit(argc, argv);
    if (!toolkit.IsOk()) {
        std::fprintf(stderr, "vqn4-router-sim: could not initialise the toolkit\n");
        return 1;
    }
    wxCmdLineParser parser(kOptions, argc, argv);
    parser.SetLogo(
        "Plays a VQN4 router on a pseudo-terminal. Its files are kept in the directory (created when\n"
        "missing), device names such as \\vqn4.cfg mapped below it.\n");
    if (parser.Parse() != 0)
        return 2;
    RouterSimulator::Options options;
    if (!readOptions(parser, &options))
        return 2;

    // The answering thread inherits this mask: the signals that end the program reach sigwait()
    // below, so that the announcement is always withdrawn.
    sigset_t endings;
    sigemptyset(&endings);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&endings, signal);
    pthread_sigmask(SIG_BLOCK, &endings, nullptr);

    RouterSimulator simulator(options);
    std::string error;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "vqn4-router-sim: %s\n", error.c_str());
        return 1;
    }
    printLine("VQN4 router simulator on " + simulator.portPath());

    VirtualPortAnnouncement announcement;
    if (!parser.Found("no-announce")) {
        wxString name = "router0";
        parser.Found("name", &name);
        if (!announcement.announce(virtualPortDirectory(), name.ToStdString(), simulator.portPath(),
                                   &error)) {
            std::fprintf(stderr, "vqn4-router-sim: %s\n", error.c_str());
            return 1;
        }
        printLine("Announced as " + announcement.linkPath() + " (the tool's Settings > Port menu lists it)");
        if (announcement.linkPath().size() > RouterPort::kMaxDeviceNameLength) {
            std::fprintf(stderr,
                         "vqn4-router-sim: warning: the tool opens device names of at most %zu characters; "
                         "choose a shorter --name, or use %s directly\n",
                         RouterPort::kMaxDeviceNameLength, simulator.portPath().c_str());
        }
    }
    printLine("Router files in " + std::filesystem::absolute(options.fileDirectory).string());
    for (const Fault& fault : options.faults)
        printLine("Fault: " + describeFault(fault));
    printLine("Ctrl+C ends it.");

    int received = 0;
    sigwait(&endings, &received);
    announcement.withdraw();
    simulator.stop();
    return 0;
}
