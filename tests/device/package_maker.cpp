/*
 * Three routes lead to one package file. build() and buildGenerated() fill in build options and
 * hand them to finish(), which runs the real builder over the source folder, while
 * buildFromMembers() zips its members in memory and wraps them with packageAround(), so the source
 * folder plays no part. Every route writes to the path fixed in the constructor, so a later build
 * replaces the earlier package, and bytes() and setBytes() work on whatever is stored there.
 */
#include "device/package_maker.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include "common/crc16.h"

namespace fs = std::filesystem;

PackageMaker::PackageMaker()
{
    fs::create_directories(fs::u8path(sourceDir()));
    packagePath_ = dir_.file("test.vpk");
}

void PackageMaker::addFile(const std::string& path, const std::string& bytes)
{
    // The path must be relative: joining an absolute path with "/" would drop the source folder
    // and write outside it.
    const fs::path target = fs::u8path(sourceDir()) / fs::u8path(path);
    fs::create_directories(target.parent_path());
    writeFileBytes(target.u8string(), bytes);
}

void PackageMaker::addFolder(const std::string& path)
{
    fs::create_directories(fs::u8path(sourceDir()) / fs::u8path(path));
}

std::string PackageMaker::build(const std::string& manifest, const std::string& description)
{
    const std::string manifestPath = dir_.file("manifest.txt");
    writeFileBytes(manifestPath, manifest);
    PackageBuildOptions options;
    options.manifestPath = manifestPath;
    options.description = description;
    return finish(options);
}

std::string PackageMaker::buildGenerated(int platformVerMin, int platformVerMax, const std::string& description)
{
    PackageBuildOptions options;
    options.platformVerMin = platformVerMin;
    options.platformVerMax = platformVerMax;
    options.description = description;
    return finish(options);
}

std::string PackageMaker::buildFromMembers(const std::vector<std::pair<std::string, std::string>>& members,
                                          const std::string& description)
{
    wxMemoryOutputStream archive;
    {
        // Latin-1 gives every byte value a character, so a name that is not valid UTF-8 still
        // converts. The inner scope ends the zip stream before the archive's bytes are taken.
        wxZipOutputStream zip(archive, -1, wxConvISO8859_1);
        for (const auto& [name, bytes] : members) {
            EXPECT_TRUE(putArchiveEntry(zip, wxString(name.data(), wxConvISO8859_1, name.size())));
            EXPECT_TRUE(zip.WriteAll(bytes.data(), bytes.size()));
        }
        EXPECT_TRUE(zip.Close());
    }
    std::string plain(archive.GetLength(), '\0');
    archive.CopyTo(plain.data(), plain.size());
    setBytes(packageAround(plain, description));
    return packagePath_;
}

PackageBuildOptions PackageMaker::packaging() const
{
    PackageBuildOptions options;
    options.sourceDirectory = sourceDir();
    options.outputPath = packagePath_;
    return options;
}

std::string PackageMaker::finish(PackageBuildOptions options)
{
    options.sourceDirectory = sourceDir();
    options.outputPath = packagePath_;
    const PackageBuildResult result = buildPackage(options);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // The path is therefore returned even after a failed build.
    EXPECT_TRUE(result.ok) << result.error;
    return packagePath_;
}

std::string PackageMaker::bytes() const
{
    return readFileBytes(packagePath_);
}

void PackageMaker::setBytes(const std::string& bytes) const
{
    writeFileBytes(packagePath_, bytes);
}

std::string patternBytes(std::size_t count, unsigned seed)
{
    std::string bytes(count, '\0');
    // Unsigned arithmetic wraps, so a seed gives the same bytes on each run, and a shorter result
    // is a prefix of a longer one. Bits 16 to 23 are taken because the low bits of such a
    // generator repeat quickly. Seed 0 starts at 12345, steps to 3554416254 and yields 0xDC first.
    unsigned state = seed * 2654435761u + 12345u;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}


std::string readMember(const FirmwarePackage& package, const wxString& path)
{
    std::unique_ptr<ArchiveMember> member = package.openMember(path);
    if (!member)
        return "<none>";
    std::string bytes;
    char block[4096];
    while (member->hasMore())
        bytes.append(block, member->read(block, sizeof block));
    return bytes;
}
