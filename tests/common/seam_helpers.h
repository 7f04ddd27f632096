#pragma once

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <string>

#include <gtest/gtest.h>
#include <vector>
#include <wx/file.h>

#include "common/atomic_file.h"
#include "common/console_io.h"
#include "common/input_file.h"

// What the tests of the files and streams of the platform seam share.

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

// The bytes of a file as openRegularFile gives them; *size is the size it tells. Fails the test
// when the file does not open.
inline std::string openedBytes(const std::string& path, long long* size)
{
    wxFile file;
    wxString problem;
    EXPECT_TRUE(openRegularFile(path, &file, size, &problem)) << problem;
    std::string bytes(static_cast<std::size_t>(*size > 0 ? *size : 0) + 16, '\0');
    const ssize_t read = file.IsOpened() ? file.Read(bytes.data(), bytes.size()) : 0;
    bytes.resize(static_cast<std::size_t>(read > 0 ? read : 0));
    return bytes;
}

// openRegularFile refuses the path with that problem and leaves nothing open; notOpened says
// whether the system could not open it at all (a missing file), rather than finding it no file.
inline void expectRefused(const std::string& path, const std::string& problem, bool notOpened)
{
    SCOPED_TRACE(path);
    wxFile file;
    long long size = -1;
    wxString told;
    bool toldNotOpened = !notOpened;
    EXPECT_FALSE(openRegularFile(path, &file, &size, &told, &toldNotOpened));
    EXPECT_EQ(told, problem);
    EXPECT_EQ(toldNotOpened, notOpened);
    EXPECT_FALSE(file.IsOpened());
}

// Standard input read to its end, in small pieces; *reason tells why it ended early.
inline std::string standardInputBytes(long long* last, wxString* reason)
{
    std::string read;
    char buffer[7];
    while ((*last = readStandardInput(buffer, sizeof buffer, reason)) > 0)
        read.append(buffer, static_cast<std::size_t>(*last));
    return read;
}
