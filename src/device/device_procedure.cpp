/*
 * Steps a procedure through its table: setState performs a step's entry work, and tick, called
 * from the timer or from the link driver's outcome listener, decides when to leave it. A run goes
 * from beginRun through opening the port and a series of requests to endRun, which shuts the link
 * down whatever the result. The current step is the central state, and the result is read from it.
 * Since message boxes run nested event loops, a busy flag keeps ticks from overlapping.
 */
#include "device/device_procedure.h"

#include <random>

#include <wx/log.h>
#include <wx/time.h>

#include "common/display_text.h"
#include "device/device_info.h"
#include "link/port_problem.h"
#include "link/router_requests.h"
#include "link/serial_port.h"

namespace {

wxString causeLine(const wxString& port, const IoFailure& failure)
{
    return kCauseLogPrefix + describePortProblem(diagnosePortFailure(port, failure)) + "\n";
}

} // namespace

DeviceProcedure::DeviceProcedure(RouterPort& port, ProcedureView& view, Clock& clock, const ProcedureKind& kind)
    : port_(port), view_(view), kind_(kind), driver_(port, clock), timer_(this)
{
    Bind(wxEVT_TIMER, &DeviceProcedure::onTimer, this, timer_.GetId());
    // An outcome is judged as soon as the driver reports it, without waiting for the next tick.
    driver_.setOutcomeListener([this] { onUpdateTimer(); });
}

DeviceProcedure::~DeviceProcedure()
{
    // The timer and the driver both call back into this object, so both are silenced before its
    // members go.
    timer_.Stop();
    driver_.stop();
}

void DeviceProcedure::start()
{
    setState(firstStep());
}

void DeviceProcedure::stop()
{
    // Entering the end step runs endRun, so leaving early takes the same shutdown path as a
    // finished run.
    setState(endStep(Result::exited));
}

DeviceProcedure::Result DeviceProcedure::result() const
{
    const StepShape* shape = findStep(step_);
    return shape && shape->kind == StepKind::end ? shape->result : Result::none;
}

bool DeviceProcedure::awaitsAnswer() const
{
    const StepShape* shape = findStep(step_);
    return shape && shape->kind == StepKind::request;
}

void DeviceProcedure::setState(int step)
{
    // Set before the entry work, which may itself enter further steps or ask for the current one.
    step_ = step;
    const StepShape* shape = findStep(step);
    if (!shape) {
        wxLogDebug("bad state (%d) in %s::setState()", step, kind_.name);
        const int failedStep = endStep(Result::failed);
        // Stops the recursion when the table has no failed end row: endStep then gives -1,
        // setState(-1) finds no step either, and the second pass sees the same number and returns.
        if (failedStep != step)
            setState(failedStep);
        return;
    }
    switch (shape->kind) {
    case StepKind::openPort:
        beginRun();
        break;
    case StepKind::request:
        driver_.sendRequest(requestAt(step), true, shape->timeoutMs);
        break;
    case StepKind::decision:
        // Decisions chain by recursion, so a table must not let them lead round in a circle
        // without a request, a wait or an end between them.
        setState(nextAt(step));
        break;
    case StepKind::waiting:
        break;
    case StepKind::end:
        endRun(shape->result);
        break;
    }
}

void DeviceProcedure::onTimer(wxTimerEvent&)
{
    if (timer_.IsOneShot()) // the first tick: the others follow at the usual pace
        timer_.Start(kTickMs, wxTIMER_CONTINUOUS);
    onUpdateTimer();
}

void DeviceProcedure::onUpdateTimer()
{
    // A call dropped here loses nothing: the outcome stays in the driver, and a later tick finds
    // it.
    if (timerBusy_)
        return;
    // Stays set through setState as well, because entering an end step can open the completion
    // box.
    timerBusy_ = true;
    const int next = tick();
    if (next != kNoStep)
        setState(next);
    timerBusy_ = false;
}

int DeviceProcedure::tick()
{
    const StepShape* shape = findStep(step_);
    switch (shape ? shape->kind : StepKind::waiting) {
    case StepKind::openPort:
        return openPortAndGo(*shape);
    case StepKind::request:
        if (!answered())
            return kNoStep;
        // The judge runs only for an answer that passed the common checks, so it may rely on the
        // minimum payload length.
        return rejectsAnswer(shape->check) ? endStep(Result::failed) : nextAt(step_);
    // A tick that still arrives after the end is ignored without a trace.
    case StepKind::end:
        return kNoStep;
    case StepKind::decision:
    case StepKind::waiting:
        break;
    }
    // Nothing ticks before a run or while the user is asked: a tick here is a fault of the
    // procedure.
    stopTimer();
    wxLogDebug("bad state (%d) in %s::onUpdateTimer()", step_, kind_.name);
    return kNoStep;
}

int DeviceProcedure::openPortAndGo(const StepShape& shape)
{
    if (port_.open() != IoResult::ok) {
        view_.showMessage("Can't open the serial port\nThe port may be in use by another application.",
                          kind_.openFailureCaption, BoxKind::error);
        logFailure("**FAILED** : Could not open serial port\n");
        view_.appendLog(causeLine(port_.getDeviceName(), port_.lastFailure()), LogSeverity::cause);
        return endStep(Result::failed);
    }
    // The driver starts only on an open port; after a failed open, the end step stops and closes
    // everything all the same.
    driver_.start();
    log("Port opened\n");
    return shape.then;
}

bool DeviceProcedure::rejectsAnswer(const AnswerCheck& check)
{
    // With minPayload 2, a valid answer of one byte is treated like no answer at all. The length
    // is looked at only when the request succeeded.
    if (failed() || (check.minPayload > 0 && response().getPayloadLength() < check.minPayload)) {
        reportFailure(check.noAnswer, check.noAnswerLog, check.logFirst);
        return true;
    }
    // A step without an I/O error log line ignores the flag and leaves it to its judge.
    if (check.ioErrorLog && (response().getFlags() & ConfigMessage::kIoError)) {
        reportFailure(check.ioError, check.ioErrorLog, check.logFirst);
        return true;
    }
    return false;
}

void DeviceProcedure::beginRun()
{
    running_ = true;
    // Comes before the first log line, since a preparation that clears the log would wipe it.
    prepareRun();
    log("Opening Port " + port_.getDeviceName() + "\n");
    // The first tick comes at once (it opens the port), the others every 50 ms.
    timer_.StartOnce(1);
    view_.setGauge(0);
}

void DeviceProcedure::endRun(Result result)
{
    running_ = false;
    view_.enableExit(true);
    offerRetry(result);
    // The timer, driver and port are shut down before the completion box opens, so its nested
    // event loop cannot tick this run and the port is not held while the user reads.
    shutDownLink();
    if (result == Result::failed) {
        view_.setGauge(0); // the window stays open with its log
        return;
    }
    if (result == Result::completed && kind_.completionCaption)
        view_.showMessage(kind_.completionText, kind_.completionCaption, BoxKind::completion);
    // Reached for completed and exited runs only; an exited one returns 0.
    view_.endProcedure(result == Result::completed ? kind_.completedResult : 0);
}

ConfigMessage DeviceProcedure::versionRequest()
{
    return RouterRequest::version(nextSequence());
}

ConfigMessage DeviceProcedure::deviceInfoRequest()
{
    return RouterRequest::deviceInfo(nextSequence());
}

void DeviceProcedure::reportFailure(DeviceError error, const wxString& logLine, bool logFirst)
{
    if (logFirst)
        logFailure(logLine);
    view_.showDeviceError(error);
    if (!logFirst)
        logFailure(logLine);
    logLinkCause(logLine);
}

void DeviceProcedure::logLinkCause(const wxString& stepLogLine)
{
    const IoFailure failure = driver_.linkFailure();
    // A cause is added only when the request itself failed and the port recorded a failure. A
    // complete answer with bad contents, or a plain timeout without a port failure, gets none.
    if (!driver_.isComplete() || !driver_.hasFailed() || !failure.failed())
        return;
    // A step line that runs on (no line end) is ended first: the cause is a line of its own.
    if (!stepLogLine.EndsWith("\n"))
        logFailure("\n");
    view_.appendLog(causeLine(port_.getDeviceName(), failure), LogSeverity::cause);
}

void DeviceProcedure::takeVersion(wxString& version)
{
    version = payloadText(response(), 0);
    log("Firmware Version : " + escapeControls(version, false) + "\n");
}

bool DeviceProcedure::acceptConfigurationDeviceInfo(DeviceInfo& info)
{
    const ConfigMessage answer = response();
    // Byte 0 exists because kDeviceInfoAnswer demands at least two payload bytes.
    if (answer.getPayloadByte(0) != ConfigMessage::kInfoGood) {
        showFailure(DeviceError::identityStatus, " **FAILED** : The device information returned is invalid.");
        return false;
    }
    info = parseDeviceInfo(answer);
    if (!info.isWellFormedForConfiguration()) {
        showFailure(DeviceError::identityFormat,
                    " **FAILED** : The device information returned is invalid (bad format).");
        return false;
    }
    log("Serial Number : " + escapeControls(info.serial, false) + "\n");
    return true;
}

void DeviceProcedure::clearForRun()
{
    // A generator of the procedure's own: procedures running side by side draw independently.
    std::minstd_rand generator(static_cast<unsigned>(wxGetLocalTimeMillis().GetLo()));
    // The mask keeps the starting number within 0 to 32767, for instance 40000 becomes 7232;
    // nextSequence counts up from there.
    sequenceCounter_ = static_cast<long>(generator() & 0x7FFF);
    view_.enableRetry(false);
    view_.clearLog();
}

void DeviceProcedure::stopTimer()
{
    timer_.Stop();
}

void DeviceProcedure::shutDownLink()
{
    stopTimer();
    // The driver works over the port, so it stops before the port closes.
    driver_.stop();
    port_.close();
}

wxString payloadText(const ConfigMessage& message, int start)
{
    wxString text;
    message.getPayloadString(text, start, -1);
    // Bytes after the terminator are dropped: "1.2", NUL, "x" gives "1.2". Without a NUL the whole
    // text is kept.
    const size_t nul = text.find(wxUniChar(0));
    return nul == wxString::npos ? text : text.Left(nul);
}
