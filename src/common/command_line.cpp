/*
 * Takes a command line apart against a table of options and answers help, version and usage
 * errors. parseProgramArguments adds its two options to the table, parseArguments walks the words,
 * and optionOfWord matches a dashed word to its row. Parsing stops at the first error and leaves
 * what it had already found in Arguments, so the result counts only after success. Nothing is
 * cleared beforehand: pass in an empty Arguments.
 */
#include "common/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "common/product.h"

namespace
{

// The result points into specs, so it lasts only while that vector lives and is not changed.
const OptionSpec* findLong(const std::vector<OptionSpec>& specs, const std::string& name)
{
    const auto found =
        std::find_if(specs.begin(), specs.end(), [&](const OptionSpec& s) { return s.name == name; });
    return found == specs.end() ? nullptr : &*found;
}

const OptionSpec* findShort(const std::vector<OptionSpec>& specs, char name)
{
    const auto found =
        std::find_if(specs.begin(), specs.end(), [&](const OptionSpec& s) { return s.shortName == name; });
    return found == specs.end() ? nullptr : &*found;
}

// The option a word names, with the value written into it ("--port=DEV"); null when none.
const OptionSpec* optionOfWord(const std::string& word, const std::vector<OptionSpec>& specs,
                               std::string* value, bool* valueGiven)
{
    // Short options stand alone: "-p" can match, while "-pDEV" and "-p=DEV" never do. The caller
    // has made sure of at least two characters.
    if (word[1] != '-')
        return word.size() == 2 ? findShort(specs, word[1]) : nullptr;
    const size_t equals = word.find('=');
    if (equals != std::string::npos) {
        *value = word.substr(equals + 1);
        *valueGiven = true;
    }
    // In "--port=DEV" equals is 6, so the name is the 4 characters from position 2. "--port="
    // gives an empty value that still counts as given.
    return findLong(specs, word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2));
}

} // namespace

std::string Arguments::value(const std::string& name) const
{
    const auto found = options.find(name);
    return found == options.end() || found->second.empty() ? std::string() : found->second.back();
}

std::vector<std::string> Arguments::values(const std::string& name) const
{
    const auto found = options.find(name);
    return found == options.end() ? std::vector<std::string>() : found->second;
}

bool parseArguments(const std::vector<std::string>& words, const std::vector<OptionSpec>& specs,
                    Arguments* parsed, std::string* error)
{
    bool optionsEnded = false;
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // A word such as "-5" is looked up as an option; to pass it as a plain word, "--" must
        // come first.
        if (optionsEnded || word.size() < 2 || word[0] != '-') {
            parsed->words.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        std::string value;
        bool valueGiven = false;
        const OptionSpec* option = optionOfWord(word, specs, &value, &valueGiven);
        if (!option) {
            *error = "unknown option '" + word + "'";
            return false;
        }
        if (option->valueName.empty()) {
            if (valueGiven) {
                *error = "option '--" + option->name + "' takes no value";
                return false;
            }
        } else if (!valueGiven) {
            if (i + 1 >= words.size()) {
                *error = "option '--" + option->name + "' needs a value (" + option->valueName + ")";
                return false;
            }
            // The next word is taken whatever it looks like: in "--port --help" the value is
            // "--help".
            value = words[++i];
        }
        // Filed under the long name, so "-p A --port B" leaves A and B under "port". A switch
        // stores an empty text, which is what has() finds.
        parsed->options[option->name].push_back(value);
    }
    return true;
}

std::string describeOptions(const std::vector<OptionSpec>& specs)
{
    std::string text;
    for (const OptionSpec& option : specs) {
        std::string left =
            option.shortName ? std::string("  -") + option.shortName + ", " : std::string("      ");
        left += "--" + option.name;
        if (!option.valueName.empty())
            left += " " + option.valueName;
        // Strictly less than 26, so at least one space parts the option from its help; a left part
        // of 26 or more puts the help on the next line.
        if (left.size() < 26)
            left.resize(26, ' ');
        else
            left += "\n" + std::string(26, ' ');
        // A help of several lines stays in its column.
        std::string help = option.help;
        for (size_t at = help.find('\n'); at != std::string::npos; at = help.find('\n', at + 1))
            help.insert(at + 1, std::string(26, ' '));
        text += left + help + "\n";
    }
    return text;
}

bool parseInteger(const std::string& text, long long minimum, long long maximum, long long* value)
{
    // Without this check an empty text would pass as 0, since strtoll would stop at once on the
    // ending null.
    if (text.empty())
        return false;
    // strtoll sets errno on overflow but does not reset it, so an older error would otherwise
    // reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || number < minimum || number > maximum)
        return false;
    *value = number;
    return true;
}

int parseProgramArguments(const ProgramSyntax& syntax, const std::vector<std::string>& words,
                          Arguments* parsed, std::ostream& out, std::ostream& err)
{
    std::vector<OptionSpec> options = syntax.options;
    options.push_back({"help", 'h', "", "show this help and exit"});
    options.push_back({"version", 0, "", "show the version and exit"});
    std::string error;
    const std::string usage = "Usage: " + syntax.program + " " + syntax.usage + "\n";
    if (!parseArguments(words, options, parsed, &error)) {
        err << syntax.program << ": " << error << "\nTry '" << syntax.program << " --help'.\n";
        return kExitUsageError;
    }
    // Help and version come before the word count, so they work without the required words; a
    // parse error still comes first.
    if (parsed->has("help")) {
        out << usage << "\n" << syntax.about << "\n\nOptions:\n" << describeOptions(options);
        return 0;
    }
    if (parsed->has("version")) {
        out << versionLine(syntax.program).utf8_str() << "\n";
        return 0;
    }
    const size_t count = parsed->words.size();
    if (count < syntax.minWords || count > syntax.maxWords) {
        err << syntax.program << ": "
            << (count < syntax.minWords ? "missing arguments" : "too many arguments") << "\n"
            << usage << "Try '" << syntax.program << " --help'.\n";
        return kExitUsageError;
    }
    return -1;
}
