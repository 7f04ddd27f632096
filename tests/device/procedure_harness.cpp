/*
 * Connects a procedure under test to a recording view and a simulated router. The simulator
 * reports through a log callback, and the rig derives requests and answer counts by searching
 * those lines, so the wording of the log matters here. The waiting helper uses the count of
 * unanswered requests to move the manual clock. The log is guarded by a mutex because lines can
 * arrive while a test reads them.
 */
#include "device/procedure_harness.h"

#include "device/read_procedure.h"
#include "support/event_loop.h"

void PrintTo(DeviceProcedure::Result result, std::ostream* out)
{
    // Indexed by the enum's numeric value, so the names must stay in the enum's order and cover
    // all its values.
    static const char* const names[] = {"none", "completed", "failed", "exited"};
    *out << names[static_cast<int>(result)];
}

void RecordingView::appendLog(const wxString& text, LogSeverity severity)
{
    log += text;
    logTexts.emplace_back(text, severity);
    events.push_back(text);
}

void RecordingView::showDeviceError(DeviceError error)
{
    deviceErrors.push_back(deviceErrorNumber(error));
    events.push_back(wxString::Format("#%d", deviceErrorNumber(error)));
}

void RecordingView::showMessage(const wxString& message, const wxString& caption, BoxKind kind)
{
    messages.push_back({message, caption, kind});
    events.push_back("box: " + caption);
}

bool RecordingView::askQuestion(Question question, const wxString& message, const wxString& caption)
{
    questions.push_back({question, message, caption});
    events.push_back("question: " + caption);
    // The question is recorded before the script is consulted, so one that finds no answer left
    // still shows up in the lists.
    if (answers.empty())
        return false;
    const int answer = answers.front();
    answers.pop_front();
    return answer == wxYES;
}

Fault parseTestFault(const std::string& written)
{
    Fault fault;
    std::string error;
    EXPECT_TRUE(parseFault(written, &fault, &error)) << error;
    return fault;
}

SimulatedRouterRig::SimulatedRouterRig(RouterIdentity identity, std::vector<std::string> faults)
{
    RouterSimulator::Options options;
    options.fileDirectory = files.path();
    options.identity = std::move(identity);
    for (const std::string& written : faults)
        options.faults.push_back(parseTestFault(written));
    options.log = [this](const std::string& line) {
        std::lock_guard<std::mutex> lock(mutex_);
        log_.push_back(line);
    };
    simulator = std::make_unique<RouterSimulator>(options);
    std::string error;
    // The simulator must be started before its port path is used to configure the port.
    EXPECT_TRUE(simulator->start(&error)) << error;
    port.configurePort(simulator->portPath(), routerLinkSettings());
}

SimulatedRouterRig::~SimulatedRouterRig()
{
    // The simulator is destroyed here by hand because mutex_ and log_ are declared after it and
    // would otherwise be destroyed first, while its log callback still uses them.
    port.close();
    simulator.reset();
}

std::vector<std::string> SimulatedRouterRig::requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> requests;
    for (const std::string& line : log_) {
        // "<time> -> #N P seq=0x12 flags=01 ..." becomes "P flags=01 ..."
        const size_t arrow = line.find("-> #");
        if (arrow == std::string::npos)
            continue;
        // Skips the four characters of "-> #" and then the request number, however many digits it
        // has, up to the space after it.
        std::string request = line.substr(line.find(' ', arrow + 4) + 1);
        const size_t seq = request.find(" seq=0x");
        // Nine characters are " seq=0x" and two hex digits. Dropping them lets tests compare
        // requests without knowing sequence numbers.
        if (seq != std::string::npos)
            request.erase(seq, 9);
        requests.push_back(request);
    }
    return requests;
}

namespace {

int countLines(const std::vector<std::string>& lines, const char* part)
{
    int count = 0;
    for (const std::string& line : lines)
        count += line.find(part) != std::string::npos;
    return count;
}

} // namespace

int unansweredRequests(const std::vector<std::string>& simulatorLog)
{
    return countLines(simulatorLog, " not answered");
}

int SimulatedRouterRig::unansweredCount() const
{
    // The counting helpers take no lock themselves; the mutex is not recursive, so they must stay
    // that way.
    std::lock_guard<std::mutex> lock(mutex_);
    return unansweredRequests(log_);
}

int SimulatedRouterRig::answeredCount() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return countLines(log_, " <- #");
}

bool runUntilWithTimeouts(ManualClock& clock, int* timedOut, const std::function<int()>& unanswered,
                          const std::function<bool()>& done, long realTimeoutMs)
{
    return runEventLoopUntil(
        [&] {
            // With *timedOut at 0 and a count of 1, the clock advances once and *timedOut becomes
            // 1; later polls that still count 1 leave the clock alone.
            const int count = unanswered();
            if (count > *timedOut) {
                *timedOut = count;
                clock.advance(ReadProcedure::kAttributesTimeoutMs + 1);
            }
            return done();
        },
        realTimeoutMs);
}

bool SimulatedRouterRig::runUntil(const std::function<bool()>& done, long realTimeoutMs)
{
    // timedOut_ outlives the call, so a request already timed out in one wait does not move the
    // clock again in the next.
    return runUntilWithTimeouts(clock, &timedOut_, [this] { return unansweredCount(); }, done, realTimeoutMs);
}
