// The arguments and standard streams on Windows: the UTF-16 command line; standard input and
// output in binary mode; a console set to UTF-8 and to the cursor movements of progress bars
// (virtual terminal processing), both put back as they were when the program ends.

#include "common/console_io.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <shellapi.h>

#include "common/system_windows.h"

namespace
{

UINT consoleCodePage = 0;
DWORD outputMode = 0;
DWORD errorMode = 0;
bool outputModeChanged = false;
bool errorModeChanged = false;

HANDLE standardHandle(StandardStream stream)
{
    return ::GetStdHandle(stream == StandardStream::input    ? STD_INPUT_HANDLE
                          : stream == StandardStream::output ? STD_OUTPUT_HANDLE
                                                             : STD_ERROR_HANDLE);
}

// A console rather than a file, a pipe or the NUL device (which is a character device too).
bool isConsole(HANDLE handle, DWORD* mode)
{
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetFileType(handle) == FILE_TYPE_CHAR &&
           ::GetConsoleMode(handle, mode);
}

bool takeCursorMovements(StandardStream stream, DWORD* before)
{
    const HANDLE handle = standardHandle(stream);
    return isConsole(handle, before) &&
           ::SetConsoleMode(handle, *before | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

void restoreConsole()
{
    if (consoleCodePage != 0)
        ::SetConsoleOutputCP(consoleCodePage);
    if (outputModeChanged)
        ::SetConsoleMode(standardHandle(StandardStream::output), outputMode);
    if (errorModeChanged)
        ::SetConsoleMode(standardHandle(StandardStream::error), errorMode);
}

} // namespace

std::vector<std::string> programArguments(int argc, char** argv)
{
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (!words)
        return std::vector<std::string>(argv + 1, argv + argc);
    std::vector<std::string> arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(bytesFromWide(words[i]));
    ::LocalFree(words);
    return arguments;
}

void prepareStandardStreams()
{
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
    DWORD mode = 0;
    const bool console = isConsole(standardHandle(StandardStream::output), &mode) ||
                         isConsole(standardHandle(StandardStream::error), &mode);
    if (console && consoleCodePage == 0) {
        consoleCodePage = ::GetConsoleOutputCP();
        ::SetConsoleOutputCP(CP_UTF8);
    }
    outputModeChanged = outputModeChanged || takeCursorMovements(StandardStream::output, &outputMode);
    errorModeChanged = errorModeChanged || takeCursorMovements(StandardStream::error, &errorMode);
    static const bool restored = std::atexit(restoreConsole) == 0;
    (void)restored;
}

bool isTerminal(StandardStream stream)
{
    DWORD mode = 0;
    if (!isConsole(standardHandle(stream), &mode))
        return false;
    return stream != StandardStream::error || (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

long long readStandardInput(char* buffer, std::size_t size, wxString* reason)
{
    const int got = ::_read(::_fileno(stdin), buffer, static_cast<unsigned>(size < INT_MAX ? size : INT_MAX));
    if (got < 0)
        *reason = wxString::FromUTF8(std::strerror(errno));
    return got;
}
