// Feeds arbitrary bytes to the bytecode interpreter as a block of code, as a
// damaged container may hold: the block is decoded and run, and must end, or be
// stopped with an error, without touching memory outside its code and stack
// and without a leak. A block with a word that branches backwards is skipped:
// it may loop forever, which is no fault.
#include "FuzzConsoles.h"

#include "code/Bytecode.h"
#include "code/Code.h"
#include "code/ErrorState.h"
#include "code/VMInstructions.h"
#include "code/VMInterpreter.h"
#include "code/VMStrings.h"
#include "core/ProcessExit.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

bool StartOnce() {
    Fuzz_SilenceConsoles();
    Code_ShowErrorDialogs = false;
    // A run-time error would end the process.
    Process_SetExitHook([](int) {});
    return true;
}

// Every word position may run as an instruction (a branch may land on an
// operand), so every one is looked at.
bool BranchesBackwards(const std::vector<uint8_t>& bytes) {
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4) {
        uint32_t word;
        std::memcpy(&word, bytes.data() + at, 4);
        const uint8_t opcode = VM_Opcode(word);
        const bool branch = opcode == kOpB || opcode == kOpBt || opcode == kOpBf || opcode == kOpPushEnv ||
                            opcode == kOpPopEnv;
        if (branch && VM_BranchOffset(word) <= 0) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = StartOnce();
    (void)started;
    if (size > 4096) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    if (BranchesBackwards(bytes)) return 0;
    VMBuffer code(static_cast<int32_t>(size), bytes.data(), false);
    CTaggedValue result = TaggedValue_Undefined();
    VM_ExecuteCode("fuzz", nullptr, nullptr, &code, &result, nullptr, nullptr);
    // A second run takes the decoded form kept with the block.
    VM_ExecuteCode("fuzz", nullptr, nullptr, &code, &result, nullptr, nullptr);
    TaggedValue_Release(&result);
    Code_Error_ResetState();
    VMStrings_Reset();
    return 0;
}
