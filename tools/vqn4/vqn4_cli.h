#pragma once

#include <string>
#include <vector>

#include "console.h"

// The vqn4 program without its main: runs one subcommand with its arguments (the program name
// left out) and returns the exit status (ExitStatus). Device procedures need the toolkit to be
// initialised; their timers run on the active event loop or on one made for the run.
int runVqn4(const std::vector<std::string>& arguments, Console& console);

// Lets SIGINT and SIGTERM stop a running device procedure as its Exit button does, instead of
// ending the program with the port left as it was.
void installInterruptHandlers();
