// Watch expressions: the tool compiles each one into bytecode for this
// interpreter and sends it with the names its operands need; the runner fixes
// the operands up, checks the code like any other bytecode and runs it for the
// stopped code's instances (or a watch instance of its own when nothing is
// stopped). Code that is refused or fails evaluates to "Unable to evaluate".
#include "code/BuiltinFunctions.h"
#include "code/BytecodeChecker.h"
#include "code/Code.h"
#include "code/ErrorState.h"
#include "code/VMInterpreter.h"
#include "code/VMStrings.h"
#include "code/VariableNames.h"
#include "core/TaggedValue.h"
#include "world/DebuggerCommands.h"
#include "world/DebuggerRecords.h"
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

// One watch request: its bytecode with the operands fixed up, or false when
// the request ran out.
bool ReadWatch(DebugRequest& request, std::vector<uint8_t>* code) {
    request.String();  // the expression's text: neither run nor sent back
    const uint32_t size = request.U32();
    if (request.Failed() || size > static_cast<uint32_t>(request.Left())) return false;
    code->assign(size, 0);
    request.Bytes(code->data(), size);
    const uint32_t variables = request.U32();
    for (uint32_t i = 0; i < variables && !request.Failed(); ++i) {
        const uint32_t id = static_cast<uint32_t>(Code_Variable_GetId(request.String().c_str()));
        ReadOffsets(request, [&](int64_t offset) {
            if (uint8_t* at = WordInside(*code, offset + 4)) {
                WriteWord(at, (ReadWord(at) & ~kVariableIdBits) | (id & kVariableIdBits));
            }
        });
    }
    const uint32_t functions = request.U32();
    for (uint32_t i = 0; i < functions && !request.Failed(); ++i) {
        int32_t id = -1;
        if (!Code_Function_Lookup(request.String().c_str(), &id)) id = -1;
        ReadOffsets(request, [&](int64_t offset) {
            if (uint8_t* at = WordInside(*code, offset + 4)) WriteWord(at, static_cast<uint32_t>(id));
        });
    }
    // The watch's own strings: this interpreter keeps no separate table for
    // them, so the code that pushes them is refused by the check below.
    const uint32_t strings = request.U32();
    for (uint32_t i = 0; i < strings && !request.Failed(); ++i) request.String();
    ReadOffsets(request, [&](int64_t offset) {
        if (WordInside(*code, offset) == nullptr) return;
        if (uint8_t* at = WordInside(*code, offset - 4)) WriteWord(at, kDebugStringPush);
    });
    return !request.Failed();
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
    const VM_Context* stopped = VM_CurrentContext();
    CLiveInstance* self = stopped != nullptr ? stopped->self : WatchInstance();
    CLiveInstance* other = stopped != nullptr ? stopped->other : WatchInstance();
    VMBuffer block(size, code, false);
    VM_ExecuteCode("watch", self, other, &block, result, nullptr, nullptr);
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
        std::vector<uint8_t> code;
        if (request.Failed() || !ReadWatch(request, &code)) break;
        CTaggedValue result = TaggedValue_Real(0.0);
        Debug_EvaluateWatch(code.data(), static_cast<int32_t>(code.size()), &result);
        reply.U32(id);
        Debug_WriteValue(reply, result);
        TaggedValue_Release(&result);
    }
}

void Debug_ForgetWatchInstance() {
    delete g_WatchInstance;
    g_WatchInstance = nullptr;
}
