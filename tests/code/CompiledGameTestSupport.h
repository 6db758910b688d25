// Helpers of the compiled-code bridge tests: captured error reports, a script
// list loaded from a hand-made SCPT chunk, and a compiled-game descriptor that
// the test fills in.
#pragma once

#include "code/CompiledGame.h"
#include "code/CompiledGameBinding.h"
#include "code/ErrorState.h"
#include "code/Script.h"
#include "core/Console.h"
#include "core/ProcessExit.h"
#include "support/CapturingConsole.h"
#include "world/LiveInstance.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

// Keeps fatal errors from ending the test process (the exit statuses are kept)
// and collects everything the error console is given.
class ErrorCapture {
public:
    ErrorCapture() : m_console(g_ErrorConsole) {
        Code_Error_ResetState();
        exitStatuses.clear();
        Process_SetExitHook([](int status) { exitStatuses.push_back(status); });
    }
    ~ErrorCapture() {
        Process_SetExitHook(nullptr);
        Code_Error_ResetState();
    }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    // A fatal report stops later reports until the state is reset.
    void Reset() {
        Code_Error_ResetState();
        m_console.text.clear();
        exitStatuses.clear();
    }
    int Occurrences(const std::string& needle) const {
        int count = 0;
        for (size_t at = m_console.text.find(needle); at != std::string::npos;
             at = m_console.text.find(needle, at + needle.size()))
            ++count;
        return count;
    }
    bool Quiet() const { return m_console.text.empty(); }
    const std::string& Text() const { return m_console.text; }

    static inline std::vector<int> exitStatuses;

private:
    CapturingConsole m_console;
};

// A script list read from a container made in memory: one SCPT entry per name,
// each with its code index. The container stays alive as long as the scripts.
class TestScripts {
public:
    struct Entry {
        const char* name;
        uint32_t codeIndex;
    };

    explicit TestScripts(std::initializer_list<Entry> entries) {
        const uint32_t count = static_cast<uint32_t>(entries.size());
        const uint32_t entriesStart = 8 + 4 * count;  // leading word, count, offsets
        uint32_t namesStart = entriesStart + 8 * count;
        Word(0);  // offset 0 means "none", so the chunk starts at offset 4
        Word(count);
        for (uint32_t i = 0; i < count; ++i) Word(entriesStart + 8 * i);
        for (const Entry& entry : entries) {
            Word(namesStart);
            Word(entry.codeIndex);
            namesStart += static_cast<uint32_t>(std::strlen(entry.name)) + 1;
        }
        for (const Entry& entry : entries) m_bytes.insert(m_bytes.end(), entry.name, entry.name + std::strlen(entry.name) + 1);
        const std::span<const uint8_t> container(m_bytes);
        loaded = Script_Load(container.subspan(4, 4 + 4 * count), container);
    }
    ~TestScripts() { Script_DeleteAll(); }
    TestScripts(const TestScripts&) = delete;
    TestScripts& operator=(const TestScripts&) = delete;

    bool loaded = false;

private:
    void Word(uint32_t value) {
        uint8_t bytes[4];
        std::memcpy(bytes, &value, 4);
        m_bytes.insert(m_bytes.end(), bytes, bytes + 4);
    }
    std::vector<uint8_t> m_bytes;
};

// The descriptor a test wants loaded: CompiledGame_Load copies it in through
// FillFromTestGame.
inline CompiledGameInfo g_TestGame{};

inline void FillFromTestGame(CompiledGameInfo* out) { *out = g_TestGame; }

// Loads g_TestGame as the compiled game and frees it again at scope end, with
// the instance slot count it set put back.
class LoadedTestGame {
public:
    explicit LoadedTestGame(const CompiledGameInfo& game) : m_savedSlotCount(g_InstanceSlotCount) {
        g_TestGame = game;
        loaded = CompiledGame_Load(&FillFromTestGame);
    }
    ~LoadedTestGame() {
        CompiledGame_Free();
        g_TestGame = CompiledGameInfo{};
        g_InstanceSlotCount = m_savedSlotCount;
    }
    LoadedTestGame(const LoadedTestGame&) = delete;
    LoadedTestGame& operator=(const LoadedTestGame&) = delete;

    bool loaded = false;

private:
    int32_t m_savedSlotCount;
};
