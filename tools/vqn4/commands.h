#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "common/command_line.h"
#include "link/serial_port.h"
#include "vqn4/console.h"
#include "sim/simulated_port.h"
#include "vqn4/terminal_view.h"

class ConfigurationPool;
class ReadQuestions;
class DeviceProcedure;
class JsonWriter;
class wxMemoryOutputStream;

// One run of a subcommand: its parsed command line and the console.
struct Invocation {
    Console& console;
    Arguments arguments;

    const std::string& word(size_t index) const { return arguments.words.at(index); }
    bool has(const std::string& option) const { return arguments.has(option); }
    // The policy of a question: accepted by its narrow option or by --yes.
    QuestionPolicy policy(const std::string& option) const;
    // A message about the command line itself ("vqn4: ..."), with the status of bad usage.
    int usageError(const wxString& text) const;
    // A message about a failure of the command ("vqn4: ..."), with the status of failure.
    int failure(const wxString& text) const;

    // Set once a file argument "-" has been read from standard input.
    bool standardInputUsed = false;
};

// The subcommands. Each returns the program's exit status.
int runPorts(Invocation& run);
int runNew(Invocation& run);
int runCheck(Invocation& run);
int runRender(Invocation& run);
int runRead(Invocation& run);
int runWrite(Invocation& run);
int runFirmware(Invocation& run);
int runPackageCreate(Invocation& run);
int runPackageCheck(Invocation& run);
int runSet(Invocation& run);
int runGet(Invocation& run);
int runRouteList(Invocation& run);
int runRouteAdd(Invocation& run);
int runRouteDelete(Invocation& run);
int runDiff(Invocation& run);
int runVerify(Invocation& run);

// Shared steps of the subcommands.

// A port a device command opens.
struct OpenablePort {
    wxString device;                          // the name the serial port layer opens
    std::unique_ptr<SimulatedPort> simulator; // the router behind a simulated port; empty otherwise
};

// Makes a port name of the command line ready to open: a device path as given, or for "sim" and
// "sim:NAME" a simulated router started for this run, which lives as long as *port. Returns
// ExitStatus::success, or the exit status after saying why not (bad usage for a name that cannot be one,
// failure for a simulated router that cannot start).
int resolvePort(Invocation& run, const std::string& given, OpenablePort* port);

// The name of a file argument for messages: "standard input" for "-".
wxString argumentFileName(const std::string& path);

// Loads a configuration file as the Open command does into a new pool (its items made here) and
// leaves the pool as the window would show it; "-" reads standard input. False, with the reason printed, when Open would end with the
// defaults: the file cannot be read, is corrupt, or has items in error and the question is refused
// (--accept-errors).
bool openConfiguration(Invocation& run, const std::string& path, ConfigurationPool& pool);

// Writes the configuration as Save does (the checksum stored first) into the file named by -o,
// or on standard output when there is none or it is "-".
bool saveConfiguration(Invocation& run, ConfigurationPool& pool);
// The same into the file of a path ("-": standard output), in one step.
bool saveConfigurationTo(Invocation& run, ConfigurationPool& pool, const std::string& path);

// With -o FILE, before any work is done (and before a router is spoken to): a file can be made
// beside FILE (its folder exists and takes files; FILE is no folder), and, when FILE exists, the
// overwrite question.
bool outputMayBeWritten(Invocation& run);
// The same for a path: the file can be made, and when askOverwrite and it exists, the question.
bool outputPathMayBeWritten(Invocation& run, const std::string& path, bool askOverwrite);

// One router of a device command: its port, its own console among several (messages led by the
// port's name, a progress bar of its own), and the procedure run on it.
struct RouterJob {
    RouterJob(Invocation& command, const std::string& port, bool many);
    RouterJob(const RouterJob&) = delete;
    RouterJob& operator=(const RouterJob&) = delete;

    // Makes the job's procedure run from where it stands; the job ends when the procedure does,
    // or has failed, where its window would wait for Retry or Exit.
    void start(std::unique_ptr<DeviceProcedure> procedure);
    bool ended() const;
    // Takes the time of the run, at its end.
    void stopClock();

    std::string given;                  // the port as the command line gives it
    OpenablePort target;
    std::unique_ptr<Console> ownConsole; // among several routers; none for one
    Invocation run;                     // the command, speaking on the router's console
    TerminalView view;
    RouterPort port;
    std::unique_ptr<DeviceProcedure> procedure;

    // What became of it, for the summary.
    bool succeeded = false;
    double seconds = 0;   // from the start of the run to the procedure's end
    wxString resultWord;  // "written", "failed", ...
    wxString file;        // read: the file written

private:
    std::chrono::steady_clock::time_point startedAt_;
};

using RouterJobs = std::vector<std::unique_ptr<RouterJob>>;

// The --port options (given once or more), each made ready to open as resolvePort does, a job
// each; ExitStatus::success, or the exit status after saying why not. A port given twice is refused.
int routerJobs(Invocation& run, RouterJobs* jobs);

// Runs the started procedures of the jobs side by side on the toolkit's loop until each has
// ended, timing each. An interrupt (Ctrl+C) leaves the procedures as Exit does; those sending
// files, which the window lets no one leave, go on until a second interrupt.
void runJobs(Console& console, const RouterJobs& jobs);

// Reads the configuration from every job's router side by side, as the Read command does, each
// into a pool of its own (in the jobs' order), until every read has ended; each read fetches the
// files named in alsoFetch as well (ReadProcedure::fetchAlso).
std::vector<std::unique_ptr<ConfigurationPool>> readRouters(Console& console, const RouterJobs& jobs,
                                                            const std::vector<wxString>& alsoFetch = {});
// Once a read has ended: the decisions after the read, taken by questions. False when the
// pool is not to be kept.
bool finishRead(RouterJob& job, ConfigurationPool& pool, ReadQuestions& questions);

// The end of a many-router run (or of any with --json): a table per port on standard output
// (port, result, device error, seconds), or the same as one JSON document. Verify adds its own
// members to each router's entry. False when standard output does not take it.
bool reportJobs(Invocation& run, const RouterJobs& jobs,
                const std::function<void(JsonWriter&, const RouterJob&)>& more = nullptr);
// The exit status of such a run: 0 when every job succeeded, else 1.
int jobsStatus(const RouterJobs& jobs);
// The end of a read, write or firmware run: the summary when there are several routers or
// --json asks for it, and the run's exit status.
int summarizeJobs(Invocation& run, const RouterJobs& jobs);

// The time the generated device files carry: now, or SOURCE_DATE_EPOCH (seconds since 1970) when
// it is set, so that a render and a write give the same bytes. False for a malformed value.
bool generationTime(Invocation& run, wxDateTime* when);

// The three files the Write command sends.
struct WriteFileBytes {
    std::string meta;
    std::string router;
    std::string script;
};

// Generates the files as the Write command does. False, with the route table's errors printed,
// when the routes do not compile.
bool generateWriteFiles(Invocation& run, ConfigurationPool& pool, const wxDateTime& now, WriteFileBytes* files);

// Messages (of the pool or the route compiler), one a line: line ends inside a message become
// blanks, as in the error dialog's details.
wxString messageLines(const wxArrayString& messages);
// The same as errors on standard error.
void printErrors(Console& console, const wxArrayString& messages);
