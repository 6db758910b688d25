// Helpers of the start-up tests: temporary folders, environment variables set
// for one test, a console that captures without touching the memory manager (so
// that the manager's totals measure the runner alone), the fixture game's
// container packed through the packer library, and runs of the runner's main
// routine in-process or of trv2 as a subprocess.
#pragma once

#include "FixtureGameUnits.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "gtest/gtest.h"
#include "packer/ContainerPacker.h"
#include "packer/Manifest.h"
#include "support/CapturingConsole.h"
#include "support/TempFolder.h"
#include "app/ProcessEntry.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

// Storage outside the memory manager.
template <class T>
struct UnmanagedAllocator {
    using value_type = T;
    UnmanagedAllocator() = default;
    template <class U>
    UnmanagedAllocator(const UnmanagedAllocator<U>&) {}
    T* allocate(size_t count) {
        void* p = std::malloc(count * sizeof(T));
        if (p == nullptr) std::abort();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) { std::free(p); }
    template <class U>
    bool operator==(const UnmanagedAllocator<U>&) const {
        return true;
    }
};
using UnmanagedText = std::basic_string<char, std::char_traits<char>, UnmanagedAllocator<char>>;

// Stands in a console slot until destroyed and keeps everything written to it,
// outside the memory manager.
class UnmanagedCapture : public BasicCapturingConsole<UnmanagedText> {
public:
    explicit UnmanagedCapture(tagIConsole*& slot) : BasicCapturingConsole(slot) { text.reserve(1 << 16); }

    std::string Text() const { return std::string(text.begin(), text.end()); }
    bool Says(const std::string& part) const { return Text().find(part) != std::string::npos; }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::string line;
        for (char c : text) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line.push_back(c);
            }
        }
        if (!line.empty()) lines.push_back(line);
        return lines;
    }
};

// An environment variable set (or unset, for nullopt) until destroyed.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (m_old) {
            setenv(m_name.c_str(), m_old->c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    std::optional<std::string> m_old;
};

// The fixture game's container, packed from its manifest with the packer library.
inline std::vector<uint8_t> PackFixtureGame() {
    packer::Manifest manifest;
    std::string error;
    EXPECT_TRUE(packer::Manifest_Load(std::string(TRV2_FIXTURE_GAME_DIR) + "/manifest.json", "", &manifest, &error))
        << error;
    std::vector<uint8_t> container;
    EXPECT_TRUE(packer::Packer_Build(manifest.game, &container, &error)) << error;
    return container;
}

// The process arguments of a run: the executable's name, then `arguments`.
class RunnerArguments {
public:
    explicit RunnerArguments(std::vector<std::string> arguments) : m_tokens(std::move(arguments)) {
        m_tokens.insert(m_tokens.begin(), "trv2");
        for (const std::string& token : m_tokens) m_argv.push_back(token.c_str());
    }
    int Count() const { return static_cast<int>(m_argv.size()); }
    const char* const* Argv() const { return m_argv.data(); }

private:
    std::vector<std::string> m_tokens;
    std::vector<const char*> m_argv;
};

struct SubprocessResult {
    int status = -1;
    std::string output;  // standard output and standard error together
};

// Runs a shell command line and collects its output and exit status.
inline SubprocessResult RunCommand(const std::string& command) {
    SubprocessResult result;
    std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    size_t read = 0;
    while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, read);
    const int wait = pclose(pipe);
    result.status = WIFEXITED(wait) ? WEXITSTATUS(wait) : -1;
    return result;
}

// A path inside single quotes for the shell.
inline std::string ShellQuoted(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted.push_back(c);
        }
    }
    return quoted + "'";
}
