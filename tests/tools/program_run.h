#pragma once

#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

// What a program run as a process gave: its exit status and everything it wrote.
struct ProgramRun {
    int status = -1; // the exit status; -1 when it did not exit normally (or was killed)
    bool timedOut = false;
    std::string out;
    std::string err;
};

// A program started as a process with its standard input on /dev/null, standard output and
// standard error collected apart, in this process's environment with the given variables added
// or replaced. Killed when destroyed while still running.
class RunningProgram {
public:
    RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const std::map<std::string, std::string>& environment = {});
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    void signal(int number);
    // Collects output until standard error holds text (true) or timeoutMs have passed.
    bool waitForError(const std::string& text, int timeoutMs);
    // Collects the rest of the output and the exit status; a run that outlasts timeoutMs is
    // killed and reported as timed out.
    ProgramRun finish(int timeoutMs = 60000);

private:
    // Takes what is there to read, waiting at most timeoutMs; false once both streams ended.
    bool collect(int timeoutMs);

    pid_t pid_ = -1;
    int streams_[2] = {-1, -1};
    ProgramRun run_;
};

// Runs a program to its end (see RunningProgram).
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment = {}, int timeoutMs = 60000);
