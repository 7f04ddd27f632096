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

std::string PackageMaker::buildFromMembers(const std::vector<std::pair<std::string, std::string>>& members,
                                          const std::string& description)
{
    wxMemoryOutputStream archive;
    {
        wxZipOutputStream zip(archive, -1, wxConvISO8859_1);
        for (const auto& [name, bytes] : members) {
            EXPECT_TRUE(zip.PutNextEntry(wxString(name.data(), wxConvISO8859_1, name.size())));
            EXPECT_TRUE(zip.WriteAll(bytes.data(), bytes.size()));
        }
        EXPECT_TRUE(zip.Close());
    }
    std::string plain(archive.GetLength(), '\0');
    archive.CopyTo(plain.data(), plain.size());
    setBytes(packageAround(plain, description));
    return packagePath_;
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

std::string packageAround(const std::string& archive, const std::string& description)
{
    std::string bytes(kPackageHeaderSize, '\0');
    setField16(bytes, 0, kPackageSignature1);
    setField16(bytes, 2, kPackageSignature2);
    setField16(bytes, 4, kPackageFormatVersion);
    setField16(bytes, 6, kStreamRouterDeviceType);
    bytes.replace(8, description.size(), description);
    std::string stored = archive;
    maskPackageBytes(reinterpret_cast<unsigned char*>(stored.data()), stored.size());
    bytes += stored;
    const std::uint16_t check = packageCheckValue(crc16(stored.data(), stored.size()));
    bytes += static_cast<char>(check & 0xFF);
    bytes += static_cast<char>(check >> 8);
    return bytes;
}

namespace {

// Archive bytes on their way into a package file: masked, with the CRC-16 of the stored bytes.
class MaskedFileStream : public wxOutputStream {
public:
    explicit MaskedFileStream(std::FILE* file) : file_(file) {}
    std::uint16_t crc() const { return crc_; }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        std::string block(static_cast<const char*>(buffer), size);
        auto* bytes = reinterpret_cast<unsigned char*>(block.data());
        maskPackageBytes(bytes, size);
        crc_ = crc16Update(crc_, bytes, size);
        if (std::fwrite(bytes, 1, size, file_) != size) {
            m_lasterror = wxSTREAM_WRITE_ERROR;
            return 0;
        }
        written_ += static_cast<wxFileOffset>(size);
        return size;
    }
    wxFileOffset OnSysTell() const override { return written_; }

private:
    std::FILE* file_;
    std::uint16_t crc_ = kCrc16Initial;
    wxFileOffset written_ = 0;
};

} // namespace

bool writePackageStreaming(const std::string& path, const std::function<bool(wxZipOutputStream&)>& fill, int level,
                           const std::string& description)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file)
        return false;
    std::string header = packageAround("", description).substr(0, kPackageHeaderSize);
    bool written = std::fwrite(header.data(), 1, header.size(), file.get()) == header.size();
    MaskedFileStream masked(file.get());
    {
        wxZipOutputStream zip(masked, level, wxConvISO8859_1);
        written = written && fill(zip);
        written = zip.Close() && written;
    }
    const std::uint16_t check = packageCheckValue(masked.crc());
    const unsigned char trailer[2] = {static_cast<unsigned char>(check & 0xFF), static_cast<unsigned char>(check >> 8)};
    written = written && std::fwrite(trailer, 1, 2, file.get()) == 2;
    return std::fclose(file.release()) == 0 && written;
}
