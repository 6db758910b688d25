// What the buffer built-in tests share: a fixture that registers the buffer
// family in a fresh function table, points the save area and the working folder
// at fresh temporary folders, captures both consoles, keeps fatal errors from
// ending the process, and afterwards empties every table it touched and checks
// that nothing leaked; calls by name; and file helpers.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "code/ErrorState.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/ProcessExit.h"
#include "core/TaggedValue.h"
#include "ds/AsyncRequests.h"
#include "ds/BufferAsync.h"
#include "ds/BufferFunctions.h"
#include "ds/BufferHandles.h"
#include "ds/DsMap.h"
#include "core/GameFiles.h"
#include "core/SaveArea.h"
#include "gtest/gtest.h"
#include "support/BuiltinCallByName.h"
#include "support/CapturingConsole.h"

namespace buffer_builtin_test {

using BufArg = CallArg;

// A result owned by the test.
struct BufResult {
    CTaggedValue v = TaggedValue_Undefined();
    BufResult() = default;
    // The moved-from result becomes undefined, so its destructor does not release the string that
    // the new owner now holds.
    BufResult(BufResult&& other) noexcept : v(other.v) { other.v = TaggedValue_Undefined(); }
    // A copy would hold the same string pointer, and both destructors would release it.
    BufResult(const BufResult&) = delete;
    BufResult& operator=(const BufResult&) = delete;
    ~BufResult() { TaggedValue_Release(&v); }

    bool IsReal(double expected) const { return v.kind == KIND_REAL && v.real == expected; }
    double Real() const {
        // The check does not stop the caller: with another kind the failure is recorded and
        // whatever v.real holds is still returned.
        EXPECT_EQ(v.kind, static_cast<uint32_t>(KIND_REAL));
        return v.real;
    }
    int32_t Handle() const { return static_cast<int32_t>(Real()); }
    std::optional<std::string> Text() const {
        if (v.Kind() != KIND_STRING || v.str == nullptr) return std::nullopt;
        return std::string(v.str);
    }
};

// A missing buffer and an empty one both give an empty vector, so a test that must tell them apart
// checks Buffer_Get itself.
inline std::vector<uint8_t> BytesOf(const IBuffer* buffer) {
    if (buffer == nullptr || buffer->Size() == 0) return {};
    return std::vector<uint8_t>(buffer->Data(), buffer->Data() + buffer->Size());
}

// The terminating zero is left out, so "hello" gives 5 bytes. Text with a zero inside would be cut
// there.
inline std::vector<uint8_t> Bytes(const char* text) {
    return std::vector<uint8_t>(text, text + std::strlen(text));
}

// Gives nullopt when the file cannot be opened and an empty vector when it is there but empty;
// tests rely on that difference.
inline std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces an existing file. The folder must already exist, and a failed write is not reported.
inline void WriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Returns the unique name that mkdtemp writes into the pattern, or an empty string on failure,
// which SetUp asserts against.
inline std::string MakeTemporaryFolder(const char* stem) {
    std::string pattern = std::string("/tmp/") + stem + "-XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

inline void RemoveTree(const std::string& path) {
    if (path.empty()) return;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            // Following these two entries would visit the same folder without end or climb out of
            // the tree.
            if (name == "." || name == "..") continue;
            const std::string child = path + "/" + name;
            struct stat info;
            // lstat does not follow links, so a link to a folder is unlinked like a file and what
            // it points to stays untouched.
            if (lstat(child.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
                RemoveTree(child);
            } else {
                unlink(child.c_str());
            }
        }
        closedir(dir);
    }
    // rmdir takes only an empty folder, so it comes after the entries are gone.
    rmdir(path.c_str());
}

class BufferBuiltinFixture : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, but gtest still runs TearDown, which therefore
    // has to cope with a half-finished setup such as consoles that were never captured.
    void SetUp() override {
        m_saveArea = MakeTemporaryFolder("trv2-bufsave");
        m_gameFolder = MakeTemporaryFolder("trv2-bufgame");
        char previous[4096];
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        m_previousFolder = previous;
        // Taken once the fixture's own texts exist: they live until after the check.
        m_blocksAtStart = MemoryManager_LiveBlocks();
        Code_Function_FreeTable();
        RegisterBufferFunctions();
        Code_Error_ResetState();
        Code_ShowErrorDialogs = false;
        // The hook captures nothing and can reach the status only because s_exitStatus is static.
        Process_SetExitHook([](int status) { s_exitStatus = status; });
        s_exitStatus.reset();
        // Both names are checked before they are used, so the save area and the working folder are
        // never pointed at an empty path.
        ASSERT_FALSE(m_saveArea.empty());
        ASSERT_FALSE(m_gameFolder.empty());
        SaveArea_UseFolder(m_saveArea);
        ASSERT_EQ(chdir(m_gameFolder.c_str()), 0);
        m_errors.emplace(g_ErrorConsole);
        m_output.emplace(g_NormalConsole);
    }

    // Everything the test may have left behind is released first, and the block count is compared
    // last, since anything still held at that point counts as a leak.
    void TearDown() override {
        m_output.reset();
        m_errors.reset();
        RequestList_FreeAll();
        AsyncRequests_ResetIds();
        BufferAsync_Reset();
        Buffer_FreeAll();
        DsMap_ResetForTests();
        GameFiles_ForgetSaveFolders();
        Builtin_SetBeingCalled(-1);
        Code_Function_FreeTable();
        Code_Error_ResetState();
        Process_SetExitHook(nullptr);
        // The process leaves the game folder before that folder is deleted.
        EXPECT_EQ(chdir(m_previousFolder.c_str()), 0);
        SaveArea_Reset();
        RemoveTree(m_saveArea);
        RemoveTree(m_gameFolder);
        EXPECT_EQ(MemoryManager_LiveBlocks(), m_blocksAtStart) << "blocks leaked by the test";
    }

    // The result starts as the real 77: every built-in sets its result first.
    BufResult Call(const char* name, std::span<const BufArg> arguments) {
        BufResult result;
        // The tests compare with values such as -1, 0 and 1, so a built-in that left its result
        // alone would be noticed.
        result.v = TaggedValue_Real(77.0);
        CallBuiltinByName(name, arguments, result.v);
        return result;
    }
    // Lets tests write arguments in braces. The span only points at the list's array, which lives
    // until the call is over.
    BufResult Call(const char* name, std::initializer_list<BufArg> arguments) {
        return Call(name, std::span<const BufArg>(arguments.begin(), arguments.size()));
    }

    int32_t Create(int32_t size, int32_t kind, int32_t alignment) {
        return Call("buffer_create", {size, kind, alignment}).Handle();
    }

    // A buffer of the kind holding exactly these bytes.
    int32_t CreateHolding(const std::vector<uint8_t>& bytes, int32_t kind = eBuffer_Fixed) {
        const int32_t handle = Create(static_cast<int32_t>(bytes.size()), kind, 1);
        // The bytes go straight into the buffer's memory without a write built-in. The looked-up
        // pointer is not checked, so the creation must have succeeded.
        std::memcpy(Buffer_Get(handle)->Data(), bytes.data(), bytes.size());
        return handle;
    }

    // Everything the error console received since the last call.
    std::string TakeErrors() {
        std::string text = m_errors->text;
        m_errors->text.clear();
        return text;
    }
    // Does the same for the normal console; taking the text empties it, so each check sees only
    // newer output.
    std::string TakeOutput() {
        std::string text = m_output->text;
        m_output->text.clear();
        return text;
    }

    // After a fatal error the error state is set to abort; a fresh state lets
    // later reports through again.
    static void ForgetFatalError() {
        Code_Error_ResetState();
        // Dialogs are switched off after the reset, in the same order as in SetUp.
        Code_ShowErrorDialogs = false;
        s_exitStatus.reset();
    }

    std::string SavePath(const std::string& relative) const { return m_saveArea + "/" + relative; }
    std::string GamePath(const std::string& relative) const { return m_gameFolder + "/" + relative; }

    // Holds the status of a fatal error instead of letting the process end. Being static it
    // outlives a single test, so SetUp clears it.
    static inline std::optional<int> s_exitStatus;
    std::string m_saveArea;
    std::string m_gameFolder;

private:
    int64_t m_blocksAtStart = 0;
    std::string m_previousFolder;
    // The optionals let capturing begin at the end of SetUp and stop at the start of TearDown, in
    // reverse order, rather than last as long as the fixture object.
    std::optional<CapturingConsole> m_errors;
    std::optional<CapturingConsole> m_output;
};

}  // namespace buffer_builtin_test
