// The bytecode format: 32-bit instruction words with typed operands, the
// opcodes, the value types, the variable-reference operand and the sizes that
// the interpreter, the code generator and the listing share.
#pragma once

#include <cstdint>

enum VMOpcode : uint8_t {
    kOpConv = 0x03,
    kOpMul = 0x04,
    kOpDiv = 0x05,
    kOpRem = 0x06,
    kOpMod = 0x07,
    kOpAdd = 0x08,
    kOpSub = 0x09,
    kOpAnd = 0x0A,
    kOpOr = 0x0B,
    kOpXor = 0x0C,
    kOpNeg = 0x0D,
    kOpNot = 0x0E,
    kOpShl = 0x0F,
    kOpShr = 0x10,
    kOpSlt = 0x11,
    kOpSle = 0x12,
    kOpSeq = 0x13,
    kOpSne = 0x14,
    kOpSge = 0x15,
    kOpSgt = 0x16,
    kOpPop = 0x41,
    kOpDup = 0x82,
    kOpRet = 0x9D,
    kOpExit = 0x9E,
    kOpPopz = 0x9F,
    kOpB = 0xB7,
    kOpBt = 0xB8,
    kOpBf = 0xB9,
    kOpPushEnv = 0xBB,
    kOpPopEnv = 0xBC,
    kOpPush = 0xC0,
    kOpCall = 0xDA,
    kOpBreak = 0xFF,
};

enum VMType : uint8_t {
    kTypeDouble = 0,
    kTypeFloat = 1,
    kTypeInt = 2,
    kTypeLong = 3,
    kTypeBool = 4,
    kTypeVariable = 5,
    kTypeString = 6,
    kTypeDebugString = 7,  // a string of the debugger's table
    kTypeError = 15,       // the 16-bit field of the word; also an empty type stack
};

// Bit 0x40 of the opcode: an operand follows the word.
inline constexpr uint8_t kOpcodeHasOperand = 0x40;
// The handler slot of an opcode.
inline constexpr uint8_t kOpcodeSlotMask = 0x1F;

// Variable reference operand bits.
inline constexpr uint32_t kVarRefIdMask = 0x1FFFFFFFu;
inline constexpr uint32_t kVarRefInstanceInWord = 1u << 29;
inline constexpr uint32_t kVarRefInstanceId = 1u << 30;
inline constexpr uint32_t kVarRefNoIndex = 1u << 31;
inline constexpr int32_t kInstanceIdBase = 100000;

// The marker in the type bits of "popenv" that leaves a with-body early.
inline constexpr uint32_t kPopEnvLeaveWord = 0xBCF00000u;
// "break" sub-codes.
inline constexpr int32_t kBreakDebugger = 0;
inline constexpr int32_t kBreakCheckIndex = 0xFFFF;
// The largest array index of one dimension.
inline constexpr int32_t kArrayIndexLimit = 32000;

constexpr uint8_t VM_Opcode(uint32_t word) { return static_cast<uint8_t>(word >> 24); }
constexpr uint8_t VM_Type1(uint32_t word) { return static_cast<uint8_t>((word >> 16) & 0xF); }
constexpr uint8_t VM_Type2(uint32_t word) { return static_cast<uint8_t>((word >> 20) & 0xF); }
constexpr int32_t VM_Field16(uint32_t word) { return static_cast<int16_t>(word & 0xFFFF); }
// A branch's signed offset in words.
constexpr int32_t VM_BranchOffset(uint32_t word) {
    return static_cast<int32_t>(word << 8) >> 8;
}

constexpr uint32_t VM_Word(uint8_t opcode, uint8_t type1, uint8_t type2 = 0, uint32_t field = 0) {
    return (uint32_t{opcode} << 24) | (uint32_t{type2 & 0xFu} << 20) | (uint32_t{type1 & 0xFu} << 16) |
           (field & 0xFFFFu);
}

// Operand bytes of a type.
constexpr int32_t VM_TypeSize(int32_t type) {
    switch (type) {
        case kTypeDouble:
        case kTypeLong: return 8;
        case kTypeFloat:
        case kTypeInt:
        case kTypeBool:
        case kTypeVariable:
        case kTypeString:
        case kTypeDebugString: return 4;
        default: return 0;
    }
}

// Bytes an item of a type takes on the interpreter's value stack.
constexpr int32_t VM_StackItemSize(int32_t type) {
    switch (type) {
        case kTypeDouble:
        case kTypeLong:
        case kTypeString:
        case kTypeDebugString: return 8;
        case kTypeVariable: return 16;
        default: return 4;
    }
}

// The listing's names.
const char* VM_OpcodeName(uint8_t opcode);
const char* VM_TypeSuffix(int32_t type);
