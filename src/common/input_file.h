#pragma once

#include <string>

#include <wx/file.h>
#include <wx/string.h>

// What a path names, as far as reading and saving files care.
enum class FileKind {
    regular,
    directory,
    symbolicLink, // on Windows any reparse point: a symbolic link or a junction
    pipe,         // a FIFO; on Windows a named pipe
    characterDevice, // a terminal, /dev/null; on Windows a device such as NUL, CON or COM1
    blockDevice,
    socket,
    other,
};

// Opens a file that the user named as a configuration or a package. Only a regular file is
// opened, and the check never blocks: the path is looked at before it is opened, then opened
// without waiting and looked at again, so a FIFO without a writer, a terminal, a serial port or a
// directory is refused at once instead of hanging the program or reading nonsense.
//
// False, with *problem a sentence naming the file and what is wrong ("x is a directory, not a
// file", "cannot open x: Permission denied"); *notOpened tells an open refused by the system
// (missing file, permissions) from a path that is something else than a file.
//
// The system's part is input_file_posix.cpp or input_file_windows.cpp, picked by the build.
bool openRegularFile(const std::string& path, wxFile* file, long long* size, wxString* problem,
                     bool* notOpened = nullptr);

// What the path itself names: a symbolic link (on Windows any reparse point) at its end is not
// followed. False, with *reason the system's words, when it cannot be looked at.
bool pathKind(const std::string& path, FileKind* kind, wxString* reason);

// What a file of this kind is, for messages: "a directory", "a FIFO (named pipe)", ... ; empty
// for a regular file.
wxString describeFileKind(FileKind kind);
// "<path> is <kind>, not a file".
wxString notAFileProblem(const std::string& path, FileKind kind);
