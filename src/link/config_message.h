#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/datetime.h>
#include <wx/stream.h>
#include <wx/string.h>

// One request to the router or one response from it, as carried in one SLIP frame:
//
//   offset 0      reserved, 0 in requests
//   offset 1      marker 0xBB
//   offset 2      sequence: the request's, echoed by its response
//   offset 3      command: an upper-case letter in a request, the same letter in lower case in
//                 its response
//   offset 4..    payload, 0 to 512 bytes (numbers little-endian)
//   last          check byte: XOR of all bytes before it
//
// There is no length field: the payload is the frame less 5 bytes. A plain value, copied whole.
class ConfigMessage {
public:
    static constexpr std::size_t kHeaderSize = 4;
    static constexpr std::size_t kMaxPayload = 512;
    static constexpr std::size_t kMaxFrame = kHeaderSize + kMaxPayload + 1; // 517
    static constexpr std::uint8_t kMarker = 0xBB;
    // The date pattern of file times in `i` answers.
    static const char* const kDatePattern;

    // Bits of a request's flags byte (`G`, `P`).
    static constexpr int kFirstPiece = 0x01; // the request names the file and starts it
    static constexpr int kMorePieces = 0x02; // `G`: a further piece; `P`: more of the file follows

    // Bits of an answer's flags byte (payload byte 0), by answer.
    static constexpr int kFileMissing = 0x01;   // `i`: no such file
    static constexpr int kFileInvalid = 0x02;   // `i`: the file is not valid
    static constexpr int kPiecesFollow = 0x01;  // `g`: more pieces of the file follow
    static constexpr int kReadFailed = 0x02;    // `g`: the router failed to read the file
    static constexpr int kIoError = 0x01;       // `p`, `m`, `c`: the router failed to store
    // The bits a flags byte carries at all.
    static constexpr int kFlagBits = 0x03;
    // The status byte (payload byte 0) of an `s` answer whose information is good.
    static constexpr int kInfoGood = 0;

    ConfigMessage() { clear(); }

    // ---- building a request ----
    // All bytes 0 except the marker; payload empty; not valid.
    void clear();
    void setCommand(char code) { frame_[3] = static_cast<std::uint8_t>(code); }
    void setSequence(int value) { frame_[2] = static_cast<std::uint8_t>(value & 0xFF); }
    // Payload byte 0 = flags (bits 0 and 1 only); the payload becomes 1 byte long if it was empty.
    void setFlags(int flags);
    void setNoFlags() { setFlags(0); }
    // The appends add at the end of the payload and never past its 512 bytes: what does not fit
    // is left out, and they return false.
    bool appendFlags(int flags);
    bool appendBytes(const void* bytes, std::size_t count);
    bool appendString(const wxString& text);
    bool appendTerminatedString(const wxString& text);
    // Reads up to count bytes (count negative: the room left) from the stream into the payload;
    // returns the number read.
    int appendFromStream(wxInputStream& input, int count = -1);

    // ---- reading a response ----
    bool isValid() const { return valid_; }
    int getSequence() const { return frame_[2]; }
    // The command byte as it is, known code or not.
    std::uint8_t getCommandByte() const { return frame_[3]; }
    // The command byte if it is a known code, else 0.
    char getCommand() const;
    // Valid, same sequence as the request, and a code that answers the request's code.
    bool isResponseTo(const ConfigMessage& request) const;
    int getPayloadLength() const { return payloadLength_; }
    int getPayloadByte(int index) const;
    // count bytes of the payload from start (count negative: to the end), as 8-bit text; empty
    // when start is not inside the payload.
    void getPayloadString(wxString& out, int start, int count = -1) const;
    void writePayloadToStream(wxOutputStream& output, int start, int count = -1) const;
    int getFlags() const { return frame_[kHeaderSize]; }
    // Payload bytes 1-2 (`i`): the file's CRC-16.
    std::uint16_t getCrc() const;
    // Payload bytes 3-6 (`i`): the file's length.
    std::int32_t getFileLength() const;
    // The write time of an `i` answer (text from payload byte 7). False when the file is missing
    // (flags bit 0), the payload is shorter than 4 bytes, or the text is not a time.
    bool getTimestamp(wxDateTime& out) const;

    // ---- transfer ----
    // Stores the check byte and writes the whole message in one write (one SLIP frame).
    void writeToStream(wxOutputStream& output);
    // Reads one frame; returns whether one was accepted. When no frame has arrived it returns
    // false and leaves the message as it was (apart from bytes of the buffer).
    bool readFromStream(wxInputStream& input);

    // The message as it goes on the wire, check byte included (stored on the way).
    std::size_t getFrameLength() const { return kHeaderSize + payloadLength_ + 1; }
    const std::uint8_t* getFrame();

    // Whether a response code answers a request code (V/v, S/s, T/t, G/g, P/p, M/m, C/c, D/d,
    // I/i).
    static bool codesPair(char requestCode, char responseCode);
    // The code that answers a request code: its lower-case letter.
    static constexpr char answerCode(char requestCode) { return static_cast<char>(requestCode + 32); }

private:
    std::size_t room() const { return kMaxPayload - payloadLength_; }
    std::uint8_t checkByte(std::size_t length) const;

    std::uint8_t frame_[kMaxFrame];
    std::int32_t payloadLength_ = 0;
    bool valid_ = false;
};

// A readable one-line account of a message for traces and logs, for example
//   G seq=0x4c flags=01 "\mconfig.mtb"      i seq=0x4d flags=00 crc=0x1a2b length=1200 time="..."
// Known commands are spelled out by their fields; other payloads are shown in hex.
wxString describeMessage(const ConfigMessage& message);
