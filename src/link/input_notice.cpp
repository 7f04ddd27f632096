#include "link/input_notice.h"

#include <wx/event.h>

InputNotice::InputNotice() : loop_(std::make_unique<wxEvtHandler>()) {}

InputNotice::~InputNotice()
{
    unwatch();
}

void InputNotice::watch(std::function<void()> onInput)
{
    std::lock_guard<std::mutex> lock(mutex_);
    onInput_ = std::move(onInput);
}

void InputNotice::unwatch()
{
    // A notice on its way stays queued (taking it out of the toolkit's queue from here could leave
    // the queue's bookkeeping behind); it finds no watcher, or the next one.
    std::lock_guard<std::mutex> lock(mutex_);
    onInput_ = nullptr;
}

bool InputNotice::isWatched() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<bool>(onInput_);
}

void InputNotice::notify()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!onInput_ || queued_)
        return;
    queued_ = true;
    // The toolkit's queue is safe to post to from any thread; the call runs on the loop's.
    loop_->CallAfter([this] { deliver(); });
}

void InputNotice::deliver()
{
    std::function<void()> onInput;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        queued_ = false;
        onInput = onInput_;
    }
    if (onInput)
        onInput();
}
