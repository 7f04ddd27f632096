#include "link/slip_stream.h"

#include <algorithm>
#include <cstring>

size_t SLIPOutputStream::OnSysWrite(const void* buffer, size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    for (size_t i = 0; i < size; ++i) {
        std::size_t length = 1;
        if (bytes[i] == slip::END || bytes[i] == slip::ESC) {
            piece_[0] = slip::ESC;
            piece_[1] = bytes[i] == slip::END ? slip::ESC_END : slip::ESC_ESC;
            length = 2;
        } else {
            piece_[0] = bytes[i];
        }
        if (!writePiece(length))
            return i;
    }
    piece_[0] = slip::END;
    writePiece(1);
    return size;
}

bool SLIPOutputStream::writePiece(std::size_t length)
{
    m_parent_o_stream->Write(piece_, length);
    m_lasterror = m_parent_o_stream->GetLastError();
    return m_lasterror == wxSTREAM_NO_ERROR;
}

void SLIPInputStream::restart()
{
    state_ = State::normal;
    length_ = 0;
}

size_t SLIPInputStream::OnSysRead(void* buffer, size_t size)
{
    const std::size_t limit = std::min<std::size_t>(size, kBufferSize);
    bool overflow = false; // a byte did not fit: the frame is longer than the room
    while (state_ != State::complete && !overflow && length_ <= limit) {
        std::uint8_t byte = 0;
        if (m_parent_i_stream->Read(&byte, 1).LastRead() != 1)
            break;
        if (state_ == State::normal) {
            if (byte == slip::END) {
                state_ = State::complete;
            } else if (byte == slip::ESC) {
                state_ = State::escaped;
            } else if (length_ >= limit) {
                m_parent_i_stream->Ungetch(static_cast<char>(byte));
                overflow = true;
            } else {
                frame_[length_++] = byte;
            }
        } else if (length_ >= limit) {
            overflow = true; // the escaped byte is dropped
        } else {
            if (byte == slip::ESC_END)
                frame_[length_++] = slip::END;
            else if (byte == slip::ESC_ESC)
                frame_[length_++] = slip::ESC;
            state_ = State::normal; // any other byte after ESC stands for nothing
        }
    }

    if (state_ == State::complete) {
        const std::size_t delivered = length_;
        std::memcpy(buffer, frame_, delivered);
        restart();
        m_lasterror = wxSTREAM_EOF;
        return delivered;
    }
    // A frame that exactly fills the room is kept until its END arrives; only one that has shown
    // a byte beyond the room (or that a smaller read cannot take) is thrown away.
    if (overflow || length_ > limit) {
        restart();
        return 0;
    }
    if (m_parent_i_stream->GetLastError() != wxSTREAM_NO_ERROR)
        m_lasterror = m_parent_i_stream->GetLastError();
    return 0;
}
