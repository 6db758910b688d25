// Watch expressions: the tool compiles each one into bytecode for this
// interpreter and sends it with the names its operands need and the texts it
// pushes; the runner fixes the operands up, checks the code like any other
// bytecode and runs it for the stopped code's instances and locals (or a watch
// instance of its own and a pooled locals list when nothing is stopped). Code
// that is refused or fails evaluates to "Unable to evaluate".
#include "code/BuiltinFunctions.h"
#include "code/BytecodeChecker.h"
#include "code/Code.h"
#include "code/ErrorState.h"
#include "code/VMInterpreter.h"
#include "code/VMStrings.h"
#include "code/VariableList.h"
#include "code/VariableNames.h"
#include "core/TaggedValue.h"
#include "debugger/internal/DebuggerCommands.h"
#include "debugger/internal/DebuggerRecords.h"
#include "world/LiveInstance.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kVariableIdBits = (1u << 29) - 1;
constexpr uint32_t kDebugStringPush = 0xC0070000u;
constexpr char kUnableToEvaluate[] = "Unable to evaluate";

CLiveInstance* g_WatchInstance = nullptr;

CLiveInstance* WatchInstance() {
    if (g_WatchInstance == nullptr) g_WatchInstance = new CLiveInstance(0, 0, 0, 0, false);
    return g_WatchInstance;
}

// The word at `at`, when all four of its bytes lie inside the code.
uint8_t* WordInside(std::vector<uint8_t>& code, int64_t at) {
    if (at < 0 || at + 4 > static_cast<int64_t>(code.size())) return nullptr;
    return code.data() + at;
}

uint32_t ReadWord(const uint8_t* at) {
    uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

void WriteWord(uint8_t* at, uint32_t word) { std::memcpy(at, &word, sizeof word); }

// u32 j, then j offsets: each names the instruction whose operand gets `fix`.
template <class Fix>
void ReadOffsets(DebugRequest& request, Fix fix) {
    const uint32_t count = request.U32();
    for (uint32_t i = 0; i < count && !request.Failed(); ++i) {
        const uint32_t offset = request.U32();
        if (!request.Failed()) fix(static_cast<int64_t>(offset));
    }
}

// What one watch brought: its bytecode with the operands fixed up and the
// texts its pushes of data type 7 name.
struct ReceivedWatch {
    std::vector<uint8_t> code;
    std::vector<std::string> strings;
    std::vector<const char*> table;  // the strings' texts, in order
};

// One watch request, or false when the request ran out.
bool ReadWatch(DebugRequest& request, ReceivedWatch* watch) {
    std::vector<uint8_t>& code = watch->code;
    request.String();  // the expression's text: neither run nor sent back
    const uint32_t size = request.U32();
    if (request.Failed() || size > static_cast<uint32_t>(request.Left())) return false;
    code.assign(size, 0);
    request.Bytes(code.data(), size);
    const uint32_t variables = request.U32();
    for (uint32_t i = 0; i < variables && !request.Failed(); ++i) {
        const uint32_t id = static_cast<uint32_t>(Code_Variable_GetId(request.String().c_str()));
        ReadOffsets(request, [&](int64_t offset) {
            if (uint8_t* at = WordInside(code, offset + 4)) {
                WriteWord(at, (ReadWord(at) & ~kVariableIdBits) | (id & kVariableIdBits));
            }
        });
    }
    const uint32_t functions = request.U32();
    for (uint32_t i = 0; i < functions && !request.Failed(); ++i) {
        int32_t id = -1;
        if (!Code_Function_Lookup(request.String().c_str(), &id)) id = -1;
        ReadOffsets(request, [&](int64_t offset) {
            if (uint8_t* at = WordInside(code, offset + 4)) WriteWord(at, static_cast<uint32_t>(id));
        });
    }
    const uint32_t strings = request.U32();
    for (uint32_t i = 0; i < strings && !request.Failed(); ++i) watch->strings.push_back(request.String());
    // Each offset names the operand of a push that reads the watch's strings:
    // the word before it becomes that push.
    ReadOffsets(request, [&](int64_t offset) {
        if (WordInside(code, offset) == nullptr) return;
        if (uint8_t* at = WordInside(code, offset - 4)) WriteWord(at, kDebugStringPush);
    });
    if (request.Failed()) return false;
    for (const std::string& text : watch->strings) watch->table.push_back(text.c_str());
    return true;
}

void SetText(CTaggedValue* result, const char* text) {
    TaggedValue_Release(result);
    result->kind = KIND_STRING;
    result->str = VM_CopyString(text);
}

}  // namespace

void Debug_EvaluateWatch(uint8_t* code, int32_t size, CTaggedValue* result) {
    TaggedValue_Release(result);
    *result = TaggedValue_Real(0.0);
    if (size <= 0 || !Bytecode_Check(code, size).accepted) {
        SetText(result, kUnableToEvaluate);
        return;
    }
    const bool caught = VM_CatchErrors;
    const bool dialogs = Code_ShowErrorDialogs;
    VM_CatchErrors = true;
    Code_ShowErrorDialogs = false;
    Code_ErrorFlag = false;
    // Stopped (or running) code lends its instances and locals; otherwise the
    // watch instance serves and the interpreter lends a pooled list.
    const VM_Context* stopped = VM_CurrentContext();
    CLiveInstance* self = stopped != nullptr ? stopped->self : WatchInstance();
    CLiveInstance* other = stopped != nullptr ? stopped->other : WatchInstance();
    CVariableList* locals = stopped != nullptr ? VM_RunningLocals(stopped) : nullptr;
    VMBuffer block(size, code, false);
    VM_ExecuteCodeWithLocals("watch", self, other, &block, result, locals);
    if (Code_ErrorFlag) SetText(result, kUnableToEvaluate);
    Code_ErrorFlag = false;
    VM_CatchErrors = caught;
    Code_ShowErrorDialogs = dialogs;
}

void Debug_CmdWatches(DebugRequest& request, DebugReply& reply) {
    const uint32_t count = request.U32();
    reply.U32(count);
    for (uint32_t i = 0; i < count && !ReplyFull(reply); ++i) {
        const uint32_t id = request.U32();
        ReceivedWatch watch;
        if (request.Failed() || !ReadWatch(request, &watch)) break;
        CTaggedValue result = TaggedValue_Real(0.0);
        VMStrings_SetWatchTable(watch.table.data(), static_cast<int32_t>(watch.table.size()));
        Debug_EvaluateWatch(watch.code.data(), static_cast<int32_t>(watch.code.size()), &result);
        VMStrings_SetWatchTable(nullptr, 0);
        reply.U32(id);
        Debug_WriteValue(reply, result);
        TaggedValue_Release(&result);
    }
}

void Debug_ForgetWatchInstance() {
    delete g_WatchInstance;
    g_WatchInstance = nullptr;
}
