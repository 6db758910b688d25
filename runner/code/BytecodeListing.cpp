/*
 * Prints bytecode as text and finds the source text that a bytecode offset came from.
 * VM_DumpCodeBlock steps through a block by the offset that VM_DumpInstruction answers, and each
 * instruction is built as one line and sent to the console whole. For the source,
 * DebugInfo_FindLineEntry turns an offset into a line table entry, whose source position the other
 * two DebugInfo functions turn into the line's text or its number. The only state kept between
 * calls is the buffer holding the last source line.
 */
#include "code/BytecodeListing.h"

#include "code/BuiltinFunctions.h"
#include "code/Bytecode.h"
#include "code/Code.h"
#include "code/VMStrings.h"
#include "code/VariableNames.h"
#include "core/Console.h"
#include "core/MemoryManager.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kOperandColumn = 46;
constexpr size_t kNameColumn = 36;
constexpr int32_t kSuffixWidth = 2;
constexpr size_t kSourceLineBytes = 256;
constexpr char kLineMarker[] = "#line ";

char g_sourceLine[kSourceLineBytes];

// Puts the word together from its lowest byte up, so the result does not depend on the machine's
// byte order: bytes 01 00 00 C0 give 0xC0000001. Four bytes must be readable at the offset.
uint32_t WordAt(const uint8_t* data, int32_t offset) {
    uint32_t word = 0;
    for (int b = 0; b < 4; ++b) word |= uint32_t{data[offset + b]} << (8 * b);
    return word;
}

// Copies the bytes because an operand starts right after a 4-byte word and so may not be aligned
// for an 8-byte type.
template <class T>
T OperandAt(const uint8_t* at) {
    T value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void PadTo(std::string& line, size_t column) {
    if (line.size() < column) line.append(column - line.size(), ' ');
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Cuts its result at 511 characters. A longer string operand loses its tail and closing quote, but
// the rest of the line is formatted apart from it and stays whole.
std::string Format(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string OperandText(uint32_t word, const uint8_t* operand) {
    const uint8_t type = VM_Type1(word);
    switch (type) {
        case kTypeDouble: return Format("%f", OperandAt<double>(operand));
        case kTypeFloat: return Format("%f", static_cast<double>(OperandAt<float>(operand)));
        case kTypeInt: {
            // The integer of a call is a function id. Below kScriptIdBase it is shown by the
            // builtin's name, and an id without a row, or any higher one, is shown as the number.
            const int32_t value = OperandAt<int32_t>(operand);
            if (VM_Opcode(word) == kOpCall && value >= 0 && value < kScriptIdBase) {
                if (const CBuiltinFunction* row = Code_Function_Row(value)) return row->name;
            }
            return Format("%d", value);
        }
        case kTypeLong: return Format("%" PRId64, OperandAt<int64_t>(operand));
        case kTypeBool: return OperandAt<int32_t>(operand) == 1 ? "true" : "false";
        case kTypeVariable:
            // The upper bits of a variable reference are flags, so they are masked off before the
            // name is looked up.
            return Format("$%s$", Code_Variable_GetName(static_cast<int32_t>(OperandAt<uint32_t>(operand) & kVarRefIdMask)));
        case kTypeString: {
            const int32_t index = OperandAt<int32_t>(operand);
            const char* text = VMStrings_Get(index);
            return text != nullptr ? Format("\"%s\"", text) : Format("%d", index);
        }
        default: return Format("%d", VM_Field16(word));
    }
}

}  // namespace

const char* VM_OpcodeName(uint8_t opcode) {
    switch (opcode) {
        case kOpConv: return "conv";
        case kOpMul: return "mul";
        case kOpDiv: return "div";
        case kOpRem: return "rem";
        case kOpMod: return "mod";
        case kOpAdd: return "add";
        case kOpSub: return "sub";
        case kOpAnd: return "and";
        case kOpOr: return "or";
        case kOpXor: return "xor";
        case kOpNeg: return "neg";
        case kOpNot: return "not";
        case kOpShl: return "shl";
        case kOpShr: return "shr";
        case kOpSlt: return "slt";
        case kOpSle: return "sle";
        case kOpSeq: return "seq";
        case kOpSne: return "sne";
        case kOpSge: return "sge";
        case kOpSgt: return "sgt";
        case kOpPop: return "pop";
        case kOpDup: return "dup";
        case kOpRet: return "ret";
        case kOpExit: return "exit";
        case kOpPopz: return "popz";
        case kOpB: return "b";
        case kOpBt: return "bt";
        case kOpBf: return "bf";
        case kOpPushEnv: return "pushenv";
        case kOpPopEnv: return "popenv";
        case kOpPush: return "push";
        case kOpCall: return "call";
        case kOpBreak: return "break";
        default: return "unknown";
    }
}

const char* VM_TypeSuffix(int32_t type) {
    switch (type) {
        case kTypeDouble: return ".d";
        case kTypeFloat: return ".f";
        case kTypeInt: return ".i";
        case kTypeLong: return ".l";
        case kTypeBool: return ".b";
        case kTypeVariable: return ".v";
        case kTypeString: return ".s";
        case kTypeError: return ".e";
        default: return "";
    }
}

// At least four bytes must remain at the offset, since the whole word is read before the length is
// checked. VM_DumpCodeBlock's loop condition sees to that.
int32_t VM_DumpInstruction(const VMBuffer* block, int32_t offset, tagIConsole* console) {
    const uint8_t* data = block->data;
    const uint32_t word = WordAt(data, offset);
    const bool hasOperand = (word & (1u << 30)) != 0;
    int32_t length = 4 + (hasOperand ? VM_TypeSize(VM_Type1(word)) : 0);
    // An operand cut off by the end of the block is shown only as its remaining bytes. With 12
    // bytes wanted at offset 12 of a 20-byte block, the length becomes 8 and the next offset is
    // 20.
    if (offset + length > block->size) length = block->size - offset;  // never read past the block
    std::string line = Format("%08x : ", static_cast<uint32_t>(offset));
    for (int32_t i = 0; i < length; ++i) line += Format("%02x", data[offset + i]);
    PadTo(line, kNameColumn);
    const uint8_t opcode = VM_Opcode(word);
    line += VM_OpcodeName(opcode);
    size_t column = line.size();
    // Bits 7 and 5 of the opcode are bits 31 and 29 of the word. With bit 29 set no type is shown;
    // otherwise bit 31 set means one type suffix and bit 31 clear means two.
    if ((opcode & 0xA0) == 0x80) {
        line += VM_TypeSuffix(VM_Type1(word));
        column += kSuffixWidth;
    } else if ((word & ((1u << 29) | (1u << 31))) == 0) {
        line += VM_TypeSuffix(VM_Type1(word));
        line += VM_TypeSuffix(VM_Type2(word));
        column += 2 * kSuffixWidth;
    }
    if (column < kOperandColumn) line.append(kOperandColumn - column, ' ');
    // An operand is decoded only when all of its bytes lie in the block. A branch distance counts
    // words from the branch itself, so -2 at offset 0x10 is shown as 0x00000008.
    if (hasOperand && length == 4 + VM_TypeSize(VM_Type1(word)))
        line += OperandText(word, data + offset + 4);
    else if (word & (1u << 29))
        line += Format("0x%08x", static_cast<uint32_t>(offset + VM_BranchOffset(word) * 4));
    line += "\n";
    console->Output("%s", line.c_str());
    return offset + (length < 4 ? 4 : length);
}

void VM_DumpCodeBlock(const VMBuffer* block, tagIConsole* console) {
    if (block == nullptr) return;
    for (int32_t offset = 0; offset + 4 <= block->size;) offset = VM_DumpInstruction(block, offset, console);
}

// The entries must be in ascending order of code offset, because the scan stops at the first
// larger one. With entries at 0, 8 and 20, offset 12 finds the one at 8; an offset before the
// first entry finds none.
const LineEntry* DebugInfo_FindLineEntry(const VMBuffer* lineTable, int32_t offset) {
    if (lineTable == nullptr || lineTable->size < static_cast<int32_t>(sizeof(LineEntry))) return nullptr;
    const auto* entries = reinterpret_cast<const LineEntry*>(lineTable->data);
    const int32_t count = lineTable->size / static_cast<int32_t>(sizeof(LineEntry));
    const LineEntry* found = nullptr;
    for (int32_t i = 0; i < count && entries[i].codeOffset <= offset; ++i) found = &entries[i];
    return found;
}

const char* DebugInfo_GetSourceLine(const LineEntry* entry, const char* source) {
    if (entry == nullptr || source == nullptr) return "<unknown source line>";
    const int32_t length = static_cast<int32_t>(std::strlen(source));
    // A position past the end is moved to the last character, and a negative one, or that of an
    // empty source, to 0.
    int32_t p = entry->sourcePosition < length - 1 ? entry->sourcePosition : length - 1;
    if (p < 0) p = 0;
    int32_t lineStart = 0;
    for (int32_t at = 0; at < p; ++at)
        if (source[at] == '\n') lineStart = at + 1;
    size_t n = 0;
    for (const char* at = source + lineStart; *at != '\0' && *at != '\r' && *at != '\n' && n + 1 < kSourceLineBytes; ++at)
        g_sourceLine[n++] = *at;
    g_sourceLine[n] = '\0';
    return g_sourceLine;
}

int32_t DebugInfo_LineFromMarkers(const LineEntry* entry, const char* source, char** fileName) {
    if (entry == nullptr || source == nullptr) return -1;
    const int32_t length = static_cast<int32_t>(std::strlen(source));
    int32_t p = entry->sourcePosition < length - 1 ? entry->sourcePosition : length - 1;
    if (p < 0) return -1;
    if (p == 0) return 1;
    int32_t count = 0;
    for (int32_t at = p; at >= 1; --at) {
        if (source[at] != '\n') continue;
        const char* next = source + at + 1;
        // The length leaves out the marker's terminating zero, so this compares only the start of
        // the line.
        if (std::strncmp(next, kLineMarker, sizeof kLineMarker - 1) != 0) {
            ++count;
            continue;
        }
        const char* name = next + sizeof kLineMarker - 1;
        const char* nameEnd = name;
        while (*nameEnd != '\0' && *nameEnd != ' ' && *nameEnd != '\t' && *nameEnd != '\r' && *nameEnd != '\n') ++nameEnd;
        const char* number = nameEnd;
        while (*number == ' ' || *number == '\t') ++number;
        const int32_t marked = static_cast<int32_t>(std::strtol(number, nullptr, 10));
        if (fileName != nullptr) {
            const size_t nameLength = static_cast<size_t>(nameEnd - name);
            char* copy = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(nameLength + 1), false));
            std::memcpy(copy, name, nameLength);
            copy[nameLength] = '\0';
            *fileName = copy;
        }
        // The count includes the line break that ends the marker's own line, so the marker's
        // number belongs to the line below it. With a marker number of 10, a position two lines
        // below the marker has a count of 2 and gives 11.
        return marked - 1 + count;
    }
    return count + 1;
}
