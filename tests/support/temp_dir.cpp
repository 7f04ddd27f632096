#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include <wx/utils.h>

namespace fs = std::filesystem;

TempDir::TempDir()
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    const fs::path base = fs::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "vqn4test-";
        for (int i = 0; i < 8; ++i)
            name += letters[random() % (sizeof letters - 1)];
        const fs::path candidate = base / name;
        if (fs::create_directory(candidate)) {
            // Only its owner's, as mkdtemp makes it.
            fs::permissions(candidate, fs::perms::owner_all, fs::perm_options::replace);
            path_ = candidate.u8string();
            return;
        }
    }
    throw std::runtime_error("no temporary directory could be made");
}

TempDir::~TempDir()
{
    std::error_code ignored;
    fs::remove_all(fs::u8path(path_), ignored);
}

ScopedTempHome::ScopedTempHome()
{
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "LOCALAPPDATA"}) {
        const char* old = std::getenv(name);
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    fs::create_directories(fs::u8path(dir_.file("config")));
    fs::create_directories(fs::u8path(dir_.file("runtime")));
    wxSetEnv("HOME", wxString::FromUTF8(dir_.path()));
    wxSetEnv("XDG_CONFIG_HOME", wxString::FromUTF8(dir_.file("config")));
    wxSetEnv("XDG_DATA_HOME", wxString::FromUTF8(dir_.file("data")));
    wxSetEnv("XDG_RUNTIME_DIR", wxString::FromUTF8(dir_.file("runtime")));
    wxSetEnv("LOCALAPPDATA", wxString::FromUTF8(dir_.file("data"))); // Windows' data home
}

ScopedTempHome::~ScopedTempHome()
{
    for (const auto& [name, value] : saved_) {
        if (value)
            wxSetEnv(name, wxString::FromUTF8(*value));
        else
            wxUnsetEnv(name);
    }
}

std::string readFileBytes(const std::string& path)
{
    std::ifstream in(fs::u8path(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(fs::u8path(path), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}
