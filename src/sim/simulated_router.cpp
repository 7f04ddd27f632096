/*
 * Builds the answer to each request from a directory of the host and alters it with the faults
 * that apply. answer() holds the mutex throughout, counts the request, lets answerNormally do the
 * real work into a Draft, applies the faults to that Draft and then turns it into a message. G and
 * P transfers span several requests: the first piece opens a file, and reading_, readData_,
 * readOffset_ and writing_ carry it on to the next request, so at most one read and one write are
 * in progress.
 */
#include "sim/simulated_router.h"

#include <algorithm>

#include <wx/datetime.h>

#include "link/router_requests.h"

namespace fs = std::filesystem;

namespace {

// Flags bytes of the answers (the tool reads them by the same names).
constexpr char kOk = 0x00;
constexpr char kIoError = ConfigMessage::kIoError; // p, m, c, d: the device failed
constexpr char kFileMissing = ConfigMessage::kFileMissing;
constexpr char kFileInvalid = ConfigMessage::kFileInvalid;
constexpr char kMoreFollow = ConfigMessage::kPiecesFollow;
constexpr char kReadError = ConfigMessage::kReadFailed;

// Payload bytes from `start` to the end of the payload.
std::string payloadBytes(const ConfigMessage& message, int start)
{
    std::string bytes;
    for (int i = start; i < message.getPayloadLength(); ++i)
        bytes += static_cast<char>(message.getPayloadByte(i));
    return bytes;
}

// Payload bytes from `start` up to a NUL or the end of the payload.
std::string payloadText(const ConfigMessage& message, int start)
{
    const std::string bytes = payloadBytes(message, start);
    return bytes.substr(0, bytes.find('\0'));
}

std::string flagsOnly(char flags)
{
    return std::string(1, flags);
}

// Lowest byte first: 300 with a count of 4 gives 2C 01 00 00.
void appendLittleEndian(std::string* bytes, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        *bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

} // namespace

SimulatedRouter::SimulatedRouter(const fs::path& fileDirectory, RouterIdentity identity)
    : files_(fileDirectory), identity_(std::move(identity))
{
}

void SimulatedRouter::setIdentity(const RouterIdentity& identity)
{
    std::lock_guard<std::mutex> lock(mutex_);
    identity_ = identity;
}

void SimulatedRouter::addFault(const Fault& fault)
{
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.push_back(fault);
}

void SimulatedRouter::clearFaults()
{
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
}

int SimulatedRouter::requestCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requestCount_;
}

SimAnswer SimulatedRouter::answer(const ConfigMessage& request)
{
    std::lock_guard<std::mutex> lock(mutex_);
    SimAnswer answer;
    // Counting comes first, so requests with unknown codes and requests left unanswered by a fault
    // use up numbers too.
    answer.number = ++requestCount_;
    const char code = static_cast<char>(request.getCommandByte());
    const int codeNumber = ++countByCode_[code];

    Draft draft;
    // The file work is done here, before any fault: a P request under no-answer has still written
    // its data.
    answer.send = answerNormally(request, &draft);
    if (!answer.send)
        return answer;
    const std::vector<Fault> faults = faultsFor(faults_, code, answer.number, codeNumber);
    // endless goes first, in a pass of its own: commit may empty the payload or change the code,
    // and keepReading looks at both to recognise a successful g answer.
    for (const Fault& fault : faults)
        if (fault.kind == FaultKind::endless)
            keepReading(&draft);
    // Faults apply in the order they were added: empty then flags leaves a one-byte payload, flags
    // then empty leaves none.
    for (const Fault& fault : faults)
        commit(fault, &draft, &answer);

    answer.message.setCommand(draft.code);
    answer.message.setSequence(draft.sequence);
    answer.message.appendBytes(draft.payload.data(), draft.payload.size());
    return answer;
}

bool SimulatedRouter::answerNormally(const ConfigMessage& request, Draft* draft)
{
    const char code = static_cast<char>(request.getCommandByte());
    draft->code = ConfigMessage::answerCode(code);
    draft->sequence = request.getSequence();
    switch (code) {
    case RouterCommand::kVersion:
        draft->payload = identity_.firmwareVersion;
        return true;
    case RouterCommand::kDeviceInfo:
        draft->payload = std::string(1, static_cast<char>(identity_.status)) + identity_.serialNumber + ";" +
                         std::to_string(identity_.channels) + ";" + std::to_string(identity_.platformVersion);
        return true;
    case RouterCommand::kAttributes:
        draft->payload = fileAttributes(payloadText(request, 0));
        return true;
    case RouterCommand::kGetPiece:
        draft->payload = getPiece(request);
        return true;
    case RouterCommand::kPutPiece:
        draft->payload = putPiece(request);
        return true;
    case RouterCommand::kMove:
        draft->payload = moveFile(request);
        return true;
    case RouterCommand::kMakeDirectory:
        draft->payload = makeDirectory(request);
        return true;
    case RouterCommand::kDelete:
        draft->payload = deleteFile(request);
        return true;
    default:
        return false; // not a request this router knows
    }
}

std::string SimulatedRouter::fileAttributes(const std::string& name)
{
    // A flags byte, two CRC bytes and four length bytes; a failed answer keeps this length, with
    // zeros after the flags.
    std::string payload(7, '\0');
    const auto path = files_.resolve(name);
    const auto attributes = path ? files_.attributes(*path) : DeviceFileStore::Attributes{};
    if (path && !attributes.exists) {
        payload[0] = kFileMissing;
        return payload;
    }
    if (!path || !attributes.regular) {
        payload[0] = kFileInvalid;
        return payload;
    }
    // Drops the placeholders and keeps the zero flags byte; the CRC lands in bytes 1 and 2, the
    // length in 3 to 6 and the date from 7 on.
    payload.resize(1);
    appendLittleEndian(&payload, attributes.crc, 2);
    appendLittleEndian(&payload, static_cast<std::uint32_t>(attributes.length), 4);
    payload += wxDateTime(attributes.written).Format(ConfigMessage::kDatePattern).ToStdString();
    return payload;
}

std::string SimulatedRouter::getPiece(const ConfigMessage& request)
{
    if (request.getPayloadByte(0) & ConfigMessage::kFirstPiece) {
        // Cleared before the attempt, so that after a failed open the continuations get an error
        // instead of the rest of the previous file.
        reading_ = false;
        const auto path = files_.resolve(payloadText(request, 1));
        std::error_code error;
        // The whole file is taken into memory, so later pieces do not see changes made to it on
        // disk.
        if (!path || !fs::is_regular_file(*path, error) || !readWholeFile(*path, &readData_))
            return flagsOnly(kReadError);
        reading_ = true;
        readOffset_ = 0;
    } else if (!reading_) {
        return flagsOnly(kReadError); // a continuation with no file being read
    }
    // A 1200-byte file goes as 511, 511 and 178 bytes. One of exactly 511 bytes is done after its
    // first piece, and an empty file gives a flags byte alone.
    const std::size_t count = std::min(kPieceSize, readData_.size() - readOffset_);
    std::string piece = flagsOnly(kOk) + readData_.substr(readOffset_, count);
    readOffset_ += count;
    reading_ = readOffset_ < readData_.size();
    piece[0] = reading_ ? kMoreFollow : kOk;
    return piece;
}

std::string SimulatedRouter::putPiece(const ConfigMessage& request)
{
    const int flags = request.getPayloadByte(0);
    if (flags & ConfigMessage::kFirstPiece) {
        // Ends an upload left unfinished, keeping what it had written. close() on a stream that is
        // not open sets failbit, hence the clear().
        writing_.close();
        writing_.clear();
        const auto path = files_.resolve(payloadText(request, 1));
        if (!path)
            return flagsOnly(kIoError);
        // Only the name is taken from a first piece; an existing file is emptied here.
        writing_.open(*path, std::ios::binary | std::ios::trunc);
        return flagsOnly(writing_.is_open() ? kOk : kIoError);
    }
    if (!writing_.is_open())
        return flagsOnly(kIoError); // data with no file opened
    const std::string data = payloadBytes(request, 1);
    writing_.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Pushes the piece out of the stream's buffer, so that a write error shows in this piece's
    // answer.
    writing_.flush();
    if (!(flags & ConfigMessage::kMorePieces))
        writing_.close();
    // Read after close(), which can itself fail. Closing on failure makes the pieces that follow
    // get the I/O error too, until a new first piece.
    const bool failed = writing_.fail();
    if (failed) {
        writing_.close();
        writing_.clear();
    }
    return flagsOnly(failed ? kIoError : kOk);
}

std::string SimulatedRouter::moveFile(const ConfigMessage& request)
{
    const std::string source = payloadText(request, 1);
    // Skips byte 0, the source and its NUL: for a.cfg, 5 characters, the destination starts at 7.
    const std::string destination = payloadText(request, 1 + static_cast<int>(source.size()) + 1);
    const auto from = files_.resolve(source);
    const auto to = files_.resolve(destination);
    std::error_code error;
    if (!from || !to || !fs::exists(*from, error))
        return flagsOnly(kIoError);
    fs::rename(*from, *to, error);
    return flagsOnly(error ? kIoError : kOk);
}

std::string SimulatedRouter::makeDirectory(const ConfigMessage& request)
{
    const auto path = files_.resolve(payloadText(request, 1));
    std::error_code error;
    if (!path)
        return flagsOnly(kIoError);
    fs::create_directory(*path, error);
    // Judged by what is there afterwards, so a directory that already existed counts as success;
    // create_directory makes one level only, so a missing parent fails.
    return flagsOnly(fs::is_directory(*path, error) ? kOk : kIoError);
}

std::string SimulatedRouter::deleteFile(const ConfigMessage& request)
{
    const auto path = files_.resolve(payloadText(request, 1));
    std::error_code error;
    // remove() returns false for a path that is not there, so deleting twice gives an I/O error
    // the second time.
    return flagsOnly(path && fs::remove(*path, error) ? kOk : kIoError);
}

// A g answer that says more pieces follow, with the file read again from its start once it has
// all gone.
void SimulatedRouter::keepReading(Draft* draft)
{
    if (draft->code != ConfigMessage::answerCode(RouterCommand::kGetPiece) || draft->payload.empty() || (draft->payload[0] & kReadError))
        return;
    draft->payload[0] = static_cast<char>(draft->payload[0] | kMoreFollow);
    // getPiece has cleared this after the last piece; setting it again lets the next continuation
    // through. A 600-byte file goes as 511, 89, 511, 89 and so on.
    reading_ = true;
    if (readOffset_ >= readData_.size())
        readOffset_ = 0;
}

void SimulatedRouter::commit(const Fault& fault, Draft* draft, SimAnswer* answer) const
{
    std::string& payload = draft->payload;
    switch (fault.kind) {
    case FaultKind::noAnswer:
        answer->send = false;
        break;
    case FaultKind::delay:
        answer->delayMs += fault.value;
        break;
    case FaultKind::wrongSequence:
        // Wraps from 255 to 0.
        draft->sequence = (draft->sequence + 1) & 0xFF;
        break;
    case FaultKind::wrongCode:
        // By default a code that answers some other request.
        draft->code = fault.value ? static_cast<char>(fault.value) : (draft->code == ConfigMessage::answerCode(RouterCommand::kVersion)
                                                          ? ConfigMessage::answerCode(RouterCommand::kDeviceInfo)
                                                          : ConfigMessage::answerCode(RouterCommand::kVersion));
        break;
    case FaultKind::staleFirst:
        answer->staleFirst = true;
        break;
    case FaultKind::corrupt:
        answer->corruptFirst = true;
        break;
    case FaultKind::empty:
        payload.clear();
        break;
    case FaultKind::cutShort:
        // min keeps resize from padding a payload that is already shorter than the limit.
        payload.resize(std::min<std::size_t>(payload.size(), fault.value));
        break;
    case FaultKind::flags:
        if (payload.empty())
            payload.push_back(0);
        payload[0] = static_cast<char>(payload[0] | fault.value);
        break;
    case FaultKind::badCrc:
        // Byte 1 is the low CRC byte as fileAttributes lays it out; XOR with a nonzero constant
        // always changes it.
        if (payload.size() >= 3)
            payload[1] = static_cast<char>(payload[1] ^ 0x5A);
        break;
    case FaultKind::text:
        payload = (payload.empty() ? std::string(1, '\0') : payload.substr(0, 1)) + fault.text;
        break;
    case FaultKind::endless:
        break; // the router's reading goes on (keepReading)
    }
    answer->faults.push_back(fault);
}
