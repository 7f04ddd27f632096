#pragma once

#include <string>
#include <vector>

#include "device/firmware_package.h"

class wxZipOutputStream;

// What a firmware package is made of. Paths are file names as bytes (see fileNameBytes).
struct PackageBuildOptions {
    // The files to pack: every regular file below this folder, stored under its path relative to
    // it with "/" between the parts. A "manifest.dat" directly in it is never packed as a file.
    // The folder may hold only folders and regular files (a symbolic link is refused, never
    // followed), each named so that the update takes the name as it is: no control character,
    // '#' or ':', no blank at the end, no path longer than a request can carry.
    std::string sourceDirectory;
    // The manifest, packed byte for byte as "manifest.dat" (not checked: 'vqn4 package check'
    // tells whether the tool takes it); empty: one is generated from the folder's listing and
    // the platform range below.
    std::string manifestPath;
    // At most 160 bytes, shown to the engineer before the update.
    std::string description;
    // The platform (hardware) versions the package suits; a maximum of -1 means no upper limit.
    // Used only for a generated manifest (a given one carries its own).
    int platformVerMin = 0;
    int platformVerMax = -1;
    int deviceType = kStreamRouterDeviceType;
    // The package file. Written beside it under a temporary name and renamed over it when whole
    // (AtomicFile), so a build that fails leaves an older package as it was; a symbolic link is
    // written through to the file it points at.
    std::string outputPath;
};

struct PackageBuildResult {
    bool ok = false;
    std::string error;       // why no package was written (UTF-8, names with "\xNN" escapes)
    std::string manifest;    // the manifest packed
    int memberCount = 0;     // files packed besides the manifest
    long long memberBytes = 0;
};

// The manifest for a folder's listing: the format and platform lines, then each sub-folder
// (before what it holds) and each file, in name order, as paths relative to the folder with "/"
// between the parts; lines end in CR LF. relativePaths are those paths, folders ending in "/".
std::string generateManifest(const std::vector<std::string>& relativePaths, int platformVerMin, int platformVerMax);

// Writes the package file: header, masked archive, trailer. On failure (an interruption
// included, see common/interruption.h) the output path is left as it was.
PackageBuildResult buildPackage(const PackageBuildOptions& options);

// Starts an archive member named exactly as given, "/" between its parts, as the update reads it:
// the toolkit would otherwise take the name for a path of the system it runs on (on Windows
// "c:" for a drive, "\\" for a separator) and store it changed.
bool putArchiveEntry(wxZipOutputStream& zip, const wxString& name);
