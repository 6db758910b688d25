// trv2 itself, running its built-in game on the offscreen window, ended by
// real signals: SIGTERM, SIGINT or SIGHUP once ends the game through its
// normal end (status 0, the temporary folder removed); a second signal ends
// the process at once, by that signal.
#include "StartupTestSupport.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr char kMainLoopLine[] = "Entering main loop.";
constexpr auto kPatience = std::chrono::seconds(60);

struct EndedProcess {
    int wait = -1;  // the status waitpid gave
    std::string output;
};

class RunningGame {
public:
    // Starts trv2 in `work` with the variables given (on top of the test's own).
    RunningGame(const std::string& work, const std::vector<std::string>& variables) {
        // Everything the child needs is made before the fork: after it only
        // async-signal-safe calls are made (the test process has threads).
        std::vector<std::string> environment = variables;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text(*entry);
            const std::string name = text.substr(0, text.find('='));
            bool overridden = false;
            for (const std::string& variable : variables) overridden = overridden || variable.rfind(name + "=", 0) == 0;
            if (!overridden) environment.push_back(text);
        }
        std::vector<char*> envp;
        for (std::string& text : environment) envp.push_back(text.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(TRV2_EXECUTABLE), nullptr};
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            dup2(out[1], 2);
            if (chdir(work.c_str()) != 0) _exit(126);
            execve(TRV2_EXECUTABLE, argv, envp.data());
            _exit(127);
        }
        close(out[1]);
        m_output = out[0];
    }
    ~RunningGame() {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0) close(m_output);
    }
    RunningGame(const RunningGame&) = delete;
    RunningGame& operator=(const RunningGame&) = delete;

    bool Started() const { return m_pid > 0 && m_output >= 0; }
    pid_t Pid() const { return m_pid; }

    // Reads the output until it holds `line`; false when the process ended or
    // took too long first.
    bool WaitFor(const std::string& line) {
        const auto until = std::chrono::steady_clock::now() + kPatience;
        while (m_text.find(line) == std::string::npos) {
            if (!ReadSome(until)) return false;
        }
        return true;
    }

    // Reads the rest of the output and reaps the process.
    EndedProcess Finish() {
        const auto until = std::chrono::steady_clock::now() + kPatience;
        while (ReadSome(until)) {
        }
        EndedProcess ended;
        if (std::chrono::steady_clock::now() >= until) kill(m_pid, SIGKILL);
        waitpid(m_pid, &ended.wait, 0);
        m_pid = -1;
        ended.output = m_text;
        return ended;
    }

private:
    bool ReadSome(std::chrono::steady_clock::time_point until) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd ready{m_output, POLLIN, 0};
        if (poll(&ready, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[4096];
        const ssize_t got = read(m_output, buffer, sizeof buffer);
        if (got <= 0) return false;
        m_text.append(buffer, static_cast<size_t>(got));
        return true;
    }

    pid_t m_pid = -1;
    int m_output = -1;
    std::string m_text;
};

bool TempFolderIn(const std::string& base) {
    for (const auto& entry : std::filesystem::directory_iterator(base)) {
        if (entry.path().filename().string().rfind("fw_ttt_", 0) == 0) return true;
    }
    return false;
}

struct SignalCase {
    const char* name;
    std::vector<int> signals;  // sent back to back once the main loop runs
};

class EndSignalsProcess : public ::testing::TestWithParam<SignalCase> {
protected:
    std::vector<std::string> Variables() const {
        return {"HOME=" + home.Path(),
                "XDG_DATA_HOME=" + home.PathOf("data"),
                "XDG_CONFIG_HOME=" + home.PathOf("config"),
                "TMPDIR=" + temporary.Path(),
                "SDL_VIDEODRIVER=offscreen",
                "ALSOFT_DRIVERS=null",
                "TRV2_VIRTUAL_CLOCK=1"};
    }

    TempFolder home;
    TempFolder temporary{"signal-tmp"};
};

TEST_P(EndSignalsProcess, OneSignalEndsTheGameNormallyASecondAtOnce) {
    const SignalCase& entry = GetParam();
    const std::vector<std::string> variables = Variables();
    RunningGame game(home.Path(), variables);
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(game.WaitFor(kMainLoopLine)) << "the game did not reach its main loop";
    ASSERT_TRUE(TempFolderIn(temporary.Path())) << "the run has its temporary folder";
    for (int number : entry.signals) kill(game.Pid(), number);
    const EndedProcess ended = game.Finish();
    if (entry.signals.size() == 1) {
        ASSERT_TRUE(WIFEXITED(ended.wait)) << "ended by a signal:\n" << ended.output;
        EXPECT_EQ(WEXITSTATUS(ended.wait), 0) << ended.output;
        EXPECT_NE(ended.output.find(std::string(entry.name) + " received: the game ends"), std::string::npos)
            << ended.output;
        EXPECT_FALSE(TempFolderIn(temporary.Path())) << "the temporary folder is removed";
    } else {
        ASSERT_TRUE(WIFSIGNALED(ended.wait)) << "a second signal ends the process at once:\n" << ended.output;
        // Signals pending together arrive in the order of their numbers, not of their sending.
        EXPECT_NE(std::find(entry.signals.begin(), entry.signals.end(), WTERMSIG(ended.wait)), entry.signals.end())
            << WTERMSIG(ended.wait);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, EndSignalsProcess,
                         ::testing::Values(SignalCase{"SIGTERM", {SIGTERM}}, SignalCase{"SIGINT", {SIGINT}},
                                           SignalCase{"SIGHUP", {SIGHUP}},
                                           SignalCase{"SIGTERM then SIGINT", {SIGTERM, SIGINT}}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c != '\0'; ++c) {
                                 if (std::isalnum(static_cast<unsigned char>(*c))) name.push_back(*c);
                             }
                             return name;
                         });

}  // namespace
