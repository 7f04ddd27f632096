#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include <wx/timer.h>

#include "common/clock.h"
#include "link/config_message.h"
#include "link/serial_port_stream.h"
#include "link/slip_stream.h"

class ByteDevice;

// Outcome of the request in progress.
enum class RequestStatus {
    idle,        // nothing sent since construction
    ok,          // a valid answer to the pending request arrived
    badResponse, // a valid frame arrived that does not answer the pending request
    timeout,     // no valid frame arrived before the deadline
    waiting,     // request sent, answer awaited
    portGone,    // the port hung up or went away: no answer can come
};

// Runs one request at a time over a port: sends a message as one SLIP frame and decides the
// outcome from the frames that come back. The first valid frame decides: an answer to the pending
// request gives RequestStatus::ok, any other valid frame RequestStatus::badResponse at once; broken frames are
// dropped and do not end the wait; with nothing valid by the deadline the request times out on
// the first tick after it. No retries. A port that hangs up or goes away (unplugged) ends the
// request at once with RequestStatus::portGone instead of letting it run into its timeout.
//
// Frames are taken in two ways. While a request waits, the driver has the port tell it of arriving
// bytes in the toolkit's event loop (ByteDevice::watchInput: whichever loop runs, modal ones
// included) and reads as soon as they come, so the outcome is known the moment the answer's last
// byte is in; the owner's outcome listener hears of it from an event of its own right after
// (never from inside the loop's handling of the port's news, so the owner may open a box there).
// Besides, its own 50 ms timer takes at most one frame per tick whatever the status (so a frame
// that arrives while nothing is awaited is used up), decides timeouts against the clock, and
// serves ports that cannot tell of arriving bytes.
//
// The port is not owned and never opened or closed here; it must be open between start() and
// stop(). Each driver watches only its own port: several drivers run side by side in one loop.
class RouterSlipDriver : public wxTimer {
public:
    static constexpr int kTickMs = 50;

    explicit RouterSlipDriver(ByteDevice& port, Clock& clock = systemClock());
    ~RouterSlipDriver() override;
    RouterSlipDriver(const RouterSlipDriver&) = delete;
    RouterSlipDriver& operator=(const RouterSlipDriver&) = delete;

    void start();
    void stop();
    bool isRunning() const { return running_; }

    // Sends the message (the check byte is added on the way). With expectResponse the response
    // is cleared, the deadline set to now + timeoutMs and the status to RequestStatus::waiting first.
    // Always returns true: write failures surface as a timeout (or at once when the port is gone).
    bool sendRequest(ConfigMessage message, bool expectResponse, int timeoutMs);

    // Called each time a request gets its outcome while the driver runs, from a zero-delay timer
    // started by the event that decided it (the port's bytes, a tick), so the owner can take its
    // next step without waiting for a timer of its own. The listener may send the next request,
    // stop the driver or open a box.
    void setOutcomeListener(std::function<void()> listener) { listener_ = std::move(listener); }

    RequestStatus getStatus() const { return status_; }
    // The request has an outcome: neither waiting nor idle.
    bool isComplete() const { return status_ != RequestStatus::waiting && status_ != RequestStatus::idle; }
    // Neither waiting nor answered: true before any request, too.
    bool hasFailed() const { return status_ != RequestStatus::waiting && status_ != RequestStatus::ok; }
    ConfigMessage getResponse() const { return response_; }
    // What the port reported while the last request was sent or awaited (the reading of the
    // ticks after it included), with the system's reason; nothing when it worked.
    IoFailure linkFailure() const;
    // Whether the port tells of arriving bytes (a request waits on a port that can).
    bool isWatchingInput() const { return watching_; }

    // One tick: takes one frame and decides the pending request, or times it out.
    void Notify() override;
    // The port has bytes (or went away): takes frames until the pending request is decided or no
    // whole frame is left.
    void onInputReady();

private:
    class OutcomeTimer;
    enum class Frame { none, rejected, accepted };

    Frame takeFrame();
    // Judges the frame just taken against the pending request.
    void judgeResponse();
    void followInput(bool follow);
    // A waiting request got its outcome: the watch ends and the listener will hear of it.
    void settled();
    void tellOutcome();
    bool portGone() const { return linkFailure().result == IoResult::gone; }

    ByteDevice& port_;
    Clock& clock_;
    RequestStatus status_ = RequestStatus::idle;
    std::int64_t deadline_ = 0;
    ConfigMessage pending_;
    ConfigMessage response_;
    bool running_ = false;
    std::function<void()> listener_;
    std::unique_ptr<OutcomeTimer> outcomeTimer_;
    bool watching_ = false;
    // Deleted in this order: SLIP input, SLIP output, port input, port output.
    std::unique_ptr<PortOutputStream> portOutput_;
    std::unique_ptr<PortInputStream> portInput_;
    std::unique_ptr<SLIPOutputStream> slipOutput_;
    std::unique_ptr<SLIPInputStream> slipInput_;
};
