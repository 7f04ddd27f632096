#pragma once

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "common/atomic_file.h"

// What the tests of saving in one step share.

// Saves bytes to the path in one step; *error tells why not.
inline bool save(const std::string& path, const std::string& bytes, wxString* error = nullptr)
{
    AtomicFile file(path);
    const bool saved = file.open() && file.write(bytes.data(), bytes.size()) && file.commit();
    if (error)
        *error = file.error();
    return saved;
}

// Files of the folder besides the given ones: temporary files left behind.
inline std::vector<std::string> othersIn(const std::string& folder, std::initializer_list<std::string> known)
{
    std::vector<std::string> others;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::u8path(folder))) {
        const std::string name = entry.path().filename().u8string();
        if (std::find(known.begin(), known.end(), name) == known.end())
            others.push_back(name);
    }
    return others;
}

inline const std::vector<std::string> kNothingElse;
