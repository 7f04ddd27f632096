#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "device/device_procedure.h"
#include "device/procedure_view.h"
#include "link/serial_port.h"
#include "sim/router_simulator.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

// Lets GoogleTest name how a run ended in failure messages.
void PrintTo(DeviceProcedure::Result result, std::ostream* out);

// A view that records everything a procedure shows and answers its questions from a script.
class RecordingView : public ProcedureView {
public:
    struct Message {
        wxString text;
        wxString caption;
        BoxKind kind = BoxKind::error;
    };
    struct Asked {
        Question question;
        wxString text;
        wxString caption;
    };

    void appendLog(const wxString& text, LogSeverity severity) override;
    void clearLog() override { log.clear(); }
    void setGauge(int value) override { gauge.push_back(value); }
    void enableExit(bool enable) override { exitEnabled = enable; }
    void enableRetry(bool enable) override { retryEnabled = enable; }
    void showDeviceError(DeviceError error) override;
    void showMessage(const wxString& message, const wxString& caption, BoxKind kind) override;
    bool askQuestion(Question question, const wxString& message, const wxString& caption) override;
    void endProcedure(int result) override
    {
        ended = true;
        endResult = result;
    }

    // Answers for the Yes/No questions, in order (wxYES or wxNO); No when the script runs out.
    std::deque<int> answers;

    wxString log;
    // Each log text with the severity it was given.
    std::vector<std::pair<wxString, LogSeverity>> logTexts;
    std::vector<int> gauge;
    std::vector<int> deviceErrors;
    std::vector<Message> messages;
    std::vector<Asked> questions;
    // Device errors, boxes, questions and log texts in the order they were shown ("#4", "box: ...",
    // "question: ...", then log texts).
    std::vector<wxString> events;
    bool exitEnabled = true;
    bool retryEnabled = true;
    bool ended = false;
    int endResult = -1;
};

// A simulated router on a pseudo-terminal, with its file directory, the program's port set up to
// reach it, and the clock the procedures under test measure their timeouts on.
class SimulatedRouterRig {
public:
    explicit SimulatedRouterRig(RouterIdentity identity = {}, std::vector<std::string> faults = {});
    ~SimulatedRouterRig();

    std::string file(const std::string& name) const { return files.file(name); }
    // Every request the router saw, as "<code> <payload text>" lines.
    std::vector<std::string> requests() const;
    // How many requests the router has decided to leave unanswered so far, and how many answers
    // it has sent (copies sent first by a fault included).
    int unansweredCount() const;
    int answeredCount() const;

    // runUntilWithTimeouts on this router.
    bool runUntil(const std::function<bool()>& done, long realTimeoutMs = 15000);

    TempDir files;
    std::unique_ptr<RouterSimulator> simulator;
    RouterPort port;
    ManualClock clock;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> log_;
    int timedOut_ = 0;
};

Fault parseTestFault(const std::string& written);

// Runs the event loop until done() is true or realTimeoutMs have passed, and returns done().
// Whenever unanswered() (the count of requests a simulated router chose to leave unanswered)
// exceeds *timedOut, the clock moves past the longest request timeout (and *timedOut follows), so
// the procedure times out at its next tick instead of seconds later. Nothing else moves the
// clock, so an answer that is merely slow never times out, however busy the machine.
bool runUntilWithTimeouts(ManualClock& clock, int* timedOut, const std::function<int()>& unanswered,
                          const std::function<bool()>& done, long realTimeoutMs = 15000);

// How many lines of a simulator's log tell of requests left unanswered.
int unansweredRequests(const std::vector<std::string>& simulatorLog);
