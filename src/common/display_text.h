#pragma once

#include <string>

#include <wx/string.h>

// Texts that come from outside (files, packages, routers, file names) on their way to a person.

// The text with every control character (C0, DEL and C1) written as "\xNN", so that it cannot
// move the cursor, retitle a terminal or fake output. Line feeds and tabs stay when keepLineEnds.
wxString escapeControls(const wxString& text, bool keepLineEnds = true);

// The same for bytes shown as they are, in UTF-8 (a file's contents on a terminal): line feeds,
// tabs and the CR of a CR LF stay, any other control byte is written as "\xNN".
std::string escapeControlBytes(const std::string& bytes);

// A file name's bytes as text for messages: UTF-8 where the bytes are valid UTF-8, every other
// byte and every control character as "\xNN".
wxString fileNameText(const std::string& bytes);

// File names travel through the programs as bytes: on POSIX the bytes the system knows them by;
// on Windows, which names files in UTF-16, their UTF-8 form (see utf8FromUtf16), which the file
// functions of the Windows seam turn back into UTF-16. The system's part is display_text_posix.cpp
// or display_text_windows.cpp, picked by the build.
//
// The toolkit converts names to its strings and back with one converter; this makes that
// converter keep every byte (on POSIX bytes that are not valid UTF-8 become private characters
// and come back unchanged; on Windows it is UTF-8), so that a name given on the command line or
// chosen in a file dialog names the very file it named. Called once at start-up.
void keepFileNameBytes();

// A toolkit string holding a file name, as the bytes it stands for (and back).
std::string fileNameBytes(const wxString& name);
wxString fileNameString(const std::string& bytes);

// UTF-16 as UTF-8 and back, for names on a system that keeps them in UTF-16. Any sequence of
// 16-bit units survives the round trip: a lone surrogate, which no text holds but a file name
// may, takes the three bytes UTF-8 would give its number (as WTF-8 does). Bytes that are no
// UTF-8 become U+FFFD.
std::string utf8FromUtf16(const std::u16string& units);
std::u16string utf16FromUtf8(const std::string& bytes);
