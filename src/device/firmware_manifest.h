#pragma once

#include <cstddef>
#include <string>

#include <wx/string.h>

// The manifest of a firmware package ("manifest.dat"): what its lines may be and what one line
// asks of the update. FirmwarePackage (device/firmware_package.h) reads it in two passes, the
// first when the package is loaded and the second while the update runs; both judge each line
// with classifyManifestLine, so that they never disagree.

// Every file element goes to the router under this name before its move.
constexpr const char* kFirmwareDeviceTempName = "\\fwupdate.tmp";

// Bounds of the manifest as it is read: a line far longer than any path a request can carry, a
// manifest far larger than one listing the most files an archive may hold.
constexpr std::size_t kMaxManifestLineBytes = 1024;
constexpr unsigned long long kMaxManifestBytes = 64ULL * 1024 * 1024;

// The longest element path a request can carry whole: `C` and `D` put a flags byte before it,
// `M` (the move of a file) a flags byte, the temporary name and two terminators. A longer path
// would reach the router cut short, naming another file.
std::size_t elementPathRoom(bool file);

// What one manifest line asks of the update, judged by every check the update makes before it
// acts on a line. The first pass makes the same checks, so that a package the update would stop
// part way is refused before its first request.
struct ManifestEntry {
    enum class Kind {
        directive, // "##ManifestFormat=", "##PlatformVerMin=", "##PlatformVerMax=": nothing to do
        deletion,  // "##Delete=": devicePath as written
        file,      // an archive member: sent, checked and moved to devicePath
        directory, // no archive member: created as devicePath
        skipped,   // the line "manifest.dat": the manifest itself is never sent
        refused,   // the update cannot carry it out ("fu003"): reason tells why
    };
    Kind kind = Kind::refused;
    wxString devicePath; // "/" turned into "\" for files and directories
    std::string key;     // file, skipped: the archive member's name
    wxString reason;
};
