/*
 * Turns written faults into Fault values and back, and picks the ones that apply to a given
 * request. One table, kKinds, ties names to kinds in both directions: parseFault splits the text,
 * reads the target and looks the name up there, and describeFault walks the same table. faultsFor
 * keeps no counts of its own; the caller numbers the requests and passes the numbers in.
 */
#include "sim/sim_faults.h"

#include <cctype>
#include <cstdlib>

#include "link/config_message.h"

namespace {

struct KindName {
    const char* name;
    FaultKind kind;
    bool takesValue; // a number after '=' is required
    int presetValue; // value of the named flag faults
};

// Several names share FaultKind::flags and differ only in their preset bits. The plain flags entry
// must stay ahead of them: describeFault stops at the first entry of a kind and adds the value,
// and io-error=1 would not parse back, as that name takes no value.
const KindName kKinds[] = {
    {"no-answer", FaultKind::noAnswer, false, 0},
    {"delay", FaultKind::delay, true, 0},
    {"wrong-seq", FaultKind::wrongSequence, false, 0},
    {"wrong-code", FaultKind::wrongCode, false, 0},
    {"stale-first", FaultKind::staleFirst, false, 0},
    {"corrupt", FaultKind::corrupt, false, 0},
    {"empty", FaultKind::empty, false, 0},
    {"short", FaultKind::cutShort, true, 0},
    {"flags", FaultKind::flags, true, 0},
    {"io-error", FaultKind::flags, false, ConfigMessage::kIoError},
    {"missing", FaultKind::flags, false, ConfigMessage::kFileMissing},
    {"invalid", FaultKind::flags, false, ConfigMessage::kFileInvalid},
    {"read-error", FaultKind::flags, false, ConfigMessage::kReadFailed},
    {"bad-crc", FaultKind::badCrc, false, 0},
    {"text", FaultKind::text, false, 0},
    {"endless", FaultKind::endless, false, 0},
};

// Accepts 0 to 1000000. Base 0 lets strtol read a prefix, so 0x10 gives 16 and 010 gives 8. *value
// is left alone on failure.
bool parseNumber(const std::string& text, int* value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 0);
    // Stopping before the terminator means trailing characters, as in 10ms; a number too large for
    // long comes back as LONG_MAX and fails the upper limit.
    if (*end != '\0' || number < 0 || number > 1000000)
        return false;
    *value = static_cast<int>(number);
    return true;
}

// Both parts are optional: g#3 gives code G and number 3, #3 leaves the code 0, and an empty
// target leaves both 0, which matches every request.
bool parseTarget(const std::string& target, Fault* fault, std::string* error)
{
    std::string rest = target;
    if (!rest.empty() && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        fault->code = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
        rest.erase(0, 1);
    }
    if (!rest.empty()) {
        // Zero is refused because in a Fault it stands for every request.
        if (rest[0] != '#' || !parseNumber(rest.substr(1), &fault->number) || fault->number == 0) {
            *error = "'" + target + "': expected a request letter and/or #N (N from 1)";
            return false;
        }
    }
    return true;
}

} // namespace

bool parseFault(const std::string& written, Fault* fault, std::string* error)
{
    *fault = Fault{};
    // The first colon splits, as does the first '=' below, so a text value may hold both:
    // S:text=a:b=c gives the text a:b=c.
    const auto colon = written.find(':');
    if (colon == std::string::npos) {
        *error = "'" + written + "': expected [CODE][#N]:KIND[=VALUE]";
        return false;
    }
    if (!parseTarget(written.substr(0, colon), fault, error))
        return false;

    const std::string what = written.substr(colon + 1);
    const auto equals = what.find('=');
    const std::string name = what.substr(0, equals);
    const bool hasValue = equals != std::string::npos;
    const std::string value = hasValue ? what.substr(equals + 1) : std::string();

    const KindName* kind = nullptr;
    for (const KindName& candidate : kKinds) {
        if (name == candidate.name)
            kind = &candidate;
    }
    if (!kind) {
        *error = "'" + written + "': unknown fault '" + name + "'";
        return false;
    }
    fault->kind = kind->kind;
    fault->value = kind->presetValue;

    if (kind->kind == FaultKind::text) {
        if (!hasValue) {
            *error = "'" + written + "': needs a text after '='";
            return false;
        }
        fault->text = value;
    } else if (kind->kind == FaultKind::wrongCode) {
        // An empty value, as in wrong-code=, is refused too; without the '=' the value is 0, which
        // makes SimulatedRouter::commit choose the code.
        if (hasValue && value.size() != 1) {
            *error = "'" + written + "': wrong-code takes one letter";
            return false;
        }
        fault->value = hasValue ? static_cast<unsigned char>(value[0]) : 0;
    } else if (kind->takesValue ? !parseNumber(value, &fault->value) : hasValue) {
        *error = "'" + written + "': " + (kind->takesValue ? "needs a number after '='" : "takes no value");
        return false;
    }
    return true;
}

std::string describeFault(const Fault& fault)
{
    std::string text;
    if (fault.code)
        text += fault.code;
    if (fault.number)
        text += "#" + std::to_string(fault.number);
    text += ":";
    for (const KindName& kind : kKinds) {
        if (kind.kind != fault.kind)
            continue;
        text += kind.name;
        switch (fault.kind) {
        case FaultKind::delay:
        case FaultKind::cutShort:
        case FaultKind::flags:
            return text + "=" + std::to_string(fault.value);
        case FaultKind::wrongCode:
            return fault.value ? text + "=" + static_cast<char>(fault.value) : text;
        case FaultKind::text:
            return text + "=" + fault.text;
        default:
            return text;
        }
    }
    return text;
}

std::vector<Fault> faultsFor(const std::vector<Fault>& faults, char code, int overallNumber, int codeNumber)
{
    std::vector<Fault> applying;
    for (const Fault& fault : faults) {
        if (fault.code && fault.code != code)
            continue;
        // After V, G, G the second G is number 3 overall and 2 of its code, so both #3 and G#2
        // pick it.
        const int number = fault.code ? codeNumber : overallNumber;
        if (fault.number && fault.number != number)
            continue;
        applying.push_back(fault);
    }
    return applying;
}
