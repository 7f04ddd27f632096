/*
 * Builds, checks and describes messages in one fixed buffer that serves both directions. A request
 * is filled from the front, flags before texts or data, and getFrame adds the check byte behind
 * whatever payload there is at that moment. A received frame overwrites the same buffer, and its
 * payload length is derived from the number of bytes read. The accessors then pick fields from
 * fixed offsets, isResponseTo matches an answer to its request, and describeMessage turns either
 * kind into log text.
 */
#include "link/config_message.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <wx/log.h>

const char* const ConfigMessage::kDatePattern = "%d-%m-%Y %H:%M:%S";

namespace {

constexpr char kRequestCodes[] = "VSTGPMCDI"; // each answered by its lower-case letter
constexpr char kOtherCodes[] = "B";           // known, but answers nothing and is never answered

bool isKnownCode(std::uint8_t code)
{
    // strchr also finds the terminating NUL of its string, so without this test code 0 would pass
    // as known.
    if (code == 0)
        return false;
    if (std::strchr(kOtherCodes, code))
        return true;
    for (const char* request = kRequestCodes; *request; ++request) {
        if (code == static_cast<std::uint8_t>(*request) || code == static_cast<std::uint8_t>(*request + 32))
            return true;
    }
    return false;
}

// Bytes as text, one character a byte (ISO 8859-1), so that no byte is lost or merged.
wxString bytesToText(const std::uint8_t* bytes, std::size_t count)
{
    wxString text;
    text.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        text += wxUniChar(static_cast<unsigned>(bytes[i]));
    return text;
}

} // namespace

void ConfigMessage::clear()
{
    std::memset(frame_, 0, sizeof frame_);
    frame_[1] = kMarker;
    payloadLength_ = 0;
    valid_ = false;
}

void ConfigMessage::setFlags(int flags)
{
    // Writes payload byte 0 in place, so after an append it replaces the first byte and leaves the
    // length alone. Bits outside kFlagBits are dropped: 0x07 is stored as 0x03.
    frame_[kHeaderSize] = static_cast<std::uint8_t>(flags & kFlagBits);
    if (payloadLength_ == 0)
        payloadLength_ = 1;
}

bool ConfigMessage::appendBytes(const void* bytes, std::size_t count)
{
    // Keeps payloadLength_ within 512, on which room() relies to stay non-negative. With 510 bytes
    // present, appending 4 stores 2 and returns false.
    const std::size_t fitting = std::min(count, room());
    if (fitting > 0) // nothing to copy may come without a buffer
        std::memcpy(frame_ + kHeaderSize + payloadLength_, bytes, fitting);
    payloadLength_ += static_cast<std::int32_t>(fitting);
    return fitting == count;
}

bool ConfigMessage::appendFlags(int flags)
{
    const std::uint8_t byte = static_cast<std::uint8_t>(flags & kFlagBits);
    return appendBytes(&byte, 1);
}

bool ConfigMessage::appendString(const wxString& text)
{
    // Device texts are 8-bit; a character beyond that range has no byte and is sent as '?'.
    std::string bytes;
    bytes.reserve(text.length());
    for (wxUniChar c : text)
        bytes += c.GetValue() < 256 ? static_cast<char>(c.GetValue()) : '?';
    return appendBytes(bytes.data(), bytes.size());
}

bool ConfigMessage::appendTerminatedString(const wxString& text)
{
    const std::uint8_t terminator = 0;
    const bool fitted = appendString(text);
    // The terminator is tried first in the condition, so it is attempted whatever became of the
    // text. A text that exactly fills the payload leaves no room for it, and the result is false.
    return appendBytes(&terminator, 1) && fitted;
}

int ConfigMessage::appendFromStream(wxInputStream& input, int count)
{
    const std::size_t wanted = count < 0 ? room() : std::min<std::size_t>(count, room());
    if (wanted == 0)
        return 0;
    input.Read(frame_ + kHeaderSize + payloadLength_, wanted);
    const std::size_t got = input.LastRead();
    payloadLength_ += static_cast<std::int32_t>(got);
    return static_cast<int>(got);
}

char ConfigMessage::getCommand() const
{
    return isKnownCode(frame_[3]) ? static_cast<char>(frame_[3]) : 0;
}

bool ConfigMessage::codesPair(char requestCode, char responseCode)
{
    // The zero test is needed because strchr would match the string's own terminator. For example
    // 'G' (0x47) pairs with 'g' (0x67), while 'B' is not in the list and pairs with nothing.
    return requestCode != 0 && std::strchr(kRequestCodes, requestCode) && responseCode == answerCode(requestCode);
}

bool ConfigMessage::isResponseTo(const ConfigMessage& request) const
{
    return valid_ && getSequence() == request.getSequence() &&
           codesPair(static_cast<char>(request.frame_[3]), getCommand());
}

int ConfigMessage::getPayloadByte(int index) const
{
    // The bound is the payload's capacity, not its present length. An index beyond the present
    // payload gives whatever the buffer holds there, so length checks belong to the caller.
    if (index < 0 || index >= static_cast<int>(kMaxPayload))
        return 0;
    return frame_[kHeaderSize + index];
}

void ConfigMessage::getPayloadString(wxString& out, int start, int count) const
{
    out.clear();
    if (start < 0 || start >= payloadLength_)
        return;
    const int available = payloadLength_ - start;
    const int taken = count < 0 ? available : std::min(count, available);
    out = bytesToText(frame_ + kHeaderSize + start, taken);
}

void ConfigMessage::writePayloadToStream(wxOutputStream& output, int start, int count) const
{
    if (start < 0 || start >= payloadLength_)
        return;
    const int available = payloadLength_ - start;
    const int taken = count < 0 ? available : std::min(count, available);
    output.Write(frame_ + kHeaderSize + start, taken);
}

std::uint16_t ConfigMessage::getCrc() const
{
    return static_cast<std::uint16_t>(getPayloadByte(1) | (getPayloadByte(2) << 8));
}

std::int32_t ConfigMessage::getFileLength() const
{
    // Combined as unsigned because shifting a top byte of 0x80 or more would not fit a signed int.
    // Bytes b0 04 00 00 give 0x04b0, which is 1200.
    const std::uint32_t value = static_cast<std::uint32_t>(getPayloadByte(3)) |
                                static_cast<std::uint32_t>(getPayloadByte(4)) << 8 |
                                static_cast<std::uint32_t>(getPayloadByte(5)) << 16 |
                                static_cast<std::uint32_t>(getPayloadByte(6)) << 24;
    return static_cast<std::int32_t>(value);
}

bool ConfigMessage::getTimestamp(wxDateTime& out) const
{
    if ((getFlags() & kFileMissing) != 0 || payloadLength_ < 4)
        return false;
    // The text ends at a NUL or at the end of the payload, never in bytes of an older frame.
    wxString text;
    getPayloadString(text, 7);
    text = text.BeforeFirst(wxUniChar(0));
    wxString::const_iterator end;
    // Payloads of 4 to 7 bytes pass the length test above but give an empty text here, which fails
    // to parse.
    return out.ParseFormat(text, kDatePattern, &end);
}

std::uint8_t ConfigMessage::checkByte(std::size_t length) const
{
    std::uint8_t check = 0;
    for (std::size_t i = 0; i < length; ++i)
        check ^= frame_[i];
    return check;
}

const std::uint8_t* ConfigMessage::getFrame()
{
    const std::size_t last = kHeaderSize + payloadLength_;
    // Recomputed at each call, so appending after an earlier call is fine. The frame 00 BB 4C 56
    // with no payload gets A1. A full payload puts this byte at index 516, the last of the buffer.
    frame_[last] = checkByte(last);
    return frame_;
}

void ConfigMessage::writeToStream(wxOutputStream& output)
{
    output.Write(getFrame(), getFrameLength());
}

bool ConfigMessage::readFromStream(wxInputStream& input)
{
    input.Read(frame_, kMaxFrame);
    const std::size_t length = input.LastRead();
    // Only a read that ends at the stream's end of input with some bytes counts as a frame.
    // Otherwise valid_ and payloadLength_ keep their former values.
    if (input.GetLastError() != wxSTREAM_EOF || length == 0)
        return false;

    // The smallest frame is 5 bytes, header and check byte, with an empty payload. A rejected
    // frame clears valid_ but leaves payloadLength_ from before, so test isValid first.
    valid_ = length > kHeaderSize && checkByte(length - 1) == frame_[length - 1] && frame_[1] == kMarker;
    if (valid_) {
        payloadLength_ = static_cast<std::int32_t>(length - kHeaderSize - 1);
        // Takes the place of the check byte, which has been tested by now; getFrame would store it
        // again.
        frame_[kHeaderSize + payloadLength_] = 0; // the payload reads as NUL-terminated text
    } else {
        wxLogDebug("ConfigMessage::readFromStream() short read: %d bytes", static_cast<int>(length));
    }
    return valid_;
}

namespace {

wxString quoted(const ConfigMessage& message, int start, int count = -1)
{
    wxString text;
    message.getPayloadString(text, start, count);
    wxString shown = "\"";
    for (wxUniChar c : text) {
        if (c == '"')
            shown += "\\\"";
        else if (c.GetValue() >= 0x20 && c.GetValue() < 0x7F)
            shown += c;
        else
            shown += wxString::Format("\\x%02x", static_cast<unsigned>(c.GetValue()));
    }
    return shown + "\"";
}

wxString hexPayload(const ConfigMessage& message)
{
    const int length = message.getPayloadLength();
    wxString text = wxString::Format("payload=%d bytes", length);
    const int shown = std::min(length, 16);
    for (int i = 0; i < shown; ++i)
        text += wxString::Format(i == 0 ? ": %02x" : " %02x", message.getPayloadByte(i));
    return shown < length ? text + " ..." : text;
}

// The payload from `start` as NUL-separated texts, each quoted: "\a" "\b".
wxString quotedTexts(const ConfigMessage& message, int start)
{
    wxString shown;
    int begin = start;
    // Runs one past the last byte so that a final text without a NUL is still shown; empty texts
    // are skipped. With flags, 'a', 0, 'b' and start 1, the NUL at 2 yields "a" and the end at 4
    // yields "b".
    for (int i = start; i <= message.getPayloadLength(); ++i) {
        if (i < message.getPayloadLength() && message.getPayloadByte(i) != 0)
            continue;
        if (i > begin)
            shown += (shown.empty() ? "" : " ") + quoted(message, begin, i - begin);
        begin = i + 1;
    }
    return shown;
}

} // namespace

wxString describeMessage(const ConfigMessage& message)
{
    const std::uint8_t code = message.getCommandByte();
    wxString text =
        code >= 0x20 && code < 0x7F ? wxString(wxUniChar(code)) : wxString::Format("0x%02x", code);
    text += wxString::Format(" seq=0x%02x", message.getSequence());
    const int length = message.getPayloadLength();
    if (length == 0)
        return text;

    const wxString flags = wxString::Format(" flags=%02x", message.getFlags());
    switch (code) {
    case 'v':
    case 'I':
        return text + " " + quoted(message, 0);
    case 's':
        return text + wxString::Format(" status=%d ", message.getPayloadByte(0)) + quoted(message, 1);
    case 'i':
        // CRC and length occupy payload bytes 1 to 6, so anything shorter than 7 bytes is shown
        // raw.
        if (length < 7)
            return text + flags + " " + hexPayload(message);
        return text + flags +
               wxString::Format(" crc=0x%04x length=%ld", message.getCrc(),
                                static_cast<long>(message.getFileLength())) +
               (length > 7 ? " time=" + quoted(message, 7) : wxString());
    case 'G':
    case 'P':
        // Only a first piece has the file name after its flags; in later ones just the byte count
        // is shown, less the flags byte.
        if (message.getFlags() & ConfigMessage::kFirstPiece)
            return text + flags + " " + quoted(message, 1);
        return text + flags + (length > 1 ? wxString::Format(" +%d bytes", length - 1) : wxString());
    case 'g':
        return text + flags + (length > 1 ? wxString::Format(" +%d bytes", length - 1) : wxString());
    case 'M':
    case 'C':
    case 'D':
        return text + flags + (length > 1 ? " " + quotedTexts(message, 1) : wxString());
    case 'p':
    case 'm':
    case 'c':
    case 'd':
        return text + flags + (length > 1 ? " " + hexPayload(message) : wxString());
    default:
        return text + " " + hexPayload(message);
    }
}
