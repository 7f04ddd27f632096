#pragma once

#include <memory>

#include <wx/longlong.h>
#include <wx/timer.h>

#include "link/config_message.h"
#include "link/serial_port_stream.h"
#include "link/slip_stream.h"

class ByteDevice;

// Outcome of the request in progress.
enum RequestStatus {
    rqstatIDLE = 0,         // nothing sent since construction
    rqstatOK = 1,           // a valid answer to the pending request arrived
    rqstatBAD_RESPONSE = 2, // a valid frame arrived that does not answer the pending request
    rqstatTIMEOUT = 3,      // no valid frame arrived before the deadline
    rqstatWAITING = 4,      // request sent, answer awaited
    rqstatPORT_GONE = 5,    // the port hung up or went away: no answer can come
};

// Runs one request at a time over a port: sends a message as one SLIP frame and, from its own
// 50 ms timer, takes at most one incoming frame per tick and decides the outcome. The first valid
// frame decides: an answer to the pending request gives rqstatOK, any other valid frame
// rqstatBAD_RESPONSE at once; broken frames are dropped and do not end the wait; with nothing
// valid by the deadline the request times out on the first tick after it. No retries. A port
// that hangs up or goes away (unplugged) ends the request at once with rqstatPORT_GONE instead
// of letting it run into its timeout.
//
// The port is not owned and never opened or closed here; it must be open between start() and
// stop(). Owners poll isComplete()/hasFailed() from their own timer.
class RouterSlipDriver : public wxTimer {
public:
    static constexpr int kTickMs = 50;

    explicit RouterSlipDriver(ByteDevice& port);
    ~RouterSlipDriver() override;

    // Starts the 50 ms ticks; with a phase (1 to 49 ms) the first one comes that long after the
    // start.
    void start(int phaseMs = 0);
    // Makes the next tick come phaseMs from now, the ones after it 50 ms apart. An owner that
    // polls from a timer of its own calls this on each of its ticks: two periodic timers drift
    // apart, so the phase between them holds only when it is set again every period.
    void alignTicks(int phaseMs);
    void stop();
    bool isRunning() const { return running_; }

    // Sends the message (the check byte is added on the way). With expectResponse the response
    // is cleared, the deadline set to now + timeoutMs and the status to rqstatWAITING first.
    // Always returns true: write failures surface as a timeout.
    bool sendRequest(ConfigMessage message, bool expectResponse, int timeoutMs);

    RequestStatus getStatus() const { return status_; }
    // The request has an outcome: neither waiting nor idle.
    bool isComplete() const { return status_ != rqstatWAITING && status_ != rqstatIDLE; }
    // Neither waiting nor answered: true before any request, too.
    bool hasFailed() const { return status_ != rqstatWAITING && status_ != rqstatOK; }
    ConfigMessage getResponse() const { return response_; }
    // What the port reported while the last request was sent or awaited (the reading of the
    // ticks after it included), with the system's reason; nothing when it worked.
    IoFailure linkFailure() const;

    // One tick: takes one frame and decides the pending request.
    void Notify() override;

protected:
    // The clock of deadlines: the toolkit's local time in milliseconds.
    virtual wxLongLong now() const;

private:
    bool portGone() const { return linkFailure().result == ioERR_GONE; }

    RequestStatus status_ = rqstatIDLE;
    wxLongLong deadline_ = 0;
    ConfigMessage pending_;
    ConfigMessage response_;
    bool running_ = false;
    // Deleted in this order: SLIP input, SLIP output, port input, port output.
    std::unique_ptr<PortOutputStream> portOutput_;
    std::unique_ptr<PortInputStream> portInput_;
    std::unique_ptr<SLIPOutputStream> slipOutput_;
    std::unique_ptr<SLIPInputStream> slipInput_;
};
