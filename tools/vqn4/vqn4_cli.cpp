/*
 * Turns the words of a command line into one subcommand call and its exit status. runVqn4 settles
 * general help, version requests and unknown names, then hands the words after the command name to
 * runCommand. That parses the options, checks the number of words, sets how much the console tells
 * and calls the function from the command table. The same table feeds the help texts and the
 * option parser, so a command is described in one place. engineeringMode is shared with the rest
 * of the program and is set for the length of one command.
 */
#include "vqn4/vqn4_cli.h"

#include <new>

#include "vqn4/commands.h"
#include "common/app_globals.h"
#include "common/product.h"
#include "common/interruption.h"

namespace {

// A row of the command table. A blank in name makes its first word a group, as in "route add".
// options lists only the command's own options; optionsOf adds the global ones.
struct CommandSpec {
    std::string name;  // "write", "package create"
    std::string usage; // after "vqn4 "
    std::string about;
    std::vector<OptionSpec> options;
    // Bounds, both included, for the words left once the command name and the options are taken
    // away. "route add" has 4 and 4: file, source, streams and destinations.
    size_t minWords;
    size_t maxWords;
    // Returns the exit status. runCommand has checked the number of words before the call, so the
    // function may use its first minWords words without a test.
    int (*run)(Invocation&);
};

const OptionSpec kPort{"port", 'p', "DEV",
                       "serial port of the router (see 'vqn4 ports'); sim or sim:NAME: a\n"
                       "simulated router. Once per router: they are served side by side"};
// Invocation::policy looks this up by the name "yes", so the two have to stay in step.
const OptionSpec kYes{"yes", 'y', "", "answer Yes to every question"};
const OptionSpec kAcceptErrors{"accept-errors", 0, "",
                               "keep a configuration with items in error, those items at their defaults"};
// The read command has an output option of its own under the same name, because its FILE may hold
// {port} and {serial}.
const OptionSpec kOutput{"output", 'o', "FILE", "write the configuration to FILE ('-': standard output)"};
const OptionSpec kOverwrite{"overwrite", 0, "", "replace FILE when it exists"};
const OptionSpec kJson{"json", 0, "", "print the result as one JSON document (see the manual page)"};
// Shares its name with kJson, so a command lists one of the two and never both.
const OptionSpec kJsonSummary{"json", 0, "", "print the summary per port as one JSON document (see the manual page)"};
// The largest size_t, so no word count can exceed it: it stands for no upper limit.
constexpr size_t kAnyCount = static_cast<size_t>(-1);

// Accepted after a command name, through optionsOf. Before one, runVqn4 knows only the help words
// and --version, so 'vqn4 --verbose check' ends as an unknown command.
const std::vector<OptionSpec> kGlobalOptions = {
    {"help", 'h', "", "show this help and exit"},
    {"version", 0, "", "show the version and exit"},
    {"verbose", 'v', "", "show the procedure log"},
    {"quiet", 'q', "", "show only errors"},
    {"engineering", 'e', "", "engineering mode: the procedures' extra log lines (implies --verbose)"},
};

const std::vector<CommandSpec>& commands()
{
    // Built on first use and kept until the program ends, so the pointers that findCommand and
    // groupCommands hand out stay valid. The order of the rows is their order in the help, and a
    // new name with a blank in it forms or joins a group without further code.
    static const std::vector<CommandSpec> table = {
        {"ports", "ports",
         "Lists the serial ports the window's Port menu offers, one a line: the path, a tab and what\n"
         "the system knows of the port (USB adapters: product, maker, serial number). The last line is\n"
         "the simulated router, which a device command starts for itself when given --port sim.",
         {kJson}, 0, 0, runPorts},
        {"new", "new [-o FILE]",
         "Writes a new configuration with every item at its default, as New and Save make it.\n"
         "Add routes with 'vqn4 route add' and change items with 'vqn4 set'.",
         {kOutput, kOverwrite, kYes}, 0, 0, runNew},
        {"check", "check FILE",
         "Reads a configuration file as Open does and prints every message of the read, the checksum\n"
         "verdict and the route table's verdict with its messages. Succeeds only when Open would load\n"
         "the file without a word and its routes compile. FILE '-' is standard input.",
         {kJson}, 1, 1, runCheck},
        {"set", "set FILE KEY=VALUE...",
         "Sets items of the configuration in FILE by their keys as the file stores them (Name0=Press,\n"
         "BaudRate2=19200), in order, with the checks and rules of the window's fields, and saves it as\n"
         "Save does: the checksum stamped again, the file replaced in one step. What a rule changed\n"
         "besides is told (choosing a protocol presets its packet fields, Trunk selects SLIP). A value\n"
         "refused is told with the window's message or the reason the window greys the field, and\n"
         "nothing is saved; so is a change that breaks a route table that compiled. FILE '-' reads\n"
         "standard input and writes standard output.",
         {kAcceptErrors}, 2, kAnyCount, runSet},
        {"get", "get FILE [KEY...]",
         "Prints the values of items, one a line, as the file stores them. Without keys, every item of\n"
         "the file, one a line, fields separated by tabs: key, description, value.",
         {kAcceptErrors}, 1, kAnyCount, runGet},
        {"route list", "route list FILE",
         "Lists the routes, one a line, fields separated by tabs: label, enabled or disabled, source\n"
         "channel, source streams, destination channels, notes.",
         {kAcceptErrors}, 1, 1, runRouteList},
        {"route add", "route add FILE SOURCE STREAMS DESTINATIONS [--notes TEXT] [--disabled]",
         "Adds a route after the others, its fields as typed in the route setup grid: '1 0 2',\n"
         "'3 1-5 4,6'. It is checked as OK and Verify check it there, with their messages; a route\n"
         "they refuse is not added and nothing is saved.",
         {{"notes", 0, "TEXT", "the route's notes"}, {"disabled", 0, "", "add it disabled (never compiled)"},
          kAcceptErrors},
         4, 4, runRouteAdd},
        {"route delete", "route delete FILE LABEL",
         "Deletes the route of a label (A..Z, AA..AZ); the routes after it take the labels before.",
         {kAcceptErrors}, 2, 2, runRouteDelete},
        {"diff", "diff A B",
         "Compares two configuration files item by item and route by route and prints one line a\n"
         "difference. Exit status 0 the same, 1 different, 2 trouble. One of A and B may be '-'.",
         {kJson, kAcceptErrors}, 2, 2, runDiff},
        {"render", "render FILE (--router-config | --driver-script | --meta | --report)",
         "Prints on standard output the exact bytes that Write would send for the configuration in FILE\n"
         "(router configuration file, driver execution script or meta-configuration), or the HTML text of\n"
         "the printed report (UTF-8). FILE '-' is standard input. SOURCE_DATE_EPOCH, when set, dates the\n"
         "generated files.",
         {{"router-config", 0, "", "the router configuration file (\\vqn4.cfg)"},
          {"driver-script", 0, "", "the driver execution script (\\vqn4.bat)"},
          {"meta", 0, "", "the meta-configuration (\\mconfig.mtb)"},
          {"report", 0, "", "the configuration report, as HTML"},
          kAcceptErrors},
         1, 1, runRender},
        {"read", "read --port DEV... [-o FILE]",
         "Reads the configuration from the router, as the Read command does, and writes it as Save would.\n"
         "-o is checked before the router is spoken to. In -o, {port} stands for the port's name and\n"
         "{serial} for the router's serial number: with several ports, -o must hold one of them\n"
         "(-o 'backup-{serial}.mtb'), and a table per port ends the run.",
         {kPort, {"output", 'o', "FILE", "write the configuration to FILE ('-': standard output); {port}, {serial}"},
          kOverwrite,
          {"accept-checksum", 0, "", "keep a configuration whose own checksum is wrong (device error 9)"},
          kAcceptErrors, kYes, kJsonSummary},
         0, 0, runRead},
        {"write", "write --port DEV... FILE",
         "Writes the configuration in FILE ('-': standard input) to the router, as the Write command does.\n"
         "With several ports every router is written side by side, and a table per port ends the run.\n"
         "SOURCE_DATE_EPOCH, when set, dates the generated files.",
         {kPort, {"accept-serial", 0, "", "write a configuration that comes from another router"}, kAcceptErrors,
          kYes, kJsonSummary},
         1, 1, runWrite},
        {"firmware", "firmware --port DEV... PACKAGE",
         "Loads the firmware package and updates the router with it, as the Firmware Update window does.\n"
         "With several ports every router is updated side by side, and a table per port ends the run.",
         {kPort, {"confirm", 0, "", "go ahead with the update (the confirmation question)"}, kYes, kJsonSummary},
         1, 1,
         runFirmware},
        {"verify", "verify --port DEV... FILE",
         "Reads back the three files the router holds (mconfig.mtb, vqn4.cfg, vqn4.bat) and compares\n"
         "each with the one Write would send now from FILE, byte for byte but for the generation date;\n"
         "a file that differs is named with its first differing line, or as missing. The differing\n"
         "items and routes (file -> router) are listed, the router's identity (firmware version,\n"
         "serial number, channel count) aside. Exit status 0 when all three are equal, else 1.\n"
         "With several ports each difference line is led by its port, and a table per port ends the run.",
         {kPort, kJson, kAcceptErrors}, 1, 1, runVerify},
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

// The parser and the help both take their list from here, so that what is accepted and what is
// described cannot drift apart.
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
    text += "\n'vqn4 COMMAND --help' describes a command and its options; 'vqn4 --version' shows the\n"
            "version. A FILE '-' is standard input, -o - standard output.\n"
            "Exit status: 0 success, 1 the operation failed or a question was answered No, 2 bad usage,\n"
            "130 or 143 stopped by Ctrl+C (SIGINT) or SIGTERM.\n";
    return text;
}

// The commands of a group ("route", "package"), or none when the word names no group.
std::vector<const CommandSpec*> groupCommands(const std::string& group)
{
    std::vector<const CommandSpec*> found;
    for (const CommandSpec& command : commands()) {
        // rfind from position 0 tests only the beginning of the name. The added blank makes the
        // whole first word count: "route" finds "route list", "rout" finds nothing, and "read" is
        // no group because no name starts with "read ".
        if (command.name.rfind(group + " ", 0) == 0)
            found.push_back(&command);
    }
    return found;
}

std::string groupHelp(const std::string& group, const std::vector<const CommandSpec*>& members)
{
    std::string text = "Usage: vqn4 " + group + " COMMAND [options] [arguments]\n\nCommands:\n";
    for (const CommandSpec* command : members)
        text += "  vqn4 " + command->usage + "\n";
    text += "\n'vqn4 " + group + " COMMAND --help' describes a command and its options.\n";
    return text;
}

// For the places where a command, or a group's command, is expected. After a full command name
// --help is left to the option parser, and a plain "help" is not looked for.
bool isHelpWord(const std::string& word)
{
    return word == "-h" || word == "--help" || word == "help";
}

// "vqn4 route" alone or with --help: the group's commands.
int runGroup(const std::string& group, const std::vector<std::string>& arguments, Console& console)
{
    const std::string text = groupHelp(group, groupCommands(group));
    // Help that was asked for is a result and succeeds; the same text after a bare group name is
    // an error with the usage status. The size is tested first because a bare group has no second
    // word.
    if (arguments.size() > 1 && isHelpWord(arguments[1])) {
        console.result(wxString::FromUTF8(text));
        return ExitStatus::success;
    }
    console.error(wxString::FromUTF8("vqn4: say which " + group + " command\n" + text));
    return ExitStatus::usage;
}

// Sets consumed to the number of words that make up the name, and leaves it alone when nothing
// matches. arguments must not be empty. For "route add f" it returns the row of "route add" and
// sets 2.
const CommandSpec* findCommand(const std::vector<std::string>& arguments, size_t* consumed)
{
    for (const CommandSpec& command : commands()) {
        // A name without a blank needs just the first word. One with a blank is cut there and both
        // halves have to match, so a group's word alone finds no row.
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
    // A parse error ends the run even when --help is given too. Help and version are answered
    // before the words are counted, so that 'vqn4 check --help' works without a file.
    if (!parseArguments(words, optionsOf(command), &run.arguments, &error))
        return run.usageError(wxString::FromUTF8(error + "\nTry 'vqn4 " + command.name + " --help'."));
    if (run.has("help")) {
        console.result(wxString::FromUTF8(commandHelp(command)));
        return ExitStatus::success;
    }
    if (run.has("version")) {
        console.result(versionLine("vqn4") + "\n");
        return ExitStatus::success;
    }
    if (run.has("verbose") && run.has("quiet"))
        return run.usageError("give --verbose or --quiet, not both");
    const size_t count = run.arguments.words.size();
    // For "diff", which needs 2 words, one file gives "missing arguments" and three give "too many
    // arguments".
    if (count < command.minWords || count > command.maxWords)
        return run.usageError(
            wxString::FromUTF8((count < command.minWords ? "missing arguments" : "too many arguments") +
                               std::string("\nUsage: vqn4 ") + command.usage));

    // --quiet is tested first, so together with --engineering it keeps the console quiet while the
    // engineering mode is still on. Without it, --engineering raises the console to verbose, the
    // level at which log lines of the info severity are meant to show.
    console.setVerbosity(run.has("quiet") ? Console::Verbosity::quiet
                                          : run.has("verbose") || run.has("engineering") ? Console::Verbosity::verbose
                                                                                         : Console::Verbosity::normal);
    // Code outside this function reads this global, such as the package check. The old value is
    // put back after the command, also when memory ran out, so that one run does not change the
    // next in the same process.
    const bool engineeringBefore = engineeringMode;
    engineeringMode = run.has("engineering");
    // Stands when the command runs out of memory, since then no status is assigned.
    int status = ExitStatus::failure;
    try {
        status = command.run(run);
    } catch (const std::bad_alloc&) {
        run.failure("out of memory");
    }
    engineeringMode = engineeringBefore;
    // A command that an interrupt stopped ends as the signal would have ended it.
    if (status != ExitStatus::success && interruptionRequested())
        return 128 + interruptionSignal();
    // A command that succeeded keeps its status even if a signal arrived meanwhile. Otherwise an
    // interrupt gives 128 plus the signal number: 130 for SIGINT, which is 2, and 143 for SIGTERM,
    // which is 15.
    return status;
}

} // namespace

int runVqn4(const std::vector<std::string>& arguments, Console& console)
{
    // No command at all is bad usage, so the help goes out as an error; when asked for, it is a
    // result.
    if (arguments.empty()) {
        console.error(wxString::FromUTF8(programHelp()));
        return ExitStatus::usage;
    }
    if (isHelpWord(arguments[0])) {
        console.result(wxString::FromUTF8(programHelp()));
        return ExitStatus::success;
    }
    if (arguments[0] == "--version") {
        console.result(versionLine("vqn4") + "\n");
        return ExitStatus::success;
    }
    // Groups are recognised before a command is searched for, so that 'vqn4 route' gets the list
    // of its commands rather than a complaint about an unknown one.
    const bool group = !groupCommands(arguments[0]).empty();
    if (group && (arguments.size() == 1 || isHelpWord(arguments[1])))
        return runGroup(arguments[0], arguments, console);
    size_t consumed = 0;
    const CommandSpec* command = findCommand(arguments, &consumed);
    if (!command) {
        // A group word has a second word here, since one standing alone was answered above. 'vqn4
        // route ad' therefore reports 'route ad' and points to 'vqn4 route --help'.
        const std::string what = group ? arguments[0] + " " + arguments[1] : arguments[0];
        console.error(wxString::FromUTF8("vqn4: unknown command '" + what + "'\nTry 'vqn4 " +
                                         (group ? arguments[0] + " " : std::string()) + "--help'."));
        return ExitStatus::usage;
    }
    // The words of the name are cut off: for 'route list f' consumed is 2 and only 'f' is passed
    // on. It cannot exceed the number of arguments, as findCommand compared that many.
    return runCommand(*command, std::vector<std::string>(arguments.begin() + consumed, arguments.end()), console);
}
