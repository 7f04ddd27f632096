// The manifest of a firmware package: its first pass when the package is loaded, its lines for
// the update, and the one judgement of a line that both make.

#include "device/firmware_manifest.h"

#include <cstring>

#include <wx/log.h>
#include <wx/zipstrm.h>

#include "common/display_text.h"
#include "common/interruption.h"
#include "device/firmware_package.h"
#include "link/config_message.h"

namespace {

// Directives that only describe the package: the update passes over them.
bool isSkippedDirective(const wxString& line)
{
    return line.StartsWith(kManifestFormatDirective) || line.StartsWith(kPlatformVerMinDirective) ||
           line.StartsWith(kPlatformVerMaxDirective);
}

bool hasControlCharacter(const wxString& text)
{
    for (const wxUniChar c : text) {
        const wxUint32 code = c.GetValue();
        if (code < 0x20 || code == 0x7F)
            return true;
    }
    return false;
}

// Why a path cannot go to the router as it is, or empty.
wxString pathProblem(const wxString& path, std::size_t room)
{
    if (hasControlCharacter(path))
        return "'" + escapeControls(path, false) + "' holds a control character";
    if (path.length() > room)
        return wxString::Format("the path is %d bytes long, more than the %d a request can carry",
                                static_cast<int>(path.length()), static_cast<int>(room));
    return wxString();
}

ManifestEntry refusedEntry(const wxString& reason)
{
    ManifestEntry entry;
    entry.kind = ManifestEntry::Kind::refused;
    entry.reason = reason;
    return entry;
}

LineReader::Limits manifestLimits()
{
    LineReader::Limits limits;
    limits.longestLine = kMaxManifestLineBytes;
    limits.largestTotal = kMaxManifestBytes;
    return limits;
}

wxString limitReason(LineReader::Limit limit)
{
    if (limit == LineReader::Limit::longLine)
        return wxString::Format("the line is longer than %d bytes", static_cast<int>(kMaxManifestLineBytes));
    return wxString::Format("the manifest is larger than %llu bytes", kMaxManifestBytes);
}

// A "##" line: a directive that describes the package, a deletion, or a line the update refuses.
ManifestEntry classifyDirective(const wxString& line)
{
    ManifestEntry entry;
    if (isSkippedDirective(line)) {
        entry.kind = ManifestEntry::Kind::directive;
        return entry;
    }
    if (!line.StartsWith(kDeleteDirective))
        return refusedEntry("unknown directive '" + escapeControls(line, false) + "'");
    entry.devicePath = line.Mid(std::strlen(kDeleteDirective));
    const wxString problem = pathProblem(entry.devicePath, elementPathRoom(false));
    if (!problem.empty())
        return refusedEntry(problem);
    entry.kind = ManifestEntry::Kind::deletion;
    return entry;
}

PackageOutcome archiveRefusal(const wxString& problem)
{
    PackageOutcome refused = packageInternalError(InternalError::packageUnreadable);
    refused.logText = "**ERROR** : " + problem + ".\n";
    return refused;
}

} // namespace

std::size_t elementPathRoom(bool file)
{
    return file ? ConfigMessage::kMaxPayload - 3 - std::strlen(kFirmwareDeviceTempName) : ConfigMessage::kMaxPayload - 1;
}

PackageOutcome FirmwarePackage::refuseManifestLine(int lineNumber, const wxString& reason)
{
    PackageOutcome refused = packageInternalError(InternalError::manifestLineRefused);
    refused.logText = wxString::Format("**ERROR** : %s line %d: %s.\n", kManifestMemberName, lineNumber, reason);
    return refused;
}

ManifestEntry FirmwarePackage::classifyManifestLine(const wxString& line) const
{
    if (line.StartsWith(kDirectivePrefix))
        return classifyDirective(line);
    if (hasControlCharacter(line))
        return refusedEntry(pathProblem(line, elementPathRoom(true)));
    // Location syntax ("file:...", "x#zip:...") has no place in a path of the archive: such a
    // line tries to reach something outside the package and is neither opened nor sent.
    if (line.find_first_of("#:") != wxString::npos)
        return refusedEntry("'" + line + "' holds '#' or ':', which no path of a package may hold");
    ManifestEntry entry;
    entry.devicePath = line;
    entry.devicePath.Replace("/", "\\");
    entry.key = archiveMemberKey(entry.devicePath);
    const bool isFile = !entry.key.empty() && index_.find(entry.key) != nullptr;
    const wxString problem = pathProblem(entry.devicePath, elementPathRoom(isFile));
    if (!problem.empty())
        return refusedEntry(problem);
    if (!isFile) {
        entry.key.clear();
        entry.kind = ManifestEntry::Kind::directory;
    } else if (entry.key != kManifestMemberName) {
        entry.kind = ManifestEntry::Kind::file;
    } else if (entry.devicePath == kManifestMemberName) {
        entry.kind = ManifestEntry::Kind::skipped;
    } else {
        return refusedEntry("'" + line + "' names the manifest itself");
    }
    return entry;
}

void FirmwarePackage::readDirective(const wxString& line)
{
    if (line.StartsWith(kManifestFormatDirective))
        manifestFormat_ = parseDirectiveNumber(line.Mid(wxStrlen(kManifestFormatDirective)));
    else if (line.StartsWith(kPlatformVerMinDirective))
        platformVerMin_ = parseDirectiveNumber(line.Mid(wxStrlen(kPlatformVerMinDirective)));
    else if (line.StartsWith(kPlatformVerMaxDirective))
        platformVerMax_ = parseDirectiveNumber(line.Mid(wxStrlen(kPlatformVerMaxDirective)));
    else if (line.StartsWith(kDeleteDirective))
        ++deleteCount_;
}

// Counts a file the manifest names, and keeps its name the first time for verifyFiles().
PackageOutcome FirmwarePackage::countFile(const ManifestEntry& entry, std::unordered_set<std::string>& named)
{
    const wxZipEntry* member = index_.find(entry.key);
    const long long size = member ? static_cast<long long>(member->GetSize()) : 0;
    if (__builtin_add_overflow(totalBytes_, size, &totalBytes_))
        return archiveRefusal("the files' sizes add up to more than any archive can hold");
    ++fileCount_;
    if (named.insert(entry.key).second)
        fileKeys_.push_back(entry.key);
    PackageOutcome counted;
    counted.ok = true;
    return counted;
}

PackageOutcome FirmwarePackage::verifyFiles()
{
    interrupted_ = false;
    std::string failed;
    const bool whole = index_.readBack(fileKeys_, &failed, interruptionRequested);
    if (interruptionRequested())
        return stopped();
    if (!whole)
        return archiveRefusal("the archive member '" + escapeControls(bytesToText(failed.data(), failed.size()), false) +
                              "' cannot be read whole");
    PackageOutcome verified;
    verified.ok = true;
    return verified;
}

// Reads the manifest's lines: the directives, every line judged as the update will judge it
// (the first refusal kept, the reading going on for the directives), every file counted. A
// bound crossed, an interruption or a damaged archive ends the pass at once.
PackageOutcome FirmwarePackage::firstPass(ArchiveMember& manifest, PackageOutcome& lineRefusal)
{
    std::unordered_set<std::string> named;
    LineReader& reader = manifest.lines(manifestLimits());
    std::string bytes;
    int lineNumber = 0;
    for (;;) {
        const bool read = reader.readLineBytes(bytes);
        ++lineNumber;
        if (!read)
            break;
        if (interruptionRequested())
            return stopped();
        if (bytes.find_first_not_of(" \t\r\n\v\f") == std::string::npos)
            continue;
        const wxString line = trimRight(bytesToText(bytes.data(), bytes.size()));
        readDirective(line);
        const ManifestEntry entry = classifyManifestLine(line);
        if (entry.kind == ManifestEntry::Kind::refused && lineRefusal.boxCaption.empty())
            lineRefusal = refuseManifestLine(lineNumber, entry.reason);
        if (entry.kind != ManifestEntry::Kind::file && entry.kind != ManifestEntry::Kind::skipped)
            continue;
        const PackageOutcome counted = countFile(entry, named);
        if (!counted.ok)
            return counted;
    }
    if (reader.limit() != LineReader::Limit::none)
        return refuseManifestLine(lineNumber, limitReason(reader.limit()));
    if (manifest.failed())
        return packageInternalError(InternalError::packageUnreadable);
    PackageOutcome passed;
    passed.ok = true;
    return passed;
}

PackageOutcome FirmwarePackage::readManifest(bool engineering)
{
    manifest_.reset();
    interrupted_ = false;
    fileKeys_.clear();
    manifestFormat_ = 0;
    totalBytes_ = 0;
    fileCount_ = 0;
    deleteCount_ = 0;
    platformVerMin_ = -1;
    platformVerMax_ = -1;

    if (!indexProblem_.empty())
        return archiveRefusal(indexProblem_);
    std::unique_ptr<ArchiveMember> counting = index_.open(kManifestMemberName);
    if (!counting)
        return packageInternalError(InternalError::packageUnreadable);

    PackageOutcome lineRefusal;
    const PackageOutcome passed = firstPass(*counting, lineRefusal);
    if (!passed.ok)
        return passed;
    return judgeManifest(lineRefusal, engineering);
}

// The verdict once every line has been read: the format and platform range first, as before
// any line was judged, then the first line the update could not carry out, then whether there is
// anything to send at all.
PackageOutcome FirmwarePackage::judgeManifest(const PackageOutcome& lineRefusal, bool engineering)
{
    if (manifestFormat_ < 1 || platformVerMin_ < 0)
        return packageInternalError(InternalError::manifestVersionsMissing);
    if (manifestFormat_ > kManifestFormat) {
        PackageOutcome tooOld;
        tooOld.boxCaption = kPackageErrorCaption;
        tooOld.boxMessage = kPackageTooOldText;
        return tooOld;
    }
    if (!lineRefusal.boxCaption.empty())
        return lineRefusal;

    PackageOutcome outcome;
    if (engineering) {
        outcome.logText = wxString::Format("%lld bytes in files to transfer", totalBytes_);
        outcome.logSeverity = LogSeverity::info;
    }
    if (!rewindManifest())
        return packageInternalError(InternalError::packageUnreadable);
    if (totalBytes_ == 0) {
        PackageOutcome refused = packageInternalError(InternalError::packageWithoutBytes);
        refused.logText = outcome.logText;
        refused.logSeverity = outcome.logSeverity;
        return refused;
    }
    outcome.ok = true;
    return outcome;
}

bool FirmwarePackage::rewindManifest()
{
    manifest_ = index_.open(kManifestMemberName);
    manifestLine_ = 0;
    return manifest_ != nullptr;
}

bool FirmwarePackage::nextManifestLine(wxString& line)
{
    if (!manifest_)
        return false;
    const wxLogNull quiet;
    LineReader& reader = manifest_->lines(manifestLimits());
    while (reader.readLine(line)) {
        ++manifestLine_;
        line = trimRight(line);
        if (!line.empty())
            return true;
    }
    return false;
}

bool FirmwarePackage::manifestFailed() const
{
    return !manifest_ || manifest_->failed();
}

std::unique_ptr<ArchiveMember> FirmwarePackage::openMember(const wxString& path) const
{
    return index_.open(archiveMemberKey(path));
}
