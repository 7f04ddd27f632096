#include "device/package_builder.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>

#include <wx/stream.h>
#include <wx/zipstrm.h>

#include "common/crc16.h"
#include "common/line_reader.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBlockSize = 256 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// The archive on its way into the package file: each byte masked, the CRC-16 taken over the
// masked bytes as they are stored.
class MaskingOutputStream : public wxOutputStream {
public:
    explicit MaskingOutputStream(std::FILE* file) : file_(file), block_(kBlockSize) {}

    std::uint16_t crc() const { return crc_; }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        const auto* in = static_cast<const unsigned char*>(buffer);
        size_t done = 0;
        while (done < size) {
            const size_t take = std::min(size - done, block_.size());
            std::copy_n(in + done, take, block_.data());
            maskPackageBytes(block_.data(), take);
            crc_ = crc16Update(crc_, block_.data(), take);
            if (std::fwrite(block_.data(), 1, take, file_) != take) {
                m_lasterror = wxSTREAM_WRITE_ERROR;
                return done;
            }
            done += take;
            written_ += static_cast<wxFileOffset>(take);
        }
        return done;
    }

    wxFileOffset OnSysTell() const override { return written_; }

private:
    std::FILE* file_;
    std::vector<unsigned char> block_;
    std::uint16_t crc_ = kCrc16Initial;
    wxFileOffset written_ = 0;
};

void putLittleEndian16(unsigned char* out, unsigned value)
{
    out[0] = static_cast<unsigned char>(value & 0xFF);
    out[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

bool readWhole(const fs::path& path, std::string& contents)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Relative paths of everything below the folder, in name order; folders end in "/".
bool listFolder(const fs::path& root, std::vector<std::string>& paths, std::string& error)
{
    std::error_code code;
    fs::recursive_directory_iterator it(root, code), end;
    for (; !code && it != end; it.increment(code)) {
        const fs::directory_entry& entry = *it;
        const std::string relative = entry.path().lexically_relative(root).generic_string();
        if (entry.is_directory(code))
            paths.push_back(relative + "/");
        else if (entry.is_regular_file(code) && relative != kManifestMemberName)
            paths.push_back(relative);
    }
    if (code) {
        error = "cannot list " + root.string() + ": " + code.message();
        return false;
    }
    std::sort(paths.begin(), paths.end());
    return true;
}

std::string checkOptions(const PackageBuildOptions& options)
{
    if (!fs::is_directory(options.sourceDirectory))
        return "the source folder " + options.sourceDirectory.string() + " does not exist";
    if (options.description.size() > kPackageDescriptionSize)
        return "the description is longer than 160 bytes";
    if (options.deviceType < 0 || options.deviceType > 0xFFFF)
        return "the device type must be between 0 and 65535";
    if (options.manifestPath.empty()) {
        if (options.platformVerMin < 0)
            return "the lowest platform version must be 0 or more";
        if (options.platformVerMax != -1 && options.platformVerMax < options.platformVerMin)
            return "the highest platform version is below the lowest";
    }
    if (options.outputPath.empty())
        return "no package file named";
    // A package written into its own source folder would be packed into itself by the next run.
    const fs::path output = fs::weakly_canonical(options.outputPath).parent_path();
    const fs::path source = fs::weakly_canonical(options.sourceDirectory);
    const auto [sourceEnd, outputAt] = std::mismatch(source.begin(), source.end(), output.begin(), output.end());
    if (sourceEnd == source.end())
        return "the package file must not be inside the source folder";
    return std::string();
}

bool addMember(wxZipOutputStream& zip, const std::string& name, const fs::path& source, long long& bytes)
{
    std::ifstream in(source, std::ios::binary);
    if (!in || !zip.PutNextEntry(bytesToText(name.data(), name.size())))
        return false;
    std::vector<char> block(kBlockSize);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        if (got > 0 && !zip.WriteAll(block.data(), got))
            return false;
        bytes += static_cast<long long>(got);
    }
    return !in.bad() && zip.CloseEntry();
}

} // namespace

std::string generateManifest(const std::vector<std::string>& relativePaths, int platformVerMin, int platformVerMax)
{
    std::string manifest = std::string(kManifestFormatDirective) + std::to_string(kManifestFormat) + "\r\n";
    manifest += kPlatformVerMinDirective + std::to_string(platformVerMin) + "\r\n";
    if (platformVerMax >= 0)
        manifest += kPlatformVerMaxDirective + std::to_string(platformVerMax) + "\r\n";
    for (const std::string& path : relativePaths) {
        const bool folder = !path.empty() && path.back() == '/';
        manifest += folder ? path.substr(0, path.size() - 1) : path;
        manifest += "\r\n";
    }
    return manifest;
}

PackageBuildResult buildPackage(const PackageBuildOptions& options)
{
    PackageBuildResult result;
    result.error = checkOptions(options);
    if (!result.error.empty())
        return result;

    std::vector<std::string> paths;
    if (!listFolder(options.sourceDirectory, paths, result.error))
        return result;
    if (options.manifestPath.empty()) {
        result.manifest = generateManifest(paths, options.platformVerMin, options.platformVerMax);
    } else if (!readWhole(options.manifestPath, result.manifest)) {
        result.error = "cannot read the manifest " + options.manifestPath.string();
        return result;
    }

    FilePtr file(std::fopen(options.outputPath.c_str(), "wb"));
    if (!file) {
        result.error = "cannot create " + options.outputPath.string();
        return result;
    }
    unsigned char header[kPackageHeaderSize] = {};
    putLittleEndian16(header, kPackageSignature1);
    putLittleEndian16(header + 2, kPackageSignature2);
    putLittleEndian16(header + 4, kPackageFormatVersion);
    putLittleEndian16(header + 6, static_cast<unsigned>(options.deviceType));
    std::copy(options.description.begin(), options.description.end(), header + 8);
    bool written = std::fwrite(header, 1, sizeof header, file.get()) == sizeof header;

    MaskingOutputStream masked(file.get());
    if (written) {
        // Member names keep the bytes of the file names and of the manifest lines, so that the
        // two match byte for byte whatever their character set.
        wxZipOutputStream zip(masked, -1, wxConvISO8859_1);
        written = zip.PutNextEntry(kManifestMemberName) &&
                  zip.WriteAll(result.manifest.data(), result.manifest.size()) && zip.CloseEntry();
        for (const std::string& path : paths) {
            if (!written || path.back() == '/')
                continue;
            written = addMember(zip, path, options.sourceDirectory / path, result.memberBytes);
            if (written)
                ++result.memberCount;
            else
                result.error = "cannot pack " + path;
        }
        written = zip.Close() && written;
    }
    unsigned char trailer[kPackageTrailerSize];
    putLittleEndian16(trailer, packageCheckValue(masked.crc()));
    written = written && masked.IsOk() && std::fwrite(trailer, 1, sizeof trailer, file.get()) == sizeof trailer;
    written = std::fclose(file.release()) == 0 && written;
    if (written && options.manifestPath.empty() && result.memberBytes == 0) {
        result.error = "the folder holds no file with any bytes: the package would be refused";
        written = false;
    }
    if (!written) {
        if (result.error.empty())
            result.error = "cannot write " + options.outputPath.string();
        std::error_code ignored;
        fs::remove(options.outputPath, ignored);
        return result;
    }
    result.ok = true;
    return result;
}
