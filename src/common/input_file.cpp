/*
 * Words the refusal of a path that does not name a regular file, for the opening code of both
 * systems.
 */
#include "common/input_file.h"

#include "common/display_text.h"

wxString describeFileKind(FileKind kind)
{
    switch (kind) {
    case FileKind::regular:
        return wxString();
    case FileKind::directory:
        return "a directory";
    case FileKind::symbolicLink:
        return "a symbolic link";
    case FileKind::pipe:
        return "a FIFO (named pipe)";
    case FileKind::characterDevice:
        return "a character device";
    case FileKind::blockDevice:
        return "a block device";
    case FileKind::socket:
        return "a socket";
    case FileKind::other:
        break;
    }
    return "not a regular file";
}

// The caller rules out FileKind::regular first: its empty description would give "x is , not a
// file".
wxString notAFileProblem(const std::string& path, FileKind kind)
{
    return fileNameText(path) + " is " + describeFileKind(kind) + ", not a file";
}
