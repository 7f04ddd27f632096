#pragma once

#include <wx/event.h>
#include <wx/timer.h>

#include "device/procedure_view.h"
#include "link/config_message.h"
#include "link/router_slip_driver.h"

class RouterPort;

// What the read, write and firmware procedures share: a state machine stepped by a 50 ms timer,
// a link driver over the main window's port, request sequence numbers and the port's life from
// the first tick of a run to its final state. Nothing here waits: each step sends one request
// and returns, and a later tick picks up the answer.
class DeviceProcedure : public wxEvtHandler {
public:
    static constexpr int kTickMs = 50;
    static constexpr int kRequestTimeoutMs = 4000;
    // The link driver ticks this long after each of the procedure's own ticks, that is just
    // before the next one: an answer that arrived meanwhile is then taken in time for that tick,
    // so each request costs one tick instead of two, also when the line needs most of the period
    // to carry a full frame.
    static constexpr int kDriverPhaseMs = 49;

    DeviceProcedure(RouterPort& port, ProcedureView& view);
    ~DeviceProcedure() override;
    DeviceProcedure(const DeviceProcedure&) = delete;
    DeviceProcedure& operator=(const DeviceProcedure&) = delete;

    int getState() const { return state_; }

    // Enters state n and performs its entry actions, which may chain into further states.
    virtual void setState(int n) = 0;

    // One step of the timer: returns at once while the procedure's own busy flag is set (a box
    // opened by an earlier step is still on screen), else acts for the current state.
    void onUpdateTimer();

protected:
    static constexpr int kStay = -1;

    // The work of one tick in the current state; returns the next state or kStay.
    virtual int tick() = 0;
    // The busy flag shared by all procedures of one kind.
    virtual bool& timerBusy() = 0;

    // A new request with its command letter and the next sequence number.
    ConfigMessage newRequest(char command);
    void send(const ConfigMessage& request, int timeoutMs = kRequestTimeoutMs);
    // True once the pending request has an outcome; then failed() tells whether it was answered.
    bool answered() const { return driver_.isComplete(); }
    bool failed() const { return driver_.hasFailed(); }
    ConfigMessage response() const { return driver_.getResponse(); }

    // The device error box first, then the log line, then the port's cause when the request
    // failed at the port; returns next.
    int fail(int deviceError, const wxString& logLine, int next);
    // The cause line, when the last request failed at the port (hung up, went away, an error),
    // after the step's log line.
    void logLinkCause(const wxString& stepLogLine);
    // The answers to V and S as the configuration procedures judge them. Each keeps what it
    // found (the version text; the device information, also when it is refused) and logs it, or
    // shows the device error and its log line and returns false.
    bool acceptVersion(wxString& version);
    bool acceptConfigurationDeviceInfo(struct DeviceInfo& info);

    // A fresh start for the sequence numbers, from the clock.
    void reseedSequence();
    void startTimer();
    void stopTimer();
    // Opens the port; on success starts the link driver.
    bool openPort();
    // The port could not be opened: the error box with this caption, the log line, the cause.
    void reportOpenFailure(const wxString& caption);
    // Stops both timers and closes the port (harmless when it was never opened).
    void shutDownLink();

    RouterPort& port_;
    ProcedureView& view_;
    RouterSlipDriver driver_;
    long sequenceCounter_ = 0;
    int state_ = 0;

private:
    void onTimer(wxTimerEvent& event);

    wxTimer timer_;
};

// The text of a response payload from an offset, up to its first NUL byte.
wxString payloadText(const ConfigMessage& message, int start);
