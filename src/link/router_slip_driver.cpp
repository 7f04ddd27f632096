#include "link/router_slip_driver.h"

#include <wx/log.h>

#include "link/serial_port.h"

namespace {

// wxLogTrace mask of the link: WXTRACE=vqn4link shows every frame sent and taken.
const char* const kTraceMask = "vqn4link";

void traceMessage(const char* direction, const ConfigMessage& message)
{
    if (wxLog::IsAllowedTraceMask(kTraceMask))
        wxLogTrace(kTraceMask, "%s %s", direction, describeMessage(message));
}

} // namespace

// Tells the owner of an outcome from an event of its own: the event that decided the outcome may
// be the loop's handling of the port's news, where a box (a nested loop) must not open.
class RouterSlipDriver::OutcomeTimer : public wxTimer {
public:
    explicit OutcomeTimer(RouterSlipDriver& driver) : driver_(driver) {}

    void Notify() override { driver_.tellOutcome(); }

private:
    RouterSlipDriver& driver_;
};

RouterSlipDriver::RouterSlipDriver(ByteDevice& port, Clock& clock)
    : port_(port), clock_(clock), outcomeTimer_(std::make_unique<OutcomeTimer>(*this)),
      portOutput_(std::make_unique<PortOutputStream>(&port)), portInput_(std::make_unique<PortInputStream>(&port)),
      slipOutput_(std::make_unique<SLIPOutputStream>(*portOutput_)),
      slipInput_(std::make_unique<SLIPInputStream>(*portInput_))
{
}

RouterSlipDriver::~RouterSlipDriver()
{
    stop();
}

void RouterSlipDriver::start()
{
    running_ = true;
    Start(kTickMs, wxTIMER_CONTINUOUS);
    followInput(status_ == RequestStatus::waiting);
}

void RouterSlipDriver::stop()
{
    running_ = false;
    Stop();
    outcomeTimer_->Stop();
    followInput(false);
}

bool RouterSlipDriver::sendRequest(ConfigMessage message, bool expectResponse, int timeoutMs)
{
    portInput_->clearFailure();
    portOutput_->clearFailure();
    if (expectResponse) {
        response_.clear();
        deadline_ = clock_.nowMs() + timeoutMs;
        status_ = RequestStatus::waiting;
    }
    message.writeToStream(*slipOutput_);
    pending_ = message;
    traceMessage("sent", pending_);
    if (expectResponse && portGone())
        status_ = RequestStatus::portGone;
    followInput(running_ && status_ == RequestStatus::waiting);
    return true;
}

IoFailure RouterSlipDriver::linkFailure() const
{
    const IoFailure& written = portOutput_->failure();
    return written.failed() ? written : portInput_->failure();
}

RouterSlipDriver::Frame RouterSlipDriver::takeFrame()
{
    // A read scribbles on the message's bytes even when no frame has come, so a frame taken while
    // nothing is awaited goes into a message of its own: the answer already judged stays whole
    // until its owner, who may hear of it after the next tick, has read it.
    ConfigMessage unawaited;
    ConfigMessage& frame = status_ == RequestStatus::waiting ? response_ : unawaited;
    const bool accepted = frame.readFromStream(*slipInput_);
    if (slipInput_->GetLastError() != wxSTREAM_EOF || slipInput_->LastRead() == 0)
        return Frame::none;
    if (accepted)
        traceMessage("taken", frame);
    return accepted ? Frame::accepted : Frame::rejected;
}

void RouterSlipDriver::judgeResponse()
{
    if (response_.isResponseTo(pending_)) {
        status_ = RequestStatus::ok;
    } else {
        wxLogDebug("Got *BAD* response");
        status_ = RequestStatus::badResponse;
    }
}

void RouterSlipDriver::Notify()
{
    if (!running_)
        return;
    // Every tick takes a frame, so one that arrives while nothing is awaited is used up here.
    const Frame frame = takeFrame();
    if (status_ != RequestStatus::waiting)
        return;

    if (frame == Frame::accepted) {
        judgeResponse();
    } else if (portGone()) {
        wxLogDebug("Port gone");
        status_ = RequestStatus::portGone;
    } else if (clock_.nowMs() > deadline_) {
        wxLogDebug("Command timeout");
        status_ = RequestStatus::timeout;
    } else {
        return;
    }
    settled();
}

void RouterSlipDriver::onInputReady()
{
    if (!running_ || status_ != RequestStatus::waiting) {
        followInput(false); // nothing awaited: what came waits for the ticks
        return;
    }
    Frame frame;
    while ((frame = takeFrame()) != Frame::none) {
        if (frame == Frame::accepted) {
            judgeResponse();
            settled();
            return;
        }
    }
    if (portGone()) {
        wxLogDebug("Port gone");
        status_ = RequestStatus::portGone;
        settled();
    }
}

void RouterSlipDriver::settled()
{
    followInput(false);
    if (listener_)
        outcomeTimer_->StartOnce(0);
}

void RouterSlipDriver::tellOutcome()
{
    if (running_ && isComplete() && listener_)
        listener_();
}

void RouterSlipDriver::followInput(bool follow)
{
    if (follow && port_.isOpen()) {
        watching_ = port_.watchInput([this] { onInputReady(); });
        return;
    }
    if (watching_)
        port_.unwatchInput();
    watching_ = false;
}
