#include "device/package_builder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

#include <wx/file.h>
#include <wx/log.h>
#include <wx/stream.h>
#include <wx/zipstrm.h>

#include "common/atomic_file.h"
#include "common/crc16.h"
#include "common/display_text.h"
#include "common/input_file.h"
#include "common/interruption.h"
#include "common/line_reader.h"

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBlockSize = 256 * 1024;

// The archive on its way into the package file: each byte masked, the CRC-16 taken over the
// masked bytes as they are stored. A failed write (or an interrupt) is remembered and the bytes
// after it are dropped, but the ZIP writer is never told: the toolkit's ZIP writer crashes when it
// closes a compressed entry whose writes failed. The caller asks failed() at the end.
class MaskingOutputStream : public wxOutputStream {
public:
    explicit MaskingOutputStream(AtomicFile& file) : file_(file), block_(kBlockSize) {}

    std::uint16_t crc() const { return crc_; }
    bool failed() const { return failed_; }

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override
    {
        const auto* in = static_cast<const unsigned char*>(buffer);
        for (size_t done = 0; done < size && !failed_;) {
            const size_t take = std::min(size - done, block_.size());
            std::copy_n(in + done, take, block_.data());
            maskPackageBytes(block_.data(), take);
            crc_ = crc16Update(crc_, block_.data(), take);
            failed_ = interruptionRequested() || !file_.write(block_.data(), take);
            done += take;
        }
        written_ += static_cast<wxFileOffset>(size);
        return size;
    }

    wxFileOffset OnSysTell() const override { return written_; }

private:
    AtomicFile& file_;
    std::vector<unsigned char> block_;
    std::uint16_t crc_ = kCrc16Initial;
    wxFileOffset written_ = 0;
    bool failed_ = false;
};

void putLittleEndian16(unsigned char* out, unsigned value)
{
    out[0] = static_cast<unsigned char>(value & 0xFF);
    out[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

std::string utf8(const wxString& text)
{
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

// A path as the bytes the file functions take, and back (on Windows UTF-8, see fileNameBytes).
std::string pathBytes(const fs::path& path)
{
    return path.u8string();
}

fs::path pathOf(const std::string& bytes)
{
    return fs::u8path(bytes);
}

// The manifest given to pack as it is: a regular file of a manifest's size at most.
bool readManifestFile(const std::string& path, std::string& contents, std::string& error)
{
    wxFile file;
    long long size = 0;
    wxString problem;
    if (!openRegularFile(path, &file, &size, &problem)) {
        error = "the manifest: " + utf8(problem);
        return false;
    }
    if (static_cast<unsigned long long>(size) > kMaxManifestBytes) {
        error = "the manifest " + utf8(fileNameText(path)) + " is larger than " +
                std::to_string(kMaxManifestBytes) + " bytes";
        return false;
    }
    contents.resize(static_cast<std::size_t>(size));
    if (file.Read(contents.data(), contents.size()) != static_cast<ssize_t>(contents.size())) {
        error = "cannot read the manifest " + utf8(fileNameText(path));
        return false;
    }
    return true;
}

// Why the update would refuse (or misread) an element of this name, or empty. The generated
// manifest lists the path as it is, so what the update checks of a line is checked here of the
// name: no control character (a CR or LF would split the line into others), no '#' or ':', no
// blank at the end (the update trims it away), no path longer than a request can carry.
std::string elementNameProblem(const std::string& relative, bool folder)
{
    for (const char c : relative) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return "its name holds a control character";
    }
    if (relative.find_first_of("#:") != std::string::npos)
        return "its name holds '#' or ':', which the update refuses";
    if (relative.back() == ' ' || relative.back() == '\t')
        return "its name ends in a blank, which the update would cut off";
    const std::size_t room = elementPathRoom(!folder);
    if (relative.size() > room)
        return "its path is " + std::to_string(relative.size()) + " bytes long, more than the " +
               std::to_string(room) + " a request can carry";
    if (folder && relative == kManifestMemberName)
        return "a folder may not take the manifest's name";
    return std::string();
}

// Checks one entry of the folder and lists it. Symbolic links (on Windows any reparse point) are
// refused, not followed: a link could pack a file from anywhere on the machine, and its target
// might change between the check and the packing. Anything else than a folder or a regular file
// is refused too.
bool listEntry(const fs::path& path, const std::string& relative, std::vector<std::string>& paths,
               std::string& error)
{
    FileKind kind = FileKind::other;
    wxString reason;
    if (!pathKind(pathBytes(path), &kind, &reason)) {
        error = "cannot list " + utf8(fileNameText(pathBytes(path)));
        return false;
    }
    const bool folder = kind == FileKind::directory;
    std::string problem;
    if (kind == FileKind::symbolicLink)
        problem = "it is a symbolic link; packages hold only the folder's own files and folders";
    else if (!folder && kind != FileKind::regular)
        problem = "it is " + utf8(describeFileKind(kind)) + ", not a file";
    else if (relative == kManifestMemberName && !folder)
        return true;
    else
        problem = elementNameProblem(relative, folder);
    if (!problem.empty()) {
        error = "cannot pack " + utf8(fileNameText(relative)) + ": " + problem;
        return false;
    }
    paths.push_back(folder ? relative + "/" : relative);
    return true;
}

// Relative paths of everything below the folder, in name order; folders end in "/".
bool listFolder(const fs::path& root, std::vector<std::string>& paths, std::string& error)
{
    std::error_code code;
    fs::recursive_directory_iterator it(root, code), end;
    for (; !code && it != end; it.increment(code)) {
        if (interruptionRequested()) {
            error = kInterruptedText;
            return false;
        }
        const std::string relative = it->path().lexically_relative(root).generic_u8string();
        if (!listEntry(it->path(), relative, paths, error))
            return false;
    }
    if (code) {
        error = "cannot list " + utf8(fileNameText(pathBytes(root))) + ": " + code.message();
        return false;
    }
    std::sort(paths.begin(), paths.end());
    return true;
}

std::string checkOptions(const PackageBuildOptions& options)
{
    if (!fs::is_directory(pathOf(options.sourceDirectory)))
        return "the source folder " + utf8(fileNameText(options.sourceDirectory)) + " does not exist";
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
    const fs::path output = fs::weakly_canonical(pathOf(options.outputPath)).parent_path();
    const fs::path source = fs::weakly_canonical(pathOf(options.sourceDirectory));
    const auto [sourceEnd, outputAt] = std::mismatch(source.begin(), source.end(), output.begin(), output.end());
    if (sourceEnd == source.end())
        return "the package file must not be inside the source folder";
    return std::string();
}

bool addMember(wxZipOutputStream& zip, const MaskingOutputStream& masked, const std::string& name,
               const fs::path& source, long long& bytes)
{
    std::ifstream in(source, std::ios::binary);
    if (!in || !putArchiveEntry(zip, bytesToText(name.data(), name.size())))
        return false;
    std::vector<char> block(kBlockSize);
    while (in && !interruptionRequested() && !masked.failed()) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        if (got > 0 && !zip.WriteAll(block.data(), got))
            return false;
        bytes += static_cast<long long>(got);
    }
    return !in.bad() && !interruptionRequested() && !masked.failed() && zip.CloseEntry();
}

} // namespace

bool putArchiveEntry(wxZipOutputStream& zip, const wxString& name)
{
    auto entry = std::make_unique<wxZipEntry>();
    entry->SetName(name, wxPATH_UNIX);
    entry->SetSystemMadeBy(wxZIP_SYSTEM_UNIX);
    return zip.PutNextEntry(entry.release());
}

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

namespace {

// Header, masked archive and trailer into the (temporary) output file.
bool writePackage(const PackageBuildOptions& options, const std::vector<std::string>& paths, AtomicFile& output,
                  PackageBuildResult& result)
{
    unsigned char header[kPackageHeaderSize] = {};
    putLittleEndian16(header, kPackageSignature1);
    putLittleEndian16(header + 2, kPackageSignature2);
    putLittleEndian16(header + 4, kPackageFormatVersion);
    putLittleEndian16(header + 6, static_cast<unsigned>(options.deviceType));
    std::copy(options.description.begin(), options.description.end(), header + 8);
    if (!output.write(header, sizeof header))
        return false;

    MaskingOutputStream masked(output);
    bool written = true;
    {
        // Member names keep the bytes of the file names and of the manifest lines, so that the
        // two match byte for byte whatever their character set.
        wxZipOutputStream zip(masked, -1, wxConvISO8859_1);
        written = putArchiveEntry(zip, kManifestMemberName) &&
                  zip.WriteAll(result.manifest.data(), result.manifest.size()) && zip.CloseEntry();
        for (const std::string& path : paths) {
            if (!written || path.back() == '/')
                continue;
            written = addMember(zip, masked, path, pathOf(options.sourceDirectory) / pathOf(path), result.memberBytes);
            if (written)
                ++result.memberCount;
            else if (!interruptionRequested() && !masked.failed())
                result.error = "cannot pack " + utf8(fileNameText(path));
        }
        written = zip.Close() && written;
    }
    unsigned char trailer[kPackageTrailerSize];
    putLittleEndian16(trailer, packageCheckValue(masked.crc()));
    return written && !masked.failed() && output.write(trailer, sizeof trailer);
}

} // namespace

PackageBuildResult buildPackage(const PackageBuildOptions& options)
{
    PackageBuildResult result;
    result.error = checkOptions(options);
    if (!result.error.empty())
        return result;

    std::vector<std::string> paths;
    if (!listFolder(pathOf(options.sourceDirectory), paths, result.error))
        return result;
    if (options.manifestPath.empty())
        result.manifest = generateManifest(paths, options.platformVerMin, options.platformVerMax);
    else if (!readManifestFile(options.manifestPath, result.manifest, result.error))
        return result;

    // Written beside the package file and renamed over it only when whole: a failed build leaves
    // an older package of that name as it was.
    AtomicFile output(options.outputPath);
    if (!output.open()) {
        result.error = utf8(output.error());
        return result;
    }
    bool written = false;
    {
        const wxLogNull quiet; // the result tells what went wrong, once
        written = writePackage(options, paths, output, result);
    }
    if (interruptionRequested()) {
        result.error = kInterruptedText;
        return result;
    }
    if (!written) {
        if (result.error.empty())
            result.error = utf8(output.error().empty() ? "cannot write " + fileNameText(options.outputPath)
                                                       : output.error());
        return result;
    }
    if (options.manifestPath.empty() && result.memberBytes == 0) {
        result.error = "the folder holds no file with any bytes: the package would be refused";
        return result;
    }
    if (!output.commit()) {
        result.error = utf8(output.error());
        return result;
    }
    result.ok = true;
    return result;
}
