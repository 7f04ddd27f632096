/*
 * Fetches the configuration from the router, and further named files if asked, through a table of
 * steps in which a request method is paired with the method that judges its answer and returns the
 * next step. onAttributes keeps the announced length and CRC, onPiece gathers the bytes in
 * configData_ under that length, and checkData compares the CRC before anything is used. With
 * fetchAlso, the steps from attributes to checkData repeat for the entries of heldFiles_, with
 * fileIndex_ as the place in the list. Entry 0 is the meta-configuration, the one file that is
 * parsed into the pool.
 */
#include "device/read_procedure.h"

#include <algorithm>
#include <new>
#include <vector>

#include <wx/datetime.h>
#include <wx/log.h>

#include "common/app_globals.h"
#include "common/crc16.h"
#include "common/internal_errors.h"
#include "config/config_schema.h"
#include "device/device_info.h"
#include "link/router_requests.h"
#include "link/serial_port.h"

// The steps from attributes to checkData form the loop that is run for each file; failed,
// completed and exited are the ends of a run.
enum class ReadStep : int {
    openPort,
    version,
    info,
    attributes,
    firstPiece,
    nextPiece,
    checkData,
    failed,
    completed,
    exited,
};

namespace {

// Gauge points (of 100): each of the version, the device information and the attributes, then
// the file's bytes as they arrive.
constexpr int kStepPoints = 5;
// Three steps of 5 points and these 85 make 100, so a change to one constant needs a change to the
// other.
constexpr int kFilePoints = 85;
// A router that keeps sending pieces without data while saying more follow is not reading a
// file; after this many in a row its answer counts as bad.
constexpr int kMaxEmptyPieces = 8;

const ProcedureKind kRead{"ReadProcedure", "Can't Serial Port", nullptr, nullptr, 1};

constexpr AnswerCheck kAttributesAnswer{DeviceError::timeout,
                                        "**FAILED** : Timeout while fetching configuration attributes\n"};
constexpr AnswerCheck kPieceAnswer{DeviceError::timeout, "**FAILED** : Timeout while fetching configuration\n"};

} // namespace

// A run: the port, V, S, I, the first G and further ones until the last piece, the check. Every
// failure ends in failed (the window stays open for Retry), a missing file in exited.
const ReadProcedure::Row ReadProcedure::kSteps[] = {
    opening(Step::openPort, Step::version),
    asking(Step::version, &ReadProcedure::versionRequest, kVersionAnswer, &ReadProcedure::onVersion),
    asking(Step::info, &ReadProcedure::deviceInfoRequest, kDeviceInfoAnswer, &ReadProcedure::onInfo),
    asking(Step::attributes, &ReadProcedure::attributesRequest, kAttributesAnswer, &ReadProcedure::onAttributes,
           kAttributesTimeoutMs),
    asking(Step::firstPiece, &ReadProcedure::firstPieceRequest, kPieceAnswer, &ReadProcedure::onPiece),
    asking(Step::nextPiece, &ReadProcedure::nextPieceRequest, kPieceAnswer, &ReadProcedure::onPiece),
    deciding(Step::checkData, &ReadProcedure::checkData),
    ending(Step::failed, Result::failed),
    ending(Step::completed, Result::completed),
    ending(Step::exited, Result::exited),
};

ReadProcedure::ReadProcedure(RouterPort& port, ConfigurationPool& pool, ProcedureView& view, Clock& clock)
    : SteppedProcedure(port, view, clock, kRead, kSteps), pool_(pool)
{
}

wxString ReadProcedure::internalErrorText(InternalError error)
{
    return memoryShortText("An an internal error occured while reading the\n"
                           "configuration from the device.\n",
                           error);
}

void ReadProcedure::fetchAlso(const std::vector<wxString>& deviceNames)
{
    heldFiles_.clear();
    // The meta-configuration takes entry 0, because onAttributes, onPiece and checkData treat
    // index 0 as the configuration itself. The list must not change during a run, since fileIndex_
    // points into it.
    heldFiles_.emplace_back().deviceName = kMetaConfigDeviceName;
    for (const wxString& name : deviceNames)
        heldFiles_.emplace_back().deviceName = name;
}

const wxString& ReadProcedure::fetchedName() const
{
    // fileIndex_ must be below the size of the list here; nextHeldFile ends the run rather than
    // ask for attributes past the last entry.
    return fetchesMore() ? heldFiles_[fileIndex_].deviceName : kMetaConfigDeviceName;
}

void ReadProcedure::showInternalError(InternalError error)
{
    const wxString code = internalErrorCode(error);
    view_.showMessage(internalErrorText(error), "Internal Error # " + code, BoxKind::error);
}

void ReadProcedure::showProgress()
{
    view_.setGauge(std::clamp(progress_, 0, kGaugeRange));
}

void ReadProcedure::prepareRun()
{
    // This stays true until the meta-configuration has passed its CRC check, so
    // acceptReadConfiguration refuses the pool after a run that stopped earlier.
    configNotRead_ = true;
    itemsInError_ = false;
    firmwareVersion_.clear();
    serialNumber_.clear();
    channelCount_ = 0;
    progress_ = 0;
    fileIndex_ = 0;
    // The names are kept and only the results are emptied, so a new run fetches the same files.
    for (HeldFile& file : heldFiles_) {
        file.missing = false;
        file.bytes.clear();
    }
    clearForRun();
}

ConfigMessage ReadProcedure::attributesRequest()
{
    return RouterRequest::attributes(nextSequence(), fetchedName());
}

ConfigMessage ReadProcedure::firstPieceRequest()
{
    // The counters and the buffer start afresh with each file; otherwise the bytes of one file
    // would run into the next and spoil its length and CRC checks.
    bytesReceived_ = 0;
    emptyPieces_ = 0;
    configData_ = std::make_unique<wxMemoryOutputStream>();
    return RouterRequest::firstPiece(nextSequence(), fetchedName());
}

ConfigMessage ReadProcedure::nextPieceRequest()
{
    // This request names no file, so it has to follow the first piece of the file being read.
    return RouterRequest::nextPiece(nextSequence());
}

// The router's identity goes into the pool when the read is kept: a text the pool item would
// refuse, or one with a control character that would break the saved file, is a bad answer.
bool ReadProcedure::keepsIdentity(const wxString& key, const wxString& value, DeviceError error,
                                  const wxString& logLine)
{
    // Testing the value here, while the read can still fail with a message, spares
    // acceptReadConfiguration a text that the pool would refuse.
    const wxString problem = identityProblem(pool_, key, value);
    if (problem.empty())
        return true;
    showFailure(error, logLine);
    logFailure("**FAILED** : The router's answer cannot be kept: " + problem + "\n");
    return false;
}

ReadProcedure::Step ReadProcedure::onVersion()
{
    takeVersion(firmwareVersion_);
    if (!keepsIdentity(ConfigKey::FirmwareVersion, firmwareVersion_, kVersionAnswer.noAnswer,
                       kVersionAnswer.noAnswerLog))
        return Step::failed;
    progress_ += kStepPoints;
    showProgress();
    return Step::info;
}

ReadProcedure::Step ReadProcedure::onInfo()
{
    DeviceInfo info;
    const bool accepted = acceptConfigurationDeviceInfo(info);
    // The count is set before the answer can be refused, so it is there after a failure too; -1
    // means that it could not be converted to a number.
    channelCount_ = info.channelsConverted ? info.channels : -1;
    if (!accepted)
        return Step::failed;
    const wxString badFormat = " **FAILED** : The device information returned is invalid (bad format).";
    // The serial number is tested first, and if it is refused the channel count is not looked at,
    // so one problem is reported.
    if (!keepsIdentity(ConfigKey::Serial, info.serial, DeviceError::identityFormat, badFormat) ||
        !keepsIdentity(ConfigKey::ChannelCount, wxString::Format("%ld", info.channels), DeviceError::identityFormat,
                       badFormat))
        return Step::failed;
    serialNumber_ = info.serial;
    progress_ += kStepPoints;
    showProgress();
    return Step::attributes;
}

ReadProcedure::Step ReadProcedure::onAttributes()
{
    const ConfigMessage answer = response();
    // onPiece measures the pieces against this length and checkData compares the data with this
    // CRC, so both must be taken anew for each file.
    routerCrc_ = answer.getCrc();
    configLength_ = answer.getFileLength();
    wxDateTime written;
    answer.getTimestamp(written);
    const int flags = answer.getFlags();
    // In a run with held files a missing file is noted in its entry and the run goes on. If that
    // file is the meta-configuration, configNotRead_ stays true even though the run can complete.
    if ((flags & ConfigMessage::kFileMissing) && fetchesMore()) {
        heldFiles_[fileIndex_].missing = true;
        log(fetchedName() + " is missing\n");
        return nextHeldFile();
    }
    if (flags & ConfigMessage::kFileMissing) {
        showFailure(DeviceError::configMissing, "**FAILED** : Config file missing\n");
        return Step::exited;
    }
    if (flags & ConfigMessage::kFileInvalid)
        return fail(DeviceError::configInvalid, "**FAILED** : Config file is not really a valid file\n");
    // A length of 0 is let through; onPiece then uses kMaxConfigBytes as its limit.
    if (configLength_ < 0 || static_cast<unsigned long long>(configLength_) > kMaxConfigBytes) {
        showFailure(kAttributesAnswer.noAnswer, kAttributesAnswer.noAnswerLog);
        logFailure(wxString::Format("**FAILED** : The router announced %ld bytes; a configuration has at most %llu.\n",
                                    configLength_, kMaxConfigBytes));
        return Step::failed;
    }
    // These texts run on into one line, such as "Configuration (5120 bytes) written on " and then
    // the time and date.
    log(fileIndex_ == 0 ? wxString("Configuration ") : fetchedName() + " ");
    log(wxString::Format("(%ld bytes)", configLength_));
    log(" written on ");
    // An invalid wxDateTime must not be formatted, so the line ends without a time when the
    // timestamp gave none.
    log(written.IsValid() ? written.Format("%X %x") : wxString());
    log("\n");
    // The gauge follows the meta-configuration only: the files after it are small and quick.
    if (fileIndex_ == 0) {
        progress_ += kStepPoints;
        showProgress();
    }
    return Step::firstPiece;
}

ReadProcedure::Step ReadProcedure::onPiece()
{
    const ConfigMessage answer = response();
    const int flags = answer.getFlags();
    if (flags & ConfigMessage::kReadFailed)
        return fail(DeviceError::configFetchFailed, "**FAILED** : An error occured while fetching configuration\n");
    const bool morePieces = (flags & ConfigMessage::kPiecesFollow) != 0;
    // The first byte of the payload is not file data: a payload of 513 bytes counts as 512, and
    // the write below skips that byte as well. An empty payload counts as 0 rather than -1.
    const int data = std::max(0, answer.getPayloadLength() - 1);
    bytesReceived_ += data;
    // Bounds of what a read may take: never more than the router announced (when it announced
    // anything) and never more than any configuration can be, and no endless empty pieces.
    const long limit = configLength_ > 0 ? configLength_ : static_cast<long>(kMaxConfigBytes);
    // The test comes before the write, so excess bytes do not reach the buffer. With 1000 bytes
    // announced and 990 received, a piece of 20 makes 1010 and is refused.
    if (bytesReceived_ > limit)
        return badPiece(wxString::Format("The router sent more than the %ld bytes %s.", limit,
                                         configLength_ > 0 ? "it announced" : "a configuration may have"));
    // A piece with data sets the count back to 0. Eight empty pieces in a row are put up with; the
    // ninth ends the read.
    emptyPieces_ = data == 0 && morePieces ? emptyPieces_ + 1 : 0;
    if (emptyPieces_ > kMaxEmptyPieces)
        return badPiece(wxString::Format("The router sent %d pieces in a row without data.", emptyPieces_));
    // A router that reports an empty file gives no fraction to show; the gauge then jumps to
    // 100 with the last piece. The files fetched after the meta-configuration leave it there.
    if (fileIndex_ == 0) {
        // The value is worked out from the total each time, so rounding does not add up: 2500 of
        // 10000 bytes give 15 + 21 = 36.
        if (configLength_ > 0)
            progress_ = 3 * kStepPoints +
                        static_cast<int>(static_cast<double>(bytesReceived_) / configLength_ * kFilePoints);
        else if (!morePieces)
            progress_ = kGaugeRange;
        showProgress();
    }
    answer.writePayloadToStream(*configData_, 1, -1);
    // The stream's error state is what tells that the bytes were not all stored; going on would
    // only end in a misleading CRC failure.
    if (configData_->GetLastError() != wxSTREAM_NO_ERROR) {
        showInternalError(InternalError::readDataUncollected);
        return Step::failed;
    }
    wxLogDebug("Get Cfg File: got %ld / %ld bytes so far", bytesReceived_, configLength_);
    // A file that ends before its announced length still goes on to checkData, where the CRC
    // decides.
    return morePieces ? Step::nextPiece : Step::checkData;
}

ReadProcedure::Step ReadProcedure::badPiece(const wxString& reason)
{
    showFailure(kPieceAnswer.noAnswer, kPieceAnswer.noAnswerLog);
    logFailure("**FAILED** : " + reason + "\n");
    return Step::failed;
}

ReadProcedure::Step ReadProcedure::checkData()
{
    // A file without data gives length 0; it skips the copy but still has its CRC compared.
    const size_t length = configData_ ? configData_->GetLength() : 0;
    wxLogDebug("Config length = %ld", static_cast<long>(length));
    std::vector<char> buffer;
    try {
        buffer.resize(length);
    } catch (const std::bad_alloc&) {
        showInternalError(InternalError::readCheckBufferMissing);
        return Step::failed;
    }
    if (length > 0)
        configData_->CopyTo(buffer.data(), length);

    const unsigned crc = crc16(buffer.data(), buffer.size());
    wxLogDebug("Config Crc: router=%04x gui=%04x", routerCrc_, crc);
    // Neither the pool nor a held file has been given these bytes yet, so damaged data leaves both
    // as they were.
    if (crc != routerCrc_)
        return fail(DeviceError::configCorrupt, "**FAILED** : Configuration data failed CRC check.\n");

    if (fetchesMore())
        heldFiles_[fileIndex_].bytes.assign(buffer.begin(), buffer.end());
    // Files after the first are kept as bytes only; parsing them would overwrite the configuration
    // in the pool.
    if (fileIndex_ > 0)
        return nextHeldFile();

    // From here the configuration counts as read even if some values turn out bad; those are
    // reported through itemsInError_, and acceptReadConfiguration asks about them.
    configNotRead_ = false;
    wxMemoryInputStream input(buffer.data(), buffer.size());
    const ConfigPoolStatus status = pool_.readValuesFromStream(input);
    // An incomplete read is not counted as items in error, so it raises no question there.
    itemsInError_ = status != ConfigPoolStatus::noError && status != ConfigPoolStatus::incompleteRead;
    return fetchesMore() ? nextHeldFile() : Step::completed;
}

ReadProcedure::Step ReadProcedure::nextHeldFile()
{
    // Two extra names make three entries: indexes 1 and 2 lead back to attributes, and 3 completes
    // the run.
    ++fileIndex_;
    return fileIndex_ < heldFiles_.size() ? Step::attributes : Step::completed;
}
