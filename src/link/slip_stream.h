#pragma once

#include <cstddef>
#include <cstdint>

#include <wx/stream.h>

// SLIP framing (RFC 1055): every message travels as its bytes, with END and ESC escaped, followed
// by one END. Both filters work on whole frames and know nothing of ports: bytes in, frames out.
namespace slip {
constexpr std::uint8_t END = 0xC0;     // ends a frame
constexpr std::uint8_t ESC = 0xDB;     // starts a two-byte escape
constexpr std::uint8_t ESC_END = 0xDC; // after ESC: a data byte 0xC0
constexpr std::uint8_t ESC_ESC = 0xDD; // after ESC: a data byte 0xDB
} // namespace slip

// Each write becomes one frame. The escaped pieces (one or two bytes each) go to the underlying
// stream one write at a time; when one fails the frame is cut short without END, the write
// returns the source bytes fully sent before it, and the error state is the underlying one.
class SLIPOutputStream : public wxFilterOutputStream {
public:
    explicit SLIPOutputStream(wxOutputStream& parent) : wxFilterOutputStream(parent) {}

protected:
    size_t OnSysWrite(const void* buffer, size_t size) override;

private:
    bool writePiece(std::size_t length);

    std::uint8_t piece_[2] = {};
};

// Turns the incoming bytes back into frames: one read delivers one whole frame or nothing, and
// never waits. A delivered frame leaves the error state at wxSTREAM_EOF (so one toolkit Read
// never joins two frames); readers check that state together with a non-zero LastRead, since
// later reads that deliver nothing leave it as it was.
//
// Bytes are taken from the underlying stream one at a time up to the first END, so those of a
// following frame stay queued there. A partial frame is kept from one read to the next. The
// room of a read (at most 1024 bytes) bounds the frame: a data byte that would not fit is pushed
// back into the underlying stream and the partial frame is thrown away, so the bytes after it,
// up to the next END, form a new (broken) frame that the message layer rejects. An unknown byte
// after ESC, END included, is dropped.
class SLIPInputStream : public wxFilterInputStream {
public:
    static constexpr std::size_t kBufferSize = 1024;

    explicit SLIPInputStream(wxInputStream& parent) : wxFilterInputStream(parent) {}

protected:
    size_t OnSysRead(void* buffer, size_t size) override;

private:
    enum class State { normal, escaped, complete };

    void restart();

    State state_ = State::normal;
    std::uint8_t frame_[kBufferSize] = {};
    std::size_t length_ = 0;
};
