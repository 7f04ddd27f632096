#pragma once

#include <map>
#include <optional>
#include <string>

// A fresh directory under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR and LOCALAPPDATA at a temporary
// directory for one test, so that settings, announced ports and the simulated router's files never
// touch the real user's; restores them afterwards. The data directory ("data") is made when first used.
class ScopedTempHome {
public:
    ScopedTempHome();
    ~ScopedTempHome();
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
    std::map<std::string, std::optional<std::string>> saved_;
};

// Whole-file helpers for tests.
std::string readFileBytes(const std::string& path);
void writeFileBytes(const std::string& path, const std::string& bytes);
