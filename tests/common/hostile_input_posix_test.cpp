/*
 * Makes a FIFO, a bound socket and symbolic links in a TempDir and compares what opening them and
 * asking for their kind give. Opening goes through a link to its target, while pathKind reports
 * the link itself. The last test takes file names from bytes to the toolkit's string and back,
 * with bytes that do not decode.
 */
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/file.h>

#include "common/display_text.h"
#include "common/input_file.h"
#include "common/seam_helpers.h"
#include "support/temp_dir.h"
#include "support/wx_print.h"

// Input from outside on POSIX: FIFOs, sockets and devices are refused at once, links followed;
// file names are bytes, UTF-8 or not.

namespace
{

TEST(RegularFile, AnythingElseIsRefusedAtOnceAndNamed)
{
    TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string socketPath = dir.file("socket");
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address was zeroed and one byte is held back, so the copied path stays NUL-terminated.
    // bind then creates the directory entry the socket row needs; no listen is necessary.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    const struct {
        std::string path;
        std::string problem;
        bool notOpened;
    } rows[] = {
        {fifo, fifo + " is a FIFO (named pipe), not a file", false},
        {"/dev/null", "/dev/null is a character device, not a file", false},
        {socketPath, socketPath + " is a socket, not a file", false},
    };
    // A FIFO without a writer would block an ordinary open forever.
    for (const auto& row : rows)
        expectRefused(row.path, row.problem, row.notOpened);
    ::close(server);
}

TEST(RegularFile, ALinkOpensTheFileItPointsAt)
{
    TempDir dir;
    writeFileBytes(dir.file("data"), "twelve bytes");
    // A relative target is resolved from the folder that holds the link, not from the working
    // directory.
    ASSERT_EQ(::symlink("data", dir.file("link").c_str()), 0);
    long long size = -1;
    EXPECT_EQ(openedBytes(dir.file("link"), &size), "twelve bytes");
    EXPECT_EQ(size, 12);
}

TEST(RegularFile, PathKindNamesLinksAndFifos)
{
    TempDir dir;
    // The link dangles: a lookup that followed it would fail instead of naming a link.
    ASSERT_EQ(::symlink("elsewhere", dir.file("link").c_str()), 0);
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    FileKind kind = FileKind::other;
    wxString reason;
    ASSERT_TRUE(pathKind(dir.file("link"), &kind, &reason)) << reason;
    EXPECT_EQ(kind, FileKind::symbolicLink);
    ASSERT_TRUE(pathKind(dir.file("pipe"), &kind, &reason)) << reason;
    EXPECT_EQ(kind, FileKind::pipe);
}

TEST(DisplayText, FileNamesKeepBytesThatAreNoUtf8)
{
    keepFileNameBytes();
    // The first name has a lead byte without its continuation and 0xFF, which UTF-8 never uses;
    // the second a stray continuation byte and a lead byte cut off by the end.
    for (const std::string name : {"caf\xe9-\xff.mtb", "\x80\xc3"}) {
        SCOPED_TRACE(fileNameText(name));
        EXPECT_EQ(fileNameBytes(fileNameString(name)), name);
    }
}

} // namespace
