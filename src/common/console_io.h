#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <wx/string.h>

// The arguments and standard streams of a command-line program, as the system hands them over.
// The system's part is console_io_posix.cpp or console_io_windows.cpp, picked by the build.

enum class StandardStream { input, output, error };

// The program's arguments (without its own name) as bytes: on POSIX as given; on Windows taken
// from the UTF-16 command line as UTF-8 (see fileNameBytes), so that a name such as
// "Anlage Süd.mtb" reaches the file functions whole.
std::vector<std::string> programArguments(int argc, char** argv);

// Makes standard input and output carry bytes unchanged (Windows would turn line ends into
// CR LF and stop reading at a Ctrl+Z), and a console show the UTF-8 the programs write and redraw
// progress bars in place where it can. Once at start-up, before anything is read or written.
void prepareStandardStreams();

// Whether the stream is a terminal a person watches rather than a file or a pipe. Standard error
// counts as one only where it can redraw progress bars in place (a Windows console that does not
// take the cursor movements gets plain lines, as a log file does).
bool isTerminal(StandardStream stream);

// Reads up to size bytes of standard input: how many (0 at its end), or -1 with *reason when it
// failed (an interruption included).
long long readStandardInput(char* buffer, std::size_t size, wxString* reason);
