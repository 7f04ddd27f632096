#pragma once

#include <string>

#include <wx/string.h>

#include "common/input_file.h"

// What the files of the Windows seam (the *_windows.cpp files) share: names as Windows takes
// them, and the reasons of its errors in words. Only those files include this.

// A name's UTF-8 bytes (see utf8FromUtf16) as the UTF-16 Windows takes, and back.
std::wstring wideFromBytes(const std::string& bytes);
std::string bytesFromWide(const std::wstring& wide);

// The path as the file functions take it: made absolute and normalised by the system ("/" to
// "\", "." and ".." resolved), with the "\\?\" prefix that lifts the limit of 260 characters. A
// name the system reserves for a device (NUL, CON, COM1, "C:\x\NUL") comes back as the "\\.\"
// path of that device, as does a "\\.\" path given.
std::wstring systemPath(const std::string& path);
// True for a "\\.\" path, which names a device or a pipe, never a file: *kind says which.
bool isDevicePath(const std::wstring& path, FileKind* kind);
// A path of the file functions as bytes for people and callers: without the "\\?\" prefix.
std::string pathBytes(const std::wstring& path);

// The reason of a failure (a GetLastError() code): the words the POSIX build gives for the same
// cause where there is one ("No such file or directory", "Permission denied", "No space left on
// device", ...), ours for a file another program holds, Windows' own otherwise.
wxString systemErrorText(unsigned long error);
