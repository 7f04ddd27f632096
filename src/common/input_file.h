#pragma once

#include <string>

#include <wx/file.h>
#include <wx/string.h>

// Opens a file that the user named as a configuration or a package. Only a regular file is
// opened, and the check never blocks: the path is looked at before it is opened, then opened
// without waiting and looked at again, so a FIFO without a writer, a terminal, a tape or a
// directory is refused at once instead of hanging the program or reading nonsense.
//
// False, with *problem a sentence naming the file and what is wrong ("x is a directory, not a
// file", "cannot open x: Permission denied"); *notOpened tells an open refused by the system
// (missing file, permissions) from a path that is something else than a file.
bool openRegularFile(const std::string& path, wxFile* file, long long* size, wxString* problem,
                     bool* notOpened = nullptr);

// What a file of this mode is, for messages: "a directory", "a FIFO (named pipe)", ... ; empty
// for a regular file.
wxString describeFileKind(unsigned mode);
