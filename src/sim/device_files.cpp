#include "sim/device_files.h"

#include <fstream>
#include <iterator>

#include <sys/stat.h>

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
    struct stat info {
    };
    if (stat(file.c_str(), &info) != 0)
        return attributes;
    attributes.exists = true;
    attributes.regular = S_ISREG(info.st_mode);
    attributes.written = info.st_mtime;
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
