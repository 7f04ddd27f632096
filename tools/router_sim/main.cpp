// vqn4-router-sim: plays a VQN4 router on a pseudo-terminal, so that the configuration tool can
// be tried and tested without hardware. See README.md, "Router simulator".

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <string>

#include <wx/init.h>

#include "common/command_line.h"
#include "link/serial_port.h"
#include "link/posix_ports.h"
#include "sim/router_simulator.h"

namespace {

// The closing pair of 1s demands exactly one DIRECTORY, which readOptions() takes as words[0]
// without a check. The defaults named in these texts are set elsewhere, router0 in main(), and
// have to be kept in step.
const ProgramSyntax kSyntax = {
    "vqn4-router-sim",
    "[options] DIRECTORY",
    "Plays a VQN4 router on a pseudo-terminal. Its files are kept in DIRECTORY (created when\n"
    "missing), device names such as \\vqn4.cfg mapped below it.",
    {
        {"name", 'n', "NAME", "name of the announced port (default router0)"},
        {"no-announce", 0, "", "do not announce the port; only print its device"},
        {"firmware", 0, "TEXT", "firmware version text of the v answer"},
        {"status", 0, "N", "status byte of the s answer (default 0)"},
        {"serial", 0, "TEXT", "serial number (default SIM001)"},
        {"channels", 0, "N", "channel count (default 6)"},
        {"platform", 0, "N", "platform version (default 1)"},
        {"fault", 'f', "FAULT", "a fault to commit, [CODE][#N]:KIND[=VALUE]; repeatable (see README.md)"},
        {"paced", 0, "", "pace answers like a real 115200 baud line"},
        {"log", 'l', "", "print every request and answer"},
    },
    1,
    1,
};

// Keeps lines whole when the main thread and the simulator's log callback print at the same time.
std::mutex outputMutex;

void printLine(const std::string& line)
{
    std::lock_guard<std::mutex> lock(outputMutex);
    std::printf("%s\n", line.c_str());
    // Standard output is buffered in blocks when it goes to a pipe or file; without the flush a
    // script waiting for the port's name would not see it while the simulator runs.
    std::fflush(stdout);
}

// A number option; absent leaves value as it is.
bool readNumber(const Arguments& arguments, const char* name, int* value)
{
    if (!arguments.has(name))
        return true;
    long long number = 0;
    // The bounds are those of a 32-bit int, so the narrowing below cannot change the number.
    if (!parseInteger(arguments.value(name), -0x80000000LL, 0x7FFFFFFFLL, &number)) {
        std::fprintf(stderr, "vqn4-router-sim: --%s is not a number\nTry 'vqn4-router-sim --help'.\n", name);
        return false;
    }
    *value = static_cast<int>(number);
    return true;
}

// Fills the options from the command line and returns false once a message has been printed, which
// main() turns into a usage error. The directory comes last, so a bad number or fault creates no
// folder.
bool readOptions(const Arguments& arguments, RouterSimulator::Options* options)
{
    // A reference into the caller's options: fields whose option is absent keep the defaults they
    // were built with.
    RouterIdentity& identity = options->identity;
    if (arguments.has("firmware"))
        identity.firmwareVersion = arguments.value("firmware");
    if (arguments.has("serial"))
        identity.serialNumber = arguments.value("serial");
    if (!readNumber(arguments, "status", &identity.status) || !readNumber(arguments, "channels", &identity.channels) ||
        !readNumber(arguments, "platform", &identity.platformVersion))
        return false;
    options->pacedLine = arguments.has("paced");
    if (arguments.has("log"))
        options->log = printLine;

    // Faults are kept in the order given, and the first one that does not parse ends the reading.
    for (const std::string& written : arguments.values("fault")) {
        Fault fault;
        std::string error;
        if (!parseFault(written, &fault, &error)) {
            std::fprintf(stderr, "vqn4-router-sim: %s\n", error.c_str());
            return false;
        }
        options->faults.push_back(fault);
    }

    options->fileDirectory = arguments.words[0];
    std::error_code error;
    // The error is not looked at, because the test below decides: it accepts a folder that was
    // already there and catches both a failed creation and a plain file of that name.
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
    Arguments arguments;
    const int status = parseProgramArguments(kSyntax, std::vector<std::string>(argv + 1, argv + argc), &arguments,
                                             std::cout, std::cerr);
    if (status >= 0)
        return status;
    RouterSimulator::Options options;
    if (!readOptions(arguments, &options))
        return kExitUsageError;

    // The answering thread inherits this mask: the signals that end the program reach sigwait()
    // below, so that the announcement is always withdrawn.
    sigset_t endings;
    sigemptyset(&endings);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&endings, signal);
    // Has to come before simulator.start(), since a thread takes its mask from its creator at
    // birth. A signal that arrives during the start stays pending, and sigwait() picks it up at
    // once.
    pthread_sigmask(SIG_BLOCK, &endings, nullptr);

    RouterSimulator simulator(options);
    std::string error;
    if (!simulator.start(&error)) {
        std::fprintf(stderr, "vqn4-router-sim: %s\n", error.c_str());
        return 1;
    }
    // Printed before the announcement, so the device path is known even with --no-announce or when
    // announcing fails.
    printLine("VQN4 router simulator on " + simulator.portPath());

    // Declared after the simulator and therefore destroyed before it, on the early return as well.
    VirtualPortAnnouncement announcement;
    if (!arguments.has("no-announce")) {
        const std::string name = arguments.has("name") ? arguments.value("name") : std::string("router0");
        if (!announcement.announce(virtualPortDirectory(), name, simulator.portPath(),
                                   &error)) {
            std::fprintf(stderr, "vqn4-router-sim: %s\n", error.c_str());
            return 1;
        }
        printLine("Announced as " + announcement.linkPath() + " (the tool's Settings > Port menu lists it)");
        // Only a warning: the simulator keeps running, and its own device path can be used instead
        // of the link. A link path of exactly the maximum length passes.
        if (announcement.linkPath().size() > RouterPort::kMaxDeviceNameLength) {
            std::fprintf(stderr,
                         "vqn4-router-sim: warning: the tool opens device names of at most %zu characters; "
                         "choose a shorter --name, or use %s directly\n",
                         RouterPort::kMaxDeviceNameLength, simulator.portPath().c_str());
        }
    }
    // Made absolute, so that the line still tells where the files are when DIRECTORY was given
    // relative to the current folder.
    printLine("Router files in " + std::filesystem::absolute(options.fileDirectory).string());
    // Describes each fault as it was parsed, so a user can see how the written form was
    // understood.
    for (const Fault& fault : options.faults)
        printLine("Fault: " + describeFault(fault));
    printLine("Ctrl+C ends it.");

    int received = 0;
    // The main thread sleeps here while the simulator answers on its own thread. Any of the three
    // blocked signals wakes it, and which one came makes no difference to what follows.
    sigwait(&endings, &received);
    // Withdrawn before the simulator stops, so the announced name does not outlast the router
    // behind it.
    announcement.withdraw();
    simulator.stop();
    return 0;
}
