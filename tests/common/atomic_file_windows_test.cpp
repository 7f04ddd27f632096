#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "common/atomic_file.h"
#include "common/display_text.h"
#include "common/seam_helpers.h"
#include "support/temp_dir.h"
#include "support/wx_print.h"

// Saving in one step on Windows: a file that Windows keeps from being replaced (read-only, or
// held open by another program without letting others delete it) stays as it was, with the
// reason named; a name that stands for a device is refused without opening the device.

namespace
{

std::wstring wide(const std::string& bytes)
{
    return fileNameString(bytes).ToStdWstring();
}

TEST(AtomicFileOnWindows, AFileWindowsKeepsFromBeingReplacedStaysAsItWas)
{
    TempDir dir;
    const std::string target = dir.file("config.mtb");
    const struct {
        std::string what;
        std::string reason;
    } rows[] = {
        {"read-only", "Permission denied"},
        {"held open", "File is in use by another program"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        writeFileBytes(target, "old contents");
        HANDLE held = INVALID_HANDLE_VALUE;
        if (row.what == "read-only")
            ASSERT_TRUE(::SetFileAttributesW(wide(target).c_str(), FILE_ATTRIBUTE_READONLY));
        else
            held = ::CreateFileW(wide(target).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        wxString error;
        const bool saved = save(target, "new contents", &error);
        if (held != INVALID_HANDLE_VALUE)
            ::CloseHandle(held);
        ::SetFileAttributesW(wide(target).c_str(), FILE_ATTRIBUTE_NORMAL);
        EXPECT_FALSE(saved);
        EXPECT_EQ(error, "cannot save " + target + ": " + row.reason);
        EXPECT_EQ(readFileBytes(target), "old contents");
        EXPECT_EQ(othersIn(dir.path(), {"config.mtb"}), kNothingElse);
    }
}

TEST(AtomicFileOnWindows, NamesOfDevicesAreRefusedWithoutOpeningThem)
{
    const struct {
        std::string path;
        std::string error;
    } rows[] = {
        {"NUL", "NUL is a character device, not a file"},
        {"COM1", "COM1 is a character device, not a file"},
        {"\\\\.\\COM7", "\\\\.\\COM7 is a character device, not a file"},
        {"\\\\.\\pipe\\vqn4-none", "\\\\.\\pipe\\vqn4-none is a FIFO (named pipe), not a file"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        wxString error;
        EXPECT_FALSE(save(row.path, "x", &error));
        EXPECT_EQ(error, row.error);
    }
}

} // namespace
