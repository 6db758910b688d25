/*
 * Replaces name references in the game's bytecode with the ids and indices resolved at load. Each
 * record of a reference chunk names a variable or function and heads a chain of occurrences, whose
 * operand words hold the distance to the next one until PatchChain overwrites them. BindReferences
 * first has Bytecode_CheckOccurrences follow the chunk's chains without writing, then resolves and
 * patches record by record. A ReferenceKind holds what differs between variables and functions, so
 * both take the same path. Binding uses up the distances, so a chain can be followed only before
 * its chunk is bound.
 */
#include "load/internal/BytecodeBinding.h"

#include "code/BuiltinFunctions.h"
#include "code/VariableNames.h"
#include "core/Console.h"
#include "core/LittleEndian.h"
#include "load/internal/ChunkRegions.h"

#include <vector>

namespace {

constexpr uint32_t kOperandFlag = 1u << 30;
constexpr uint32_t kOccurrenceBytes = 8;  // instruction word and operand word
constexpr uint32_t kIdBits = 0x1FFFFFFFu;
// The top three bits of a variable operand, which are not part of the distance or the id and
// survive patching.
constexpr uint32_t kKeptBits = ~kIdBits;

// The operand bytes that follow an instruction word, by the type in bits 16-19.
uint32_t OperandBytes(uint32_t instruction) {
    // Without bit 30 the instruction is a single word. With it, 0x40050000 has type 5 and so 4
    // operand bytes, which puts the next instruction 8 bytes on.
    if ((instruction & kOperandFlag) == 0) return 0;
    switch ((instruction >> 16) & 0xF) {
        case 0:
        case 3: return 8;
        case 1:
        case 2:
        case 4:
        case 5:
        case 6: return 4;
        default: return 0;
    }
}

// The low 29 bits of a word as a signed number.
int64_t SignedLow29(uint32_t word) {
    const uint32_t low = word & kIdBits;
    // Bit 28 is the sign. A low part of 0x1FFFFFF8 has it set and gives 0x1FFFFFF8 - 0x20000000 =
    // -8, a step back of 8 bytes.
    return (low & 0x10000000u) != 0 ? int64_t{low} - 0x20000000 : int64_t{low};
}

struct Occurrences {
    uint32_t name;
    uint32_t count;
    uint32_t first;
};

// Reads unchecked, so the caller must make sure that a whole record lies at the offset.
Occurrences RecordAt(const ContainerView& view, uint64_t offset) {
    return {view.WordUnchecked(offset + kReferenceRecordWordName * kWordBytes),
            view.WordUnchecked(offset + kReferenceRecordWordCount * kWordBytes),
            view.WordUnchecked(offset + kReferenceRecordWordFirst * kWordBytes)};
}

// The distance to the next occurrence that the unpatched operand word holds.
using NextDistance = int64_t (*)(uint32_t operand);
int64_t VariableDistance(uint32_t operand) { return SignedLow29(operand); }
// A function operand is all distance, so its full 32 bits are read as signed, unlike the 29 bits
// of a variable.
int64_t FunctionDistance(uint32_t operand) { return static_cast<int32_t>(operand); }

// Each occurrence is at least one instruction word and its operand, so a chain
// cannot hold more occurrences than the container holds such pairs.
bool CountFits(const ContainerView& view, uint32_t count) { return count <= view.Size() / kOccurrenceBytes; }

using Patch = uint32_t (*)(uint32_t operand, int32_t id);
uint32_t PatchVariable(uint32_t operand, int32_t id) {
    // Only the low 29 bits change: operand 0xA0000018 with id 5 becomes 0xA0000005.
    return (operand & kKeptBits) | (static_cast<uint32_t>(id) & kIdBits);
}
// The index takes the whole word, as a function operand has no bits to keep.
uint32_t PatchFunction(uint32_t, int32_t index) { return static_cast<uint32_t>(index); }

// The distance and patch functions must agree on which operand bits belong to the chain, since
// patching destroys the bits that the distance was read from.
struct ReferenceKind {
    const char* noun;  // "variable", "function"
    NextDistance distance;
    Patch patch;
    int32_t (*resolve)(const char* name);
};

int32_t ResolveVariable(const char* name) { return Code_Variable_GetId(name); }
int32_t ResolveFunction(const char* name) {
    // Only the value left in index is returned, so it starts as kNoCallableId rather than
    // uninitialised.
    int32_t index = kNoCallableId;
    Code_Function_Lookup(name, &index);
    return index;
}

constexpr ReferenceKind kVariables = {"variable", &VariableDistance, &PatchVariable, &ResolveVariable};
constexpr ReferenceKind kFunctions = {"function", &FunctionDistance, &PatchFunction, &ResolveFunction};

// Any tag other than FUNC is treated as a variable chunk, so callers must pass only reference
// chunks.
const ReferenceKind& KindOf(const ContainerChunk& chunk) { return chunk.tag == kTagFUNC ? kFunctions : kVariables; }

bool PatchChain(const ContainerView& view, const Occurrences& record, const char* name, const ReferenceKind& kind,
                int32_t id) {
    // Signed and 64 bits wide, so that a backward distance can take it below zero and the range
    // test sees that instead of a wrapped offset.
    int64_t at = record.first;
    for (uint32_t i = 0; i < record.count; ++i) {
        if (at < 0 || !view.Contains(static_cast<uint64_t>(at), kOccurrenceBytes)) {
            g_ErrorConsole->Output("Error on load\nThe %s %s is used at offset %lld, outside the game container.\n",
                                   kind.noun, name, static_cast<long long>(at));
            return false;
        }
        const uint64_t operandOffset = static_cast<uint64_t>(at) + kWordBytes;
        // The operand must be read before the store below, because it holds the only link to the
        // next occurrence.
        const uint32_t operand = view.WordUnchecked(operandOffset);
        StoreLittleEndian(view.Base() + operandOffset, kind.patch(operand, id), kWordBytes);
        // Distances count from the instruction word, not from the operand. An occurrence at 1000
        // with distance 24 has its operand at 1004 and its successor at 1024. The last
        // occurrence's distance is added too but never used, as the count ends the chain.
        at += kind.distance(operand);
    }
    return true;
}

bool BindReferences(const ContainerView& view, const ContainerChunk& chunk, const ReferenceKind& kind) {
    // This has to pass before the first write. It shows that the chunk's occurrences do not
    // overlap, so no patch can overwrite a distance that is still to be read, and that they stay
    // clear of the code entry list and heads.
    if (!Bytecode_CheckOccurrences(view, {&chunk, 1})) return false;
    for (uint64_t offset = chunk.bodyOffset; offset + kReferenceRecordBytes <= chunk.EndOffset();
         offset += kReferenceRecordBytes) {
        const Occurrences record = RecordAt(view, offset);
        const char* name = view.String(record.name);
        // Both the lookup and the messages take a C string, so a name that cannot be read must not
        // reach them as null.
        if (name == nullptr) name = "";
        const int32_t id = kind.resolve(name);
        // A negative id means the name is unknown. Binding stops there, with the records before
        // this one already patched.
        if (id < 0) {
            g_ErrorConsole->Output("Error on load\nUnable to find %s %s\n", kind.noun, name);
            return false;
        }
        if (!PatchChain(view, record, name, kind, id)) return false;
    }
    return true;
}

// Where an occurrence came from, for the messages.
struct OccurrenceSource {
    const ContainerChunk* chunk;
    uint32_t record;
    uint32_t occurrence;
};

// The CODE chunk whose entries the pre-scan keeps (the last one with a body);
// an empty chunk when there is none.
ContainerChunk BytecodeChunk(const ContainerView& view) {
    ContainerChunk found;
    ContainerChunk chunk;
    for (uint64_t offset = kFormHeadBytes; offset < view.Size() && view.ChunkAt(offset, &chunk);
         offset = chunk.EndOffset()) {
        // No break here: a later CODE chunk with a body replaces an earlier one.
        if (chunk.tag == kTagCODE && chunk.length > 0) found = chunk;
    }
    return found;
}

// The entry list and the entries' heads as structure, their bytecode as space.
void AddCodeEntries(const ContainerView& view, const ContainerChunk& code, ChunkRegions* regions) {
    ContainerList entries;
    if (code.length == 0 || !view.List(code.bodyOffset, code.EndOffset(), &entries)) return;
    regions->AddStructure(entries.offset, ListBytes(entries.count));
    for (uint32_t i = 0; i < entries.count; ++i) {
        const uint32_t entry = view.WordUnchecked(entries.ReferenceOffset(i));
        // An entry whose head does not fit adds neither structure nor space, so an occurrence
        // there finds no bytecode to lie in.
        if (view.Record(entry, kCodeEntryHeadBytes) == nullptr) continue;
        regions->AddStructure(entry, kCodeEntryHeadBytes);
        // The second word of the head is the bytecode length. AddSpace clips the range, so a
        // length that is too large opens no room beyond the region bounds.
        regions->AddSpace(uint64_t{entry} + kCodeEntryHeadBytes, view.WordUnchecked(uint64_t{entry} + kWordBytes));
    }
}

// Follows one record's chain through the words as they stand, listing each
// occurrence; false (with a message) when one lies outside the container.
bool FollowChain(const ChunkCheck& check, const Occurrences& record, const ReferenceKind& kind, uint32_t index,
                 ChunkRegions* regions, std::vector<OccurrenceSource>* sources) {
    int64_t at = record.first;
    for (uint32_t i = 0; i < record.count; ++i) {
        if (at < 0 || !check.view.Contains(static_cast<uint64_t>(at), kOccurrenceBytes)) {
            return check.Fail("occurrence %u of %s record %u lies outside the container.", i, kind.noun, index);
        }
        // The record's index is its position in sources, taken before the push below, so that a
        // verdict can be traced back to its chunk, record and occurrence.
        regions->AddRecord(static_cast<uint64_t>(at), kOccurrenceBytes, static_cast<uint32_t>(sources->size()));
        sources->push_back({&check.chunk, index, i});
        // The chain need not end or move forward by itself. With distance 0 and count 3 the same
        // offset is listed three times, which the later region check reports as an overlap.
        at += kind.distance(check.view.WordUnchecked(static_cast<uint64_t>(at) + kWordBytes));
    }
    return true;
}

// Every occurrence takes 8 bytes of its own, so all chains together hold no
// more occurrences than the container holds such pairs.
bool TotalFits(const ContainerView& view, std::span<const ContainerChunk> chunks) {
    // A 64-bit sum, so that many large 32-bit counts cannot wrap round to a small total. A
    // container of 800 bytes allows 100 occurrences over all the chunks passed.
    uint64_t total = 0;
    for (const ContainerChunk& chunk : chunks) {
        for (uint64_t offset = chunk.bodyOffset; offset + kReferenceRecordBytes <= chunk.EndOffset();
             offset += kReferenceRecordBytes) {
            total += RecordAt(view, offset).count;
        }
    }
    return total <= view.Size() / kOccurrenceBytes;
}

bool ReportPlacement(const ContainerView& view, const ChunkRegions::Verdict& verdict,
                     const std::vector<OccurrenceSource>& sources) {
    // Valid only for verdicts on regions whose records FollowChain added, since the index points
    // into this same list.
    const OccurrenceSource& source = sources[verdict.index];
    const ChunkCheck check{view, *source.chunk, kGameContainerSource, false};
    const char* noun = KindOf(*source.chunk).noun;
    const char* problem = "lies outside the bytecode of the CODE chunk";
    if (verdict.fault == ChunkRegions::Fault::OverlapsStructure) {
        problem = "overlaps the code entry list or an entry's head";
    }
    if (verdict.fault == ChunkRegions::Fault::OverlapsRecord) problem = "overlaps another occurrence";
    return check.Fail("occurrence %u of %s record %u (offset %llu) %s.", source.occurrence, noun, source.record,
                      static_cast<unsigned long long>(verdict.offset), problem);
}

}  // namespace

bool Code_WalkChunk(const ContainerView& view, const ContainerChunk& chunk) {
    ContainerList entries;
    // A list that cannot be read ends the walk without an error; Bytecode_CheckCodeChunk is what
    // reports it.
    if (!view.List(chunk.bodyOffset, chunk.EndOffset(), &entries)) return true;
    for (uint32_t i = 0; i < entries.count; ++i) {
        const uint32_t entry = view.WordUnchecked(entries.ReferenceOffset(i));
        uint32_t length = 0;
        if (entry == kNoReference || !view.Word(uint64_t{entry} + kWordBytes, &length)) continue;
        const uint64_t code = uint64_t{entry} + kCodeEntryHeadBytes;
        if (!view.Contains(code, length)) continue;
        // The step is at least one word, so the loop ends even on unknown operand types, and the
        // condition keeps each instruction word inside the entry's code.
        for (uint64_t at = 0; at + kWordBytes <= length;) {
            at += kWordBytes + OperandBytes(view.WordUnchecked(code + at));
        }
    }
    return true;
}

bool Code_BindVariableRefs(const ContainerView& view, const ContainerChunk& chunk) {
    return BindReferences(view, chunk, kVariables);
}

bool Code_BindFunctionRefs(const ContainerView& view, const ContainerChunk& chunk) {
    return BindReferences(view, chunk, kFunctions);
}

bool Bytecode_CheckCodeChunk(const ChunkCheck& check) {
    ContainerList entries;
    if (!check.BodyList("code entry list", &entries)) return false;
    for (uint32_t i = 0; i < entries.count; ++i) {
        uint32_t entry = 0;
        if (!check.ListRecord(entries, i, kCodeEntryHeadBytes, "code entry", &entry)) return false;
        // An empty slot in the entry list is allowed and has no head to read.
        if (entry == kNoReference) continue;
        // The head's first word is the name, which may be absent; the second is the length of the
        // code that follows the head.
        if (!check.StringReference(check.view.WordUnchecked(entry), true, "a code entry's name")) return false;
        const uint32_t length = check.view.WordUnchecked(uint64_t{entry} + kWordBytes);
        if (!check.view.Contains(uint64_t{entry} + kCodeEntryHeadBytes, length)) {
            return check.Fail("code entry %u announces %u bytes of code, past the end of the container.", i, length);
        }
    }
    return true;
}

bool Bytecode_CheckReferenceChunk(const ChunkCheck& check) {
    const ReferenceKind& kind = KindOf(check.chunk);
    // The loop below reads a full record at each offset short of the end, which holds only if no
    // partial record is left over.
    if (check.chunk.length % kReferenceRecordBytes != 0) {
        return check.Fail("%u bytes are not a whole number of %u-byte records.", check.chunk.length,
                          kReferenceRecordBytes);
    }
    uint32_t index = 0;
    for (uint64_t offset = check.chunk.bodyOffset; offset < check.chunk.EndOffset();
         offset += kReferenceRecordBytes, ++index) {
        const Occurrences record = RecordAt(check.view, offset);
        // Unlike a code entry, a reference record must have a name, as there would be nothing to
        // resolve.
        if (!check.StringReference(record.name, false, kind.noun)) return false;
        // Looks at one record alone; the sum over all records is tested in
        // Bytecode_CheckOccurrences.
        if (!CountFits(check.view, record.count)) {
            return check.Fail("%s record %u counts %u occurrences, more than the container holds.", kind.noun, index,
                              record.count);
        }
    }
    return true;
}

bool Bytecode_CheckOccurrences(const ContainerView& view, std::span<const ContainerChunk> chunks) {
    if (chunks.empty()) return true;
    // Must come before any chain is followed, as it limits how long the loops run and how large
    // the lists grow, even for chains that go in circles.
    if (!TotalFits(view, chunks)) {
        return ChunkCheck{view, chunks.front(), kGameContainerSource, false}.Fail(
            "the occurrence counts add up to more occurrences than the container holds.");
    }
    const ContainerChunk code = BytecodeChunk(view);
    // One set of regions serves all the chunks passed, so an occurrence shared by two of them is
    // found as well.
    ChunkRegions regions(code);
    AddCodeEntries(view, code, &regions);
    std::vector<OccurrenceSource> sources;
    for (const ContainerChunk& chunk : chunks) {
        const ChunkCheck check{view, chunk, kGameContainerSource, false};
        const ReferenceKind& kind = KindOf(chunk);
        uint32_t index = 0;
        for (uint64_t offset = chunk.bodyOffset; offset + kReferenceRecordBytes <= chunk.EndOffset();
             offset += kReferenceRecordBytes, ++index) {
            if (!FollowChain(check, RecordAt(view, offset), kind, index, &regions, &sources)) return false;
        }
    }
    // Passing true demands that each occurrence lie wholly within bytecode; being clear of the
    // structure is not enough.
    const ChunkRegions::Verdict verdict = regions.Check(true);
    return verdict.fault == ChunkRegions::Fault::None || ReportPlacement(view, verdict, sources);
}
