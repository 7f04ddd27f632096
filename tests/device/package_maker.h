#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <wx/zipstrm.h>

#include "device/firmware_package.h"
#include "device/package_builder.h"
#include "support/package_bytes.h"
#include "support/temp_dir.h"

// A firmware package for a test: a folder of files and a manifest, built with the package
// builder into a temporary folder. Tests change bytes of the result to make bad packages.
class PackageMaker {
public:
    PackageMaker();

    // A file of the package's folder (path with "/"), created with its folders.
    void addFile(const std::string& path, const std::string& bytes);
    void addFolder(const std::string& path);
    // Builds the package from the folder and the given manifest text (packed as it is); returns
    // the package's path. Fails the test when the builder refuses.
    std::string build(const std::string& manifest, const std::string& description = "Test firmware");
    // Builds with a manifest generated from the folder.
    std::string buildGenerated(int platformVerMin, int platformVerMax, const std::string& description = "Generated");
    // Builds a package by hand from archive members (name and bytes, the manifest among them), for
    // archives the builder would refuse to make: names it refuses, any order, any bytes.
    std::string buildFromMembers(const std::vector<std::pair<std::string, std::string>>& members,
                                 const std::string& description = "Handmade");

    // The bytes of the package built last, and a way to store changed bytes back.
    std::string bytes() const;
    void setBytes(const std::string& bytes) const;
    const std::string& packagePath() const { return packagePath_; }
    const TempDir& dir() const { return dir_; }
    std::string sourceDir() const { return dir_.file("source"); }
    // Options that pack the folder into the package file, everything else at its default.
    PackageBuildOptions packaging() const;

private:
    std::string finish(PackageBuildOptions options);

    TempDir dir_;
    std::string packagePath_;
};

// Deterministic filler bytes of every value.
std::string patternBytes(std::size_t count, unsigned seed = 1);


// A member of a loaded package, whole; "<none>" when the package has no such member.
std::string readMember(const FirmwarePackage& package, const wxString& path);
