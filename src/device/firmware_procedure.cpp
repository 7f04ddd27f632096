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

const char* const kTimeoutLog = "**FAILED** : Timeout while writing firmware\n";
const char* const kIoErrorLog = "**FAILED** : An I/O error occurred while writing firmware.\n";

} // namespace

FirmwareProcedure::FirmwareProcedure(RouterPort& port, FirmwareView& view, const std::string& packagePath,
                                     Clock& clock)
    : DeviceProcedure(port, view, clock), firmwareView_(view), packagePath_(packagePath)
{
}

void FirmwareProcedure::onWriteButton()
{
    setState(packageLoaded_ ? fsCONFIRM : fsLOAD);
}

void FirmwareProcedure::onExit()
{
    setState(fsEXIT);
}

bool FirmwareProcedure::canClose() const
{
    return state_ == fsREADY || state_ == fsCOMPLETE || state_ == fsFAILED || state_ == fsEXIT;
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

void FirmwareProcedure::setState(int n)
{
    state_ = n;
    switch (n) {
    case fsLOAD:
        setState(load());
        break;
    case fsREADY:
        view_.enableRetry(true);
        break;
    case fsCONFIRM:
        setState(confirm());
        break;
    case fsOPEN_PORT:
        log("Opening Port " + port_.getDeviceName() + "\n");
        startTimer();
        view_.setGauge(progressBase_);
        break;
    case fsSEND_INFO:
        send(RouterRequest::deviceInfo(nextSequence()));
        setState(fsWAIT_INFO);
        break;
    case fsNEXT_ELEMENT:
        setState(nextElement());
        break;
    case fsSEND_MKDIR:
        if (engineeringMode)
            log(wxString::Format("=== Next Element: '%s' (directory)\n", elementPath_));
        send(RouterRequest::makeDirectory(nextSequence(), elementPath_));
        setState(fsWAIT_MKDIR);
        break;
    case fsSEND_DELETE:
        if (engineeringMode)
            log(wxString::Format("=== Delete: '%s' \n", elementPath_));
        send(RouterRequest::remove(nextSequence(), elementPath_));
        setState(fsWAIT_DELETE);
        break;
    case fsSEND_FILE:
        if (engineeringMode)
            log(wxString::Format("=== Next Element: '%s' (file)\n", elementPath_));
        send(RouterRequest::openFile(nextSequence(), kDeviceTempName));
        setState(fsWAIT_DATA);
        break;
    case fsSEND_DATA:
        sendDataPiece();
        setState(fsWAIT_DATA);
        break;
    case fsSEND_VERIFY:
        send(RouterRequest::attributes(nextSequence(), kDeviceTempName));
        setState(fsWAIT_VERIFY);
        break;
    case fsSEND_MOVE:
        if (engineeringMode)
            log(wxString::Format("Moving '%s' => '%s'\n", kDeviceTempName, elementPath_));
        send(RouterRequest::move(nextSequence(), kDeviceTempName, elementPath_));
        setState(fsWAIT_MOVE);
        break;
    case fsCOMPLETE:
        endActions();
        view_.showMessage("Firmware successfully written.\nRemove configuration cable and re-power to activate.",
                          "Firmware Update Complete", BoxKind::completion);
        view_.endProcedure(0);
        break;
    case fsFAILED:
        endActions();
        view_.setGauge(0);
        break;
    case fsEXIT:
        endActions();
        view_.endProcedure(0);
        break;
    case fsWAIT_INFO:
    case fsWAIT_MKDIR:
    case fsWAIT_DELETE:
    case fsWAIT_DATA:
    case fsWAIT_VERIFY:
    case fsWAIT_MOVE:
        break;
    default:
        wxLogDebug("bad state (%d) in FirmwareUpdateDialog::setState()", n);
        setState(fsFAILED);
        break;
    }
}

void FirmwareProcedure::endActions()
{
    if (packageLoaded_)
        view_.enableRetry(true);
    view_.enableExit(true);
    shutDownLink();
}

int FirmwareProcedure::load()
{
    packageLoaded_ = false;
    const PackageOutcome loaded = package_.loadPackage(packagePath_);
    if (package_.headerAccepted()) {
        firmwareView_.setDescription(package_.description());
        firmwareView_.setPackageName(package_.packageName());
    }
    showOutcome(loaded);
    if (!loaded.ok)
        return fsEXIT;
    const PackageOutcome manifest = package_.readManifest(engineeringMode);
    showOutcome(manifest);
    if (!manifest.ok)
        return fsEXIT;
    packageLoaded_ = true;
    return fsREADY;
}

int FirmwareProcedure::confirm()
{
    if (!view_.askQuestion(Question::firmwareConfirmation,
                           "The firmware update is about to proceed.\n"
                           "Ensure that the device remains connected until the update is complete.\n"
                           "Disconnecting the device during the update may render it inoperable.\n\n"
                           "Do you still wish to proceed?",
                           "Firmware Update"))
        return fsREADY;
    // Before the first request: a file that cannot be read whole stops the update now, not after
    // the elements before it have been committed.
    const PackageOutcome verified = package_.verifyFiles();
    if (!verified.ok) {
        showOutcome(verified);
        return fsFAILED;
    }
    view_.enableExit(false);
    view_.enableRetry(false);
    view_.clearLog();
    bytesSent_ = 0;
    progressBase_ = 0;
    reseedSequence();
    if (!package_.rewindManifest()) {
        showInternalError(InternalError::packageUnreadable);
        return fsFAILED;
    }
    return fsOPEN_PORT;
}

// Takes manifest lines until one asks for work on the router: directives that only describe the
// package and the manifest's own line are passed over here rather than through further states.
// Each line is judged as the package's first pass judged it.
int FirmwareProcedure::nextElement()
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
            return engineeringMode ? fsFAILED : fsEXIT;
        case ManifestEntry::Kind::deletion:
            return fsSEND_DELETE;
        case ManifestEntry::Kind::directory:
            return fsSEND_MKDIR;
        case ManifestEntry::Kind::file:
            elementMember_.reset();
            elementMember_ = package_.openMember(elementPath_);
            if (!elementMember_) {
                showInternalError(InternalError::packageUnreadable);
                return fsFAILED;
            }
            return fsSEND_FILE;
        }
    }
    // A manifest that cannot be read to its end must not pass for a finished update.
    if (package_.manifestFailed()) {
        showInternalError(InternalError::packageUnreadable);
        return fsFAILED;
    }
    return fsCOMPLETE;
}

void FirmwareProcedure::sendDataPiece()
{
    unsigned char data[RouterRequest::kPieceBytes];
    const std::size_t got = elementMember_->read(data, sizeof data);
    bytesSent_ += static_cast<long long>(got);
    send(RouterRequest::filePiece(nextSequence(), data, got, elementMember_->hasMore()));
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

int FirmwareProcedure::transferFailure(DeviceError error, const wxString& logLine)
{
    logFailure(logLine);
    view_.showDeviceError(error);
    logLinkCause(logLine);
    return fsFAILED;
}

int FirmwareProcedure::tick()
{
    switch (state_) {
    case fsOPEN_PORT:
        if (!openPort()) {
            reportOpenFailure("Cannot Open Serial Port");
            return fsFAILED;
        }
        log("Port opened\n");
        return fsSEND_INFO;
    case fsWAIT_INFO:
        return answered() ? onInfo() : kStay;
    case fsWAIT_MKDIR:
        return answered() ? onMkdir() : kStay;
    case fsWAIT_DELETE:
        return answered() ? onDelete() : kStay;
    case fsWAIT_DATA:
        return answered() ? onData() : kStay;
    case fsWAIT_VERIFY:
        return answered() ? onVerify() : kStay;
    case fsWAIT_MOVE:
        return answered() ? onMove() : kStay;
    default:
        if (state_ < fsOPEN_PORT || state_ > fsEXIT) {
            stopTimer();
            wxLogDebug("bad state (%d) in FirmwareUpdateDialog::onUpdateTimer()", state_);
        }
        return kStay;
    }
}

int FirmwareProcedure::onInfo()
{
    const ConfigMessage answer = response();
    // Here the box comes before the log line.
    if (failed() || answer.getPayloadLength() < 2)
        return fail(DeviceError::notDetected, "**FAILED** : Could not detect device.!\n", fsFAILED);
    if (answer.getPayloadByte(0) != ConfigMessage::kInfoGood)
        return fail(DeviceError::identityStatus, "**FAILED** : The device information returned is invalid.", fsFAILED);
    const DeviceInfo info = parseDeviceInfo(answer);
    if (!info.isWellFormedForFirmware())
        return fail(DeviceError::identityFormat, " **FAILED** : The device information returned is invalid (bad format).",
                    fsFAILED);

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
        return fsFAILED;
    }
    log("Serial Number : " + escapeControls(info.serial, false) + "\n");
    progressBase_ += kInfoPoints;
    view_.setGauge(progressBase_);
    return fsNEXT_ELEMENT;
}

int FirmwareProcedure::onMkdir()
{
    const ConfigMessage answer = response();
    if (failed() || answer.getPayloadLength() < 1)
        return transferFailure(DeviceError::timeout, kTimeoutLog);
    if (answer.getFlags() & ConfigMessage::kIoError)
        return transferFailure(DeviceError::firmwareMkdirIo, kIoErrorLog);
    progressBase_ += kElementPoints / package_.fileCount();
    return fsNEXT_ELEMENT;
}

int FirmwareProcedure::onDelete()
{
    if (failed() || response().getPayloadLength() < 1)
        return transferFailure(DeviceError::timeout, kTimeoutLog);
    return fsNEXT_ELEMENT;
}

int FirmwareProcedure::onData()
{
    const ConfigMessage answer = response();
    if (failed() || answer.getPayloadLength() < 1)
        return transferFailure(DeviceError::timeout, kTimeoutLog);
    if (answer.getFlags() & ConfigMessage::kIoError)
        return transferFailure(DeviceError::firmwareWriteIo, kIoErrorLog);
    showTransferProgress();
    return elementMember_->hasMore() ? fsSEND_DATA : fsSEND_VERIFY;
}

int FirmwareProcedure::onVerify()
{
    const ConfigMessage answer = response();
    if (failed() || answer.getPayloadLength() < 1)
        return transferFailure(DeviceError::timeout, kTimeoutLog);
    unsigned local = 0;
    // An element the archive cannot give back whole is never committed.
    const bool readBack = localCrc(local);
    const unsigned remote = answer.getCrc();
    if (engineeringMode)
        log(wxString::Format("xfer complete localCRC=%04x remoteCRC=%04x\n", local, remote));
    if (!readBack || local != remote) {
        view_.showDeviceError(DeviceError::firmwareCrc);
        return fsFAILED;
    }
    return fsSEND_MOVE;
}

int FirmwareProcedure::onMove()
{
    const ConfigMessage answer = response();
    if (failed() || answer.getPayloadLength() < 1)
        return transferFailure(DeviceError::timeout, kTimeoutLog);
    if (answer.getFlags() & ConfigMessage::kIoError)
        return transferFailure(DeviceError::firmwareMoveIo, kIoErrorLog);
    progressBase_ += kElementPoints / package_.fileCount();
    showTransferProgress();
    return fsNEXT_ELEMENT;
}
