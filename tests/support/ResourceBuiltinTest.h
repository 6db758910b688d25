// The fixture of tests that call the resource built-ins by name over the
// recording device: a fresh built-in table, errors reported without dialogs,
// a save area in a temporary folder, and the normal and error consoles captured.
// A test resets its own resource lists around these steps.
#pragma once

#include "code/BuiltinFunctions.h"
#include "code/ErrorState.h"
#include "core/Console.h"
#include "core/SaveArea.h"
#include "graphics/DrawingTestSupport.h"
#include "support/BuiltinCallByName.h"
#include "support/CapturingConsole.h"
#include "support/TempFolder.h"
#include "world/ResourceFunctions.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

class ResourceBuiltinTest : public DrawingTest {
protected:
    using CapturedText = BasicCapturingConsole<std::string>;

    explicit ResourceBuiltinTest(const char* savesStem) : m_saves(savesStem) {}

    void SetUp() override {
        DrawingTest::SetUp();
        Code_Function_FreeTable();
        Function_Resource_Register();
        Code_ShowErrorDialogs = false;
        Code_Error_ResetState();
        SaveArea_UseFolder(m_saves.Path());
        m_console.emplace(g_NormalConsole);
        m_errors.emplace(g_ErrorConsole);
    }
    void TearDown() override {
        m_errors.reset();
        m_console.reset();
        Code_Function_FreeTable();
        Code_Error_ResetState();
        SaveArea_Reset();
        DrawingTest::TearDown();
    }

    static double Real(const char* name, std::initializer_list<CallArg> args) { return CallBuiltinReal(name, args); }

    std::string SavePath(const char* name) const { return (std::filesystem::path(m_saves.Path()) / name).string(); }
    std::vector<uint8_t> SavedFile(const char* name) const {
        std::ifstream in(std::filesystem::path(m_saves.Path()) / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    TempFolder m_saves;
    std::optional<CapturedText> m_console;
    std::optional<CapturedText> m_errors;
};
