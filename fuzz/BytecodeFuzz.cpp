// Feeds arbitrary bytes to the bytecode decoder as a block of code, as a
// damaged container may hold: every word position is decoded, runs of
// instructions fused, and the entries bound to handlers. Every entry the fast
// loop can go on to must lie inside the decoded form, and nothing is read
// outside the block. (The block is not run: the value stack does not carry
// the types of its items, so malformed code can take a number for a text.)
#include "code/Code.h"
#include "code/VMDecodedCode.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

// Stand-ins for the fast loop's handler addresses, one per handler.
char g_handlerMarks[kDecodedHandlerCount];

void* const* Handlers() {
    static void* table[kDecodedHandlerCount];
    for (int i = 0; i < kDecodedHandlerCount; ++i) table[i] = &g_handlerMarks[i];
    return table;
}

bool Inside(const VMDecodedOp* entry, const VMDecodedOp* first, size_t count) {
    return entry >= first && entry < first + count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static void* const* const handlers = Handlers();
    if (size > 65536) return 0;
    // A copy of exactly the input's size: a read beyond it is reported.
    std::vector<uint8_t> bytes(data, data + size);
    VMBuffer code(static_cast<int32_t>(size), bytes.data(), false);
    const VMDecodedOp* ops = VM_DecodedCode(&code, handlers).Ops();
    const size_t count = size / 4 + 1;
    for (size_t i = 0; i < count; ++i) {
        const VMDecodedOp& op = ops[i];
        if (op.fusedHandler != handlers[op.fused] || op.plainHandler != handlers[op.plain]) std::abort();
        if (op.plain == kDecodedLeave) continue;
        if (!Inside(op.nextOp, ops, count) || !Inside(op.fusedNextOp, ops, count)) std::abort();
        const bool branches = op.plain == kDecodedB || op.plain == kDecodedBranchIf ||
                              op.fused == kDecodedLocalConstCompareBranch || op.fused == kDecodedConstCompareBranch;
        if (branches && !Inside(op.targetOp, ops, count)) std::abort();
    }
    return 0;
}
