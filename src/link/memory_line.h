#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/owner_lock.h"
#include "link/input_notice.h"
#include "link/serial_port.h"

// A serial line inside this program: two ends joined in memory, each a ByteDevice, for a device
// that a thread of the program plays (a simulated router). What one end writes the other reads,
// in order, through a bounded buffer each way: a writer whose reader has stalled waits for room
// until its write deadline and then fails, as on a real port.
//   The near end is the program's port. RouterPort opens it by the name the line is offered under
//   (MemoryLineOffer) and closes it after each operation; opening discards what was waiting, and
//   while it is closed what the far end sends is lost, as on a real line.
//   The far end is the device. Its closing is the device going away: the near end then reads and
//   writes IoResult::gone, and does not open again.
// A line may be tied to an owner lock file (setOwnerLock), so that one program at a time drives
// the device behind it: the near end opens only while this program can hold that lock, and a
// program refused is told which program holds it.
class MemoryLine {
public:
    static constexpr std::size_t kDefaultCapacity = 4096; // bytes on their way, each direction
    static constexpr int kDefaultWriteTimeoutMs = 1000;

    class End : public ByteDevice {
    public:
        End(const End&) = delete;
        End& operator=(const End&) = delete;

        // The far end opens once; the near end for each operation, one opener at a time
        // (IoResult::busy for another, or while another program holds the owner lock).
        IoResult open();
        bool isOpen() const override;
        int read(char* buffer, std::size_t count) override;
        int write(const char* buffer, std::size_t count) override;
        IoResult close() override;
        IoFailure lastFailure() const override;
        bool watchInput(std::function<void()> onInput) override;
        void unwatchInput() override;

        void setWriteTimeout(int milliseconds);

        // For the thread that plays the device, which has no event loop: waits until bytes are
        // waiting, interruptWait() is called or `until` passes (with no `until`, only the first
        // two). True when bytes are waiting.
        bool waitForInput(const std::optional<std::chrono::steady_clock::time_point>& until);
        // Ends a wait of waitForInput(), from any thread.
        void interruptWait();

    private:
        friend class MemoryLine;
        End(MemoryLine& line, int side) : line_(line), side_(side) {}

        MemoryLine& line_;
        const int side_;
    };

    explicit MemoryLine(std::size_t capacity = kDefaultCapacity);
    ~MemoryLine();
    MemoryLine(const MemoryLine&) = delete;
    MemoryLine& operator=(const MemoryLine&) = delete;

    End& nearEnd() { return near_; }
    End& farEnd() { return far_; }

    // Ties the near end's opening to the lock of this file (made when missing).
    void setOwnerLock(const std::filesystem::path& file);
    // Who holds the owner lock, as the holder wrote it: "vqn4, process 1234"; empty when no lock is
    // tied to the line, or its holder cannot be told.
    std::string holder() const;

private:
    static constexpr int kNear = 0;
    static constexpr int kFar = 1;

    struct Side {
        bool open = false;
        bool interrupted = false;
        std::string inbox; // what the other end wrote, not yet read
        int writeTimeoutMs = kDefaultWriteTimeoutMs;
        IoFailure failure;
        InputNotice notice;
    };

    IoResult openSide(int side);
    int readSide(int side, char* buffer, std::size_t count);
    int writeSide(int side, const char* buffer, std::size_t count);
    IoResult closeSide(int side);
    // Keeps a failure of a side's for lastFailure().
    IoResult record(int side, IoResult result, int osError = 0);
    // Bytes reached a side, or its line changed: its reader hears of it.
    void tellReader(int side);

    const std::size_t capacity_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Side sides_[2];
    std::filesystem::path ownerLockFile_;
    OwnerLock ownerLock_;
    End near_{*this, kNear};
    End far_{*this, kFar};
};

// Offers a line under a port name for as long as the object lives: RouterPort opens that name as
// the line's near end. A name offered twice belongs to the later offer until it is withdrawn.
class MemoryLineOffer {
public:
    MemoryLineOffer(std::string name, std::shared_ptr<MemoryLine> line);
    ~MemoryLineOffer();
    MemoryLineOffer(const MemoryLineOffer&) = delete;
    MemoryLineOffer& operator=(const MemoryLineOffer&) = delete;

    const std::string& name() const { return name_; }

private:
    std::string name_;
    std::shared_ptr<MemoryLine> line_;
};

// The line offered under a port name, or nothing.
std::shared_ptr<MemoryLine> findMemoryLine(const std::string& name);
