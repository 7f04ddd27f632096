#pragma once

#include <string>
#include <vector>

#include "vqn4/console.h"

// The vqn4 program without its main: runs one subcommand with its arguments (the program name
// left out) and returns the exit status (ExitStatus). Device procedures need the toolkit to be
// initialised; their timers run on the active event loop or on one made for the run.
int runVqn4(const std::vector<std::string>& arguments, Console& console);

// SIGINT and SIGTERM (installInterruptHandlers of common/interruption.h) stop the running command
// within a second, leaving nothing half done: a device procedure as its Exit button does (while
// files are being sent, only a second interrupt), any other long work by its own check for the
// interruption, temporary files removed. The command then ends with status 128 + the signal's
// number (130, 143).
