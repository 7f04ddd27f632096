#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

// The simulated router's file system: a directory of the host. Device names such as
// "\vqn4.cfg" or "\fw\bin\driver.exe" are split at backslashes (and slashes) into names below
// that directory; a name with an empty, "." or ".." part, or one that would lead outside the
// directory through a symbolic link, is refused.
class DeviceFileStore {
public:
    // The directory must exist.
    explicit DeviceFileStore(const std::filesystem::path& root);

    const std::filesystem::path& root() const { return root_; }

    // The host path of a device name, or nothing when the name is refused.
    std::optional<std::filesystem::path> resolve(const std::string& deviceName) const;

    struct Attributes {
        bool exists = false;
        bool regular = false;  // a plain file (not a directory or a device)
        std::uint16_t crc = 0; // CRC-16 of the contents, from 0xFFFF
        std::int32_t length = 0;
        std::time_t written = 0;
    };
    Attributes attributes(const std::filesystem::path& file) const;

private:
    std::filesystem::path root_; // canonical
};

// Whole-file helpers.
bool readWholeFile(const std::filesystem::path& file, std::string* contents);
