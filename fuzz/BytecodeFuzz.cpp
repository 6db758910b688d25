// Feeds arbitrary bytes to the bytecode checker and the decoder as a block of
// code, as a damaged container may hold. Every word position is decoded, runs
// of instructions fused, and the entries bound to handlers: every entry the
// fast loop can go on to must lie inside the decoded form, and nothing is read
// outside the block. A block the checker accepts is then run, when it cannot
// take long: no path of it loops and it repeats no text (a repeat may build a
// text of up to 256 MiB). The tables it may name are small and safe
// (BytecodeFuzzTables.h); errors stop the run instead of ending the process.
#include "BytecodeFuzzTables.h"
#include "code/Bytecode.h"
#include "code/BytecodeChecker.h"
#include "code/Code.h"
#include "code/ErrorState.h"
#include "code/VMDecodedCode.h"
#include "code/VMInterpreter.h"
#include "core/TaggedValue.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Stand-ins for the fast loop's handler addresses, one per handler and one
// per handler that takes a real handed on in a register.
char g_handlerMarks[kDecodedTableSize];

void* const* Handlers() {
    static void* table[kDecodedTableSize];
    for (int i = 0; i < kDecodedTableSize; ++i) table[i] = &g_handlerMarks[i];
    return table;
}

bool Inside(const VMDecodedOp* entry, const VMDecodedOp* first, size_t count) {
    return entry >= first && entry < first + count;
}

bool StartOnce() {
    BytecodeFuzz_RegisterTables();
    VM_Init();
    VM_CatchErrors = true;
    Code_ShowErrorDialogs = false;
    return true;
}

void CheckDecodedForm(VMBuffer* code, size_t size) {
    static void* const* const handlers = Handlers();
    const VMDecodedOp* ops = VM_DecodedCode(code, handlers).Ops();
    const size_t count = size / 4 + 1;
    for (size_t i = 0; i < count; ++i) {
        const VMDecodedOp& op = ops[i];
        if (op.fusedHandler != handlers[op.fused] || op.plainHandler != handlers[op.plain]) std::abort();
        // A handler that takes a handed-on real is one of the table's second part.
        if (op.realInHandler != nullptr && (op.realInHandler < handlers[kDecodedHandlerCount] ||
                                            op.realInHandler > handlers[kDecodedTableSize - 1]))
            std::abort();
        if (op.plain == kDecodedLeave) continue;
        if (!Inside(op.nextOp, ops, count) || !Inside(op.fusedNextOp, ops, count)) std::abort();
        const bool branches = op.plain == kDecodedB || op.plain == kDecodedBranchIf ||
                              op.fused == kDecodedLocalConstCompareBranch || op.fused == kDecodedConstCompareBranch ||
                              op.fused == kDecodedArgumentCountCompareBranch || op.fused == kDecodedLocalStepTest;
        if (branches && !Inside(op.targetOp, ops, count)) std::abort();
        if (op.fused == kDecodedLocalStepTest && !Inside(op.testOp, ops, count)) std::abort();
    }
}

// A mul whose top item may be a text: it repeats the text by the count below.
bool MayRepeatText(const uint8_t* data, size_t size) {
    for (size_t at = 0; at + 4 <= size; at += 4) {
        uint32_t word;
        std::memcpy(&word, data + at, sizeof word);
        if (VM_Opcode(word) == kOpMul && (VM_Type1(word) == kTypeString || VM_Type1(word) == kTypeVariable)) return true;
    }
    return false;
}

// Runs the block; true when an error stopped it.
bool Run(VMBuffer* code) {
    CTaggedValue result = TaggedValue_Undefined();
    VM_ExecuteCode("fuzz", nullptr, nullptr, code, &result, nullptr, nullptr);
    TaggedValue_Release(&result);
    const bool failed = Code_ErrorFlag;
    Code_ErrorFlag = false;
    Code_Error_SetErrorText(nullptr);
    return failed;
}

// The stack around an instruction as the checker reports it: the items the
// instruction leaves alone lie at the bottom of both stacks.
void CheckStackAround(const uint8_t* data, size_t size) {
    const int32_t position = static_cast<int32_t>(size / 2) & ~3;
    const BytecodeStackAround around = Bytecode_StackAround(data, static_cast<int32_t>(size), position);
    if (!around.known) return;
    if (around.untouched > around.before.size() || around.untouched > around.after.size()) std::abort();
    for (size_t i = 0; i < around.untouched; ++i)
        if (around.before[i] != around.after[i]) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = StartOnce();
    (void)started;
    if (size > 65536) return 0;
    // A copy of exactly the input's size: a read beyond it is reported.
    std::vector<uint8_t> bytes(data, data + size);
    VMBuffer code(static_cast<int32_t>(size), bytes.data(), false);
    const BytecodeCheck check = Bytecode_Check(bytes.data(), static_cast<int32_t>(size));
    CheckDecodedForm(&code, size);
    if (!check.accepted) return 0;
    CheckStackAround(bytes.data(), size);
    // A run stopped by an error releases what its stack and frames hold, so
    // leaks are reported for every run.
    if (!check.loops && !MayRepeatText(bytes.data(), size)) Run(&code);
    return 0;
}
