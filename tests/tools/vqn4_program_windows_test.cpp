/*
 * Starts vqn4.exe as a real child process and checks its exit status, its standard streams and the
 * files it leaves. The tests build their paths in a TempDir and call runVqn4, which quotes the
 * arguments into one command line, points the child's three standard handles at files in that
 * directory, waits, and returns what it reads back as a Vqn4Run. Runs in one TempDir reuse the
 * same three stream files, so they must follow one another.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

#include "common/display_text.h"
#include "support/temp_dir.h"

// vqn4.exe as Windows starts it: its arguments come as a UTF-16 command line, so a name in any
// script and a path past 260 characters reach the files whole; standard input and output carry
// the configuration's bytes unchanged (no CR LF translation, no end at a Ctrl+Z).

namespace fs = std::filesystem;

namespace
{

// Each run gets this as SOURCE_DATE_EPOCH, so a time taken from it is equal in two runs whose
// bytes are compared.
const wchar_t* const kEpoch = L"1765800000";

struct Vqn4Run {
    // Keeps this value when the process does not start, so a check against 0 or 1 still fails.
    DWORD status = ~0u;
    std::string out;
    std::string err;
};

// A word of a command line as CommandLineToArgvW reads it back.
std::wstring quoted(const std::wstring& word)
{
    std::wstring text = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are literal unless a quote follows, so they are held back until the next
        // character is known: a\b keeps its one, while the one in a\"b becomes 2 * 1 + 1 = 3
        // before the quote.
        text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
        backslashes = 0;
        text += c;
    }
    // The closing quote follows, so trailing backslashes are doubled; otherwise the last one would
    // escape it and the next argument would run into this one.
    text.append(2 * backslashes, L'\\');
    return text + L"\"";
}

// vqn4.exe lies beside the test program.
std::wstring programPath()
{
    std::wstring path(32768, L'\0');
    path.resize(::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path.substr(0, path.rfind(L'\\') + 1) + L"vqn4.exe";
}

HANDLE inheritable(const std::wstring& path, DWORD access, DWORD disposition)
{
    // TRUE makes the handle inheritable, which the child needs in addition to the inherit flag
    // given to CreateProcessW.
    SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
    return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &security, disposition,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs vqn4.exe with the arguments (UTF-8), the input on its standard input; its standard output
// and error are kept whole through files in dir.
Vqn4Run runVqn4(const TempDir& dir, const std::vector<std::string>& arguments, const std::string& input = "")
{
    writeFileBytes(dir.file("stdin"), input);
    const std::wstring inPath = fileNameString(dir.file("stdin")).ToStdWstring();
    const std::wstring outPath = fileNameString(dir.file("stdout")).ToStdWstring();
    const std::wstring errPath = fileNameString(dir.file("stderr")).ToStdWstring();
    std::wstring line = quoted(programPath());
    for (const std::string& argument : arguments)
        line += L" " + quoted(fileNameString(argument).ToStdWstring());

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable(inPath, GENERIC_READ, OPEN_EXISTING);
    startup.hStdOutput = inheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    startup.hStdError = inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    ::SetEnvironmentVariableW(L"SOURCE_DATE_EPOCH", kEpoch);
    PROCESS_INFORMATION process{};
    Vqn4Run run;
    // Without an application name, the program is taken from the first quoted word. The line is
    // passed as a writable buffer because CreateProcessW may modify it.
    const bool started = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                          &startup, &process);
    // The child has its own inherited copies, so these are closed whether or not it started.
    for (HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError})
        ::CloseHandle(handle);
    EXPECT_TRUE(started) << ::GetLastError();
    if (!started)
        return run;
    EXPECT_EQ(::WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    ::GetExitCodeProcess(process.hProcess, &run.status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    run.out = readFileBytes(dir.file("stdout"));
    run.err = readFileBytes(dir.file("stderr"));
    return run;
}

TEST(Vqn4OnWindows, NamesInAnyScriptAndLongPathsReachTheFiles)
{
    TempDir dir;
    const std::string folder = dir.file(std::string(100, 'f'));
    fs::create_directories(fs::u8path(folder));
    // The literal is split because a hex escape takes every hex digit after it: the d would join
    // \xbc.
    const std::string name = "Anlage S\xc3\xbc"
                             "d.mtb";
    // The file name is 12 + 180 + 4 = 196 bytes, within the 255 characters NTFS allows one name;
    // only the whole path is too long for MAX_PATH.
    const std::string longPath = folder +
                                 "\\Anlage S\xc3\xbc"
                                 "d " +
                                 std::string(180, 'x') + ".mtb";
    ASSERT_GT(longPath.size(), 300u);
    for (const std::string& path : {dir.file(name), longPath}) {
        SCOPED_TRACE(path);
        const Vqn4Run made = runVqn4(dir, {"new", "-o", path});
        EXPECT_EQ(made.status, 0u) << made.err;
        const Vqn4Run set = runVqn4(dir, {"set", path,
                                          "Description=Gr\xc3\xbc\xc3\x9f"
                                          "e"});
        EXPECT_EQ(set.status, 0u) << set.err;
        const Vqn4Run got = runVqn4(dir, {"get", path, "Description"});
        EXPECT_EQ(got.status, 0u) << got.err;
        EXPECT_EQ(got.out, "Gr\xc3\xbc\xc3\x9f"
                           "e\n");
    }
    const Vqn4Run missing = runVqn4(dir, {"check", dir.file("Fehlt S\xc3\xbc"
                                                            "d.mtb")});
    EXPECT_EQ(missing.status, 1u);
    // Standard error ends its line in CR LF, unlike the bare LF expected from get on standard
    // output.
    EXPECT_EQ(missing.err, "vqn4: cannot open " +
                               dir.file("Fehlt S\xc3\xbc"
                                        "d.mtb") +
                               ": No such file or directory\r\n");
}

TEST(Vqn4OnWindows, StandardStreamsCarryTheBytesUnchanged)
{
    TempDir dir;
    const std::string file = dir.file("new.mtb");
    ASSERT_EQ(runVqn4(dir, {"new", "-o", file}).status, 0u);
    const std::string saved = readFileBytes(file);
    // Without a CR LF in the file, the comparison below could not show a translation, which would
    // turn it into CR CR LF.
    ASSERT_NE(saved.find("\r\n"), std::string::npos);

    const Vqn4Run printed = runVqn4(dir, {"new"});
    EXPECT_EQ(printed.status, 0u) << printed.err;
    EXPECT_TRUE(printed.out == saved) << "standard output is not the file, byte for byte";

    // A Ctrl+Z would end the input of a program that reads it as text.
    ASSERT_EQ(runVqn4(dir, {"set", file,
                            "Description=before\x1a"
                            "after"})
                  .status,
              0u);
    // Read before the file itself is set again below, so both runs start from the same bytes.
    const std::string withCtrlZ = readFileBytes(file);
    const Vqn4Run piped = runVqn4(dir, {"set", "-", "Description=piped"}, withCtrlZ);
    EXPECT_EQ(piped.status, 0u) << piped.err;
    ASSERT_EQ(runVqn4(dir, {"set", file, "Description=piped"}).status, 0u);
    EXPECT_TRUE(piped.out == readFileBytes(file)) << "standard output is not what the file became";
}

} // namespace
