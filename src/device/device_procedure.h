#pragma once

#include <wx/event.h>
#include <wx/timer.h>

#include "device/procedure_view.h"
#include "link/config_message.h"
#include "link/router_slip_driver.h"

class RouterPort;

// What the read, write and firmware procedures share: a state machine, a link driver over the
// main window's port, request sequence numbers and the port's life from the first tick of a run
// to its final state. Nothing here waits: each step sends one request and returns. The step that
// judges the answer is taken as soon as the link driver has it; the 50 ms timer paces the rest
// (opening the port, timeouts, steps held back while a box is open).
//
// Everything a run needs is held by the object (its busy flag included), so procedures of any
// kinds run side by side in one event loop, each on its own port.
class DeviceProcedure : public wxEvtHandler {
public:
    static constexpr int kTickMs = 50;
    static constexpr int kRequestTimeoutMs = 4000;
    // The gauge runs from 0 to this.
    static constexpr int kGaugeRange = 100;

    // The clock measures the requests' timeouts.
    DeviceProcedure(RouterPort& port, ProcedureView& view, Clock& clock = systemClock());
    ~DeviceProcedure() override;
    DeviceProcedure(const DeviceProcedure&) = delete;
    DeviceProcedure& operator=(const DeviceProcedure&) = delete;

    int getState() const { return state_; }
    // Whether anything can still step the procedure: its timer, or its link driver's news.
    bool isTicking() const { return timer_.IsRunning() || driver_.isRunning(); }

    // Enters state n and performs its entry actions, which may chain into further states.
    virtual void setState(int n) = 0;

    // Whether the user may leave now (the window's Exit, an interrupt on the command line): not
    // while the router is being written.
    virtual bool mayExit() const { return true; }

    // One step, from the timer or from the link driver's news of an answer: returns at once while
    // the busy flag is set (a box opened by an earlier step is still on screen), else acts for the
    // current state.
    void onUpdateTimer();

protected:
    static constexpr int kStay = -1;

    // The work of one tick in the current state; returns the next state or kStay.
    virtual int tick() = 0;

    // The sequence number of the next request (RouterRequest builds it).
    int nextSequence() { return static_cast<int>(sequenceCounter_++); }
    void send(const ConfigMessage& request, int timeoutMs = kRequestTimeoutMs);
    // True once the pending request has an outcome; then failed() tells whether it was answered.
    bool answered() const { return driver_.isComplete(); }
    bool failed() const { return driver_.hasFailed(); }
    ConfigMessage response() const { return driver_.getResponse(); }

    void log(const wxString& text) { view_.appendLog(text, LogSeverity::info); }
    void logWarning(const wxString& text) { view_.appendLog(text, LogSeverity::warning); }
    void logFailure(const wxString& text) { view_.appendLog(text, LogSeverity::failure); }

    // The device error box first, then the log line, then the port's cause when the request
    // failed at the port; returns next.
    int fail(DeviceError error, const wxString& logLine, int next);
    // The cause line, when the last request failed at the port (hung up, went away, an error),
    // after the step's log line.
    void logLinkCause(const wxString& stepLogLine);
    // The answers to V and S as the configuration procedures judge them. Each keeps what it
    // found (the version text; the device information, also when it is refused) and logs it, or
    // shows the device error and its log line and returns false.
    bool acceptVersion(wxString& version);
    bool acceptConfigurationDeviceInfo(struct DeviceInfo& info);

    // A fresh start for the sequence numbers, from the time of day.
    void reseedSequence();
    // The first tick comes at once (it opens the port), the others every 50 ms.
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
    // Set while a step runs: a box it opened runs a nested event loop, whose ticks and answers
    // must not step this procedure again.
    bool timerBusy_ = false;
};

// The text of a response payload from an offset, up to its first NUL byte.
wxString payloadText(const ConfigMessage& message, int start);
