#include "device/device_procedure.h"

#include <cstdlib>

#include <wx/time.h>

#include "common/display_text.h"
#include "device/device_info.h"
#include "link/serial_port.h"

DeviceProcedure::DeviceProcedure(RouterPort& port, ProcedureView& view)
    : port_(port), view_(view), driver_(port), timer_(this)
{
    Bind(wxEVT_TIMER, &DeviceProcedure::onTimer, this, timer_.GetId());
}

DeviceProcedure::~DeviceProcedure()
{
    timer_.Stop();
    driver_.stop();
}

void DeviceProcedure::onTimer(wxTimerEvent&)
{
    onUpdateTimer();
}

void DeviceProcedure::onUpdateTimer()
{
    driver_.alignTicks(kDriverPhaseMs);
    bool& busy = timerBusy();
    if (busy)
        return;
    busy = true;
    const int next = tick();
    if (next != kStay)
        setState(next);
    busy = false;
}

ConfigMessage DeviceProcedure::newRequest(char command)
{
    ConfigMessage request;
    request.clear();
    request.setCommand(command);
    request.setSequence(sequenceCounter_);
    ++sequenceCounter_;
    return request;
}

void DeviceProcedure::send(const ConfigMessage& request, int timeoutMs)
{
    driver_.sendRequest(request, true, timeoutMs);
}

int DeviceProcedure::fail(int deviceError, const wxString& logLine, int next)
{
    view_.showDeviceError(deviceError);
    view_.appendLog(logLine);
    return next;
}

bool DeviceProcedure::acceptVersion(wxString& version)
{
    if (failed()) {
        fail(3, "**FAILED** : Could not read device version!\n", 0);
        return false;
    }
    version = payloadText(response(), 0);
    view_.appendLog("Firmware Version : " + escapeControls(version, false) + "\n");
    return true;
}

bool DeviceProcedure::acceptConfigurationDeviceInfo(DeviceInfo& info)
{
    const ConfigMessage answer = response();
    if (failed() || answer.getPayloadLength() < 2) {
        fail(4, "**FAILED** : Could not read device information!\n", 0);
        return false;
    }
    if (answer.getPayloadByte(0) != 0) {
        fail(1, " **FAILED** : The device information returned is invalid.", 0);
        return false;
    }
    info = parseDeviceInfo(answer);
    if (!info.isWellFormedForConfiguration()) {
        fail(2, " **FAILED** : The device information returned is invalid (bad format).", 0);
        return false;
    }
    view_.appendLog("Serial Number : " + escapeControls(info.serial, false) + "\n");
    return true;
}

void DeviceProcedure::reseedSequence()
{
    std::srand(static_cast<unsigned>(wxGetLocalTimeMillis().GetLo()));
    sequenceCounter_ = std::rand() & 0x7FFF;
}

void DeviceProcedure::startTimer()
{
    timer_.Start(kTickMs, wxTIMER_CONTINUOUS);
}

void DeviceProcedure::stopTimer()
{
    timer_.Stop();
}

bool DeviceProcedure::openPort()
{
    if (port_.Open() < 0)
        return false;
    driver_.start(kDriverPhaseMs);
    return true;
}

void DeviceProcedure::shutDownLink()
{
    stopTimer();
    driver_.stop();
    port_.Close();
}

wxString payloadText(const ConfigMessage& message, int start)
{
    wxString text;
    message.getPayloadString(text, start, -1);
    const size_t nul = text.find(wxUniChar(0));
    return nul == wxString::npos ? text : text.Left(nul);
}
