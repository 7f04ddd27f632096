#include "device/firmware_procedure.h"

#include <wx/log.h>

#include "common/app_globals.h"
#include "common/crc16.h"
#include "common/display_text.h"
#include "device/device_info.h"
#include "link/router_requests.h"
#include "link/serial_port.h"

const wxString FirmwareProcedure::kDeviceTempName = kFirmwareDeviceTempName;

namespace {

// Gauge points (of 100): the device information, the files' bytes as they go, and the share of
// each folder created or file moved (this divided by the number of files).
constexpr int kInfoPoints = 2;
constexpr int kBytesPoints = 75;
constexpr int kElementPoints = 23;

const ProcedureKind kFirmware{"FirmwareProcedure", "Cannot Open Serial Port", "Firmware Update Complete",
                              "Firmware successfully written.\n"
                              "Remove configuration cable and re-power to activate.",
                              0};

constexpr const char* kTimeoutLog = "**FAILED** : Timeout while writing firmware\n";

// The answers of the transfer; here the log line comes before the box. Those to folders, pieces
// and moves may report an I/O error.
constexpr AnswerCheck kTransferAnswer{DeviceError::timeout, kTimeoutLog, 1, true};

constexpr AnswerCheck transferAnswer(DeviceError ioError)
{
    return {DeviceError::timeout, kTimeoutLog, 1, true, ioError,
            "**FAILED** : An I/O error occurred while writing firmware.\n"};
}

} // namespace

enum class FirmwareStep : int {
    load,
    ready,
    confirm,
    openPort,
    info,
    nextElement,
    makeDirectory,
    remove,
    openFile,
    data,
    verify,
    move,
    completed,
    failed,
    exited,
};

// Loading ends ready for Write (or exited: the window never shows). A run, from the
// confirmation: the port, S, then the manifest's elements one by one (a folder made, a file sent,
// checked and moved, a deletion) until its end. Every failure ends in failed, where Write starts
// again from the confirmation.
const FirmwareProcedure::Row FirmwareProcedure::kSteps[] = {
    deciding(Step::load, &FirmwareProcedure::load),
    waiting(Step::ready),
    deciding(Step::confirm, &FirmwareProcedure::confirm),
    opening(Step::openPort, Step::info),
    asking(Step::info, &FirmwareProcedure::deviceInfoRequest,
           {DeviceError::notDetected, "**FAILED** : Could not detect device.!\n", 2}, &FirmwareProcedure::onInfo),
    deciding(Step::nextElement, &FirmwareProcedure::nextElement),
    asking(Step::makeDirectory, &FirmwareProcedure::makeDirectoryRequest,
           transferAnswer(DeviceError::firmwareMkdirIo), &FirmwareProcedure::onMkdir),
    asking(Step::remove, &FirmwareProcedure::deleteRequest, kTransferAnswer, &FirmwareProcedure::onDelete),
    asking(Step::openFile, &FirmwareProcedure::openingPiece, transferAnswer(DeviceError::firmwareWriteIo),
           &FirmwareProcedure::onData),
    asking(Step::data, &FirmwareProcedure::dataPiece, transferAnswer(DeviceError::firmwareWriteIo),
           &FirmwareProcedure::onData),
    asking(Step::verify, &FirmwareProcedure::verifyRequest, kTransferAnswer, &FirmwareProcedure::onVerify),
    asking(Step::move, &FirmwareProcedure::moveRequest, transferAnswer(DeviceError::firmwareMoveIo),
           &FirmwareProcedure::onMove),
    ending(Step::completed, Result::completed),
    ending(Step::failed, Result::failed),
    ending(Step::exited, Result::exited),
};

FirmwareProcedure::FirmwareProcedure(RouterPort& port, FirmwareView& view, const std::string& packagePath,
                                     Clock& clock)
    : SteppedProcedure(port, view, clock, kFirmware, kSteps), firmwareView_(view), packagePath_(packagePath)
{
}

void FirmwareProcedure::write()
{
    enter(packageLoaded_ ? Step::confirm : Step::load);
}

bool FirmwareProcedure::awaitsWrite() const
{
    return step() == Step::ready;
}

void FirmwareProcedure::offerRetry(Result)
{
    if (packageLoaded_)
        view_.enableRetry(true);
}

void FirmwareProcedure::showOutcome(const PackageOutcome& outcome)
{
    if (!outcome.logText.empty())
        view_.appendLog(outcome.logText, outcome.logSeverity);
    if (!outcome.boxCaption.empty())
        view_.showMessage(outcome.boxMessage, outcome.boxCaption, BoxKind::error);
}

void FirmwareProcedure::showInternalError(InternalError error)
{
    showOutcome(packageInternalError(error));
}

FirmwareProcedure::Step FirmwareProcedure::load()
{
    packageLoaded_ = false;
    const PackageOutcome loaded = package_.loadPackage(packagePath_);
    if (package_.headerAccepted()) {
        firmwareView_.setDescription(package_.description());
        firmwareView_.setPackageName(package_.packageName());
    }
    showOutcome(loaded);
    if (!loaded.ok)
        return Step::exited;
    const PackageOutcome manifest = package_.readManifest(engineeringMode);
    showOutcome(manifest);
    if (!manifest.ok)
        return Step::exited;
    packageLoaded_ = true;
    return ready();
}

FirmwareProcedure::Step FirmwareProcedure::ready()
{
    view_.enableRetry(true);
    return Step::ready;
}

FirmwareProcedure::Step FirmwareProcedure::confirm()
{
    if (!view_.askQuestion(Question::firmwareConfirmation,
                           "The firmware update is about to proceed.\n"
                           "Ensure that the device remains connected until the update is complete.\n"
                           "Disconnecting the device during the update may render it inoperable.\n\n"
                           "Do you still wish to proceed?",
                           "Firmware Update"))
        return ready();
    // Before the first request: a file that cannot be read whole stops the update now, not after
    // the elements before it have been committed.
    const PackageOutcome verified = package_.verifyFiles();
    if (!verified.ok) {
        showOutcome(verified);
        return Step::failed;
    }
    view_.enableExit(false);
    clearForRun();
    bytesSent_ = 0;
    progressBase_ = 0;
    if (!package_.rewindManifest()) {
        showInternalError(InternalError::packageUnreadable);
        return Step::failed;
    }
    return Step::openPort;
}

// Takes manifest lines until one asks for work on the router: directives that only describe the
// package and the manifest's own line are passed over here rather than through further steps.
// Each line is judged as the package's first pass judged it.
FirmwareProcedure::Step FirmwareProcedure::nextElement()
{
    wxString line;
    while (package_.nextManifestLine(line)) {
        const ManifestEntry entry = package_.classifyManifestLine(line);
        elementPath_ = entry.devicePath;
        switch (entry.kind) {
        case ManifestEntry::Kind::directive:
        case ManifestEntry::Kind::skipped:
            continue;
        case ManifestEntry::Kind::refused:
            showOutcome(FirmwarePackage::refuseManifestLine(package_.manifestLineNumber(), entry.reason));
            return engineeringMode ? Step::failed : Step::exited;
        case ManifestEntry::Kind::deletion:
            return Step::remove;
        case ManifestEntry::Kind::directory:
            return Step::makeDirectory;
        case ManifestEntry::Kind::file:
            elementMember_.reset();
            elementMember_ = package_.openMember(elementPath_);
            if (!elementMember_) {
                showInternalError(InternalError::packageUnreadable);
                return Step::failed;
            }
            return Step::openFile;
        }
    }
    // A manifest that cannot be read to its end must not pass for a finished update.
    if (package_.manifestFailed()) {
        showInternalError(InternalError::packageUnreadable);
        return Step::failed;
    }
    return Step::completed;
}

ConfigMessage FirmwareProcedure::makeDirectoryRequest()
{
    if (engineeringMode)
        log(wxString::Format("=== Next Element: '%s' (directory)\n", elementPath_));
    return RouterRequest::makeDirectory(nextSequence(), elementPath_);
}

ConfigMessage FirmwareProcedure::deleteRequest()
{
    if (engineeringMode)
        log(wxString::Format("=== Delete: '%s' \n", elementPath_));
    return RouterRequest::remove(nextSequence(), elementPath_);
}

ConfigMessage FirmwareProcedure::openingPiece()
{
    if (engineeringMode)
        log(wxString::Format("=== Next Element: '%s' (file)\n", elementPath_));
    return RouterRequest::openFile(nextSequence(), kDeviceTempName);
}

ConfigMessage FirmwareProcedure::dataPiece()
{
    unsigned char data[RouterRequest::kPieceBytes];
    const std::size_t got = elementMember_->read(data, sizeof data);
    bytesSent_ += static_cast<long long>(got);
    return RouterRequest::filePiece(nextSequence(), data, got, elementMember_->hasMore());
}

ConfigMessage FirmwareProcedure::verifyRequest()
{
    return RouterRequest::attributes(nextSequence(), kDeviceTempName);
}

ConfigMessage FirmwareProcedure::moveRequest()
{
    if (engineeringMode)
        log(wxString::Format("Moving '%s' => '%s'\n", kDeviceTempName, elementPath_));
    return RouterRequest::move(nextSequence(), kDeviceTempName, elementPath_);
}

void FirmwareProcedure::showTransferProgress()
{
    const double share =
        kBytesPoints * static_cast<double>(bytesSent_) / static_cast<double>(package_.totalBytes());
    view_.setGauge(static_cast<int>(share) + progressBase_);
}

// The CRC-16 of the element as the archive holds it, read again from the archive.
bool FirmwareProcedure::localCrc(unsigned& crc) const
{
    std::unique_ptr<ArchiveMember> member = package_.openMember(elementPath_);
    if (!member)
        return false;
    std::uint16_t value = kCrc16Initial;
    unsigned char block[64 * 1024];
    while (member->hasMore())
        value = crc16Update(value, block, member->read(block, sizeof block));
    crc = value;
    return !member->failed();
}

FirmwareProcedure::Step FirmwareProcedure::onInfo()
{
    const ConfigMessage answer = response();
    if (answer.getPayloadByte(0) != ConfigMessage::kInfoGood)
        return fail(DeviceError::identityStatus, "**FAILED** : The device information returned is invalid.");
    const DeviceInfo info = parseDeviceInfo(answer);
    if (!info.isWellFormedForFirmware())
        return fail(DeviceError::identityFormat,
                    " **FAILED** : The device information returned is invalid (bad format).");

    const long platform = info.platform;
    const bool tooOld = platform < package_.platformVerMin();
    const bool tooNew = package_.platformVerMax() >= 0 && platform > package_.platformVerMax();
    if (tooOld || tooNew) {
        view_.showMessage(wxString("This device can't be updated with the selected firmware package\n") +
                              (tooOld ? "as the package is designed for a more recent hardware release.\n"
                                      : "as the package is designed for an older hardware release.\n") +
                              "Please obtain a firmware package of the correct type.",
                          kPackageErrorCaption, BoxKind::error);
        logFailure("**ERROR**: Package not compatible with device.");
        return Step::failed;
    }
    log("Serial Number : " + escapeControls(info.serial, false) + "\n");
    progressBase_ += kInfoPoints;
    view_.setGauge(progressBase_);
    return Step::nextElement;
}

FirmwareProcedure::Step FirmwareProcedure::onMkdir()
{
    progressBase_ += kElementPoints / package_.fileCount();
    return Step::nextElement;
}

// The answer's flags are not examined.
FirmwareProcedure::Step FirmwareProcedure::onDelete()
{
    return Step::nextElement;
}

FirmwareProcedure::Step FirmwareProcedure::onData()
{
    showTransferProgress();
    return elementMember_->hasMore() ? Step::data : Step::verify;
}

FirmwareProcedure::Step FirmwareProcedure::onVerify()
{
    unsigned local = 0;
    // An element the archive cannot give back whole is never committed.
    const bool readBack = localCrc(local);
    const unsigned remote = response().getCrc();
    if (engineeringMode)
        log(wxString::Format("xfer complete localCRC=%04x remoteCRC=%04x\n", local, remote));
    if (!readBack || local != remote) {
        view_.showDeviceError(DeviceError::firmwareCrc);
        return Step::failed;
    }
    return Step::move;
}

FirmwareProcedure::Step FirmwareProcedure::onMove()
{
    progressBase_ += kElementPoints / package_.fileCount();
    showTransferProgress();
    return Step::nextElement;
}
