// Watches as the debugging tool sends them: hand-made bytecode with the
// variable, function and text fix-ups that name what its operands need, and
// the watches command's reply read back as id and value.
#pragma once

#include "DebuggerTestSupport.h"

#include "code/Bytecode.h"

namespace dbgtest {

inline constexpr uint32_t kWatches = 9;
inline constexpr uint32_t kPlain = kVarRefInstanceInWord | kVarRefNoIndex;
inline constexpr uint32_t kToValue = VM_Word(kOpConv, kTypeString, kTypeVariable);
inline constexpr uint32_t kIntToValue = VM_Word(kOpConv, kTypeInt, kTypeVariable);
inline constexpr uint32_t kAddValues = VM_Word(kOpAdd, kTypeVariable, kTypeVariable);
// A word the fix-ups must replace: on its own the code is refused.
inline constexpr uint32_t kUnfixed = 0;

inline constexpr uint32_t PushShort(int16_t value) { return VM_Word(kOpPush, kTypeError, 0, static_cast<uint16_t>(value)); }
inline constexpr uint32_t PushVariable(int32_t target) {
    return VM_Word(kOpPush, kTypeVariable, 0, static_cast<uint16_t>(target));
}
inline constexpr uint32_t PopInt(int32_t target) {
    return VM_Word(kOpPop, kTypeVariable, kTypeInt, static_cast<uint16_t>(target));
}

// Per name the offsets of the instructions whose operands it fixes.
using FixUps = std::vector<std::pair<std::string, std::vector<uint32_t>>>;

// One watch as the tool sends it.
struct Watch {
    uint32_t id = 0;
    std::vector<uint32_t> words;
    FixUps variables;
    FixUps functions;
    std::vector<std::string> strings;
    std::vector<uint32_t> stringOffsets;  // operand offsets of the pushes of the watch's strings
};

// u32 count, then per name its string record, u32 j and j offsets.
inline void AppendFixUps(Bytes& bytes, const FixUps& fixUps) {
    bytes.U32(static_cast<uint32_t>(fixUps.size()));
    for (const auto& [name, offsets] : fixUps) {
        bytes.Str(name).U32(static_cast<uint32_t>(offsets.size()));
        for (uint32_t offset : offsets) bytes.U32(offset);
    }
}

inline std::string Encode(const Watch& watch) {
    Bytes bytes;
    bytes.U32(watch.id).Str("expression").U32(static_cast<uint32_t>(watch.words.size() * 4));
    for (uint32_t word : watch.words) bytes.U32(word);
    AppendFixUps(bytes, watch.variables);
    AppendFixUps(bytes, watch.functions);
    bytes.U32(static_cast<uint32_t>(watch.strings.size()));
    for (const std::string& text : watch.strings) bytes.Str(text);
    bytes.U32(static_cast<uint32_t>(watch.stringOffsets.size()));
    for (uint32_t offset : watch.stringOffsets) bytes.U32(offset);
    return bytes.Data();
}

inline std::string WatchRequest(const std::vector<Watch>& watches) {
    Bytes bytes;
    bytes.U32(static_cast<uint32_t>(watches.size()));
    for (const Watch& watch : watches) bytes.Raw(Encode(watch));
    return bytes.Data();
}

// id -> value of a watches reply.
inline std::vector<std::pair<uint32_t, Reader::Value>> ReadResults(const Reply& reply) {
    std::vector<std::pair<uint32_t, Reader::Value>> results;
    EXPECT_TRUE(reply.arrived);
    Reader r(reply.data);
    const uint32_t count = r.U32();
    for (uint32_t i = 0; i < count && !r.AtEnd(); ++i) {
        const uint32_t id = r.U32();
        results.emplace_back(id, r.Val());
    }
    EXPECT_TRUE(r.AtEnd());
    return results;
}

}  // namespace dbgtest
