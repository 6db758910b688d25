// The bytecode checker: run once over a block of bytecode before it may run.
// It follows every path through the block, keeps the kinds of the items on the
// value stack before every instruction, and refuses code that could take one
// kind of item for another, leave or underflow its stack, jump outside its
// instructions or name something no table holds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CCode;

// The largest value stack (in bytes) a block may build up.
inline constexpr int32_t kBytecodeStackLimit = 65536;

struct BytecodeCheck {
    bool accepted = false;
    int32_t offset = 0;    // of the refused instruction
    std::string reason;    // why it was refused
    int32_t deepest = 0;   // bytes on the value stack at the deepest point
    bool loops = false;    // some path goes back to an instruction it passed
};

// Checks `size` bytes of code against the current string, variable and
// function tables.
BytecodeCheck Bytecode_Check(const uint8_t* code, int32_t size);

// What an item on the value stack is, as far as its use is safe: numbers of
// 4 and 8 bytes may be read as any number of their size, a text and a value
// own memory, and a with-statement's marker belongs to its popenv.
enum class BytecodeItem : uint8_t { kNumber4, kNumber8, kText, kValue, kWithMarker };

constexpr int32_t Bytecode_ItemBytes(BytecodeItem item) {
    switch (item) {
        case BytecodeItem::kNumber8:
        case BytecodeItem::kText: return 8;
        case BytecodeItem::kValue: return 16;
        default: return 4;
    }
}

// The items on the value stack around one instruction, bottom first, as the
// check found them.
struct BytecodeStackAround {
    bool known = false;     // the code was accepted and a path reaches the instruction
    std::vector<BytecodeItem> before;
    bool goesOn = false;    // the instruction leads somewhere (not ret or exit)
    std::vector<BytecodeItem> after;
    size_t untouched = 0;   // items at the bottom that the instruction leaves where they are
};

// The stack around the instruction at `position` of `size` bytes of code.
BytecodeStackAround Bytecode_StackAround(const uint8_t* code, int32_t size, int32_t position);

// How a refusal reaches the person running the game: a run-time error report
// (bytecode from the container) or the unit's compile error (compiled text).
enum class BytecodeRefusal : uint8_t { kReport, kCompileError };

// Checks a unit's bytecode. Refused code gives one error naming the unit and
// the offset, and is taken from the unit, so that it never runs. True when the
// unit may run (also when it has no bytecode).
bool Bytecode_CheckUnit(CCode* code, BytecodeRefusal refusal);
