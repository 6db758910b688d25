// Breakpoints written into bytecode, the step modes, the paused loop that keeps
// the link answering while code is stopped, and the interpreter's hooks.
#include "code/BytecodeListing.h"
#include "code/Code.h"
#include "code/Profiler.h"
#include "code/Script.h"
#include "code/VMDebugHooks.h"
#include "code/VMInterpreter.h"
#include "core/Timer.h"
#include "net/NetworkServer.h"
#include "debugger/DebuggerLink.h"
#include "world/RunState.h"

#include <array>
#include <cstring>

namespace {

// No bytecode word can start at this address, so it marks an unused slot.
constexpr uint64_t kFreeSlot = ~uint64_t{0};
// The last slot always stays free.
constexpr int32_t kUsableSlots = kBreakpointSlots - 1;
constexpr int32_t kInstructionsPerServiceCheck = 20'000;
constexpr int64_t kServiceIntervalUs = 500'000;

// One breakpoint: the instruction word it replaces, where that word lies, and the block to notify
// when the word changes.
struct BreakpointSlot {
    uint32_t savedWord = 0;
    uint64_t address = kFreeSlot;
    VMBuffer* block = nullptr;  // the bytecode holding the address
};

std::array<BreakpointSlot, kBreakpointSlots> g_Slots;
// True while the break words stand in the bytecode. It tells the functions that drop breakpoints
// whether original words must be written back.
bool g_Applied = false;
int32_t g_InstructionCount = 0;

uint8_t* WordAt(uint64_t address) { return reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(address)); }

// The bytecode block that holds a word at `address`, on a word boundary of that block.
VMBuffer* BlockHolding(uint64_t address) {
    auto holds = [address](const CCode* code) {
        if (code == nullptr || !code->HasBytecode()) return false;
        const auto start = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(code->bytecode->data));
        // The start is compared first so that the unsigned subtraction cannot wrap. In a block of
        // 40 bytes the offsets 0, 4 and so on up to 36 pass; 38 fails, and so does 40.
        return address >= start && address - start + 4 <= static_cast<uint64_t>(code->bytecode->size) &&
               (address - start) % 4 == 0;
    };
    for (CCode* code = Code_UnitListHead(); code != nullptr; code = code->next) {
        if (holds(code)) return code->bytecode;
    }
    for (int32_t index = 0; index < Script_Count(); ++index) {
        const CScript* script = Script_GetByIndex(index);
        if (script != nullptr && holds(script->GetCode())) return script->GetCode()->bytecode;
    }
    return nullptr;
}

void WriteWord(const BreakpointSlot& slot, uint32_t word) {
    std::memcpy(WordAt(slot.address), &word, sizeof word);
    // Whatever was decoded from the block no longer matches the word just written.
    slot.block->ForgetDecoded();
}

// Decides whether a pending step ends at this instruction. The line where the step began never
// ends it, so all instructions of that line pass as one. Mode 0 stops at any other line, mode 2
// only in another source at the same depth or less, and the remaining modes at another line no
// deeper. For a step begun at depth 2, a line at depth 3 stops mode 0 but not mode 1.
bool StepTestBreaks(const VM_Context* context) {
    DebugLinkState& link = Debug_Link();
    if (VM_RunningSource(context) == nullptr) return false;
    const int32_t line = Debug_ContextLine(context);
    if (VM_RunningSource(context) == link.stepSource && line == link.stepLine) return false;
    switch (link.stepMode) {
        case 0: return true;
        case 2: return context->depth <= link.stepDepth && VM_RunningSource(context) != link.stepSource;
        default: return context->depth <= link.stepDepth;
    }
}

bool BeforeInstruction(VM_Context* context, int32_t, uint32_t word) {
    // The clock is read once in 20,000 instructions to keep this hook cheap. Long-running code
    // still gets the link serviced when the last service is over half a second old.
    if (++g_InstructionCount >= kInstructionsPerServiceCheck) {
        g_InstructionCount = 0;
        if (Timer_GetMicroseconds() - Debug_Link().lastServiceTime > kServiceIntervalUs) Debug_Update();
    }
    // A break word stops the code whether or not a step is pending.
    if (VM_IsDebuggerBreak(word)) return true;
    DebugLinkState& link = Debug_Link();
    if (link.stepMode < 0 || !StepTestBreaks(context)) return false;
    // The step is used up; -1 means none is pending, so it stops the code once.
    link.stepMode = -1;
    return true;
}

void StopInCode(VM_Context*) {
    g_Profiler.Suspend(true);
    // The original words go back before the wait, so commands handled while stopped see the real
    // bytecode. ResumedAfterStop writes the break words again.
    Breakpoints_Restore();
    Debug_WaitWhilePaused();
}

void ResumedAfterStop() { Breakpoints_Apply(); }

constexpr VMDebugHooks kInterpreterHooks{
    .beforeInstruction = &BeforeInstruction, .stop = &StopInCode, .resumed = &ResumedAfterStop};

}  // namespace

// Only records the breakpoint; Breakpoints_Apply writes the break word. An address outside known
// bytecode is ignored, and so is a new one when the usable slots are full.
void Breakpoints_Add(uint64_t address) {
    VMBuffer* block = BlockHolding(address);
    if (block == nullptr) return;
    for (int32_t index = 0; index < kUsableSlots; ++index) {
        // A second slot for the same address could save the break word itself as the original
        // instruction.
        if (g_Slots[index].address == address) return;
    }
    for (int32_t index = 0; index < kUsableSlots; ++index) {
        BreakpointSlot& slot = g_Slots[index];
        if (slot.address != kFreeSlot) continue;
        std::memcpy(&slot.savedWord, WordAt(address), sizeof slot.savedWord);
        slot.address = address;
        slot.block = block;
        return;
    }
}

void Breakpoints_Remove(uint64_t address) {
    for (BreakpointSlot& slot : g_Slots) {
        if (slot.address != address) continue;
        if (g_Applied) WriteWord(slot, slot.savedWord);
        slot = BreakpointSlot{};
        return;
    }
}

void Breakpoints_Clear() {
    // Has to come before the slots are emptied, as they hold the only copies of the original
    // words.
    if (g_Applied) Breakpoints_Restore();
    g_Slots.fill(BreakpointSlot{});
}

void Breakpoints_Apply() {
    // Saved words are not touched, so applying twice does no harm to the originals.
    for (const BreakpointSlot& slot : g_Slots) {
        if (slot.address != kFreeSlot) WriteWord(slot, kBreakWord);
    }
    g_Applied = true;
}

void Breakpoints_Restore() {
    for (int32_t index = kBreakpointSlots - 1; index >= 0; --index) {
        const BreakpointSlot& slot = g_Slots[index];
        if (slot.address != kFreeSlot) WriteWord(slot, slot.savedWord);
    }
    g_Applied = false;
}

void Breakpoints_Forget() {
    // Looking the block up again also catches an address that now lies in a different block.
    if (g_Applied) {
        for (const BreakpointSlot& slot : g_Slots) {
            // Code freed since (the game's end) is not written to.
            if (slot.address != kFreeSlot && BlockHolding(slot.address) == slot.block) WriteWord(slot, slot.savedWord);
        }
    }
    g_Applied = false;
    g_Slots.fill(BreakpointSlot{});
}

int32_t Breakpoints_Count() {
    int32_t count = 0;
    for (const BreakpointSlot& slot : g_Slots) count += slot.address != kFreeSlot ? 1 : 0;
    return count;
}

int32_t Debug_ContextLine(const VM_Context* context) {
    if (context == nullptr || VM_RunningLineTable(context) == nullptr) return -1;
    return DebugInfo_LineFromMarkers(DebugInfo_FindLineEntry(VM_RunningLineTable(context), context->position),
                                     VM_RunningSource(context), nullptr);
}

void Debug_Step(int32_t mode) {
    DebugLinkState& link = Debug_Link();
    const VM_Context* context = VM_CurrentContext();
    // The starting place is what StepTestBreaks compares with. Without running code the source is
    // null and the line -1, so in mode 0 the first line that has a source ends the step.
    if (context != nullptr) {
        link.stepLine = Debug_ContextLine(context);
        link.stepSource = VM_RunningSource(context);
        link.stepDepth = context->depth;
    } else {
        link.stepSource = nullptr;
        link.stepDepth = 0;
        link.stepLine = -1;
    }
    Run_SetPausedForDebugger(false);
    link.stepMode = mode;
}

// Returns 1 when a step request ends the pause, and 0 when the code simply goes on or no wait took
// place.
int32_t Debug_WaitWhilePaused() {
    DebugLinkState& link = Debug_Link();
    // Code that a command runs does not stop: the packet being processed comes
    // first. Nor does the service thread wait: the game's code is stopped on
    // the main thread only.
    if (link.server == nullptr || link.processing || Debug_OnServiceThread()) return 0;
    Run_SetPausedForDebugger(true);
    for (;;) {
        Debug_PickInstance();
        link.lastServiceTime = Timer_GetMicroseconds();
        Game_PumpMessages();
        Debug_ServiceServer(false);
        // Tested before the pause flag: Debug_Step also lifts the pause, and the step would
        // otherwise be reported as a plain resume.
        if (link.stepMode >= 0) return 1;
        if (!Debug_IsPaused()) return 0;
        // A closed window ends the game rather than leaving it stopped for ever.
        if (!Run_IsRunning()) {
            Debug_SetPaused(false);
            return 0;
        }
    }
}

void Debug_InstallInterpreterHooks(bool live) {
    g_InstructionCount = 0;
    VM_SetDebugHooks(live ? &kInterpreterHooks : nullptr);
}
