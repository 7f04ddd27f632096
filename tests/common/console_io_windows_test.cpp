#include <string>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include "common/console_io.h"
#include "common/display_text.h"
#include "common/seam_helpers.h"
#include "support/temp_dir.h"
#include "support/wx_print.h"

// The standard streams on Windows: only a console is a terminal (the NUL device, which Windows
// also calls a character device, is not), standard error only once it takes the cursor movements
// of progress bars; standard input carries its bytes unchanged, CR LF and Ctrl+Z included.

namespace
{

// Puts a handle in the place of a standard one for the test's scope, and the old one back.
class StandInFor
{
public:
    StandInFor(DWORD standard, HANDLE handle) : standard_(standard), saved_(::GetStdHandle(standard))
    {
        ::SetStdHandle(standard, handle);
    }
    ~StandInFor() { ::SetStdHandle(standard_, saved_); }

private:
    DWORD standard_;
    HANDLE saved_;
};

TEST(ConsoleIoOnWindows, OnlyAConsoleIsATerminal)
{
    TempDir dir;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    const HANDLE nul = ::CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                     OPEN_EXISTING, 0, nullptr);
    const HANDLE file = ::CreateFileW(fileNameString(dir.file("log")).ToStdWstring().c_str(), GENERIC_WRITE,
                                      0, nullptr, CREATE_ALWAYS, 0, nullptr);
    const struct {
        const char* what;
        HANDLE handle;
    } rows[] = {{"pipe", writeEnd}, {"NUL", nul}, {"file", file}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        StandInFor error(STD_ERROR_HANDLE, row.handle);
        EXPECT_FALSE(isTerminal(StandardStream::error));
    }
    for (HANDLE handle : {readEnd, writeEnd, nul, file})
        ::CloseHandle(handle);

    // A console of the test's own, once the program has prepared its streams.
    ::FreeConsole();
    ASSERT_TRUE(::AllocConsole()) << ::GetLastError();
    const HANDLE console =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    ASSERT_TRUE(::GetConsoleMode(console, &mode))
        << "a console without modes: Wine gives a console them only on a display (xvfb-run)";
    {
        StandInFor error(STD_ERROR_HANDLE, console);
        prepareStandardStreams();
        EXPECT_TRUE(isTerminal(StandardStream::error));
        ASSERT_TRUE(::GetConsoleMode(console, &mode));
        EXPECT_TRUE(mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING);
        EXPECT_EQ(::GetConsoleOutputCP(), static_cast<UINT>(CP_UTF8));
    }
    ::CloseHandle(console);
    ::FreeConsole();
}

TEST(ConsoleIoOnWindows, StandardInputGivesItsBytesUnchanged)
{
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    const std::string bytes = std::string("line\r\nCtrl+Z \x1a and NUL ") + '\0' + "end";
    DWORD written = 0;
    ASSERT_TRUE(::WriteFile(writeEnd, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    ::CloseHandle(writeEnd);
    const int saved = ::_dup(0);
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(readEnd), _O_RDONLY);
    ASSERT_EQ(::_dup2(fd, 0), 0);
    ::_close(fd);
    prepareStandardStreams();
    long long got = 0;
    wxString reason;
    const std::string read = standardInputBytes(&got, &reason);
    ::_dup2(saved, 0);
    ::_close(saved);
    EXPECT_EQ(got, 0) << reason;
    EXPECT_EQ(read, bytes);
}

} // namespace
