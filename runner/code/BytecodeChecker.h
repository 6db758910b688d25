// The bytecode checker: run once over a block of bytecode before it may run.
// It follows every path through the block, keeps the kinds of the items on the
// value stack before every instruction, and refuses code that could take one
// kind of item for another, leave or underflow its stack, jump outside its
// instructions or name something no table holds.
#pragma once

#include <cstdint>
#include <string>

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

// How a refusal reaches the person running the game: a run-time error report
// (bytecode from the container) or the unit's compile error (compiled text).
enum class BytecodeRefusal : uint8_t { kReport, kCompileError };

// Checks a unit's bytecode. Refused code gives one error naming the unit and
// the offset, and is taken from the unit, so that it never runs. True when the
// unit may run (also when it has no bytecode).
bool Bytecode_CheckUnit(CCode* code, BytecodeRefusal refusal);
