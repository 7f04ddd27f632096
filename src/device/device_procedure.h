#pragma once

#include <cstddef>

#include <wx/event.h>
#include <wx/timer.h>

#include "device/procedure_view.h"
#include "link/config_message.h"
#include "link/router_slip_driver.h"

class RouterPort;
struct DeviceInfo;

// What tells one kind of procedure from another in the steps every procedure has.
struct ProcedureKind {
    const char* name;               // in debug traces: "bad state (%d) in ReadProcedure::setState()"
    const char* openFailureCaption; // of the box when the port cannot be opened
    const char* completionCaption;  // of the box after a completed run; nullptr: no box
    const char* completionText;
    int completedResult;            // what the window's modal loop returns after a completed run
};

// How a step tells a bad answer before its judge sees one: no valid answer, or one with fewer
// payload bytes than minPayload, is noAnswer with its log line; an answer whose flags report an
// I/O error is ioError with its log line, where the step names one. Either shows its device error
// and log line (the box first unless logFirst), then the port's cause, and the run has failed.
struct AnswerCheck {
    DeviceError noAnswer;
    const char* noAnswerLog;
    int minPayload = 0;
    bool logFirst = false;
    DeviceError ioError{};
    const char* ioErrorLog = nullptr;
};

// The engine that runs the read, write and firmware procedures, and what they share: a link
// driver over the main window's port, request sequence numbers and the port's life from the
// first tick of a run to its end.
//
// A procedure is a table of steps (SteppedProcedure below). A step opens the port, sends a
// request and judges its answer, decides at once where to go, waits for the user, or ends the
// run. Nothing waits: a step that sends returns, and its answer is judged as soon as the link
// driver has it; the 50 ms timer paces the rest (opening the port, timeouts, steps held back
// while a box is open). What makes an answer bad (none, too short, an I/O error reported) is
// part of the step, so its judge sees only good ones.
//
// Everything a run needs is held by the object (its busy flag included), so procedures of any
// kinds run side by side in one event loop, each on its own port.
class DeviceProcedure : public wxEvtHandler {
public:
    static constexpr int kTickMs = 50;
    static constexpr int kRequestTimeoutMs = 4000;
    // The gauge runs from 0 to this.
    static constexpr int kGaugeRange = 100;

    // How the procedure's last run ended; none before a run has ended (and while one goes on).
    enum class Result { none, completed, failed, exited };

    // The clock measures the requests' timeouts.
    DeviceProcedure(RouterPort& port, ProcedureView& view, Clock& clock, const ProcedureKind& kind);
    ~DeviceProcedure() override;
    DeviceProcedure(const DeviceProcedure&) = delete;
    DeviceProcedure& operator=(const DeviceProcedure&) = delete;

    // Begins at the first step: a read or a write opens the port on the first tick, a firmware
    // update loads its package.
    void start();
    // The window's Retry: everything again from the first step.
    void retry() { start(); }
    // The window's Exit (an interrupt on the command line): the run ends where it stands, the
    // port is closed and the window's loop ends.
    void stop();

    Result result() const;
    bool hasFailed() const { return result() == Result::failed; }
    // From the step that opens the port to the end of that run.
    bool isRunning() const { return running_; }
    // A request has been sent and its answer is not judged yet.
    bool awaitsAnswer() const;
    // Whether anything can still step the procedure: its timer, or its link driver's news.
    bool isTicking() const { return timer_.IsRunning() || driver_.isRunning(); }

    // Whether the user may leave now (the window's Exit, an interrupt on the command line): not
    // while the router is being written.
    virtual bool mayExit() const { return true; }

protected:
    static constexpr int kNoStep = -1;

    // What the engine does with a step.
    enum class StepKind {
        openPort, // on entry the run begins; the first tick opens the port
        request,  // on entry sends its request; the answer is judged once the driver has it
        decision, // on entry decides where to go
        waiting,  // waits for the user
        end,      // the run has ended with the step's result
    };

    // A step as the engine reads it.
    struct StepShape {
        StepKind kind;
        int then = kNoStep;                // openPort: where the run goes once the port is open
        int timeoutMs = kRequestTimeoutMs; // request
        AnswerCheck check{};               // request
        Result result = Result::none;      // end
    };

    // The answers to the first two requests of a configuration procedure.
    static constexpr AnswerCheck kVersionAnswer{DeviceError::notDetected,
                                                "**FAILED** : Could not read device version!\n"};
    static constexpr AnswerCheck kDeviceInfoAnswer{DeviceError::timeout,
                                                   "**FAILED** : Could not read device information!\n", 2};

    // The procedure's own work at the start of a run, before the port is announced.
    virtual void prepareRun() {}
    // Retry (the firmware update's Write) at the end of a run.
    virtual void offerRetry(Result result) { view_.enableRetry(result != Result::completed); }

    // Enters a step and performs what it does on entry, which may chain into further steps.
    void setState(int step);
    int currentStep() const { return step_; }

    // The sequence number of the next request (RouterRequest builds it).
    int nextSequence() { return static_cast<int>(sequenceCounter_++); }
    ConfigMessage versionRequest();
    ConfigMessage deviceInfoRequest();
    // True once the pending request has an outcome; then failed() tells whether it was answered.
    bool answered() const { return driver_.isComplete(); }
    bool failed() const { return driver_.hasFailed(); }
    ConfigMessage response() const { return driver_.getResponse(); }

    void log(const wxString& text) { view_.appendLog(text, LogSeverity::info); }
    void logWarning(const wxString& text) { view_.appendLog(text, LogSeverity::warning); }
    void logFailure(const wxString& text) { view_.appendLog(text, LogSeverity::failure); }

    // The device error box first, then the log line, then the port's cause when the request
    // failed at the port.
    void showFailure(DeviceError error, const wxString& logLine) { reportFailure(error, logLine, false); }
    // The answers to V and S as the configuration procedures judge them. Each keeps what it
    // found (the version text; the device information, also when it is refused) and logs it; a
    // refused device information shows its device error and log line and gives false.
    void takeVersion(wxString& version);
    bool acceptConfigurationDeviceInfo(DeviceInfo& info);

    // A new run's beginning: a fresh start for the sequence numbers (from the time of day),
    // Retry (or Write) disabled, the log cleared.
    void clearForRun();

    RouterPort& port_;
    ProcedureView& view_;

private:
    // The step table, as SteppedProcedure keeps it.
    virtual const StepShape* findStep(int step) const = 0;
    virtual int firstStep() const = 0;
    virtual int endStep(Result result) const = 0;
    virtual ConfigMessage requestAt(int step) = 0;
    // Judges the answer of a request step, or decides a decision step.
    virtual int nextAt(int step) = 0;

    void onTimer(wxTimerEvent& event);
    // One step, from the timer or from the link driver's news of an answer: returns at once while
    // the busy flag is set (a box opened by an earlier step is still on screen), else acts for the
    // current step.
    void onUpdateTimer();
    // The work of one tick in the current step; the next step, or kNoStep to stay.
    int tick();
    int openPortAndGo(const StepShape& shape);
    // Whether the pending request's outcome fails its step (which is then told).
    bool rejectsAnswer(const AnswerCheck& check);
    void reportFailure(DeviceError error, const wxString& logLine, bool logFirst);
    void beginRun();
    void endRun(Result result);
    // The cause line, when the last request failed at the port (hung up, went away, an error),
    // after the step's log line.
    void logLinkCause(const wxString& stepLogLine);
    void stopTimer();
    // Stops both timers and closes the port (harmless when it was never opened).
    void shutDownLink();

    ProcedureKind kind_;
    RouterSlipDriver driver_;
    wxTimer timer_;
    long sequenceCounter_ = 0;
    int step_ = kNoStep;
    bool running_ = false;
    // Set while a step runs: a box it opened runs a nested event loop, whose ticks and answers
    // must not step this procedure again.
    bool timerBusy_ = false;
};

// A procedure whose steps are a table. Procedure derives from SteppedProcedure<Procedure, StepId>,
// StepId being its own step identifier (an enum class declared ahead of it and defined with its
// table, so that no step leaves the procedure), and hands its table to the constructor. The first
// row is where start() begins; the table has an end row for each result.
template <class Procedure, class StepId>
class SteppedProcedure : public DeviceProcedure {
protected:
    using Step = StepId;
    using Request = ConfigMessage (Procedure::*)();
    using Judge = Step (Procedure::*)();

    struct Row {
        Step step;
        StepShape shape;
        Request request; // request: builds what is sent (after the step's own log lines)
        Judge next;      // request: judges the answer; decision: decides
    };

    static constexpr Row opening(Step step, Step then)
    {
        return {step, {StepKind::openPort, static_cast<int>(then)}, nullptr, nullptr};
    }
    static constexpr Row asking(Step step, Request request, AnswerCheck check, Judge judge,
                                int timeoutMs = kRequestTimeoutMs)
    {
        return {step, {StepKind::request, kNoStep, timeoutMs, check}, request, judge};
    }
    static constexpr Row deciding(Step step, Judge decide) { return {step, {StepKind::decision}, nullptr, decide}; }
    static constexpr Row waiting(Step step) { return {step, {StepKind::waiting}, nullptr, nullptr}; }
    static constexpr Row ending(Step step, Result result)
    {
        return {step, {StepKind::end, kNoStep, kRequestTimeoutMs, {}, result}, nullptr, nullptr};
    }

    template <std::size_t N>
    SteppedProcedure(RouterPort& port, ProcedureView& view, Clock& clock, const ProcedureKind& kind,
                     const Row (&rows)[N])
        : DeviceProcedure(port, view, clock, kind), rows_(rows), rowCount_(N)
    {
    }

    Step step() const { return static_cast<Step>(currentStep()); }
    void enter(Step step) { setState(static_cast<int>(step)); }
    // A failed run: the device error box, the log line and the cause.
    Step fail(DeviceError error, const wxString& logLine)
    {
        showFailure(error, logLine);
        return failedStep();
    }
    Step failedStep() const { return static_cast<Step>(endStep(Result::failed)); }

private:
    const Row* row(int step) const
    {
        for (std::size_t i = 0; i < rowCount_; ++i) {
            if (static_cast<int>(rows_[i].step) == step)
                return &rows_[i];
        }
        return nullptr;
    }
    const StepShape* findStep(int step) const override
    {
        const Row* found = row(step);
        return found ? &found->shape : nullptr;
    }
    int firstStep() const override { return static_cast<int>(rows_[0].step); }
    int endStep(Result result) const override
    {
        for (std::size_t i = 0; i < rowCount_; ++i) {
            if (rows_[i].shape.kind == StepKind::end && rows_[i].shape.result == result)
                return static_cast<int>(rows_[i].step);
        }
        return kNoStep;
    }
    ConfigMessage requestAt(int step) override { return (self().*row(step)->request)(); }
    int nextAt(int step) override { return static_cast<int>((self().*row(step)->next)()); }
    Procedure& self() { return static_cast<Procedure&>(*this); }

    const Row* rows_;
    std::size_t rowCount_;
};

// The text of a response payload from an offset, up to its first NUL byte.
wxString payloadText(const ConfigMessage& message, int start);
