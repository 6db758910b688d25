// Helpers of the code-unit tests (units, events, scripts): a game container
// built in memory, a stand-in compiler that records what it compiled, a check
// of the error text, and a test base that resets the process-wide code state
// around every test.
#pragma once

#include "code/Code.h"
#include "code/CompiledGameBinding.h"
#include "code/ErrorState.h"
#include "code/GameCode.h"
#include "code/RuntimeError.h"
#include "world/GameQuit.h"
#include "world/Room.h"

#include "gtest/gtest.h"

#include <cstring>
#include <string>
#include <vector>

struct CLiveInstance;

// A little-endian game container under construction; offset 0 is never a record.
class ContainerBuilder {
public:
    ContainerBuilder() { Bytes("FORM\0\0\0\0", 8); }
    uint32_t Word(uint32_t value) {
        uint32_t at = Size();
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return at;
    }
    uint32_t Text(const char* text) { return Bytes(text, std::strlen(text) + 1); }
    uint32_t Bytes(const void* data, size_t count) {
        uint32_t at = Size();
        auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + count);
        return at;
    }
    uint32_t Size() const { return static_cast<uint32_t>(bytes.size()); }

    // Words stored little-endian on their own, outside any container (lists of
    // entry offsets, chunk bodies).
    static std::vector<uint8_t> Words(const std::vector<uint32_t>& words) {
        std::vector<uint8_t> stored;
        for (uint32_t word : words) {
            for (int i = 0; i < 4; ++i) stored.push_back(static_cast<uint8_t>(word >> (8 * i)));
        }
        return stored;
    }

    std::vector<uint8_t> bytes;
};

// A stand-in compiler: counts its calls and keeps the name it compiled under;
// the text "broken" fails with a compile error.
struct CompilerRecord {
    int calls = 0;
    std::string name;
};
inline CompilerRecord g_CompilerRecord;

inline bool RecordingCompiler(CCode* code, bool) {
    ++g_CompilerRecord.calls;
    g_CompilerRecord.name = code->name != nullptr ? code->name : "";
    if (code->text != nullptr && std::strcmp(code->text, "broken") == 0) {
        Code_Error_FormatCompile(code, 0, "unexpected symbol");
        return false;
    }
    return true;
}

// Whether Code_ErrorText holds `needle`.
inline ::testing::AssertionResult ErrorTextHas(const char* needle) {
    if (Code_ErrorText == nullptr) return ::testing::AssertionFailure() << "there is no error text";
    if (std::strstr(Code_ErrorText, needle) == nullptr)
        return ::testing::AssertionFailure() << "the error text is: " << Code_ErrorText;
    return ::testing::AssertionSuccess();
}

// No container, bytecode, compiled game or compiler; no error, pending room
// change or quit request.
inline void ResetCodeState() {
    GameCode_SetContainer(nullptr, 0);
    GameCode_ClearBytecodeEntries();
    GameCode_SetLegacyExecution(false);
    CompiledGame_Free();
    Code_SetCompiler(nullptr);
    Code_Error_ResetState();
    New_Room = kNewRoomNone;
    Game_ClearQuitRequest();
    g_CompilerRecord = CompilerRecord{};
}

// Resets the shared code state, and what the suite adds, before and after every
// test; errors are never shown as dialogs.
class CodeStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        Code_ShowErrorDialogs = false;
    }
    void TearDown() override { ResetAll(); }
    virtual void ResetSuiteState() {}

    // Makes the container the game's.
    void UseContainer() { GameCode_SetContainer(container.bytes.data(), container.Size()); }
    const uint8_t* At(uint32_t offset) const { return container.bytes.data() + offset; }

    ContainerBuilder container;
    // Two distinct instances that the code under test only passes on.
    int selfStorage = 0;
    int otherStorage = 0;
    CLiveInstance* self = reinterpret_cast<CLiveInstance*>(&selfStorage);
    CLiveInstance* other = reinterpret_cast<CLiveInstance*>(&otherStorage);

private:
    void ResetAll() {
        ResetCodeState();
        ResetSuiteState();
    }
};
