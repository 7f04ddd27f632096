#include <string>

#include <gtest/gtest.h>
#include <windows.h>
#include <wx/file.h>

#include "common/display_text.h"
#include "common/input_file.h"
#include "common/seam_helpers.h"
#include "support/temp_dir.h"
#include "support/wx_print.h"

// Input from outside on Windows: a name that stands for a device (NUL, CON, COM1) or a pipe is
// refused by its name, before anything opens it; file names are any UTF-16.

namespace
{

TEST(RegularFileOnWindows, DevicesAndPipesAreRefusedByTheirNames)
{
    // A pipe with a server waiting: opening it would connect to the server.
    const std::wstring pipeName = L"\\\\.\\pipe\\vqn4test-" + std::to_wstring(::GetCurrentProcessId());
    const HANDLE server = ::CreateNamedPipeW(pipeName.c_str(), PIPE_ACCESS_DUPLEX,
                                             PIPE_TYPE_BYTE | PIPE_NOWAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    const std::string pipe = fileNameBytes(wxString(pipeName));
    const struct {
        std::string path;
        FileKind kind;
    } rows[] = {
        {"NUL", FileKind::characterDevice},
        {"CON", FileKind::characterDevice},
        {"COM1", FileKind::characterDevice},
        {"\\\\.\\COM7", FileKind::characterDevice},
        {pipe, FileKind::pipe},
    };
    for (const auto& row : rows) {
        expectRefused(row.path, (row.path + " is " + describeFileKind(row.kind) + ", not a file").utf8_string(), false);
        SCOPED_TRACE(row.path);
        FileKind kind = FileKind::regular;
        wxString reason;
        EXPECT_TRUE(pathKind(row.path, &kind, &reason)) << reason;
        EXPECT_EQ(kind, row.kind);
    }
    // Nobody connected: the server is still listening.
    EXPECT_FALSE(::ConnectNamedPipe(server, nullptr));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_PIPE_LISTENING));
    ::CloseHandle(server);
}

TEST(DisplayTextOnWindows, AnyUtf16NameSurvivesTheBytes)
{
    keepFileNameBytes();
    const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xDC01), L'.', L'm', L't', L'b', 0};
    for (const wxString& name : {wxString(L"Anlage S\u00fcd.mtb"), wxString(lone), wxString(L"\U0001F6A6")}) {
        SCOPED_TRACE(fileNameText(fileNameBytes(name)));
        EXPECT_EQ(fileNameString(fileNameBytes(name)), name);
    }
    EXPECT_EQ(fileNameBytes(wxString(L"Anlage S\u00fcd.mtb")), "Anlage S\xc3\xbc"
                                                               "d.mtb");
}

} // namespace
