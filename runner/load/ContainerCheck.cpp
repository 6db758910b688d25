/*
 * Checks a game container before its chunks are used and reports the first problem on the error
 * console. Container_Check tests the size, the frame and the chain of chunks, then hands each
 * chunk with a body to the rule for its tag. Rules receive a ChunkCheck, whose helpers test lists,
 * records and references and write the refusal themselves. A rule can therefore return a helper's
 * false as it is.
 */
#include "load/internal/ContainerCheck.h"

#include "code/GameCode.h"
#include "core/Console.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr size_t kDetailBytes = 512;

bool RefuseFrame(const char* source, const char* format, ...) __attribute__((format(printf, 2, 3)));

bool RefuseFrame(const char* source, const char* format, ...) {
    char detail[kDetailBytes];
    va_list args;
    va_start(args, format);
    // Cuts a longer message at the buffer size, terminator included.
    std::vsnprintf(detail, sizeof detail, format, args);
    va_end(args);
    g_ErrorConsole->Output("%s refused: %s\n", source, detail);
    return false;
}

// Every chunk head and body inside the container, back to back to the end.
bool FrameChunksFit(const ContainerView& view, const char* source) {
    for (uint64_t offset = kFormHeadBytes; offset < view.Size();) {
        // Leftover bytes too few for a chunk head are refused here. Passing this test also keeps
        // the reads and the subtraction in the message below in range.
        if (!view.Contains(offset, kChunkHeadBytes)) {
            return RefuseFrame(source, "the chunk head at offset %llu runs past the end (%u bytes).",
                               static_cast<unsigned long long>(offset), view.Size());
        }
        ContainerChunk chunk;
        if (!view.ChunkAt(offset, &chunk)) {
            const uint32_t length = view.WordUnchecked(offset + kWordBytes);
            return RefuseFrame(source, "the %s chunk at offset %llu announces %u bytes, but only %llu remain.",
                               ChunkTag_Text(view.WordUnchecked(offset)).text,
                               static_cast<unsigned long long>(offset), length,
                               static_cast<unsigned long long>(view.Size() - offset - kChunkHeadBytes));
        }
        offset = chunk.EndOffset();
    }
    return true;
}

bool CarriesBytecode(const ContainerView& view) {
    ContainerChunk chunk;
    for (uint64_t offset = kFormHeadBytes; offset < view.Size() && view.ChunkAt(offset, &chunk);
         offset = chunk.EndOffset()) {
        if (chunk.tag == kTagCODE && chunk.length > 0) return true;
    }
    return false;
}

// The first rule with the tag wins. Null means that chunks of this kind are accepted without a
// look inside.
ChunkChecker FindRule(std::span<const ChunkCheckRule> rules, uint32_t tag) {
    for (const ChunkCheckRule& rule : rules) {
        if (rule.tag == tag) return rule.check;
    }
    return nullptr;
}

}  // namespace

bool ChunkCheck::Fail(const char* format, ...) const {
    char detail[kDetailBytes];
    va_list args;
    va_start(args, format);
    std::vsnprintf(detail, sizeof detail, format, args);
    va_end(args);
    g_ErrorConsole->Output("%s refused: %s chunk at offset %u: %s\n", source, ChunkTag_Text(chunk.tag).text,
                           chunk.headOffset, detail);
    return false;
}

bool ChunkCheck::HasWords(uint64_t words, const char* what) const {
    // The product is 64 bits wide, so a large 32-bit count passed in cannot wrap and seem to fit.
    if (words * kWordBytes <= chunk.length) return true;
    return Fail("%s needs %llu bytes, the chunk has %u.", what, static_cast<unsigned long long>(words * kWordBytes),
                chunk.length);
}

bool ChunkCheck::BodyList(const char* what, ContainerList* list) const {
    if (view.List(chunk.bodyOffset, chunk.EndOffset(), list)) return true;
    // The length is tested first because the next message reads the count word and subtracts its
    // size.
    if (chunk.length < kListCountBytes) return Fail("the %s has no count word.", what);
    return Fail("the %s counts %u entries, more than the %u bytes left hold.", what, BodyWord(0),
                chunk.length - kListCountBytes);
}

bool ChunkCheck::ListRecord(const ContainerList& list, uint32_t index, uint32_t recordBytes, const char* what,
                            uint32_t* record) const {
    *record = view.WordUnchecked(list.ReferenceOffset(index));
    // An empty reference passes, so the caller must test for kNoReference before reading the
    // record, as Bytecode_CheckCodeChunk does.
    if (*record == kNoReference || view.Record(*record, recordBytes) != nullptr) return true;
    return Fail("%s %u (reference %u, %u bytes) lies outside the container.", what, index, *record, recordBytes);
}

bool ChunkCheck::StringReference(uint32_t reference, bool optional, const char* what) const {
    // An absent string is an error only where it is required; a reference that is present must be
    // valid either way.
    if (reference == kNoReference) return optional ? true : Fail("%s has no string.", what);
    if (view.String(reference) != nullptr) return true;
    return Fail("the string of %s (reference %u) does not end inside the container.", what, reference);
}

bool ChunkCheck::InsideReference(uint32_t reference, const char* what) const {
    // Tests a single byte, so a pass says nothing about how much can be read from there.
    if (reference == kNoReference || view.Contains(reference, 1)) return true;
    return Fail("%s (reference %u) points outside the container.", what, reference);
}

bool Container_ChunkForWalk(const ContainerView& view, uint64_t offset, const char* source, ContainerChunk* chunk) {
    if (view.ChunkAt(offset, chunk)) return true;
    g_ErrorConsole->Output("%s: the chunk head at offset %llu can no longer be read; loading stops.\n", source,
                           static_cast<unsigned long long>(offset));
    return false;
}

bool Container_Check(const ContainerView& view, std::span<const ChunkCheckRule> rules, const char* source) {
    // The size comes first because the frame message below reads the length word unchecked.
    if (view.Empty() || view.Size() < kFormMinimumSize) {
        return RefuseFrame(source, "%u bytes are too short for a container.", view.Size());
    }
    if (!view.FrameIsValid()) {
        return RefuseFrame(source, "its length word says %u bytes follow the head, but %u do.",
                           view.WordUnchecked(kFormLengthOffset), view.Size() - kFormHeadBytes);
    }
    if (!FrameChunksFit(view, source)) return false;
    // True when there is neither compiled code nor a CODE chunk with a body. It is worked out once
    // the chunk chain is known to fit, since the search would stop quietly at a chunk it cannot
    // read.
    const bool sourceTextMode = !GameCode_HasCompiledCode() && !CarriesBytecode(view);
    ContainerChunk chunk;
    for (uint64_t offset = kFormHeadBytes; offset < view.Size(); offset = chunk.EndOffset()) {
        if (!Container_ChunkForWalk(view, offset, source, &chunk)) return false;
        // Empty chunks skip their rule, so a rule run from here can count on a body of at least
        // one byte.
        if (chunk.length == 0) continue;
        ChunkChecker check = FindRule(rules, chunk.tag);
        if (check != nullptr && !check(ChunkCheck{view, chunk, source, sourceTextMode})) return false;
    }
    return true;
}
