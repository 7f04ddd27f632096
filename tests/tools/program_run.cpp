#include "tools/program_run.h"

#include <cerrno>
#include <chrono>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

std::vector<std::string> environmentWith(const std::map<std::string, std::string>& changes)
{
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (changes.count(text.substr(0, text.find('='))) == 0)
            result.push_back(text);
    }
    for (const auto& [name, value] : changes)
        result.push_back(name + "=" + value);
    return result;
}

std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> result;
    for (std::string& text : texts)
        result.push_back(text.data());
    result.push_back(nullptr);
    return result;
}

int millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

} // namespace

RunningProgram::RunningProgram(const std::string& program, const std::vector<std::string>& arguments,
                               const std::map<std::string, std::string>& environment)
{
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

    std::vector<std::string> argumentTexts{program};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<std::string> environmentTexts = environmentWith(environment);
    std::vector<char*> argv = pointers(argumentTexts);
    std::vector<char*> envp = pointers(environmentTexts);
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    close(err[1]);
    streams_[0] = out[0];
    streams_[1] = err[0];
}

RunningProgram::~RunningProgram()
{
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int stream : streams_)
        if (stream >= 0)
            close(stream);
}

void RunningProgram::signal(int number)
{
    if (pid_ > 0)
        kill(pid_, number);
}

bool RunningProgram::collect(int timeoutMs)
{
    pollfd waits[2] = {{streams_[0], POLLIN, 0}, {streams_[1], POLLIN, 0}};
    if (streams_[0] < 0 && streams_[1] < 0)
        return false;
    if (poll(waits, 2, timeoutMs) <= 0)
        return true;
    std::string* sinks[2] = {&run_.out, &run_.err};
    for (int i = 0; i < 2; ++i) {
        if (streams_[i] < 0 || waits[i].revents == 0)
            continue;
        char chunk[4096];
        const ssize_t got = read(streams_[i], chunk, sizeof chunk);
        if (got > 0) {
            sinks[i]->append(chunk, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            close(streams_[i]);
            streams_[i] = -1;
        }
    }
    return true;
}

bool RunningProgram::waitForError(const std::string& text, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (run_.err.find(text) == std::string::npos) {
        const int left = millisecondsUntil(deadline);
        if (left == 0 || !collect(left))
            return run_.err.find(text) != std::string::npos;
    }
    return true;
}

ProgramRun RunningProgram::finish(int timeoutMs)
{
    if (pid_ <= 0)
        return run_;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const int left = millisecondsUntil(deadline);
        if (left == 0) {
            run_.timedOut = true;
            kill(pid_, SIGKILL);
            break;
        }
        if (!collect(left))
            break;
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    run_.status = !run_.timedOut && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run_;
}

ProgramRun runProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environment, int timeoutMs)
{
    return RunningProgram(program, arguments, environment).finish(timeoutMs);
}
