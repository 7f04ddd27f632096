#pragma once

#include <string>

#include "link/serial_port.h"

// The controlling side of a pseudo-terminal, as a port: what is written here arrives at the
// terminal device (slavePath()) that the tool opens as a serial port, and what the tool writes
// there is read here. The terminal is put in raw mode and kept open from this side too, so that
// the line does not hang up while the tool has it closed. POSIX only.
class PtyPort : public ByteDevice {
public:
    PtyPort() = default;
    ~PtyPort() override { close(); }
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    // Creates the pseudo-terminal; false with a reason in *error.
    bool create(std::string* error);
    const std::string& slavePath() const { return slavePath_; }
    int fd() const { return master_; }

    bool isOpen() const override { return master_ >= 0; }
    int read(char* buffer, std::size_t count) override;
    int write(const char* buffer, std::size_t count) override;
    IoResult close() override;

    void setWriteTimeout(int milliseconds) { writeTimeoutMs_ = milliseconds; }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    int writeTimeoutMs_ = 2000;
};
