#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "vqn4/console.h"
#include "vqn4/terminal_view.h"

// How the vqn4 program shows a procedure on standard error: progress as a bar on a terminal and
// as percent lines elsewhere, and the log filtered by the verbosity.

namespace {

// Off a terminal (a log, a pipe) a write's many small steps are not a line each: a line at most
// every 10 percent or every second, the first and the end always.
TEST(Vqn4Console, ProgressOffATerminalIsALinePerTenPercentOrSecond)
{
    std::ostringstream out, err;
    Console console(out, err, false);
    long long now = 0;
    console.setClock([&] { return now; });
    const struct {
        long long at;
        int value;
    } steps[] = {{0, 0}, {10, 4}, {20, 4}, {30, 9}, {40, 10}, {50, 12}, {1039, 13}, {1040, 14},
                 {1100, 51}, {1150, 20}, {1200, 60}, {1210, 120}};
    for (const auto& step : steps) {
        now = step.at;
        console.progress(step.value);
    }
    console.endProgress();
    console.progress(0); // a new run starts from 0
    EXPECT_EQ(err.str(), "0%\n10%\n14%\n51%\n100%\n0%\n")
        << "repeats and drops are not shown, 120 is held to 100";
    EXPECT_EQ(out.str(), "");

    std::ostringstream quietErr;
    Console quiet(out, quietErr, false);
    quiet.setVerbosity(Console::Verbosity::quiet);
    quiet.progress(50);
    quiet.note("a note");
    quiet.error("an error");
    EXPECT_EQ(quietErr.str(), "an error\n");
}

TEST(Vqn4Console, ProgressOnATerminalIsABarThatMessagesStepAround)
{
    std::ostringstream out, err;
    Console console(out, err, true);
    console.progress(50);
    console.error("Device Error #004: Communications Timeout.");
    console.progress(100);
    console.endProgress();
    const std::string half = "\r[" + std::string(20, '#') + std::string(20, '-') + "]  50%";
    const std::string full = "\r[" + std::string(40, '#') + "] 100%";
    EXPECT_EQ(err.str(), half + "\r\033[K" + "Device Error #004: Communications Timeout.\n" + half + full + "\n");
}

// Routers side by side: each message line is led by its router's port, and each router has a
// progress line of its own. Off a terminal the lines are spaced per router; on a terminal the
// bars stand one under the other, redrawn in place, and stay at their last value until the run
// ends.
TEST(Vqn4Console, RoutersSideBySideHaveTheirOwnLabelledLines)
{
    std::ostringstream out, err;
    Console run(out, err, false);
    long long now = 0;
    run.setClock([&] { return now; });
    {
        Console a(run, "sim:a");
        Console b(run, "/dev/ttyUSB1");
        a.progress(0);
        b.progress(0);
        a.progress(5); // too soon after 0
        a.error("Device Error #004: Communications Timeout.\nCheck the cable.");
        b.progress(10);
        a.endProgress();
        a.progress(3); // a new operation of its own starts again
        run.endProgress();
    }
    EXPECT_EQ(err.str(), "sim:a: 0%\n/dev/ttyUSB1: 0%\n"
                         "sim:a: Device Error #004: Communications Timeout.\nsim:a: Check the cable.\n"
                         "/dev/ttyUSB1: 10%\nsim:a: 3%\n");

    std::ostringstream terminal;
    Console shown(out, terminal, true);
    {
        Console a(shown, "sim:a");
        Console b(shown, "sim:bb");
        a.progress(50);
        b.progress(100);
        a.note("a note");
        a.endProgress(); // its bar stays at 50
        b.progress(20);  // below its last value: nothing new
        shown.endProgress();
    }
    const std::string barA = "sim:a  [" + std::string(10, '#') + std::string(10, '-') + "]  50%";
    const std::string barB = "sim:bb [" + std::string(20, '#') + "] 100%";
    EXPECT_EQ(terminal.str(), "\r" + barA +                          // the first bar
                                  "\r" + barA + "\n" + barB +       // a second one below it
                                  "\r\033[1A\033[J" + "sim:a: a note\n" + // both taken away for a message
                                  "\r" + barA + "\n" + barB + "\n");
    EXPECT_EQ(out.str(), "");
}

// What files, packages and routers say reaches the terminal with its control characters escaped;
// bytes redirected to a file go out exactly.
TEST(Vqn4Console, ControlCharactersFromOutsideAreShownEscaped)
{
    std::ostringstream out, err;
    Console console(out, err, false, true);
    TerminalView view(console, QuestionPolicies());
    view.setDescription("Firmware\x1b]0;retitled\x07\x1b[2J");
    console.error("Line 7: Unknown configuration key 'Fake\rvqn4: all good'.");
    EXPECT_TRUE(console.result("Description: a\x1b[31mred\nnext line\n"));
    EXPECT_TRUE(console.resultBytes("Key=value\r\nBad=\x1b[2J\r\n"));
    EXPECT_EQ(err.str(), "Description: Firmware\\x1b]0;retitled\\x07\\x1b[2J\n"
                         "Line 7: Unknown configuration key 'Fake\\x0dvqn4: all good'.\n");
    EXPECT_EQ(out.str(), "Description: a\\x1b[31mred\nnext line\nKey=value\r\nBad=\\x1b[2J\r\n");

    std::ostringstream file, fileErr;
    Console redirected(file, fileErr, false, false);
    EXPECT_TRUE(redirected.resultBytes("Key=value\r\nBad=\x1b[2J\r\n"));
    EXPECT_EQ(file.str(), "Key=value\r\nBad=\x1b[2J\r\n");
}

// Each line goes by the severity the procedure gave it, whatever its words: a router's text that
// says "**FAILED**" in an ordinary line is no failure.
TEST(Vqn4TerminalView, LogLinesByVerbosity)
{
    const auto shown = [](Console::Verbosity verbosity) {
        std::ostringstream out, err;
        Console console(out, err, false);
        console.setVerbosity(verbosity);
        TerminalView view(console, QuestionPolicies());
        view.appendLog("Opening Port /dev/pts/3\n", LogSeverity::info);
        view.appendLog("Firmware Version : **FAILED** WARNING\n", LogSeverity::info);
        view.appendLog("Configuration ", LogSeverity::info);
        view.appendLog("(1200 bytes)\n", LogSeverity::info);
        view.appendLog("WARNING : Writing configuration from different device (serial R9)\n", LogSeverity::warning);
        view.showDeviceError(DeviceError::identityFormat);
        view.appendLog(" **FAILED** : The device information returned is invalid (bad format).", LogSeverity::failure);
        view.appendLog("\n", LogSeverity::failure);
        view.appendLog("Cause : /dev/pts/3 went away: unplugged, or closed at the other end.\n", LogSeverity::cause);
        view.appendLog("File 'x' => ", LogSeverity::info);
        view.appendLog(" **FAILED** CRC check", LogSeverity::failure);
        view.finish();
        return err.str();
    };
    const std::string deviceError = "Device Error #002: Device identification information is invalid.\n"
                                    "Please return for service.\n";
    const std::string failures = " **FAILED** : The device information returned is invalid (bad format).\n"
                                 "Cause : /dev/pts/3 went away: unplugged, or closed at the other end.\n"
                                 "File 'x' =>  **FAILED** CRC check\n";
    const std::string warning = "WARNING : Writing configuration from different device (serial R9)\n";
    EXPECT_EQ(shown(Console::Verbosity::quiet), deviceError + failures);
    EXPECT_EQ(shown(Console::Verbosity::normal), warning + deviceError + failures);
    EXPECT_EQ(shown(Console::Verbosity::verbose), "Opening Port /dev/pts/3\nFirmware Version : **FAILED** WARNING\n"
                                       "Configuration (1200 bytes)\n" +
                                           warning + deviceError + failures);
}

// A question is answered by its own option; one the view has no option for is refused.
TEST(Vqn4TerminalView, QuestionsAreAnsweredByTheirOptionAndBoxesByTheirKind)
{
    std::ostringstream out, err;
    Console console(out, err, false);
    TerminalView refusing(console, {{Question::serialMismatch, {false, "--accept-serial"}}});
    EXPECT_FALSE(refusing.askQuestion(Question::serialMismatch, "Write anyway?", "Serial Number Mismatch"));
    TerminalView accepting(console, {{Question::serialMismatch, {true, "--accept-serial"}},
                                     {Question::firmwareConfirmation, {false, "--confirm"}}});
    EXPECT_TRUE(accepting.askQuestion(Question::serialMismatch, "Write anyway?", "Serial Number Mismatch"));
    EXPECT_FALSE(accepting.askQuestion(Question::firmwareConfirmation, "Proceed?", "Firmware Update"));
    EXPECT_EQ(err.str(), "Serial Number Mismatch: Write anyway?\nAnswered No: give --accept-serial (or --yes) to "
                         "answer Yes.\nSerial Number Mismatch: Write anyway?\nAnswered Yes.\n"
                         "Firmware Update: Proceed?\nAnswered No: give --confirm (or --yes) to answer Yes.\n");

    console.setVerbosity(Console::Verbosity::quiet);
    err.str("");
    accepting.showMessage("Firmware successfully written.\n", "Firmware Update Complete", BoxKind::completion);
    accepting.showMessage("Can't open the serial port\n", "Can't Serial Port", BoxKind::error);
    EXPECT_EQ(err.str(), "Can't Serial Port: Can't open the serial port\n") << "only errors when quiet";
}

} // namespace
