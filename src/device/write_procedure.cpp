/*
 * Walks a configuration write through a table of steps, where a row pairs the function that builds
 * a request with the one that judges its answer and returns the next step. nextFile and nextMove
 * are the loop heads: they advance fileIndex_ and moveIndex_, which the request builders then
 * read. onInfo must store the device's serial and channel count before nextFile first runs, as
 * they are compared with the configuration there. The gauge combines bytesSent_, the files
 * verified and progressBase_, which gathers the points of finished phases.
 */
#include "device/write_procedure.h"

#include <wx/log.h>

#include "common/app_globals.h"
#include "common/crc16.h"
#include "config/config_schema.h"
#include "device/device_info.h"
#include "link/router_requests.h"
#include "link/serial_port.h"

namespace {

// Gauge points (of 100) each part of a run earns: the version, the device information, the files'
// bytes as they go, each file's check (a third each), and each file's move.
constexpr int kVersionPoints = 2;
// The five shares add up to 100. Those for verifying and moving are divided by kFileCount in whole
// numbers, so multiples of 3 keep the steps even.
constexpr int kInfoPoints = 2;
constexpr int kBytesPoints = 75;
constexpr int kVerifyPoints = 15;
constexpr int kMovePoints = 6;

long bytesLeft(const TransferFile& file)
{
    return file.input ? file.length - static_cast<long>(file.input->TellI()) : 0;
}

int share(double numerator, double denominator, int points)
{
    // Rounds down: 999 of 1000 bytes at 75 points gives 74. When there is nothing to send the
    // denominator is 0 and the full share is granted.
    return denominator > 0 ? static_cast<int>(points * numerator / denominator) : points;
}

const ProcedureKind kWrite{"WriteProcedure", "Can't Serial Port", "Write Complete",
                           "Configuration successfully written.\n"
                           "Remove configuration cable and re-power to activate.",
                           0};

constexpr const char* kWriteIoErrorLog = "**FAILED** : An I/O error occurred while completing write.\n";
constexpr AnswerCheck kPieceAnswer{DeviceError::timeout, "**FAILED** : Timeout while sending configuration\n", 1,
                                   false, DeviceError::configWriteIo, kWriteIoErrorLog};

} // namespace

// The order matters: isTransferring compares with nextFile, so steps that send, verify or move
// files must stand at or after it and the harmless ones before it.
enum class WriteStep : int {
    openPort,
    version,
    info,
    nextFile,
    openFile,
    data,
    verify,
    nextMove,
    move,
    failed,
    completed,
    exited,
};

// A run: the port, V, S, the configuration checks, then for each file its opening piece, its data
// pieces and its check; then the three moves. Every failure ends in failed, where the window
// waits for Retry or Exit.
const WriteProcedure::Row WriteProcedure::kSteps[] = {
    opening(Step::openPort, Step::version),
    asking(Step::version, &WriteProcedure::versionRequest, kVersionAnswer, &WriteProcedure::onVersion),
    asking(Step::info, &WriteProcedure::deviceInfoRequest, kDeviceInfoAnswer, &WriteProcedure::onInfo),
    deciding(Step::nextFile, &WriteProcedure::nextFile),
    asking(Step::openFile, &WriteProcedure::openingPiece, kPieceAnswer, &WriteProcedure::onData),
    asking(Step::data, &WriteProcedure::dataPiece, kPieceAnswer, &WriteProcedure::onData),
    asking(Step::verify, &WriteProcedure::verifyRequest,
           {DeviceError::timeout, "**FAILED** : Timeout while verifying transfer.\n", 1},
           &WriteProcedure::onVerify),
    deciding(Step::nextMove, &WriteProcedure::nextMove),
    asking(Step::move, &WriteProcedure::moveRequest,
           {DeviceError::timeout, "**FAILED** : Timeout while completing transfer.\n", 1, false,
            DeviceError::configMoveIo, kWriteIoErrorLog},
           &WriteProcedure::onMove),
    ending(Step::failed, Result::failed),
    ending(Step::completed, Result::completed),
    ending(Step::exited, Result::exited),
};

WriteProcedure::WriteProcedure(RouterPort& port, ConfigurationPool& pool, ProcedureView& view,
                               const char* metaConfig, long metaLength, const char* routerConfig, long routerLength,
                               const char* driverScript, long scriptLength, Clock& clock)
    : SteppedProcedure(port, view, clock, kWrite, kSteps), pool_(pool)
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
        // A null block passes this test only with length 0, as an empty file. One rejected file
        // makes the whole procedure not ready; it keeps a null input and adds nothing to
        // totalBytes_.
        if (file.length < 0 || (file.length > 0 && !file.data)) {
            ready_ = false;
            continue;
        }
        // The stream reads the caller's block in place and onVerify takes its CRC from the same
        // block, so the bytes must not change during a run.
        file.input = std::make_unique<wxMemoryInputStream>(file.data, static_cast<size_t>(file.length));
        ready_ = ready_ && file.input->IsOk();
        totalBytes_ += file.length;
    }
}

wxString WriteProcedure::internalErrorText(InternalError error)
{
    return memoryShortText("An internal error occured while preparing the\n"
                           "configuration for the device.\n",
                           error);
}

bool WriteProcedure::isTransferring() const
{
    // The ending steps also rank above nextFile, so the comparison alone would stay true after a
    // run; isRunning rules them out.
    return isRunning() && step() >= Step::nextFile;
}

void WriteProcedure::prepareRun()
{
    // Both indexes start one before the first file because nextFile and nextMove increment before
    // they look. The -1 also tells nextFile that the configuration check is still due.
    fileIndex_ = -1;
    moveIndex_ = -1;
    bytesSent_ = 0;
    progressBase_ = 0;
    deviceVersion_.clear();
    deviceSerial_.clear();
    deviceChannels_ = 0;
    // An earlier run can leave a stream part-read or at its end; without the rewind the next run
    // would skip those bytes.
    for (TransferFile& file : files_)
        if (file.input)
            file.input->SeekI(0);
    clearForRun();
}

WriteProcedure::Step WriteProcedure::nextFile()
{
    view_.enableExit(false);
    if (fileIndex_ < 0 && !configurationFits())
        return Step::failed;
    ++fileIndex_;
    if (fileIndex_ == kFileCount) {
        // All files are verified, so their 90 points become fixed and the base goes from 4 to 94.
        // Calling showTransferProgress after this would count them twice.
        progressBase_ += kBytesPoints + kVerifyPoints;
        return Step::nextMove;
    }
    return Step::openFile;
}

// Made once a run, before the first file: the router's channel count must be the configuration's,
// and a configuration from another router is written only when the user says so.
bool WriteProcedure::configurationFits()
{
    const int configured = poolInt(pool_, ConfigKey::ChannelCount);
    // A wrong channel count cannot be overridden, while a different serial can. Testing it first
    // spares the user a question about a configuration that would be refused anyway.
    if (configured != deviceChannels_) {
        view_.showDeviceError(DeviceError::channelCount);
        logFailure(wxString::Format("**FAILED** : Device has %ld channels and configuration has %d.\n",
                                    deviceChannels_, configured));
        return false;
    }
    const wxString serial = poolText(pool_, ConfigKey::Serial);
    if (serial != deviceSerial_) {
        if (!view_.askQuestion(Question::serialMismatch,
                               "The configuration about to be written is not originally from this device.\n"
                               "Do you still wish to write the configuration?",
                               "Serial Number Mismatch"))
            return false;
        logWarning(wxString::Format("WARNING : Writing configuration from different device (serial %s)\n", serial));
    }
    return true;
}

ConfigMessage WriteProcedure::openingPiece()
{
    return RouterRequest::openFile(nextSequence(), files_[fileIndex_].tempName);
}

ConfigMessage WriteProcedure::dataPiece()
{
    // Each call reads on from the stream's position and counts the bytes, so it yields the next
    // piece, not the last one again.
    TransferFile& file = files_[fileIndex_];
    char piece[RouterRequest::kPieceBytes];
    std::size_t count = 0;
    if (bytesLeft(file) > 0)
        count = file.input->Read(piece, sizeof piece).LastRead();
    bytesSent_ += static_cast<long>(count);
    // bytesLeft is asked again after the read, so a file that ends exactly with this piece is
    // reported as finished and no empty piece follows.
    return RouterRequest::filePiece(nextSequence(), piece, count, bytesLeft(file) > 0);
}

ConfigMessage WriteProcedure::verifyRequest()
{
    return RouterRequest::attributes(nextSequence(), files_[fileIndex_].tempName);
}

WriteProcedure::Step WriteProcedure::nextMove()
{
    ++moveIndex_;
    return moveIndex_ == kFileCount ? Step::completed : Step::move;
}

ConfigMessage WriteProcedure::moveRequest()
{
    const TransferFile& file = files_[moveIndex_];
    if (engineeringMode)
        log(wxString::Format("Moving '%s' => '%s'\n", file.tempName, file.deviceName));
    return RouterRequest::move(nextSequence(), file.tempName, file.deviceName);
}

void WriteProcedure::showTransferProgress(int completedFiles)
{
    // With half the bytes sent and one file verified, this is 37 of the 75 points, plus the base
    // of 4, plus 15 * 1 / 3 = 5: 46.
    view_.setGauge(share(bytesSent_, totalBytes_, kBytesPoints) + progressBase_ +
                   kVerifyPoints * completedFiles / kFileCount);
}

WriteProcedure::Step WriteProcedure::onVersion()
{
    takeVersion(deviceVersion_);
    progressBase_ += kVersionPoints;
    view_.setGauge(progressBase_);
    return Step::info;
}

WriteProcedure::Step WriteProcedure::onInfo()
{
    DeviceInfo info;
    if (!acceptConfigurationDeviceInfo(info))
        return Step::failed;
    deviceSerial_ = info.serial;
    deviceChannels_ = info.channels;
    progressBase_ += kInfoPoints;
    view_.setGauge(progressBase_);
    return Step::nextFile;
}

WriteProcedure::Step WriteProcedure::onData()
{
    showTransferProgress(fileIndex_);
    // Judges the answer to the opening piece as well as to data pieces. An empty file has nothing
    // left after opening and goes to verify without a data piece.
    return bytesLeft(files_[fileIndex_]) > 0 ? Step::data : Step::verify;
}

WriteProcedure::Step WriteProcedure::onVerify()
{
    const TransferFile& file = files_[fileIndex_];
    // Taken over the whole source block, not over the pieces as sent, so a piece lost or altered
    // on the way shows as a difference.
    const unsigned local = crc16(file.data, static_cast<size_t>(file.length));
    const unsigned remote = response().getCrc();
    wxLogDebug("WriteProcedure: File '%s' xfer complete (localCRC=%04x remoteCRC=%04x)", file.tempName, local,
               remote);
    if (engineeringMode)
        log(wxString::Format("File '%s' => ", file.deviceName));
    if (local != remote) {
        view_.showDeviceError(DeviceError::configWriteCrc);
        logFailure(engineeringMode ? " **FAILED** CRC check\n"
                                   : "**FAILED** : Config data is corrupted in non-volatile memory\n");
        return Step::failed;
    }
    if (engineeringMode)
        log(wxString::Format(" transfered OK. (%s)\n", file.tempName));
    showTransferProgress(fileIndex_ + 1);
    return Step::nextFile;
}

WriteProcedure::Step WriteProcedure::onMove()
{
    // From the base of 94 the three answers give 96, 98 and 100.
    view_.setGauge(progressBase_ + kMovePoints * (moveIndex_ + 1) / kFileCount);
    return Step::nextMove;
}
