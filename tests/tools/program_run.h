#pragma once

#include <map>
#include <string>
#include <vector>

// What a program run as a process gave: its exit status and everything it wrote.
struct ProgramRun {
    int status = -1; // the exit status; -1 when it did not exit normally (or was killed)
    bool timedOut = false;
    std::string out;
    std::string err;
};

// Runs a program with its standard input on /dev/null, collecting standard output and standard
// error apart, in this process's environment with the given variables added or replaced. A run
// that outlasts timeoutMs is killed and reported as timed out.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment = {}, int timeoutMs = 60000);
