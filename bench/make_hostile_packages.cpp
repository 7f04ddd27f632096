// Writes the hostile packages that bench/hostile_inputs.sh times the program on, as streams (never
// held whole): bomb.vpk, whose manifest is one line of a gigabyte deflated to almost nothing, and
// many.vpk, an archive of 65,000 files that its manifest names one by one.
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <wx/init.h>
#include <wx/zipstrm.h>

#include "common/crc16.h"
#include "device/firmware_package.h"

namespace {

// Archive bytes on their way into the package file: masked, with the CRC-16 of the stored bytes.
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

bool writePackage(const std::string& path, int level, const std::function<bool(wxZipOutputStream&)>& fill)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file)
        return false;
    unsigned char header[kPackageHeaderSize] = {0x34, 0x12, 0x9A, 0xA9, 0x02, 0x00, 0x08, 0x00, 'B', 'e', 'n', 'c', 'h'};
    bool written = std::fwrite(header, 1, sizeof header, file.get()) == sizeof header;
    MaskedFileStream masked(file.get());
    {
        wxZipOutputStream zip(masked, level);
        written = written && fill(zip);
        written = zip.Close() && written;
    }
    const std::uint16_t check = packageCheckValue(masked.crc());
    const unsigned char trailer[2] = {static_cast<unsigned char>(check & 0xFF), static_cast<unsigned char>(check >> 8)};
    written = written && std::fwrite(trailer, 1, 2, file.get()) == 2;
    return std::fclose(file.release()) == 0 && written;
}

bool bomb(wxZipOutputStream& zip)
{
    if (!zip.PutNextEntry("manifest.dat"))
        return false;
    const std::string start = "##ManifestFormat=1\n##PlatformVerMin=0\n";
    zip.Write(start.data(), start.size());
    const std::string block(1 << 20, 'a');
    for (int i = 0; i < 1024 && zip.IsOk(); ++i)
        zip.Write(block.data(), block.size());
    return zip.IsOk() && zip.PutNextEntry("fw.bin") && zip.Write("fw", 2).IsOk();
}

bool many(wxZipOutputStream& zip)
{
    constexpr int kMembers = 65000;
    std::string manifest = "##ManifestFormat=1\n##PlatformVerMin=0\n";
    for (int i = 0; i < kMembers; ++i)
        manifest += "m/" + std::to_string(i) + "\n";
    if (!zip.PutNextEntry("manifest.dat") || !zip.Write(manifest.data(), manifest.size()).IsOk())
        return false;
    for (int i = 0; i < kMembers; ++i) {
        auto* entry = new wxZipEntry("m/" + std::to_string(i));
        entry->SetMethod(wxZIP_METHOD_STORE);
        if (!zip.PutNextEntry(entry) || !zip.Write("x", 1).IsOk())
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_hostile_packages FOLDER\n");
        return 2;
    }
    wxInitializer toolkit;
    const std::string folder = argv[1];
    if (!writePackage(folder + "/bomb.vpk", 9, bomb) || !writePackage(folder + "/many.vpk", -1, many)) {
        std::fprintf(stderr, "could not write the packages into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
