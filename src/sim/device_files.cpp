#include "sim/device_files.h"

#include <chrono>
#include <fstream>
#include <iterator>

#include "common/crc16.h"

namespace fs = std::filesystem;

namespace {

bool isInside(const fs::path& path, const fs::path& root)
{
    auto part = path.begin();
    for (auto rootPart = root.begin(); rootPart != root.end(); ++rootPart, ++part) {
        if (part == path.end() || *part != *rootPart)
            return false;
    }
    return true;
}

// A file time in the system clock's seconds. The file clock's epoch lies a whole number of
// seconds from the system clock's (both count from a date at midnight), so that difference,
// measured and rounded, converts exactly.
std::time_t systemSeconds(fs::file_time_type written)
{
    using namespace std::chrono;
    const auto epochGap = round<seconds>(fs::file_time_type::clock::now().time_since_epoch() -
                                         duration_cast<fs::file_time_type::duration>(
                                             system_clock::now().time_since_epoch()));
    return static_cast<std::time_t>((floor<seconds>(written.time_since_epoch()) - epochGap).count());
}

} // namespace

DeviceFileStore::DeviceFileStore(const fs::path& root) : root_(fs::canonical(root)) {}

std::optional<fs::path> DeviceFileStore::resolve(const std::string& deviceName) const
{
    fs::path path = root_;
    std::string part;
    for (std::size_t i = 0; i <= deviceName.size(); ++i) {
        const char c = i < deviceName.size() ? deviceName[i] : '\\';
        if (c != '\\' && c != '/') {
            if (c == '\0')
                return std::nullopt;
            part += c;
            continue;
        }
        if (i == 0)
            continue; // the usual leading backslash
        if (part.empty() || part == "." || part == "..")
            return std::nullopt;
        path /= part;
        part.clear();
    }
    if (path == root_)
        return std::nullopt; // no name at all
    // A symbolic link inside the directory must not lead out of it.
    std::error_code error;
    const fs::path real = fs::weakly_canonical(path, error);
    if (error || !isInside(real, root_))
        return std::nullopt;
    return path;
}

DeviceFileStore::Attributes DeviceFileStore::attributes(const fs::path& file) const
{
    Attributes attributes;
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (error || !fs::exists(status))
        return attributes;
    attributes.exists = true;
    attributes.regular = fs::is_regular_file(status);
    const fs::file_time_type written = fs::last_write_time(file, error);
    if (!error)
        attributes.written = systemSeconds(written);
    std::string contents;
    if (attributes.regular && readWholeFile(file, &contents)) {
        attributes.crc = crc16(contents.data(), contents.size());
        attributes.length = static_cast<std::int32_t>(contents.size());
    }
    return attributes;
}

bool readWholeFile(const fs::path& file, std::string* contents)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return false;
    contents->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}
