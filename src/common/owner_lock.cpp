/*
 * Turns a program name and process number into the two-line text kept in a lock file, and such
 * text back into words. ownerLockHolder reads the start of the file and passes on what it got, so
 * a missing or empty file arrives as an empty record and gives an empty answer.
 */
#include "common/owner_lock.h"

#include <fstream>

namespace {

// A record is two short lines; anything longer is not one.
constexpr std::size_t kMaxRecord = 128;
constexpr std::size_t kMaxProgramName = 64;
constexpr std::size_t kMaxProcessDigits = 10;

} // namespace

std::string ownerRecord(const std::string& programName, unsigned long processId)
{
    return programName.substr(0, kMaxProgramName) + "\n" + std::to_string(processId) + "\n";
}

std::string holderFromRecord(const std::string& record)
{
    // For "vqn4\n1234\n" nameEnd is 4 and numberEnd 9.
    const std::size_t nameEnd = record.find('\n');
    if (nameEnd == std::string::npos || nameEnd == 0 || nameEnd > kMaxProgramName)
        return {};
    const std::size_t numberEnd = record.find('\n', nameEnd + 1);
    // A number without its line end may be cut short, so it is not shown.
    if (numberEnd == std::string::npos)
        return {};
    const std::string name = record.substr(0, nameEnd);
    const std::string number = record.substr(nameEnd + 1, numberEnd - nameEnd - 1);
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return {};
    }
    if (number.empty() || number.size() > kMaxProcessDigits ||
        number.find_first_not_of("0123456789") != std::string::npos)
        return {};
    return name + ", process " + number;
}

std::string ownerLockHolder(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char buffer[kMaxRecord];
    in.read(buffer, sizeof buffer);
    return holderFromRecord(std::string(buffer, static_cast<std::size_t>(in.gcount())));
}
