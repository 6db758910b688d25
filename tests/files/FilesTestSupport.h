// A sandbox for the file built-ins: a game folder (the current folder), a save
// area and an outside folder under one temporary root; the file family
// registered; errors and console lines captured.
#pragma once

#include "code/BuiltinFunctions.h"
#include "code/ErrorState.h"
#include "code/RuntimeError.h"
#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "core/ProcessExit.h"
#include "core/SaveArea.h"
#include "core/TaggedValue.h"
#include "files/FileFunctions.h"
#include "support/BuiltinCallByName.h"
#include "support/CapturingConsole.h"
#include "support/TempFolder.h"

#include "gtest/gtest.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

// The result of a call, released with the test's scope.
struct FileResult {
    CTaggedValue v = TaggedValue_Undefined();
    FileResult() = default;
    FileResult(const FileResult&) = delete;
    FileResult& operator=(const FileResult&) = delete;
    // The moved-from result is set back to undefined, so of the two destructors only one releases
    // the value. Copying is deleted for the same reason: two owners would release one value twice.
    FileResult(FileResult&& other) noexcept : v(other.v) { other.v = TaggedValue_Undefined(); }
    ~FileResult() { TaggedValue_Release(&v); }
    // A result of another kind comes back as -12345, so a wrong kind fails the comparison and
    // doesn't pass as a zero.
    double Real() const { return v.Kind() == KIND_REAL ? v.real : -12345.0; }
    std::string Text() const { return v.Kind() == KIND_STRING && v.str != nullptr ? v.str : "<not a text>"; }
};

class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The current folder belongs to the whole process, so it is kept here for TearDown to
        // restore.
        m_previous = std::filesystem::current_path().string();
        for (const char* folder : {"game", "save", "outside"}) std::filesystem::create_directories(root.PathOf(folder));
        Code_Function_FreeTable();
        InitFileFunctions();
        Code_Error_ResetState();
        Code_ShowErrorDialogs = false;
        // The hook records the status, which lets a test run on after a fatal error. The lambda
        // captures nothing, hence the static member it writes to.
        Process_SetExitHook([](int status) { s_exitStatus = status; });
        s_exitStatus.reset();
        SaveArea_Reset();
        SaveArea_UseFolder(Save(""));
        GameFiles_Reset();
        GameFiles_SetFolders(Game("").c_str(), (Game("") + "/").c_str());
        std::filesystem::current_path(Game(""));
        SavePrePend();
        normal.text.clear();
    }

    void TearDown() override {
        FileFunctions_CloseAll();
        Builtin_SetBeingCalled(-1);
        Code_Function_FreeTable();
        Code_Error_ResetState();
        Process_SetExitHook(nullptr);
        // The root is destroyed only after TearDown, so the process has to leave the game folder
        // first.
        std::filesystem::current_path(m_previous);
        GameFiles_Reset();
        SaveArea_Reset();
    }

    FileResult Call(const char* name, std::initializer_list<CallArg> arguments) {
        FileResult result;
        // The result starts as 77, so a built-in that leaves its result untouched can be told from
        // one that returns 0.
        result.v = TaggedValue_Real(77.0);
        CallBuiltinByName(name, arguments, result.v);
        return result;
    }

    // An empty name gives the folder itself, without a trailing slash.
    std::string Game(const std::string& name) const { return root.PathOf("game") + (name.empty() ? "" : "/" + name); }
    std::string Save(const std::string& name) const { return root.PathOf("save") + (name.empty() ? "" : "/" + name); }
    std::string Outside(const std::string& name) const { return root.PathOf("outside") + "/" + name; }

    static void WriteFile(const std::string& path, const std::string& bytes) {
        // An output stream makes no folders, so the parents are made first. Binary mode then keeps
        // line ends exactly as given.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary);
        out << bytes;
    }
    // A missing file gives no value, which keeps it apart from an empty file.
    static std::optional<std::string> ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Taking the text also clears it, so each check sees only the errors reported since the last
    // one.
    std::string TakeErrors() {
        std::string text = errors.text;
        errors.text.clear();
        return text;
    }

    TempFolder root{"files"};
    CapturingConsole normal{g_NormalConsole};
    CapturingConsole errors{g_ErrorConsole};
    static inline std::optional<int> s_exitStatus;

private:
    std::string m_previous;
};
