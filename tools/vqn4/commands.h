#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <wx/datetime.h>
#include <wx/string.h>

#include "common/command_line.h"
#include "console.h"
#include "simulated_port.h"
#include "terminal_view.h"

class ConfigurationPool;
class ReadQuestions;
class DeviceProcedure;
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
// kExitSuccess, or the exit status after saying why not (bad usage for a name that cannot be one,
// failure for a simulated router that cannot start).
int resolvePort(Invocation& run, const std::string& given, OpenablePort* port);

// The name of a file argument for messages: "standard input" for "-".
wxString argumentFileName(const std::string& path);

// Loads a configuration file as the Open command does and leaves the pool as the window would
// show it; "-" reads standard input. False, with the reason printed, when Open would end with the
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

// The --port option, made ready to open as resolvePort does; kExitSuccess, or the exit status
// after saying why not.
int portOption(Invocation& run, OpenablePort* port);

// Reads the configuration from the router on one port into the pool, as the Read command does,
// the decisions after the read taken by questions. False when the pool is not to be kept.
bool readFromPort(Invocation& run, const wxString& device, ConfigurationPool& pool, ReadQuestions& questions);

// Steps a started procedure on the toolkit's timers until it ends or rests in its failed state,
// where its window would wait for Retry or Exit. An interrupt (Ctrl+C) leaves as Exit does; while
// files are being sent the window allows no Exit, so then only a second interrupt does.
void runProcedure(Console& console, DeviceProcedure& procedure, TerminalView& view, int failedState,
                  const std::function<void()>& exit);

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
