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

const KindName kKinds[] = {
    {"no-answer", FaultKind::NoAnswer, false, 0},
    {"delay", FaultKind::Delay, true, 0},
    {"wrong-seq", FaultKind::WrongSequence, false, 0},
    {"wrong-code", FaultKind::WrongCode, false, 0},
    {"stale-first", FaultKind::StaleFirst, false, 0},
    {"corrupt", FaultKind::Corrupt, false, 0},
    {"empty", FaultKind::Empty, false, 0},
    {"short", FaultKind::Short, true, 0},
    {"flags", FaultKind::Flags, true, 0},
    {"io-error", FaultKind::Flags, false, ConfigMessage::kIoError},
    {"missing", FaultKind::Flags, false, ConfigMessage::kFileMissing},
    {"invalid", FaultKind::Flags, false, ConfigMessage::kFileInvalid},
    {"read-error", FaultKind::Flags, false, ConfigMessage::kReadFailed},
    {"bad-crc", FaultKind::BadCrc, false, 0},
    {"text", FaultKind::Text, false, 0},
    {"endless", FaultKind::Endless, false, 0},
};

bool parseNumber(const std::string& text, int* value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 0);
    if (*end != '\0' || number < 0 || number > 1000000)
        return false;
    *value = static_cast<int>(number);
    return true;
}

bool parseTarget(const std::string& target, Fault* fault, std::string* error)
{
    std::string rest = target;
    if (!rest.empty() && std::isalpha(static_cast<unsigned char>(rest[0]))) {
        fault->code = static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
        rest.erase(0, 1);
    }
    if (!rest.empty()) {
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

    if (kind->kind == FaultKind::Text) {
        if (!hasValue) {
            *error = "'" + written + "': needs a text after '='";
            return false;
        }
        fault->text = value;
    } else if (kind->kind == FaultKind::WrongCode) {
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
        case FaultKind::Delay:
        case FaultKind::Short:
        case FaultKind::Flags:
            return text + "=" + std::to_string(fault.value);
        case FaultKind::WrongCode:
            return fault.value ? text + "=" + static_cast<char>(fault.value) : text;
        case FaultKind::Text:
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
        const int number = fault.code ? codeNumber : overallNumber;
        if (fault.number && fault.number != number)
            continue;
        applying.push_back(fault);
    }
    return applying;
}
