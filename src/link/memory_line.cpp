/*
 * Passes bytes between two ends in memory: a write appends to the other side's inbox, a read takes
 * from the front of its own. The End methods act on their side's entry in sides_, whose open
 * flags, inboxes and failures are kept under mutex_. One condition variable, changed_, wakes both
 * writers waiting for room and threads waiting for input. The far side has to be open before the
 * near side can open. Lines are found by port name through a separate list of offers, which has a
 * mutex of its own.
 */
#include "link/memory_line.h"

#include <algorithm>
#include <cstring>
#include <vector>

IoResult MemoryLine::End::open()
{
    return line_.openSide(side_);
}

bool MemoryLine::End::isOpen() const
{
    std::lock_guard<std::mutex> lock(line_.mutex_);
    return line_.sides_[side_].open;
}

int MemoryLine::End::read(char* buffer, std::size_t count)
{
    return line_.readSide(side_, buffer, count);
}

int MemoryLine::End::write(const char* buffer, std::size_t count)
{
    return line_.writeSide(side_, buffer, count);
}

IoResult MemoryLine::End::close()
{
    return line_.closeSide(side_);
}

IoFailure MemoryLine::End::lastFailure() const
{
    std::lock_guard<std::mutex> lock(line_.mutex_);
    return line_.sides_[side_].failure;
}

bool MemoryLine::End::watchInput(std::function<void()> onInput)
{
    Side& side = line_.sides_[side_];
    // The watch starts before the inbox is checked. Bytes that arrive between the two steps are
    // then either announced by tellReader() or found by the check below, and none go unnoticed.
    side.notice.watch(std::move(onInput));
    std::lock_guard<std::mutex> lock(line_.mutex_);
    // A near end whose device is already gone is notified too, so that its next read can report
    // IoResult::gone.
    if (!side.inbox.empty() || (side_ == kNear && !line_.sides_[kFar].open))
        side.notice.notify(); // what came before the watch began
    return true;
}

void MemoryLine::End::unwatchInput()
{
    line_.sides_[side_].notice.unwatch();
}

void MemoryLine::End::setWriteTimeout(int milliseconds)
{
    std::lock_guard<std::mutex> lock(line_.mutex_);
    line_.sides_[side_].writeTimeoutMs = milliseconds;
}

bool MemoryLine::End::waitForInput(const std::optional<std::chrono::steady_clock::time_point>& until)
{
    std::unique_lock<std::mutex> lock(line_.mutex_);
    Side& side = line_.sides_[side_];
    // The predicate is tested before the first sleep, so waiting bytes or an earlier
    // interruptWait() end the wait at once.
    const auto ready = [&] { return !side.inbox.empty() || side.interrupted; };
    if (until)
        line_.changed_.wait_until(lock, *until, ready);
    else
        line_.changed_.wait(lock, ready);
    // An interruption is used up by one wait. Bytes that are waiting still give true, even when
    // the wait was interrupted.
    side.interrupted = false;
    return !side.inbox.empty();
}

void MemoryLine::End::interruptWait()
{
    std::lock_guard<std::mutex> lock(line_.mutex_);
    // The flag outlasts the notification, so an interruption made before the wait begins is not
    // lost.
    line_.sides_[side_].interrupted = true;
    line_.changed_.notify_all();
}

// At least one byte of room is needed: with a capacity of 0 writeSide() would never find room, and
// a write to an open peer could only time out.
MemoryLine::MemoryLine(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

MemoryLine::~MemoryLine()
{
    closeSide(kNear);
    closeSide(kFar);
}

void MemoryLine::setOwnerLock(const std::filesystem::path& file)
{
    std::lock_guard<std::mutex> lock(mutex_);
    ownerLockFile_ = file;
}

std::string MemoryLine::holder() const
{
    std::filesystem::path file;
    {
        // Only the path is copied under the mutex; looking up the holder afterwards does not hold
        // up reads and writes on the line.
        std::lock_guard<std::mutex> lock(mutex_);
        file = ownerLockFile_;
    }
    return file.empty() ? std::string() : ownerLockHolder(file);
}

// The caller holds mutex_. The result is handed back so that a failing method can record and
// return it in one statement.
IoResult MemoryLine::record(int side, IoResult result, int osError)
{
    sides_[side].failure = IoFailure{result, osError};
    return result;
}

// The caller holds mutex_. Everyone is notified because changed_ is shared: waking a single thread
// could pick one whose condition has not changed.
void MemoryLine::tellReader(int side)
{
    sides_[side].notice.notify();
    changed_.notify_all();
}

IoResult MemoryLine::openSide(int side)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Side& self = sides_[side];
    self.failure = IoFailure();
    // Tested before the owner lock is touched, so a second opener is refused without disturbing
    // the lock of the first.
    if (self.open)
        return record(side, IoResult::busy);
    if (side == kNear) {
        if (!sides_[kFar].open)
            return record(side, IoResult::gone); // no device behind the line
        int osError = 0;
        // With no lock file set the line counts as taken. The lock is tried last, after the other
        // reasons to refuse, so a refused opening leaves no lock held.
        const OwnerLock::Outcome owned =
            ownerLockFile_.empty() ? OwnerLock::Outcome::taken : ownerLock_.take(ownerLockFile_, &osError);
        if (owned == OwnerLock::Outcome::held)
            return record(side, IoResult::busy);
        if (owned == OwnerLock::Outcome::failed)
            return record(side, IoResult::openFailed, osError);
    }
    self.inbox.clear(); // what waited was meant for an earlier user
    self.open = true;
    return IoResult::ok;
}

int MemoryLine::readSide(int side, char* buffer, std::size_t count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    Side& self = sides_[side];
    if (!self.open)
        return ioCode(record(side, IoResult::notOpen));
    // Waiting bytes come before the check for a closed far end: what the device sent before it
    // went away can still be read, and only then does the near end get IoResult::gone.
    if (!self.inbox.empty()) {
        const std::size_t taken = std::min(count, self.inbox.size());
        std::memcpy(buffer, self.inbox.data(), taken);
        self.inbox.erase(0, taken);
        changed_.notify_all(); // room for a writer that waits
        return static_cast<int>(taken);
    }
    // Only the near end is told that its peer is gone. The far end reads 0 while the near end is
    // closed, since that one opens and closes with each operation.
    if (side == kNear && !sides_[kFar].open && count > 0)
        return ioCode(record(side, IoResult::gone));
    return 0;
}

int MemoryLine::writeSide(int side, const char* buffer, std::size_t count)
{
    std::unique_lock<std::mutex> lock(mutex_);
    Side& self = sides_[side];
    Side& peer = sides_[1 - side];
    if (!self.open)
        return ioCode(record(side, IoResult::notOpen));
    // One deadline covers the whole write, however many waits it takes. A timeout changed
    // meanwhile counts from the next write.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(self.writeTimeoutMs);
    std::size_t written = 0;
    // A partial write returns its byte count, yet the failure is still recorded for lastFailure().
    // With a capacity of 4096 and 4000 bytes waiting, a write of 200 places 96, and if nobody
    // reads before the deadline it returns 96 with a timeout recorded.
    const auto failed = [&](IoResult result) {
        record(side, result);
        return written > 0 ? static_cast<int>(written) : ioCode(result);
    };
    while (written < count) {
        // Both sides are looked at again on each round, because waiting releases the mutex and
        // either end may have closed meanwhile.
        if (!self.open)
            return failed(IoResult::notOpen);
        if (!peer.open) {
            if (side == kNear)
                return failed(IoResult::gone);
            return static_cast<int>(count); // nobody listens: lost on the line, as on a real one
        }
        const std::size_t room = capacity_ - std::min(capacity_, peer.inbox.size());
        if (room > 0) {
            const std::size_t taken = std::min(room, count - written);
            peer.inbox.append(buffer + written, taken);
            written += taken;
            tellReader(1 - side);
            continue;
        }
        // A timeout fails the write only if the inbox is still full and the peer still open.
        // Otherwise the loop goes round again to use the new room or handle the closed peer.
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout &&
            peer.inbox.size() >= capacity_ && peer.open)
            return failed(IoResult::timeout);
    }
    return static_cast<int>(written);
}

IoResult MemoryLine::closeSide(int side)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Side& self = sides_[side];
        // Closing a closed side does nothing and succeeds, so the destructor can close both sides
        // whatever their state.
        if (!self.open)
            return IoResult::ok;
        self.open = false;
        // Only this side's unread bytes are dropped; what it wrote stays in the peer's inbox.
        self.inbox.clear();
        if (side == kNear)
            ownerLock_.release();
        tellReader(1 - side); // the near end hears that the device went away
    }
    sides_[side].notice.unwatch();
    return IoResult::ok;
}

namespace {

// One entry per living MemoryLineOffer. The offer pointer serves only as identity for removal, and
// the weak pointer keeps the list from prolonging a line's life.
struct Offered {
    std::string name;
    const MemoryLineOffer* offer;
    std::weak_ptr<MemoryLine> line;
};

std::mutex& offersMutex()
{
    // Created on first use, so an offer made during static initialization elsewhere finds it
    // ready; the same goes for the list below.
    static std::mutex mutex;
    return mutex;
}

std::vector<Offered>& offers()
{
    static std::vector<Offered> offered;
    return offered;
}

} // namespace

MemoryLineOffer::MemoryLineOffer(std::string name, std::shared_ptr<MemoryLine> line)
    : name_(std::move(name)), line_(std::move(line))
{
    std::lock_guard<std::mutex> lock(offersMutex());
    // Uses the members, since the parameters have been moved from by now.
    offers().push_back({name_, this, line_});
}

MemoryLineOffer::~MemoryLineOffer()
{
    std::lock_guard<std::mutex> lock(offersMutex());
    auto& offered = offers();
    // Matches the object, not the name, so another offer of the same name stays and takes over
    // again.
    offered.erase(std::remove_if(offered.begin(), offered.end(), [this](const Offered& o) { return o.offer == this; }),
                  offered.end());
}

std::shared_ptr<MemoryLine> findMemoryLine(const std::string& name)
{
    std::lock_guard<std::mutex> lock(offersMutex());
    const auto& offered = offers();
    // Searches from the newest entry back, which gives a name offered twice to the later offer.
    const auto found =
        std::find_if(offered.rbegin(), offered.rend(), [&](const Offered& o) { return o.name == name; });
    return found == offered.rend() ? nullptr : found->line.lock();
}
