#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/defs.h>

#include "device/procedure_view.h"
#include "link/serial_port.h"
#include "router_simulator.h"
#include "support/temp_dir.h"

// A view that records everything a procedure shows and answers its questions from a script.
class RecordingView : public ProcedureView {
public:
    struct Message {
        wxString text;
        wxString caption;
        long style = 0;
    };

    void appendLog(const wxString& text) override;
    void clearLog() override { log.clear(); }
    void setGauge(int value) override { gauge.push_back(value); }
    void enableExit(bool enable) override { exitEnabled = enable; }
    void enableRetry(bool enable) override { retryEnabled = enable; }
    void showDeviceError(int number) override;
    int showMessage(const wxString& message, const wxString& caption, long style) override;
    void endProcedure(int result) override
    {
        ended = true;
        endResult = result;
    }

    // Answers for the Yes/No questions, in order; wxNO when the script runs out.
    std::deque<int> answers;

    wxString log;
    std::vector<int> gauge;
    std::vector<int> deviceErrors;
    std::vector<Message> messages;
    // Device errors and log lines in the order they were shown ("#4", then log texts).
    std::vector<wxString> events;
    bool exitEnabled = true;
    bool retryEnabled = true;
    bool ended = false;
    int endResult = -1;
};

// A simulated router on a pseudo-terminal, with its file directory and the program's port set up
// to reach it.
class SimulatedRouterRig {
public:
    explicit SimulatedRouterRig(RouterIdentity identity = {}, std::vector<std::string> faults = {});
    ~SimulatedRouterRig();

    std::string file(const std::string& name) const { return files.file(name); }
    // Every request the router saw, as "<code> <payload text>" lines.
    std::vector<std::string> requests() const;

    TempDir files;
    std::unique_ptr<RouterSimulator> simulator;
    RouterPort port;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> log_;
};

Fault parseTestFault(const std::string& written);
