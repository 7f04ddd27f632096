#pragma once

#include <map>
#include <string>
#include <vector>

// One option of a command: "--name", perhaps "-x", perhaps with a value ("--port DEV",
// "--port=DEV", "-p DEV").
struct OptionSpec {
    std::string name;      // long name without the dashes
    char shortName = 0;    // 0: none
    std::string valueName; // empty: a switch
    std::string help;
};

// A command line taken apart against a table of options: the options found (switches with an
// empty value; the last value when an option is repeated) and the other words in order. "--"
// ends the options.
struct Arguments {
    std::map<std::string, std::string> options;
    std::vector<std::string> words;

    bool has(const std::string& name) const { return options.count(name) != 0; }
    std::string value(const std::string& name) const;
};

// False with a message in *error for an unknown option, a missing value or a value given to a
// switch.
bool parseArguments(const std::vector<std::string>& words, const std::vector<OptionSpec>& specs, Arguments* parsed,
                    std::string* error);

// The options table as help text, one option a line.
std::string describeOptions(const std::vector<OptionSpec>& specs);

// A decimal integer, whole, within [minimum, maximum].
bool parseInteger(const std::string& text, long long minimum, long long maximum, long long* value);
