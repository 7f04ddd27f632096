#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

// The one option style of the programs: "--name", perhaps "-x", perhaps with a value
// ("--port DEV", "--port=DEV", "-p DEV"); "--" ends the options; a lone "-" is a word (standard
// input or output). Help goes to standard output with the status 0, a usage error to standard
// error with the status 2 and a hint at --help.

constexpr int kExitUsageError = 2;

// One option of a command.
struct OptionSpec {
    std::string name;      // long name without the dashes
    char shortName = 0;    // 0: none
    std::string valueName; // empty: a switch
    std::string help;
};

// A command line taken apart against a table of options: every value of every option found, in
// order (switches with an empty value), and the other words in order.
struct Arguments {
    std::map<std::string, std::vector<std::string>> options;
    std::vector<std::string> words;

    bool has(const std::string& name) const { return options.count(name) != 0; }
    // The last value given, or the empty text.
    std::string value(const std::string& name) const;
    // Every value given, in order.
    std::vector<std::string> values(const std::string& name) const;
};

// False with a message in *error for an unknown option, a missing value or a value given to a
// switch.
bool parseArguments(const std::vector<std::string>& words, const std::vector<OptionSpec>& specs,
                    Arguments* parsed, std::string* error);

// The options table as help text, one option a line.
std::string describeOptions(const std::vector<OptionSpec>& specs);

// A decimal integer, whole, within [minimum, maximum].
bool parseInteger(const std::string& text, long long minimum, long long maximum, long long* value);

// A program with one command: its name, the words after the options in its usage line, what it
// does, its options (--help and --version are added) and how many words it takes.
struct ProgramSyntax {
    std::string program;
    std::string usage; // e.g. "[options] FOLDER PACKAGE"
    std::string about;
    std::vector<OptionSpec> options;
    size_t minWords = 0;
    size_t maxWords = 0;
};

// Parses a program's command line (argv without the program name) and answers --help and
// --version on out. Returns -1 when the program is to go on with *parsed; otherwise the status to
// exit with: 0 after help or the version, kExitUsageError after a message on err.
int parseProgramArguments(const ProgramSyntax& syntax, const std::vector<std::string>& words,
                          Arguments* parsed, std::ostream& out, std::ostream& err);
