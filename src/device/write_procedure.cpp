#include "device/write_procedure.h"

#include <wx/log.h>

#include "common/app_globals.h"
#include "common/crc16.h"
#include "config/config_schema.h"
#include "device/device_info.h"
#include "link/router_requests.h"
#include "link/serial_port.h"

namespace {

long bytesLeft(const TransferFile& file)
{
    return file.input ? file.length - static_cast<long>(file.input->TellI()) : 0;
}

int share(double numerator, double denominator, int points)
{
    return denominator > 0 ? static_cast<int>(points * numerator / denominator) : points;
}

} // namespace

WriteProcedure::WriteProcedure(RouterPort& port, ConfigurationPool& pool, ProcedureView& view,
                               const char* metaConfig, long metaLength, const char* routerConfig, long routerLength,
                               const char* driverScript, long scriptLength, Clock& clock)
    : DeviceProcedure(port, view, clock), pool_(pool)
{
    const struct {
        const wxString& deviceName;
        const char* tempName;
        const char* data;
        long length;
    } table[kFileCount] = {
        {kMetaConfigDeviceName, "\\tmpWrite.1", metaConfig, metaLength},
        {kRouterConfigDeviceName, "\\tmpWrite.2", routerConfig, routerLength},
        {kDriverScriptDeviceName, "\\tmpWrite.3", driverScript, scriptLength},
    };
    for (int i = 0; i < kFileCount; ++i) {
        TransferFile& file = files_[i];
        file.deviceName = table[i].deviceName;
        file.tempName = table[i].tempName;
        file.data = table[i].data;
        file.length = table[i].length;
        if (file.length < 0 || (file.length > 0 && !file.data)) {
            ready_ = false;
            continue;
        }
        file.input = std::make_unique<wxMemoryInputStream>(file.data, static_cast<size_t>(file.length));
        ready_ = ready_ && file.input->IsOk();
        totalBytes_ += file.length;
    }
}

wxString WriteProcedure::internalErrorText(const wxString& code)
{
    return "An internal error occured while preparing the\n"
           "configuration for the device.\n"
           "This may indicate a lack of available memory\n"
           "(Internal error # " + code + ")";
}

void WriteProcedure::setState(int n)
{
    state_ = n;
    switch (n) {
    case wsOPEN_PORT:
        fileIndex_ = -1;
        moveIndex_ = -1;
        bytesSent_ = 0;
        deviceVersion_.clear();
        deviceSerial_.clear();
        deviceChannels_ = 0;
        for (TransferFile& file : files_)
            if (file.input)
                file.input->SeekI(0);
        reseedSequence();
        view_.enableRetry(false);
        view_.clearLog();
        log("Opening Port " + port_.getDeviceName() + "\n");
        startTimer();
        progressBase_ = 0;
        view_.setGauge(0);
        break;
    case wsFAILED:
    case wsCOMPLETE:
    case wsEXIT:
        view_.enableExit(true);
        view_.enableRetry(n != wsCOMPLETE);
        shutDownLink();
        if (n == wsFAILED) {
            view_.setGauge(0);
        } else {
            if (n == wsCOMPLETE)
                view_.showMessage("Configuration successfully written.\n"
                                  "Remove configuration cable and re-power to activate.",
                                  "Write Complete", BoxKind::completion);
            view_.endProcedure(0);
        }
        break;
    case wsSEND_VERSION:
        send(RouterRequest::version(nextSequence()));
        setState(wsWAIT_VERSION);
        break;
    case wsSEND_INFO:
        send(RouterRequest::deviceInfo(nextSequence()));
        setState(wsWAIT_INFO);
        break;
    case wsNEXT_FILE:
        view_.enableExit(false);
        if (fileIndex_ < 0 && runConfigurationChecks() == wsFAILED) {
            setState(wsFAILED);
            break;
        }
        ++fileIndex_;
        if (fileIndex_ == kFileCount) {
            progressBase_ += kBytesPoints + kVerifyPoints;
            setState(wsNEXT_MOVE);
            break;
        }
        sendOpeningPiece();
        setState(wsWAIT_DATA);
        break;
    case wsSEND_DATA:
        sendDataPiece();
        setState(wsWAIT_DATA);
        break;
    case wsSEND_VERIFY:
        send(RouterRequest::attributes(nextSequence(), files_[fileIndex_].tempName));
        setState(wsWAIT_VERIFY);
        break;
    case wsNEXT_MOVE: {
        ++moveIndex_;
        if (moveIndex_ == kFileCount) {
            setState(wsCOMPLETE);
            break;
        }
        const TransferFile& file = files_[moveIndex_];
        if (engineeringMode)
            log(wxString::Format("Moving '%s' => '%s'\n", file.tempName, file.deviceName));
        send(RouterRequest::move(nextSequence(), file.tempName, file.deviceName));
        setState(wsWAIT_MOVE);
        break;
    }
    case wsWAIT_VERSION:
    case wsWAIT_INFO:
    case wsWAIT_DATA:
    case wsWAIT_VERIFY:
    case wsWAIT_MOVE:
        break;
    default:
        wxLogDebug("bad state (%d) in WriteDialog::setState()", n);
        setState(wsFAILED);
        break;
    }
}

int WriteProcedure::runConfigurationChecks()
{
    const int configured = poolInt(pool_, ConfigKey::ChannelCount);
    if (configured != deviceChannels_) {
        view_.showDeviceError(DeviceError::channelCount);
        logFailure(wxString::Format("**FAILED** : Device has %ld channels and configuration has %d.\n",
                                    deviceChannels_, configured));
        return wsFAILED;
    }
    const wxString serial = poolText(pool_, ConfigKey::Serial);
    if (serial != deviceSerial_) {
        if (!view_.askQuestion(Question::serialMismatch,
                               "The configuration about to be written is not originally from this device.\n"
                               "Do you still wish to write the configuration?",
                               "Serial Number Mismatch"))
            return wsFAILED;
        logWarning(wxString::Format("WARNING : Writing configuration from different device (serial %s)\n", serial));
    }
    return wsNEXT_FILE;
}

void WriteProcedure::sendOpeningPiece()
{
    send(RouterRequest::openFile(nextSequence(), files_[fileIndex_].tempName));
}

void WriteProcedure::sendDataPiece()
{
    TransferFile& file = files_[fileIndex_];
    char piece[RouterRequest::kPieceBytes];
    std::size_t count = 0;
    if (bytesLeft(file) > 0)
        count = file.input->Read(piece, sizeof piece).LastRead();
    bytesSent_ += static_cast<long>(count);
    send(RouterRequest::filePiece(nextSequence(), piece, count, bytesLeft(file) > 0));
}

void WriteProcedure::showTransferProgress(int completedFiles)
{
    view_.setGauge(share(bytesSent_, totalBytes_, kBytesPoints) + progressBase_ +
                   kVerifyPoints * completedFiles / kFileCount);
}

int WriteProcedure::tick()
{
    switch (state_) {
    case wsOPEN_PORT:
        if (!openPort()) {
            reportOpenFailure("Can't Serial Port");
            return wsFAILED;
        }
        log("Port opened\n");
        return wsSEND_VERSION;
    case wsWAIT_VERSION:
        return answered() ? onVersion() : kStay;
    case wsWAIT_INFO:
        return answered() ? onInfo() : kStay;
    case wsWAIT_DATA:
        return answered() ? onData() : kStay;
    case wsWAIT_VERIFY:
        return answered() ? onVerify() : kStay;
    case wsWAIT_MOVE:
        return answered() ? onMove() : kStay;
    default:
        if (state_ == 0 || state_ == wsNEXT_FILE || state_ > wsWAIT_MOVE) {
            stopTimer();
            wxLogDebug("bad state (%d) in WriteDialog::onUpdateTimer()", state_);
        }
        return kStay;
    }
}

int WriteProcedure::onVersion()
{
    if (!acceptVersion(deviceVersion_))
        return wsFAILED;
    progressBase_ += kVersionPoints;
    view_.setGauge(progressBase_);
    return wsSEND_INFO;
}

int WriteProcedure::onInfo()
{
    DeviceInfo info;
    if (!acceptConfigurationDeviceInfo(info))
        return wsFAILED;
    deviceSerial_ = info.serial;
    deviceChannels_ = info.channels;
    progressBase_ += kInfoPoints;
    view_.setGauge(progressBase_);
    return wsNEXT_FILE;
}

int WriteProcedure::onData()
{
    const ConfigMessage answer = response();
    if (failed() || answer.getPayloadLength() < 1)
        return fail(DeviceError::timeout, "**FAILED** : Timeout while sending configuration\n", wsFAILED);
    if (answer.getFlags() & ConfigMessage::kIoError)
        return fail(DeviceError::configWriteIo, "**FAILED** : An I/O error occurred while completing write.\n",
                    wsFAILED);
    showTransferProgress(fileIndex_);
    return bytesLeft(files_[fileIndex_]) > 0 ? wsSEND_DATA : wsSEND_VERIFY;
}

int WriteProcedure::onVerify()
{
    const ConfigMessage answer = response();
    if (failed() || answer.getPayloadLength() < 1)
        return fail(DeviceError::timeout, "**FAILED** : Timeout while verifying transfer.\n", wsFAILED);
    const TransferFile& file = files_[fileIndex_];
    const unsigned local = crc16(file.data, static_cast<size_t>(file.length));
    const unsigned remote = answer.getCrc();
    wxLogDebug("WriteDialog: File '%s' xfer complete (localCRC=%04x remoteCRC=%04x)", file.tempName, local, remote);
    if (engineeringMode)
        log(wxString::Format("File '%s' => ", file.deviceName));
    if (local != remote) {
        view_.showDeviceError(DeviceError::configWriteCrc);
        logFailure(engineeringMode ? " **FAILED** CRC check\n"
                                   : "**FAILED** : Config data is corrupted in non-volatile memory\n");
        return wsFAILED;
    }
    if (engineeringMode)
        log(wxString::Format(" transfered OK. (%s)\n", file.tempName));
    showTransferProgress(fileIndex_ + 1);
    return wsNEXT_FILE;
}

int WriteProcedure::onMove()
{
    const ConfigMessage answer = response();
    if (failed() || answer.getPayloadLength() < 1)
        return fail(DeviceError::timeout, "**FAILED** : Timeout while completing transfer.\n", wsFAILED);
    if (answer.getFlags() & ConfigMessage::kIoError)
        return fail(DeviceError::configMoveIo, "**FAILED** : An I/O error occurred while completing write.\n",
                    wsFAILED);
    view_.setGauge(progressBase_ + kMovePoints * (moveIndex_ + 1) / kFileCount);
    return wsNEXT_MOVE;
}
