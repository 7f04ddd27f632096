#include "device/read_procedure.h"

#include <algorithm>
#include <new>
#include <vector>

#include <wx/datetime.h>
#include <wx/log.h>

#include "common/app_globals.h"
#include "common/crc16.h"
#include "config/config_schema.h"
#include "device/device_info.h"
#include "link/router_requests.h"
#include "link/serial_port.h"

ReadProcedure::ReadProcedure(RouterPort& port, ConfigurationPool& pool, ProcedureView& view, Clock& clock)
    : DeviceProcedure(port, view, clock), pool_(pool)
{
}

wxString ReadProcedure::internalErrorText(const wxString& code)
{
    return "An an internal error occured while reading the\n"
           "configuration from the device.\n"
           "This may indicate a lack of available memory\n"
           "(Internal error # " + code + ")";
}

void ReadProcedure::showInternalError(const wxString& code)
{
    view_.showMessage(internalErrorText(code), "Internal Error # " + code, BoxKind::error);
}

void ReadProcedure::showProgress()
{
    view_.setGauge(std::clamp(progress_, 0, kGaugeRange));
}

void ReadProcedure::setState(int n)
{
    state_ = n;
    switch (n) {
    case rsOPEN_PORT:
        configNotRead_ = true;
        itemsInError_ = false;
        firmwareVersion_.clear();
        serialNumber_.clear();
        channelCount_ = 0;
        reseedSequence();
        view_.enableRetry(false);
        view_.clearLog();
        log("Opening Port " + port_.getDeviceName() + "\n");
        startTimer();
        progress_ = 0;
        showProgress();
        break;
    case rsFAILED:
    case rsCOMPLETE:
    case rsUNUSED:
    case rsEXIT:
        view_.enableRetry(n != rsCOMPLETE);
        shutDownLink();
        if (n == rsFAILED) {
            view_.setGauge(0);
        } else {
            view_.endProcedure(n == rsCOMPLETE ? 1 : 0);
        }
        break;
    case rsSEND_VERSION:
        send(RouterRequest::version(nextSequence()));
        setState(rsWAIT_VERSION);
        break;
    case rsSEND_INFO:
        send(RouterRequest::deviceInfo(nextSequence()));
        setState(rsWAIT_INFO);
        break;
    case rsSEND_ATTRIBUTES:
        send(RouterRequest::attributes(nextSequence(), kMetaConfigDeviceName), kAttributesTimeoutMs);
        setState(rsWAIT_ATTRIBUTES);
        break;
    case rsSEND_FIRST_PIECE:
        bytesReceived_ = 0;
        emptyPieces_ = 0;
        send(RouterRequest::firstPiece(nextSequence(), kMetaConfigDeviceName));
        configData_ = std::make_unique<wxMemoryOutputStream>();
        setState(rsWAIT_PIECE);
        break;
    case rsSEND_NEXT_PIECE:
        send(RouterRequest::nextPiece(nextSequence()));
        setState(rsWAIT_PIECE);
        break;
    case rsCHECK_DATA:
        setState(checkData());
        break;
    case rsWAIT_VERSION:
    case rsWAIT_INFO:
    case rsWAIT_ATTRIBUTES:
    case rsWAIT_PIECE:
        break;
    default:
        wxLogDebug("bad state (%d) in ReadDialog::setState()", n);
        setState(rsFAILED);
        break;
    }
}

int ReadProcedure::tick()
{
    switch (state_) {
    case rsOPEN_PORT:
        if (!openPort()) {
            reportOpenFailure("Can't Serial Port");
            return rsFAILED;
        }
        log("Port opened\n");
        return rsSEND_VERSION;
    case rsWAIT_VERSION:
        return answered() ? onVersion() : kStay;
    case rsWAIT_INFO:
        return answered() ? onInfo() : kStay;
    case rsWAIT_ATTRIBUTES:
        return answered() ? onAttributes() : kStay;
    case rsWAIT_PIECE:
        return answered() ? onPiece() : kStay;
    default:
        if (state_ == 0 || state_ == rsUNUSED || state_ > rsCHECK_DATA) {
            stopTimer();
            wxLogDebug("bad state (%d) in ReadDialog::onUpdateTimer()", state_);
        }
        return kStay;
    }
}

// The router's identity goes into the pool when the read is kept: a text the pool item would
// refuse, or one with a control character that would break the saved file, is a bad answer.
bool ReadProcedure::keepsIdentity(const wxString& key, const wxString& value, DeviceError error,
                                  const wxString& logLine)
{
    const wxString problem = identityProblem(pool_, key, value);
    if (problem.empty())
        return true;
    fail(error, logLine, rsFAILED);
    logFailure("**FAILED** : The router's answer cannot be kept: " + problem + "\n");
    return false;
}

int ReadProcedure::onVersion()
{
    if (!acceptVersion(firmwareVersion_))
        return rsFAILED;
    if (!keepsIdentity(ConfigKey::FirmwareVersion, firmwareVersion_, DeviceError::notDetected,
                       "**FAILED** : Could not read device version!\n"))
        return rsFAILED;
    progress_ += kStepPoints;
    showProgress();
    return rsSEND_INFO;
}

int ReadProcedure::onInfo()
{
    DeviceInfo info;
    const bool accepted = acceptConfigurationDeviceInfo(info);
    channelCount_ = info.channelsConverted ? info.channels : -1;
    if (!accepted)
        return rsFAILED;
    const wxString badFormat = " **FAILED** : The device information returned is invalid (bad format).";
    if (!keepsIdentity(ConfigKey::Serial, info.serial, DeviceError::identityFormat, badFormat) ||
        !keepsIdentity(ConfigKey::ChannelCount, wxString::Format("%ld", info.channels), DeviceError::identityFormat,
                       badFormat))
        return rsFAILED;
    serialNumber_ = info.serial;
    progress_ += kStepPoints;
    showProgress();
    return rsSEND_ATTRIBUTES;
}

int ReadProcedure::onAttributes()
{
    if (failed())
        return fail(DeviceError::timeout, "**FAILED** : Timeout while fetching configuration attributes\n", rsFAILED);
    const ConfigMessage answer = response();
    routerCrc_ = answer.getCrc();
    configLength_ = answer.getFileLength();
    wxDateTime written;
    answer.getTimestamp(written);
    const int flags = answer.getFlags();
    if (flags & ConfigMessage::kFileMissing)
        return fail(DeviceError::configMissing, "**FAILED** : Config file missing\n", rsEXIT);
    if (flags & ConfigMessage::kFileInvalid)
        return fail(DeviceError::configInvalid, "**FAILED** : Config file is not really a valid file\n", rsFAILED);
    if (configLength_ < 0 || static_cast<unsigned long long>(configLength_) > kMaxConfigBytes) {
        fail(DeviceError::timeout, "**FAILED** : Timeout while fetching configuration attributes\n", rsFAILED);
        logFailure(wxString::Format("**FAILED** : The router announced %ld bytes; a configuration has at most %llu.\n",
                                    configLength_, kMaxConfigBytes));
        return rsFAILED;
    }
    log("Configuration ");
    log(wxString::Format("(%ld bytes)", configLength_));
    log(" written on ");
    log(written.IsValid() ? written.Format("%X %x") : wxString());
    log("\n");
    progress_ += kStepPoints;
    showProgress();
    return rsSEND_FIRST_PIECE;
}

int ReadProcedure::onPiece()
{
    if (failed())
        return fail(DeviceError::timeout, "**FAILED** : Timeout while fetching configuration\n", rsFAILED);
    const ConfigMessage answer = response();
    const int flags = answer.getFlags();
    if (flags & ConfigMessage::kReadFailed)
        return fail(DeviceError::configFetchFailed, "**FAILED** : An error occured while fetching configuration\n",
                    rsFAILED);
    const bool morePieces = (flags & ConfigMessage::kPiecesFollow) != 0;
    const int data = std::max(0, answer.getPayloadLength() - 1);
    bytesReceived_ += data;
    // Bounds of what a read may take: never more than the router announced (when it announced
    // anything) and never more than any configuration can be, and no endless empty pieces.
    const long limit = configLength_ > 0 ? configLength_ : static_cast<long>(kMaxConfigBytes);
    if (bytesReceived_ > limit)
        return badPiece(wxString::Format("The router sent more than the %ld bytes %s.", limit,
                                         configLength_ > 0 ? "it announced" : "a configuration may have"));
    emptyPieces_ = data == 0 && morePieces ? emptyPieces_ + 1 : 0;
    if (emptyPieces_ > kMaxEmptyPieces)
        return badPiece(wxString::Format("The router sent %d pieces in a row without data.", emptyPieces_));
    // A router that reports an empty file gives no fraction to show; the gauge then jumps to
    // 100 with the last piece.
    if (configLength_ > 0)
        progress_ = 3 * kStepPoints +
                    static_cast<int>(static_cast<double>(bytesReceived_) / configLength_ * kFilePoints);
    else if (!morePieces)
        progress_ = kGaugeRange;
    showProgress();
    answer.writePayloadToStream(*configData_, 1, -1);
    if (configData_->GetLastError() != wxSTREAM_NO_ERROR) {
        showInternalError("rd001");
        return rsFAILED;
    }
    wxLogDebug("Get Cfg File: got %ld / %ld bytes so far", bytesReceived_, configLength_);
    return morePieces ? rsSEND_NEXT_PIECE : rsCHECK_DATA;
}

int ReadProcedure::badPiece(const wxString& reason)
{
    fail(DeviceError::timeout, "**FAILED** : Timeout while fetching configuration\n", rsFAILED);
    logFailure("**FAILED** : " + reason + "\n");
    return rsFAILED;
}

int ReadProcedure::checkData()
{
    const size_t length = configData_ ? configData_->GetLength() : 0;
    wxLogDebug("Config length = %ld", static_cast<long>(length));
    std::vector<char> buffer;
    try {
        buffer.resize(length);
    } catch (const std::bad_alloc&) {
        showInternalError("rd002");
        return rsFAILED;
    }
    if (length > 0)
        configData_->CopyTo(buffer.data(), length);

    const unsigned crc = crc16(buffer.data(), buffer.size());
    wxLogDebug("Config Crc: router=%04x gui=%04x", routerCrc_, crc);
    if (crc != routerCrc_)
        return fail(DeviceError::configCorrupt, "**FAILED** : Configuration data failed CRC check.\n", rsFAILED);

    configNotRead_ = false;
    wxMemoryInputStream input(buffer.data(), buffer.size());
    const ConfigPoolStatus status = pool_.readValuesFromStream(input);
    itemsInError_ = status != ConfigPoolStatus::noError && status != ConfigPoolStatus::incompleteRead;
    return rsCOMPLETE;
}
