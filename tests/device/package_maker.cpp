#include "device/package_maker.h"

#include <filesystem>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

PackageMaker::PackageMaker()
{
    fs::create_directories(sourceDir());
    packagePath_ = dir_.file("test.vpk");
}

void PackageMaker::addFile(const std::string& path, const std::string& bytes)
{
    const fs::path target = fs::path(sourceDir()) / path;
    fs::create_directories(target.parent_path());
    writeFileBytes(target.string(), bytes);
}

void PackageMaker::addFolder(const std::string& path)
{
    fs::create_directories(fs::path(sourceDir()) / path);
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

std::string PackageMaker::finish(PackageBuildOptions options)
{
    options.sourceDirectory = sourceDir();
    options.outputPath = packagePath_;
    const PackageBuildResult result = buildPackage(options);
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
    unsigned state = seed * 2654435761u + 12345u;
    for (char& byte : bytes) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 16);
    }
    return bytes;
}

void setField16(std::string& bytes, std::size_t offset, unsigned value)
{
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}
