#include "device/device_procedure.h"

#include <random>

#include <wx/time.h>

#include "common/display_text.h"
#include "device/device_info.h"
#include "link/port_problem.h"
#include "link/serial_port.h"

namespace {

wxString causeLine(const wxString& port, const IoFailure& failure)
{
    return kCauseLogPrefix + describePortProblem(diagnosePortFailure(port, failure)) + "\n";
}

} // namespace

DeviceProcedure::DeviceProcedure(RouterPort& port, ProcedureView& view, Clock& clock)
    : port_(port), view_(view), driver_(port, clock), timer_(this)
{
    Bind(wxEVT_TIMER, &DeviceProcedure::onTimer, this, timer_.GetId());
    driver_.setOutcomeListener([this] { onUpdateTimer(); });
}

DeviceProcedure::~DeviceProcedure()
{
    timer_.Stop();
    driver_.stop();
}

void DeviceProcedure::onTimer(wxTimerEvent&)
{
    if (timer_.IsOneShot()) // the first tick: the others follow at the usual pace
        timer_.Start(kTickMs, wxTIMER_CONTINUOUS);
    onUpdateTimer();
}

void DeviceProcedure::onUpdateTimer()
{
    if (timerBusy_)
        return;
    timerBusy_ = true;
    const int next = tick();
    if (next != kStay)
        setState(next);
    timerBusy_ = false;
}

void DeviceProcedure::send(const ConfigMessage& request, int timeoutMs)
{
    driver_.sendRequest(request, true, timeoutMs);
}

int DeviceProcedure::fail(DeviceError error, const wxString& logLine, int next)
{
    view_.showDeviceError(error);
    logFailure(logLine);
    logLinkCause(logLine);
    return next;
}

void DeviceProcedure::logLinkCause(const wxString& stepLogLine)
{
    const IoFailure failure = driver_.linkFailure();
    if (!driver_.isComplete() || !driver_.hasFailed() || !failure.failed())
        return;
    // A step line that runs on (no line end) is ended first: the cause is a line of its own.
    if (!stepLogLine.EndsWith("\n"))
        logFailure("\n");
    view_.appendLog(causeLine(port_.getDeviceName(), failure), LogSeverity::cause);
}

bool DeviceProcedure::acceptVersion(wxString& version)
{
    if (failed()) {
        fail(DeviceError::notDetected, "**FAILED** : Could not read device version!\n", 0);
        return false;
    }
    version = payloadText(response(), 0);
    log("Firmware Version : " + escapeControls(version, false) + "\n");
    return true;
}

bool DeviceProcedure::acceptConfigurationDeviceInfo(DeviceInfo& info)
{
    const ConfigMessage answer = response();
    if (failed() || answer.getPayloadLength() < 2) {
        fail(DeviceError::timeout, "**FAILED** : Could not read device information!\n", 0);
        return false;
    }
    if (answer.getPayloadByte(0) != ConfigMessage::kInfoGood) {
        fail(DeviceError::identityStatus, " **FAILED** : The device information returned is invalid.", 0);
        return false;
    }
    info = parseDeviceInfo(answer);
    if (!info.isWellFormedForConfiguration()) {
        fail(DeviceError::identityFormat, " **FAILED** : The device information returned is invalid (bad format).",
             0);
        return false;
    }
    log("Serial Number : " + escapeControls(info.serial, false) + "\n");
    return true;
}

void DeviceProcedure::reseedSequence()
{
    // A generator of the procedure's own: procedures running side by side draw independently.
    std::minstd_rand generator(static_cast<unsigned>(wxGetLocalTimeMillis().GetLo()));
    sequenceCounter_ = static_cast<long>(generator() & 0x7FFF);
}

void DeviceProcedure::startTimer()
{
    timer_.StartOnce(1);
}

void DeviceProcedure::stopTimer()
{
    timer_.Stop();
}

bool DeviceProcedure::openPort()
{
    if (port_.open() != IoResult::ok)
        return false;
    driver_.start();
    return true;
}

void DeviceProcedure::reportOpenFailure(const wxString& caption)
{
    view_.showMessage("Can't open the serial port\nThe port may be in use by another application.", caption,
                      BoxKind::error);
    logFailure("**FAILED** : Could not open serial port\n");
    view_.appendLog(causeLine(port_.getDeviceName(), port_.lastFailure()), LogSeverity::cause);
}

void DeviceProcedure::shutDownLink()
{
    stopTimer();
    driver_.stop();
    port_.close();
}

wxString payloadText(const ConfigMessage& message, int start)
{
    wxString text;
    message.getPayloadString(text, start, -1);
    const size_t nul = text.find(wxUniChar(0));
    return nul == wxString::npos ? text : text.Left(nul);
}
