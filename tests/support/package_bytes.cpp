/*
 * Builds firmware packages for tests, either in memory around finished archive bytes or streamed
 * to disk while the zip is being written. Both ways give one layout: a header of fixed size, the
 * masked archive, then a check value of two bytes, low byte first. The check covers the archive as
 * stored, so masking must come before the CRC. The fill functions supply extreme zip contents for
 * the streaming way.
 */
#include "support/package_bytes.h"

#include <cstdint>
#include <cstdio>
#include <memory>

#include "common/crc16.h"
#include "device/firmware_package.h"

// Low byte first: 0x1234 is stored as 0x34, 0x12. The string must already reach offset + 1.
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
    // As many bytes are removed as put in, so the header keeps its size provided the description
    // fits after byte 8.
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
        // Masking works in place and the caller's buffer is const, so a copy is masked. The mask
        // is given no offset: blocks can be masked separately only while it does not depend on a
        // byte's position.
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
    // An empty archive still gets its two check bytes, which are cut off here.
    std::string header = packageAround("", description).substr(0, kPackageHeaderSize);
    bool written = std::fwrite(header.data(), 1, header.size(), file.get()) == header.size();
    MaskedFileStream masked(file.get());
    {
        wxZipOutputStream zip(masked, level, wxConvISO8859_1);
        written = written && fill(zip);
        // Close() stands first so that it runs even after a failed fill. It writes the zip's
        // directory, which has to be in the CRC before that is read below.
        written = zip.Close() && written;
    }
    const std::uint16_t check = packageCheckValue(masked.crc());
    const unsigned char trailer[2] = {static_cast<unsigned char>(check & 0xFF), static_cast<unsigned char>(check >> 8)};
    written = written && std::fwrite(trailer, 1, 2, file.get()) == 2;
    // Released so that the file is closed once and the result of fclose, which may be the first to
    // report a failed buffered write, is seen.
    return std::fclose(file.release()) == 0 && written;
}

bool fillGigabyteLineManifest(wxZipOutputStream& zip)
{
    if (!zip.PutNextEntry("manifest.dat"))
        return false;
    const std::string start = "##ManifestFormat=1\n##PlatformVerMin=0\n";
    zip.Write(start.data(), start.size());
    // Written 1024 times, this 1 MiB block makes a single line of 1 GiB, as it holds no line
    // break.
    const std::string block(1 << 20, 'a');
    for (int i = 0; i < 1024 && zip.IsOk(); ++i)
        zip.Write(block.data(), block.size());
    return zip.IsOk() && zip.PutNextEntry("fw.bin") && zip.Write("fw", 2).IsOk();
}

bool fillManyMembers(wxZipOutputStream& zip, int count)
{
    std::string manifest = "##ManifestFormat=1\n##PlatformVerMin=0\n";
    for (int i = 0; i < count; ++i)
        manifest += "m/" + std::to_string(i) + "\n";
    if (!zip.PutNextEntry("manifest.dat") || !zip.Write(manifest.data(), manifest.size()).IsOk())
        return false;
    for (int i = 0; i < count; ++i) {
        // The zip stream takes ownership of the entry in PutNextEntry, so it is not deleted here.
        auto* entry = new wxZipEntry("m/" + std::to_string(i));
        entry->SetMethod(wxZIP_METHOD_STORE);
        if (!zip.PutNextEntry(entry) || !zip.Write("x", 1).IsOk())
            return false;
    }
    return true;
}
