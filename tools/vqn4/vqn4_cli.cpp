#include "vqn4_cli.h"

#include <new>

#include "commands.h"
#include "common/app_globals.h"
#include "common/interruption.h"

namespace {

struct CommandSpec {
    std::string name;  // "write", "package create"
    std::string usage; // after "vqn4 "
    std::string about;
    std::vector<OptionSpec> options;
    size_t minWords;
    size_t maxWords;
    int (*run)(Invocation&);
};

const OptionSpec kPort{"port", 'p', "DEV",
                       "serial port of the router (see 'vqn4 ports'); sim or sim:NAME: a simulated router"};
const OptionSpec kYes{"yes", 'y', "", "answer Yes to every question"};
const OptionSpec kAcceptErrors{"accept-errors", 0, "",
                               "keep a configuration with items in error, those items at their defaults"};
const OptionSpec kOutput{"output", 'o', "FILE", "write the configuration to FILE instead of standard output"};
const OptionSpec kOverwrite{"overwrite", 0, "", "replace FILE when it exists"};

const std::vector<OptionSpec> kGlobalOptions = {
    {"help", 'h', "", "show this help and exit"},
    {"verbose", 'v', "", "show the procedure log"},
    {"quiet", 'q', "", "show only errors"},
    {"engineering", 'e', "", "engineering mode: the procedures' extra log lines (implies --verbose)"},
};

const std::vector<CommandSpec>& commands()
{
    static const std::vector<CommandSpec> table = {
        {"ports", "ports",
         "Lists the serial ports the window's Port menu offers, one a line: the path, a tab and what\n"
         "the system knows of the port (USB adapters: product, maker, serial number). The last line is\n"
         "the simulated router, which a device command starts for itself when given --port sim.",
         {}, 0, 0, runPorts},
        {"new", "new [-o FILE]",
         "Writes a new configuration with every item at its default, as New and Save make it.",
         {kOutput, kOverwrite, kYes}, 0, 0, runNew},
        {"check", "check FILE",
         "Reads a configuration file as Open does and prints every message of the read, the checksum\n"
         "verdict and the route table's verdict with its messages. Succeeds only when Open would load\n"
         "the file without a word and its routes compile.",
         {}, 1, 1, runCheck},
        {"render", "render FILE (--router-config | --driver-script | --meta | --report)",
         "Prints on standard output the exact bytes that Write would send for the configuration in FILE\n"
         "(router configuration file, driver execution script or meta-configuration), or the HTML text of\n"
         "the printed report (UTF-8). SOURCE_DATE_EPOCH, when set, dates the generated files.",
         {{"router-config", 0, "", "the router configuration file (\\vqn4.cfg)"},
          {"driver-script", 0, "", "the driver execution script (\\vqn4.bat)"},
          {"meta", 0, "", "the meta-configuration (\\mconfig.mtb)"},
          {"report", 0, "", "the configuration report, as HTML"},
          kAcceptErrors},
         1, 1, runRender},
        {"read", "read --port DEV [-o FILE]",
         "Reads the configuration from the router, as the Read command does, and writes it as Save would.",
         {kPort, kOutput, kOverwrite,
          {"accept-checksum", 0, "", "keep a configuration whose own checksum is wrong (device error 9)"},
          kAcceptErrors, kYes},
         0, 0, runRead},
        {"write", "write --port DEV FILE",
         "Writes the configuration in FILE to the router, as the Write command does.\n"
         "SOURCE_DATE_EPOCH, when set, dates the generated files.",
         {kPort, {"accept-serial", 0, "", "write a configuration that comes from another router"}, kAcceptErrors,
          kYes},
         1, 1, runWrite},
        {"firmware", "firmware --port DEV PACKAGE",
         "Loads the firmware package and updates the router with it, as the Firmware Update window does.",
         {kPort, {"confirm", 0, "", "go ahead with the update (the confirmation question)"}, kYes}, 1, 1,
         runFirmware},
        {"package create", "package create [options] FOLDER PACKAGE",
         "Makes a firmware package from the files of FOLDER. FOLDER may hold only folders and regular files\n"
         "(a symbolic link is refused, never followed), named as the update takes them: no control\n"
         "character, '#' or ':', no blank at the end, no path longer than a request. PACKAGE is written\n"
         "beside its name and renamed into place when whole (a link is written through to its target).",
         {{"manifest", 'm', "FILE", "manifest to pack as it is (default: one listing the folder)"},
          {"description", 'd', "TEXT", "description shown before the update (at most 160 bytes)"},
          {"min", 0, "N", "lowest platform version the package suits (default 0)"},
          {"max", 0, "N", "highest platform version the package suits (default: no limit)"},
          {"device-type", 0, "N", "device type in the header (default 8, the stream router)"}},
         2, 2, runPackageCreate},
        {"package check", "package check PACKAGE",
         "Checks a firmware package as the firmware window does before it offers Write, with the same\n"
         "messages, and describes it.",
         {}, 1, 1, runPackageCheck},
    };
    return table;
}

std::vector<OptionSpec> optionsOf(const CommandSpec& command)
{
    std::vector<OptionSpec> options = command.options;
    options.insert(options.end(), kGlobalOptions.begin(), kGlobalOptions.end());
    return options;
}

std::string commandHelp(const CommandSpec& command)
{
    std::string text = "Usage: vqn4 " + command.usage + " [options]\n\n" + command.about + "\n\nOptions:\n";
    text += describeOptions(optionsOf(command));
    return text;
}

std::string programHelp()
{
    std::string text = "Usage: vqn4 COMMAND [options] [arguments]\n\n"
                       "Configures VQN4 stream routers from scripts: configuration files, the files written to a\n"
                       "router, reading and writing routers, firmware updates and firmware packages.\n\n"
                       "Commands:\n";
    for (const CommandSpec& command : commands())
        text += "  vqn4 " + command.usage + "\n";
    text += "\n'vqn4 COMMAND --help' describes a command and its options.\n"
            "Exit status: 0 success, 1 the operation failed or a question was answered No, 2 bad usage,\n"
            "130 or 143 stopped by Ctrl+C (SIGINT) or SIGTERM.\n";
    return text;
}

const CommandSpec* findCommand(const std::vector<std::string>& arguments, size_t* consumed)
{
    for (const CommandSpec& command : commands()) {
        const size_t space = command.name.find(' ');
        if (space == std::string::npos) {
            if (arguments[0] == command.name) {
                *consumed = 1;
                return &command;
            }
        } else if (arguments[0] == command.name.substr(0, space) && arguments.size() > 1 &&
                   arguments[1] == command.name.substr(space + 1)) {
            *consumed = 2;
            return &command;
        }
    }
    return nullptr;
}

int runCommand(const CommandSpec& command, const std::vector<std::string>& words, Console& console)
{
    Invocation run{console, {}};
    std::string error;
    if (!parseArguments(words, optionsOf(command), &run.arguments, &error))
        return run.usageError(wxString::FromUTF8(error + "\nTry 'vqn4 " + command.name + " --help'."));
    if (run.has("help")) {
        console.result(wxString::FromUTF8(commandHelp(command)));
        return kExitSuccess;
    }
    if (run.has("verbose") && run.has("quiet"))
        return run.usageError("give --verbose or --quiet, not both");
    const size_t count = run.arguments.words.size();
    if (count < command.minWords || count > command.maxWords)
        return run.usageError(
            wxString::FromUTF8((count < command.minWords ? "missing arguments" : "too many arguments") +
                               std::string("\nUsage: vqn4 ") + command.usage));

    console.setVerbosity(run.has("quiet") ? Console::quiet
                                          : run.has("verbose") || run.has("engineering") ? Console::verbose
                                                                                         : Console::normal);
    const bool engineeringBefore = engineeringMode;
    engineeringMode = run.has("engineering");
    int status = kExitFailure;
    try {
        status = command.run(run);
    } catch (const std::bad_alloc&) {
        run.failure("out of memory");
    }
    engineeringMode = engineeringBefore;
    // A command that an interrupt stopped ends as the signal would have ended it.
    if (status != kExitSuccess && interruptionRequested())
        return 128 + interruptionSignal();
    return status;
}

} // namespace

int runVqn4(const std::vector<std::string>& arguments, Console& console)
{
    if (arguments.empty()) {
        console.error(wxString::FromUTF8(programHelp()));
        return kExitUsage;
    }
    if (arguments[0] == "-h" || arguments[0] == "--help" || arguments[0] == "help") {
        console.result(wxString::FromUTF8(programHelp()));
        return kExitSuccess;
    }
    size_t consumed = 0;
    const CommandSpec* command = findCommand(arguments, &consumed);
    if (!command) {
        const std::string what = arguments[0] == "package" && arguments.size() > 1
                                     ? "package " + arguments[1]
                                     : arguments[0];
        console.error(wxString::FromUTF8("vqn4: unknown command '" + what + "'\nTry 'vqn4 --help'."));
        return kExitUsage;
    }
    return runCommand(*command, std::vector<std::string>(arguments.begin() + consumed, arguments.end()), console);
}
