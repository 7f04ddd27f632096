/*
 * Pumps toolkit events inside a test until a condition holds or time runs out, using the active
 * loop or one made for the call.
 */
#include "support/event_loop.h"

#include <memory>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/time.h>

bool runEventLoopUntil(const std::function<bool()>& done, long timeoutMs)
{
    std::unique_ptr<wxEventLoopBase> ownLoop;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // Declared after ownLoop so that it is destroyed first, while the loop it deactivates still
    // exists.
    std::unique_ptr<wxEventLoopActivator> activator;
    if (!loop) {
        ownLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
        loop = ownLoop.get();
        activator = std::make_unique<wxEventLoopActivator>(loop);
    }
    const wxLongLong deadline = wxGetLocalTimeMillis() + timeoutMs;
    while (!done()) {
        if (wxGetLocalTimeMillis() > deadline)
            return done();
        while (loop->Pending())
            loop->Dispatch();
        // Waits 5 ms at most, so done() and the deadline are checked even when no event comes.
        loop->DispatchTimeout(5);
        if (wxTheApp)
            wxTheApp->ProcessPendingEvents();
    }
    return true;
}

void runEventLoopFor(long ms)
{
    runEventLoopUntil([] { return false; }, ms);
}
