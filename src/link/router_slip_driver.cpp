#include "link/router_slip_driver.h"

#include <wx/log.h>
#include <wx/time.h>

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

RouterSlipDriver::RouterSlipDriver(ByteDevice& port)
    : portOutput_(std::make_unique<PortOutputStream>(&port)),
      portInput_(std::make_unique<PortInputStream>(&port)),
      slipOutput_(std::make_unique<SLIPOutputStream>(*portOutput_)),
      slipInput_(std::make_unique<SLIPInputStream>(*portInput_))
{
}

RouterSlipDriver::~RouterSlipDriver()
{
    Stop();
}

void RouterSlipDriver::start(int phaseMs)
{
    running_ = true;
    if (phaseMs > 0 && phaseMs < kTickMs)
        Start(phaseMs, wxTIMER_ONE_SHOT);
    else
        Start(kTickMs, wxTIMER_CONTINUOUS);
}

void RouterSlipDriver::alignTicks(int phaseMs)
{
    if (running_ && phaseMs > 0 && phaseMs < kTickMs)
        Start(phaseMs, wxTIMER_ONE_SHOT);
}

void RouterSlipDriver::stop()
{
    running_ = false;
    Stop();
}

bool RouterSlipDriver::sendRequest(ConfigMessage message, bool expectResponse, int timeoutMs)
{
    portInput_->clearFailure();
    portOutput_->clearFailure();
    if (expectResponse) {
        response_.clear();
        deadline_ = now() + timeoutMs;
        status_ = rqstatWAITING;
    }
    message.writeToStream(*slipOutput_);
    pending_ = message;
    traceMessage("sent", pending_);
    if (expectResponse && portGone())
        status_ = rqstatPORT_GONE;
    return true;
}

IoFailure RouterSlipDriver::linkFailure() const
{
    const IoFailure& written = portOutput_->failure();
    return written.failed() ? written : portInput_->failure();
}

void RouterSlipDriver::Notify()
{
    if (!running_)
        return;
    if (IsOneShot())
        Start(kTickMs, wxTIMER_CONTINUOUS); // the first tick only set the phase
    // Every tick takes a frame, so one that arrives while nothing is awaited is used up here.
    const bool framed = response_.readFromStream(*slipInput_);
    if (framed)
        traceMessage("taken", response_);
    if (status_ != rqstatWAITING)
        return;

    if (response_.isValid()) {
        if (response_.isResponseTo(pending_)) {
            status_ = rqstatOK;
        } else {
            wxLogDebug("Got *BAD* response");
            status_ = rqstatBAD_RESPONSE;
        }
    } else if (portGone()) {
        wxLogDebug("Port gone");
        status_ = rqstatPORT_GONE;
    } else if (now() > deadline_) {
        wxLogDebug("Command timeout");
        status_ = rqstatTIMEOUT;
    }
}

wxLongLong RouterSlipDriver::now() const
{
    return wxGetLocalTimeMillis();
}
