#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "link/router_slip_driver.h"
#include "link/serial_port.h"
#include "link/port_discovery.h"
#include "support/event_loop.h"
#include "support/temp_dir.h"
#include "support/wx_print.h"

// The vqn4-router-sim program as a person uses it: started, seen among the serial ports by its
// announced name, answering with a log, and gone (with its announcement) on SIGTERM.

namespace fs = std::filesystem;

namespace {

class SimulatorProcess {
public:
    explicit SimulatorProcess(std::vector<std::string> arguments)
    {
        int out[2];
        if (pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv;
            static std::string program = VQN4_ROUTER_SIM;
            argv.push_back(program.data());
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
        ::close(out[1]);
        output_ = out[0];
    }

    ~SimulatorProcess()
    {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (output_ >= 0)
            ::close(output_);
    }

    // The next line the program printed, or "" when none came in time.
    std::string nextLine(int timeoutMs = 3000)
    {
        for (;;) {
            const auto end = buffer_.find('\n');
            if (end != std::string::npos) {
                const std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            pollfd wait{output_, POLLIN, 0};
            if (poll(&wait, 1, timeoutMs) <= 0)
                return "";
            char chunk[512];
            const ssize_t got = ::read(output_, chunk, sizeof chunk);
            if (got <= 0)
                return "";
            buffer_.append(chunk, got);
        }
    }

    // Ends it as kill -9 does: it has no say.
    void killOutright()
    {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        ended_ = true;
    }

    // Sends SIGTERM and returns the exit status.
    int terminate()
    {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        ended_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    int output_ = -1;
    bool ended_ = false;
    std::string buffer_;
};

TEST(RouterSimProgram, AnnouncedListedAnsweringAndWithdrawn)
{
    ScopedTempHome home;
    // A short runtime directory, so that the announced name fits the tool's device name field.
    char runtime[] = "/tmp/vq-XXXXXX";
    ASSERT_NE(mkdtemp(runtime), nullptr);
    setenv("XDG_RUNTIME_DIR", runtime, 1);
    const std::string link = std::string(runtime) + "/vqn4/bench";

    SimulatorProcess simulator(
        {"--log", "--name=bench", "--serial=SIMTEST", "--fault=S:delay=20", home.dir().file("router")});
    const std::string first = simulator.nextLine();
    ASSERT_EQ(first.rfind("VQN4 router simulator on /dev/pts/", 0), 0u) << first;
    const std::string second = simulator.nextLine();
    EXPECT_EQ(second.rfind("Announced as " + link, 0), 0u) << second;
    std::string line;
    while (!(line = simulator.nextLine()).empty() && line != "Ctrl+C ends it.") {
    }
    ASSERT_EQ(line, "Ctrl+C ends it.");
    EXPECT_TRUE(fs::is_directory(home.dir().file("router")));

    const wxArrayString ports = listSystemSerialPorts();
    EXPECT_NE(ports.Index(link), wxNOT_FOUND);

    RouterPort port;
    port.configurePort(link, routerLinkSettings());
    ASSERT_EQ(port.open(), IoResult::ok);
    RouterSlipDriver driver(port);
    driver.start();
    ConfigMessage info;
    info.setCommand('S');
    info.setSequence(0x21);
    driver.sendRequest(info, true, 4000);
    runEventLoopUntil([&] { return driver.isComplete(); }, 5000);
    ASSERT_EQ(driver.getStatus(), RequestStatus::ok);
    wxString text;
    driver.getResponse().getPayloadString(text, 1);
    EXPECT_EQ(text, "SIMTEST;6;1");
    driver.stop();
    port.close();

    const std::string request = simulator.nextLine();
    EXPECT_NE(request.find("-> #1 S seq=0x21"), std::string::npos) << request;
    const std::string answer = simulator.nextLine();
    EXPECT_NE(answer.find("<- #1 s seq=0x21 status=0 \"SIMTEST;6;1\"  [fault S:delay=20]"), std::string::npos)
        << answer;

    EXPECT_EQ(simulator.terminate(), 0);
    EXPECT_FALSE(fs::is_symlink(link));
    EXPECT_EQ(listSystemSerialPorts().Index(link), wxNOT_FOUND);
    fs::remove_all(runtime);
}

// A simulator ended by kill -9 (or a crash) leaves its announcement behind; another one started
// under the same name takes it over, while a name whose simulator runs stays refused.
TEST(RouterSimProgram, TakesOverTheNameOfOneThatWasKilled)
{
    ScopedTempHome home;
    const std::string link = home.dir().file("runtime/vqn4/bench");
    const std::string prefix = "VQN4 router simulator on ";
    SimulatorProcess first({"--name=bench", home.dir().file("router")});
    const std::string firstPty = first.nextLine();
    ASSERT_EQ(first.nextLine().rfind("Announced as " + link, 0), 0u);

    SimulatorProcess refused({"--name=bench", home.dir().file("router")});
    EXPECT_EQ(refused.nextLine().rfind(prefix, 0), 0u);
    EXPECT_EQ(refused.terminate(), 1) << "the name's simulator runs";
    EXPECT_EQ(prefix + fs::read_symlink(link).string(), firstPty);

    first.killOutright();
    ASSERT_TRUE(fs::is_symlink(link)) << "nothing withdrew it";
    SimulatorProcess second({"--name=bench", home.dir().file("router")});
    const std::string secondPty = second.nextLine();
    ASSERT_EQ(secondPty.rfind(prefix, 0), 0u);
    EXPECT_EQ(second.nextLine().rfind("Announced as " + link, 0), 0u);
    EXPECT_EQ(prefix + fs::read_symlink(link).string(), secondPty);
    EXPECT_NE(listSystemSerialPorts().Index(wxString::FromUTF8(link)), wxNOT_FOUND);
    EXPECT_EQ(second.terminate(), 0);
    EXPECT_FALSE(fs::is_symlink(link));
}

TEST(RouterSimProgram, RefusesAMistakenFault)
{
    ScopedTempHome home;
    SimulatorProcess simulator({"--fault=V:nonsense", home.dir().file("router")});
    EXPECT_EQ(simulator.nextLine(), "");
    EXPECT_EQ(simulator.terminate(), 2);
}

} // namespace
