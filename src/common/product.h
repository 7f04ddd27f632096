#pragma once

#include <wx/string.h>

// The product's one name: the window's title, the About box and --version say it, and so do the
// desktop entry, the README and the manual pages (a test holds them to it).
extern const char* const kProductName;

// The version the About box and --version show; the build number only in engineering mode.
constexpr int kVersionMajor = 2;
constexpr int kVersionMinor = 0;
constexpr int kVersionRelease = 0;
constexpr int kBuildNumber = 1291;

// "2.0.0".
wxString productVersion();

// The line --version prints for a program: "vqn4-config (VQN4 Stream Router Configuration
// Programmer) 2.0.0".
wxString versionLine(const wxString& program);
