// The subcommands that talk to a router: read, write and firmware, and the port list.

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>

#include "vqn4/commands.h"
#include "vqn4/json_writer.h"
#include "common/interruption.h"
#include "config/config_schema.h"
#include "device/device_errors.h"
#include "device/firmware_procedure.h"
#include "device/read_acceptance.h"
#include "device/read_procedure.h"
#include "device/write_command.h"
#include "device/write_procedure.h"
#include "link/serial_port.h"
#include "link/port_discovery.h"
#include "output/write_files.h"
#include "routing/route_compiler.h"
#include "vqn4/vqn4_cli.h"

// Sorts a port name into one of three cases: missing, simulated or a device of the system. The
// device name is set in each of them, and the simulator only when the name is a simulated one. The
// result is an exit status, and a refusal has already been reported through run.
int resolvePort(Invocation& run, const std::string& given, OpenablePort* port)
{
    port->device = wxString::FromUTF8(given);
    // FromUTF8 gives an empty string for bytes that are not valid UTF-8, so such a name is refused
    // here along with a missing one.
    if (port->device.empty())
        return run.usageError("say which serial port the router is on: --port DEV (see 'vqn4 ports')");
    if (isSimulatedPortName(given)) {
        std::string error = simulatedPortNameProblem(given);
        if (!error.empty())
            return run.usageError(wxString::FromUTF8(error));
        // Its line is opened by the name given, as a port of the system is.
        port->simulator = SimulatedPort::start(given, &error);
        if (!port->simulator)
            return run.failure(wxString::FromUTF8("the simulated router cannot start: " + error));
        return ExitStatus::success;
    }
    // Counted in bytes of the name as given, not in characters. Simulated names have returned
    // above, so this limit does not apply to them.
    if (given.size() > RouterPort::kMaxDeviceNameLength) {
        return run.usageError(wxString::Format("the device name %s is longer than %d bytes; use a shorter path to it",
                                               port->device, static_cast<int>(RouterPort::kMaxDeviceNameLength)));
    }
    return ExitStatus::success;
}

namespace {

// The options that answer the procedures' questions Yes.
QuestionPolicies questionPolicies(Invocation& run)
{
    return {{Question::serialMismatch, run.policy("accept-serial")},
            {Question::firmwareConfirmation, run.policy("confirm")}};
}

} // namespace

// With several routers the job gets a console of its own, labelled with the port; a single router
// writes straight to the command's console. Members are initialized in the order the class
// declares them, so ownConsole has to be declared before run, and run before view, because each is
// built from the one before.
RouterJob::RouterJob(Invocation& command, const std::string& portName, bool many)
    : given(portName),
      ownConsole(many ? std::make_unique<Console>(command.console, wxString::FromUTF8(portName)) : nullptr),
      run{ownConsole ? *ownConsole : command.console, command.arguments},
      view(run.console, questionPolicies(command))
{
}

// Takes over the procedure and starts the job's clock, but does not start the procedure itself.
// The callers do that: the write and the read after this call, the firmware update before it.
void RouterJob::start(std::unique_ptr<DeviceProcedure> started)
{
    procedure = std::move(started);
    startedAt_ = std::chrono::steady_clock::now();
}

// A job that was given no procedure counts as ended. That test has to come first, as the last one
// dereferences the pointer.
bool RouterJob::ended() const
{
    return !procedure || view.ended() || procedure->hasFailed();
}

// runJobs calls this as a job leaves its list, so the time of a quick router does not include the
// wait for slower ones.
void RouterJob::stopClock()
{
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt_).count();
}

// Makes one job for each --port, in the order given, and resolves its target. On a refusal the
// status is returned at once, and jobs keeps those made so far, the refused one included.
int routerJobs(Invocation& run, RouterJobs* jobs)
{
    const std::vector<std::string> ports = run.arguments.values("port");
    if (ports.empty())
        return run.usageError("say which serial port the router is on: --port DEV (see 'vqn4 ports')");
    for (size_t i = 0; i < ports.size(); ++i) {
        // Looks for the name among those before it; reaching the end of that range means it is
        // new. With "a", "b", "a" the third search covers the first two, finds the "a" at 0 rather
        // than stopping at 2, and the list is refused. Names are compared as typed.
        if (std::find(ports.begin(), ports.begin() + static_cast<std::ptrdiff_t>(i), ports[i]) !=
            ports.begin() + static_cast<std::ptrdiff_t>(i))
            return run.usageError(wxString::FromUTF8("the port " + ports[i] + " is given twice"));
    }
    for (const std::string& port : ports) {
        // The job is added before its port is resolved, because the target is stored in the job
        // and a refusal should go to the job's own console, with its label.
        jobs->push_back(std::make_unique<RouterJob>(run, port, ports.size() > 1));
        if (const int status = resolvePort(jobs->back()->run, port, &jobs->back()->target))
            return status;
        jobs->back()->port.configurePort(jobs->back()->target.device, routerLinkSettings());
    }
    return ExitStatus::success;
}

// Runs the started procedures side by side on this thread until each has ended or been stopped,
// then closes the displays. Results are not judged here; the callers read them from the procedures
// afterwards.
void runJobs(Console& console, const RouterJobs& jobs)
{
    std::unique_ptr<wxEventLoopBase> ownLoop;
    std::unique_ptr<wxEventLoopActivator> activator;
    // The procedures live on events, so a loop must be active. One already running is used;
    // otherwise one is made for this call. The activator is declared after the loop it activates,
    // so it is destroyed first and the loop is no longer active when it is deleted.
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop) {
        ownLoop.reset(wxTheApp->GetTraits()->CreateEventLoop());
        loop = ownLoop.get();
        activator = std::make_unique<wxEventLoopActivator>(loop);
    }
    std::vector<RouterJob*> going;
    for (const auto& job : jobs) {
        if (job->procedure)
            going.push_back(job.get());
    }
    // An interrupt that came just before the run counts as one during it.
    const int interruptsBefore = interruptionCount() - (interruptionRequested() ? 1 : 0);
    // How many of this run's interrupts have been dealt with. For example, with a count of 1 and
    // that interrupt still pending, interruptsBefore is 0 and the first pass sees one new
    // interrupt; were it not pending, interruptsBefore would be 1 and the pass would see none.
    int interruptsSeen = 0;
    while (!going.empty()) {
        // Waits at most 10 ms for an event, so that ended jobs and interrupts are noticed even
        // when no event comes.
        loop->DispatchTimeout(10);
        wxTheApp->ProcessPendingEvents(); // news of bytes from a port's thread (a line in memory)
        // Moves the jobs still running to the front, in their order, and cuts off the ended tail
        // once its clocks are stopped. This comes before the interrupt is looked at, so a router
        // that has just finished is not reported as interrupted.
        const auto ended = std::stable_partition(going.begin(), going.end(), [](RouterJob* job) { return !job->ended(); });
        std::for_each(ended, going.end(), [](RouterJob* job) { job->stopClock(); });
        going.erase(ended, going.end());

        const int count = interruptionCount();
        const int interrupts = count - interruptsBefore;
        if (interrupts == interruptsSeen)
            continue;
        interruptsSeen = interrupts;
        // A first interrupt stops the jobs that may exit and lets the others go on with a warning;
        // from the second on, all that are left are stopped. With three routers of which one may
        // exit, the first interrupt ends that one and the second ends the other two. Two
        // interrupts within one pass count as 2 and stop everything at once.
        const auto sending = std::stable_partition(going.begin(), going.end(), [&](RouterJob* job) {
            return job->procedure->mayExit() || interrupts > 1;
        });
        // Nothing to stop: the run ends as it would have without the interrupt.
        if (sending == going.begin())
            withdrawInterruption(count);
        std::for_each(going.begin(), sending, [](RouterJob* job) {
            job->run.console.error("Interrupted.");
            job->procedure->stop();
            job->stopClock();
        });
        std::for_each(sending, going.end(), [](RouterJob* job) {
            job->run.console.error("Files are being sent: stopping now may leave the router without a working "
                                   "configuration or firmware. Interrupt again to stop anyway.");
        });
        // Stopped jobs leave the list here, without waiting for ended() to become true.
        going.erase(going.begin(), sending);
    }
    for (const auto& job : jobs)
        job->view.finish();
    // The bars of the single jobs stay on the screen until the display of the whole run is ended,
    // so this comes after the views are finished.
    console.endProgress();
}

namespace {

// The questions after a read, answered from the options.
class TerminalReadQuestions : public ReadQuestions {
public:
    explicit TerminalReadQuestions(Invocation& run) : run_(run) {}

    bool keepDespiteChecksum() override
    {
        return answerQuestion(run_.console, deviceErrorCaption(DeviceError::configChecksum),
                              deviceErrorMessage(DeviceError::configChecksum, kReadChecksumDetail),
                              run_.policy("accept-checksum")) == wxYES;
    }

    bool keepItemsInError(const wxArrayString& errors) override
    {
        // The errors are printed before the question, which is about them.
        printErrors(run_.console, errors);
        return answerQuestion(run_.console, kReadItemsInErrorCaption, kReadItemsInErrorQuestion,
                              run_.policy("accept-errors")) == wxYES;
    }

private:
    Invocation& run_;
};

// The Write command on the terminal: nothing to preview, the procedure run on each router.
class TerminalWriteCommand : public WriteCommandFront {
public:
    TerminalWriteCommand(Invocation& run, const RouterJobs& jobs, ConfigurationPool& pool)
        : run_(run), jobs_(jobs), pool_(pool)
    {
    }

    void refuseRouteTable(const wxArrayString& errors) override
    {
        run_.console.error(captioned(kRouteTableInvalidCaption, kRouteTableInvalidText));
        printErrors(run_.console, errors);
    }

    void showInternalError(InternalError error) override
    {
        run_.console.error(
            captioned("Internal Error # " + internalErrorCode(error), WriteProcedure::internalErrorText(error)));
    }

    bool acceptPreview(const WriteBlocks&) override { return true; }

    // Every router is sent the same blocks, side by side.
    bool runWrite(const WriteBlocks& blocks) override
    {
        // Two passes: all procedures are built and checked before the first is started, so one
        // that is not ready ends the command before any of them has begun. They are given raw
        // pointers into blocks, and runJobs below does not return until the exchanges are over, so
        // the blocks outlast the sending.
        for (const auto& job : jobs_) {
            auto procedure = std::make_unique<WriteProcedure>(job->port, pool_, job->view, blocks.meta.get(),
                                                              blocks.metaLength, blocks.router.get(),
                                                              blocks.routerLength, blocks.script.get(),
                                                              blocks.scriptLength);
            if (!procedure->isReady()) {
                showInternalError(InternalError::writeStreamMissing);
                return false;
            }
            job->start(std::move(procedure));
        }
        for (const auto& job : jobs_)
            job->procedure->start();
        runJobs(run_.console, jobs_);
        // The loop does not stop at the first failure, as each job needs its own result for the
        // summary.
        bool all = true;
        for (const auto& job : jobs_) {
            job->succeeded = job->procedure->result() == DeviceProcedure::Result::completed;
            job->resultWord = job->succeeded ? "written" : "failed";
            all = all && job->succeeded;
        }
        return all;
    }

private:
    Invocation& run_;
    const RouterJobs& jobs_;
    ConfigurationPool& pool_;
};

// What -o makes of a router's file name: {port} the port's last path part, {serial} the serial
// number the router gave, each made fit for a file name.
const std::string kPortPlaceholder = "{port}";
const std::string kSerialPlaceholder = "{serial}";

bool hasPlaceholder(const std::string& path)
{
    return path.find(kPortPlaceholder) != std::string::npos || path.find(kSerialPlaceholder) != std::string::npos;
}

// Letters, digits, '.', '-', '_' and '+' as they are, anything else '_'; never a leading '.' (no
// hidden file, no ".."), never empty.
std::string fileNamePart(const std::string& text)
{
    // Goes byte by byte, so a character of two UTF-8 bytes becomes two underscores. "..a" becomes
    // "_.a": replacing the first dot is enough, since the name then neither is hidden nor equals
    // "..".
    std::string part;
    for (const char c : text) {
        const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '-' || c == '_' || c == '+';
        part += kept ? c : '_';
    }
    if (!part.empty() && part[0] == '.')
        part[0] = '_';
    return part.empty() ? std::string("unknown") : part;
}

// The search goes on behind the text just put in, so a replacement that contains the searched text
// is not replaced again. The searched text must not be empty: it would be found at each position
// and the loop would not end.
std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

std::string routerFileName(const std::string& pattern, const std::string& port, const std::string& serial)
{
    // Port "/dev/ttyUSB0" with pattern "b-{port}.mtb" gives "b-ttyUSB0.mtb". A name without a
    // slash is used whole.
    const size_t slash = port.rfind('/');
    const std::string portPart = fileNamePart(slash == std::string::npos ? port : port.substr(slash + 1));
    // The port goes in first. It cannot bring in a {serial} of its own, because fileNamePart has
    // turned braces into underscores.
    return replaceAll(replaceAll(pattern, kPortPlaceholder, portPart), kSerialPlaceholder, fileNamePart(serial));
}

// With {port} or {serial} in -o, before any router is spoken to: each file can be made, and when
// the names are known ({port} alone), none is named twice and the overwrite question is asked of
// each that exists. {serial} files exist or not only once each router has told its number.
// ExitStatus::success, or the exit status after saying why not.
int routerFilesMayBeWritten(Invocation& run, const RouterJobs& jobs, const std::string& pattern)
{
    const size_t slash = pattern.rfind('/');
    if (slash != std::string::npos && hasPlaceholder(pattern.substr(0, slash)))
        return run.usageError("{port} and {serial} name the file, not its folder: " + wxString::FromUTF8(pattern));
    // With {serial} in the pattern the names made below all carry the word "serial" instead of the
    // number, so comparing them would refuse good patterns; runRead compares the real names later.
    // With {port} alone, /dev/a/tty0 and /dev/b/tty0 both give "tty0" and are refused here.
    const bool namesKnown = pattern.find(kSerialPlaceholder) == std::string::npos;
    std::vector<std::string> names;
    for (const auto& job : jobs) {
        const std::string name = routerFileName(pattern, job->given, "serial");
        if (namesKnown && std::find(names.begin(), names.end(), name) != names.end())
            return run.usageError("-o names the file " + wxString::FromUTF8(name) + " for two ports; use {serial}");
        names.push_back(name);
        if (!outputPathMayBeWritten(run, name, namesKnown))
            return ExitStatus::failure;
    }
    return ExitStatus::success;
}

} // namespace

std::vector<std::unique_ptr<ConfigurationPool>> readRouters(Console& console, const RouterJobs& jobs,
                                                            const std::vector<wxString>& alsoFetch)
{
    // pools[i] belongs to jobs[i]. Each pool is allocated on its own, so the reference handed to
    // its procedure stays valid while the vector grows and when it is returned.
    std::vector<std::unique_ptr<ConfigurationPool>> pools;
    for (const auto& job : jobs) {
        pools.push_back(std::make_unique<ConfigurationPool>());
        buildConfigurationPool(*pools.back());
        resetToDefaults(*pools.back(), false);
        auto read = std::make_unique<ReadProcedure>(job->port, *pools.back(), job->view);
        if (!alsoFetch.empty())
            read->fetchAlso(alsoFetch);
        job->start(std::move(read));
        job->procedure->start();
    }
    runJobs(console, jobs);
    return pools;
}

// Call it after runJobs, and only for a job whose procedure is a ReadProcedure, as the cast is not
// checked. False means the read did not complete or what it brought was not accepted.
bool finishRead(RouterJob& job, ConfigurationPool& pool, ReadQuestions& questions)
{
    const auto& read = static_cast<const ReadProcedure&>(*job.procedure);
    if (read.result() != DeviceProcedure::Result::completed)
        return false;
    if (!acceptReadConfiguration(pool, read, questions))
        return false;
    resetToDefaults(pool, true);
    return true;
}

// Prints one JSON object with --json, else a table. The extra members from more go into the JSON
// form only, and more may be empty. False means standard output did not take the text.
bool reportJobs(Invocation& run, const RouterJobs& jobs, const std::function<void(JsonWriter&, const RouterJob&)>& more)
{
    if (run.has("json")) {
        JsonWriter json;
        json.beginObject().member("ok", jobsStatus(jobs) == ExitStatus::success).key("routers").beginArray();
        for (const auto& job : jobs) {
            json.beginObject().member("port", wxString::FromUTF8(job->given)).member("result", job->resultWord);
            json.key("deviceError");
            // The key is written in either case, with null when there is no error, so each
            // router's object has it.
            job->view.deviceError() ? json.value(deviceErrorNumber(*job->view.deviceError())) : json.null();
            json.member("seconds", job->seconds);
            if (!job->file.empty())
                json.member("file", job->file);
            if (more)
                more(json, *job);
            json.endObject();
        }
        return run.console.resultBytes(json.endArray().endObject().text());
    }
    // Each text padded to the column's width, the columns two blanks apart.
    const auto cell = [](const wxString& text, size_t width) {
        // In a column of width 4, "tty" gets 4 - 3 + 2 = 3 blanks. The comparison keeps the
        // unsigned subtraction from wrapping round when the text is as long as the column or
        // longer; such a text still gets its two blanks.
        return text + wxString(' ', width > text.length() ? width - text.length() + 2 : 2);
    };
    size_t width = 4;
    for (const auto& job : jobs)
        width = std::max(width, wxString::FromUTF8(job->given).length());
    // The header's blanks match the widths given to the cells below: 7 for the result, as long as
    // "written" and "updated", and 5 for the error, each plus two. Change them together.
    wxString table = cell("PORT", width) + "RESULT   ERROR  SECONDS\n";
    for (const auto& job : jobs) {
        const wxString error = job->view.deviceError()
                                   ? wxString::Format("#%03d", deviceErrorNumber(*job->view.deviceError()))
                                   : wxString("-");
        table += cell(wxString::FromUTF8(job->given), width) + cell(job->resultWord, 7) + cell(error, 5) +
                 wxString::Format("%7.2f\n", job->seconds);
    }
    return run.console.result(table);
}

// A single router without --json gets no report, just the exit status. A report that cannot be
// written makes the command fail even if all routers succeeded.
int summarizeJobs(Invocation& run, const RouterJobs& jobs)
{
    if ((jobs.size() > 1 || run.has("json")) && !reportJobs(run, jobs))
        return ExitStatus::failure;
    return jobsStatus(jobs);
}

int jobsStatus(const RouterJobs& jobs)
{
    // An empty list would count as success; routerJobs has refused a command without ports before
    // it comes to that.
    const bool all = std::all_of(jobs.begin(), jobs.end(), [](const auto& job) { return job->succeeded; });
    return all ? ExitStatus::success : ExitStatus::failure;
}

// The simulated port is listed last, after those the scan found, so the list has an entry even on
// a machine without serial ports.
int runPorts(Invocation& run)
{
    const std::vector<SerialPortEntry> ports = scanSerialPorts();
    const wxString simulatedDescription = "simulated router, started for the command (its files in " +
                                          wxString::FromUTF8(simulatedRouterDirectory(kSimulatedPortName).u8string()) +
                                          ")";
    if (run.has("json")) {
        JsonWriter json;
        json.beginObject().key("ports").beginArray();
        for (const SerialPortEntry& port : ports)
            json.beginObject().member("path", port.path).member("description", port.description).endObject();
        json.beginObject().member("path", wxString(kSimulatedPortName)).member("description", simulatedDescription);
        json.endObject().endArray().endObject();
        return run.console.resultBytes(json.text()) ? ExitStatus::success : ExitStatus::failure;
    }
    wxString text;
    for (const SerialPortEntry& port : ports)
        text += port.path + "\t" + port.description + "\n";
    text += wxString(kSimulatedPortName) + "\t" + simulatedDescription + "\n";
    return run.console.result(text) ? ExitStatus::success : ExitStatus::failure;
}

// As the Read command on each router: the pool at its defaults, the read, the decisions on what
// was read, and then the configuration as Save writes it.
int runRead(Invocation& run)
{
    RouterJobs jobs;
    if (const int status = routerJobs(run, &jobs))
        return status;
    const std::string output = run.arguments.value("output");
    const bool named = hasPlaceholder(output);
    if (jobs.size() > 1 && !named)
        return run.usageError("with several ports, -o names each router's file: put {port} or {serial} in it, "
                              "e.g. -o 'backup-{serial}.mtb'");
    // An empty or "-" output sends the configuration to standard output, where it would mix with
    // the JSON.
    if (run.has("json") && (output.empty() || output == "-"))
        return run.usageError("--json prints the summary on standard output: give -o FILE for the configuration");
    if (named) {
        if (const int status = routerFilesMayBeWritten(run, jobs, output))
            return status;
    } else if (!outputMayBeWritten(run)) {
        // An -o given with an empty value is a mistake in the command line, so it gets the usage
        // status; other refusals are failures.
        return run.has("output") && output.empty() ? ExitStatus::usage : ExitStatus::failure;
    }

    const std::vector<std::unique_ptr<ConfigurationPool>> pools = readRouters(run.console, jobs);

    // The paths saved so far in this run, used to notice two routers that lead to the same
    // {serial} name.
    std::vector<std::string> written;
    for (size_t i = 0; i < jobs.size(); ++i) {
        RouterJob& job = *jobs[i];
        ConfigurationPool& pool = *pools[i];
        // Set first, so that each continue below leaves the job marked as failed while the loop
        // goes on with the next router.
        job.resultWord = "failed";
        TerminalReadQuestions questions(job.run);
        if (!finishRead(job, pool, questions))
            continue;
        // Save would refuse such a table; the configuration is kept all the same, as read.
        RouteCompiler compiler(pool);
        compiler.readRoutesFromPool();
        if (!compiler.compile(nullptr)) {
            job.run.console.warning("Routes: the route table read does not compile; Save and Write refuse it "
                                    "until it is fixed:");
            // The console adds a line end of its own, so the text is cut before its last one.
            job.run.console.warning(messageLines(compiler.getErrors()).BeforeLast('\n'));
        }
        const std::string path =
            named ? routerFileName(output, job.given, poolText(pool, ConfigKey::Serial).ToStdString(wxConvUTF8))
                  : output;
        // Names made from {port} alone were checked before the read; those with {serial} are known
        // only now. The test for a path already written comes before the overwrite question, since
        // the file saved a moment ago would otherwise look like an old one that may be replaced.
        if (named && output.find(kSerialPlaceholder) != std::string::npos) {
            if (std::find(written.begin(), written.end(), path) != written.end()) {
                job.run.failure("another router of this run has the same serial number: " +
                                wxString::FromUTF8(path) + " is not written twice");
                continue;
            }
            if (!outputPathMayBeWritten(job.run, path, true))
                continue;
        }
        if (!saveConfigurationTo(job.run, pool, path))
            continue;
        // Noted only after a successful save, so a path whose save failed is not held against a
        // later router.
        written.push_back(path);
        job.succeeded = true;
        job.resultWord = "read";
        job.file = path.empty() || path == "-" ? wxString("-") : wxString::FromUTF8(path);
    }
    return summarizeJobs(run, jobs);
}

// As the Write command: the file opened as Open does, then the command's own steps, the same
// files sent to every router.
int runWrite(Invocation& run)
{
    RouterJobs jobs;
    if (const int status = routerJobs(run, &jobs))
        return status;
    wxDateTime now;
    if (!generationTime(run, &now))
        return ExitStatus::usage;

    ConfigurationPool pool;
    if (!openConfiguration(run, run.word(0), pool))
        return ExitStatus::failure;
    TerminalWriteCommand front(run, jobs, pool);
    // A stopped command ends without a summary. Otherwise the exit status comes from the results
    // of the single routers, which the front has stored in the jobs.
    if (runWriteCommand(pool, front, now) == WriteCommandResult::stopped)
        return ExitStatus::failure;
    return summarizeJobs(run, jobs);
}

// As the firmware window on each router: the package loaded and checked, then Write with its
// confirmation. Every package is loaded before any router is spoken to, so that no request waits
// on the loads.
int runFirmware(Invocation& run)
{
    RouterJobs jobs;
    if (const int status = routerJobs(run, &jobs))
        return status;
    for (const auto& job : jobs) {
        auto procedure = std::make_unique<FirmwareProcedure>(job->port, job->view, run.word(0));
        // For firmware, start() comes before the job takes the procedure: the package must be
        // loaded before isPackageLoaded() can be asked, and one that did not load ends the command
        // for all routers.
        procedure->start();
        if (!procedure->isPackageLoaded()) {
            job->view.finish();
            return ExitStatus::failure;
        }
        job->start(std::move(procedure));
    }
    for (const auto& job : jobs) {
        // The cast holds because the loop above gave each job a FirmwareProcedure.
        auto& update = static_cast<FirmwareProcedure&>(*job->procedure);
        update.write();
        // One refusal ends the command for all the routers, so the views of all jobs are finished
        // here; runJobs, which does it otherwise, is not reached.
        if (update.awaitsWrite()) { // the confirmation was refused
            for (const auto& each : jobs)
                each->view.finish();
            return ExitStatus::failure;
        }
    }
    runJobs(run.console, jobs);
    for (const auto& job : jobs) {
        job->succeeded = job->procedure->result() == DeviceProcedure::Result::completed;
        job->resultWord = job->succeeded ? "updated" : "failed";
    }
    return summarizeJobs(run, jobs);
}
