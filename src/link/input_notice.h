#pragma once

#include <functional>
#include <memory>
#include <mutex>

class wxEvtHandler;

// Brings news of arriving bytes from another thread (a port's reader thread, the thread that plays
// the far end of a line in memory) to the event loop's thread: notify() may be called from any
// thread; the watcher is called later from the loop, never from inside notify(). One notice waits
// at a time: bytes that arrive while one waits add nothing, as the watcher reads all there is.
class InputNotice {
public:
    InputNotice();
    ~InputNotice();
    InputNotice(const InputNotice&) = delete;
    InputNotice& operator=(const InputNotice&) = delete;

    // On the loop's thread. A notice already on its way reaches the new watcher.
    void watch(std::function<void()> onInput);
    // On the loop's thread: no call comes after this returns.
    void unwatch();
    bool isWatched() const;

    // From any thread.
    void notify();

private:
    void deliver();

    mutable std::mutex mutex_;
    std::function<void()> onInput_;
    bool queued_ = false;
    std::unique_ptr<wxEvtHandler> loop_; // queues the notices; one still queued dies with it
};
