// A small runner for script texts in tests: the built-in tables, a capture of
// show_debug_message, and a room with instances of a few objects, reset around
// every test. Programs run as scripts through either interpreter.
#pragma once

#include "code/BuiltinFunctions.h"
#include "code/Code.h"
#include "code/Constants.h"
#include "code/ErrorState.h"
#include "code/GameCode.h"
#include "code/MathFunctions.h"
#include "code/RuntimeError.h"
#include "code/Script.h"
#include "code/ScriptArguments.h"
#include "code/ScriptCompiler.h"
#include "code/VMInterpreter.h"
#include "code/VMStrings.h"
#include "code/VariableNames.h"
#include "core/ProcessExit.h"
#include "core/TaggedValue.h"
#include "gtest/gtest.h"
#include "world/BuiltinVariables.h"
#include "world/GameQuit.h"
#include "world/InstanceLifecycle.h"
#include "world/LiveInstance.h"
#include "world/ObjectType.h"
#include "world/PendingLists.h"
#include "world/Room.h"
#include "world/VariableAccess.h"

#include <cstdlib>
#include <string>
#include <vector>

// Compiles script texts and runs them through the bytecode or the tree interpreter, handing back
// printed lines, result and errors as one value. SetUp clears the global state, registers
// constants and built-ins and puts a self instance into the fixture's own room; a test then adds
// scripts or instances and calls Run. Printed text and the count of fatal exits travel through
// globals, because the registered built-in and the exit hook have no access to the fixture.
// TearDown deletes the instances before the object types and puts the saved room and slot count
// back.
enum class Interpreter { kBytecode, kTree };

inline const char* InterpreterName(Interpreter interpreter) {
    return interpreter == Interpreter::kBytecode ? "bytecode" : "tree";
}

// What show_debug_message printed, one line per call.
inline std::string g_ScriptOutput;

// The appender allocates the buffer and leaves position one past the last byte written, so the
// length is their difference. The buffer is freed here after copying; if nothing was allocated the
// text is empty.
inline std::string DisplayText(const CTaggedValue& value) {
    char* buffer = nullptr;
    char* position = nullptr;
    int32_t capacity = 0;
    TaggedValue_AppendText(&position, &buffer, &capacity, &value);
    std::string text = buffer != nullptr ? std::string(buffer, static_cast<size_t>(position - buffer)) : "";
    MemoryManager_FreeBlock(buffer);
    return text;
}

// Only the first argument is printed; a call without arguments adds no line.
inline void CaptureDebugMessage(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc,
                                CTaggedValue* args) {
    if (argc >= 1) g_ScriptOutput += DisplayText(args[0]) + "\n";
    TaggedValue_Release(&result);
}

// The outcome of one run: the printed lines, then the result when there is one.
struct ScriptRun {
    // Stays false when any script of the run fails to compile; nothing is executed then.
    bool compiled = false;
    bool ran = false;
    std::string output;
    std::string error;  // the compile or run error text
    int exits = 0;      // fatal errors that would have ended the process
};

// Raised by the exit hook, zeroed at the start of each Run and copied into ScriptRun::exits.
inline int g_ScriptExits = 0;

class ScriptRunTest : public ::testing::Test {
protected:
    static constexpr int kObjectA = 1;
    static constexpr int kObjectB = 2;  // child of A
    static constexpr int kObjectSelf = 3;
    static constexpr int kSelfId = 100000;
    static constexpr int kObjectBig = 40000;  // an index beyond the instruction word's 16 bits

    // Reset comes first because it frees the function, constant and variable tables that the
    // following calls fill again.
    void SetUp() override {
        Reset();
        Code_ShowErrorDialogs = false;
        Process_SetExitHook([](int) { ++g_ScriptExits; });
        Code_Constant_RegisterAll();
        Variable_BuiltIn_RegisterAll();
        Variable_InitGlobals();
        InitMathFunctions();
        Code_Function_Register("show_debug_message", &CaptureDebugMessage, 1);
        Code_StartInterpreters();
        m_savedRoom = Run_Room;
        m_savedSlotCount = g_InstanceSlotCount;
        g_InstanceSlotCount = 0;
        Object_InitMap();
        for (int index : {kObjectA, kObjectB, kObjectSelf, kObjectBig}) {
            auto* object = new CObjectType(index);
            if (index == kObjectB) object->parent_index = kObjectA;
            Object_Insert(object);
        }
        // Runs after all four types are in the map, so B's parent_index of 1 can be resolved.
        Object_LinkParents();
        ObjectChangeList.Reset();
        Run_Room = &m_room;
        m_self = Add(kSelfId, kObjectSelf, 0);
    }

    void TearDown() override {
        ObjectChangeList.Reset();
        // Each instance leaves the active chain before the id map deletes it, so the room keeps no
        // pointer to a deleted instance.
        for (CLiveInstance* instance : m_instances) {
            m_room.active.Remove(instance);
            InstanceMap_Delete(instance->id, ContainerDisposal::DeleteObject);
        }
        Object_FreeAll();
        Run_Room = m_savedRoom;
        g_InstanceSlotCount = m_savedSlotCount;
        Process_SetExitHook(nullptr);
        Reset();
    }

    // An instance of the object in the room's active chain and the id map.
    CLiveInstance* Add(int id, int objectIndex, float depth) {
        // The id map deletes the instance in TearDown; m_instances only remembers which ones to
        // remove.
        auto* instance = new CLiveInstance(0, 0, id, objectIndex, true);
        instance->depth = depth;
        m_room.active.Insert(instance);
        InstanceMap_Insert(id, instance);
        m_instances.push_back(instance);
        return instance;
    }

    // Adds scripts (name, text) that programs may call; compiled with the program.
    void AddScript(const char* name, const char* text) { m_scripts.emplace_back(name, text); }

    // Compiles the text as a script named "main" and runs it with the arguments.
    ScriptRun Run(Interpreter interpreter, const std::string& text, std::vector<CTaggedValue> arguments = {},
                  bool showDialogs = false) {
        ScriptRun run;
        g_ScriptOutput.clear();
        g_ScriptExits = 0;
        Code_Error_ResetState();
        Code_ShowErrorDialogs = showDialogs;
        GameCode_SetLegacyExecution(interpreter == Interpreter::kTree);
        // Scripts of an earlier Run are dropped and all texts compiled anew, so one test can run
        // the same program through both interpreters.
        Script_DeleteAll();
        const int32_t index = Script_AddFromText("main", text.c_str());
        // Every script is added before the first one is compiled, so "main" can name scripts that
        // come after it.
        for (const auto& [name, body] : m_scripts) Script_AddFromText(name.c_str(), body.c_str());
        for (int32_t i = 0; i < Script_Count(); ++i) {
            if (!Script_GetByIndex(i)->Compile()) {
                run.error = Code_ErrorText != nullptr ? Code_ErrorText : "";
                // Run takes over the argument values and releases them on this early return as
                // well as at the end.
                for (CTaggedValue& value : arguments) TaggedValue_Release(&value);
                return run;
            }
        }
        run.compiled = true;
        // The row only points into the vector's storage, so arguments must not change until the
        // script has returned.
        const CArrayRow row{static_cast<int32_t>(arguments.size()), arguments.data()};
        CTaggedValue result = TaggedValue_Undefined();
        run.ran = Script_RunWithArgs(index, m_self, m_self, row.length, &result, &row);
        run.output = g_ScriptOutput;
        // A returned value becomes the last output line, after the printed ones.
        if (run.ran && result.Kind() != KIND_UNDEFINED) run.output += DisplayText(result) + "\n";
        TaggedValue_Release(&result);
        for (CTaggedValue& value : arguments) TaggedValue_Release(&value);
        run.exits = g_ScriptExits;
        if (!run.ran && Code_ErrorText != nullptr) run.error = Code_ErrorText;
        // With a fatal exit the last reported text replaces Code_ErrorText, even if the script
        // call returned true.
        if (run.exits > 0 && Code_Error_LastText() != nullptr) run.error = Code_Error_LastText();
        return run;
    }

    CLiveInstance* m_self = nullptr;

private:
    // Called at both ends of a test, so that it neither inherits nor leaves behind scripts, tables
    // or arguments.
    static void Reset() {
        Script_DeleteAll();
        GameCode_SetContainer(nullptr, 0);
        GameCode_ClearBytecodeEntries();
        GameCode_SetLegacyExecution(false);
        Code_SetCompiler(nullptr);
        Code_Error_ResetState();
        Code_Function_FreeTable();
        Code_Constant_FreeAll();
        Variable_Shutdown();
        Code_Variable_ResetForTests();
        VMStrings_Reset();
        VM_FreeEnvStack();
        New_Room = kNewRoomNone;
        Game_ClearQuitRequest();
        for (int32_t i = 0; i < kScriptArgumentSlots; ++i) TaggedValue_Release(&g_ScriptArguments[i]);
        ScriptArguments_SetCount(0);
    }

    CRoom m_room;
    CRoom* m_savedRoom = nullptr;
    int32_t m_savedSlotCount = 0;
    std::vector<CLiveInstance*> m_instances;
    std::vector<std::pair<std::string, std::string>> m_scripts;
};

inline CTaggedValue StringValue(const char* text) {
    // The value holds its own copy of the text; passed to Run, it is released there.
    CTaggedValue value{};
    value.kind = KIND_STRING;
    value.str = VM_CopyString(text);
    return value;
}
