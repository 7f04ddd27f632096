#include "common/interruption.h"

#include <atomic>

namespace {

// The number of requests and the signal of the one not taken back, in one word: a request (from
// a signal handler, or from the thread Windows runs its console handler on) and a withdrawal each
// change it whole, with one compare-and-swap, so that neither can slip between the other's look
// and its change.
constexpr int kSignalBits = 8;
constexpr int kSignalMask = (1 << kSignalBits) - 1;
constexpr int kMaxCount = 1000;
std::atomic<int> state{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch lock-free atomics");

int countOf(int word)
{
    return word >> kSignalBits;
}

} // namespace

const char* const kInterruptedText = "interrupted";

void requestInterruption(int signalNumber)
{
    int word = state.load();
    int next = 0;
    do {
        const int count = countOf(word) < kMaxCount ? countOf(word) + 1 : kMaxCount;
        next = (count << kSignalBits) | (signalNumber & kSignalMask);
    } while (!state.compare_exchange_weak(word, next));
}

int interruptionSignal()
{
    return state.load() & kSignalMask;
}

bool interruptionRequested()
{
    return interruptionSignal() != 0;
}

int interruptionCount()
{
    return countOf(state.load());
}

void withdrawInterruption(int count)
{
    int word = state.load();
    while (countOf(word) == count && (word & kSignalMask) != 0 && !state.compare_exchange_weak(word, word & ~kSignalMask)) {
    }
}
