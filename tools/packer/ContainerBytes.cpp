/*
 * Walks a container's chunks from just past the FORM head, and reads or patches single words in
 * it. Both chunk queries share one walk, which hands each chunk to a visitor until the visitor
 * returns false or the framing breaks. The FORM length word is not consulted; the size of the span
 * sets the limit.
 */
#include "packer/ContainerBytes.h"

#include "core/LittleEndian.h"
#include "packer/ContainerWriter.h"

#include <cstdio>
#include <cstdlib>

namespace packer {

namespace {

template <typename Visit>
void WalkChunks(std::span<const uint8_t> container, Visit visit) {
    uint64_t offset = kFormHeadBytes;
    // A whole chunk head must remain, which also keeps the two ReadWord calls below from aborting
    // on a truncated container.
    while (offset + kChunkHeadBytes <= container.size()) {
        ContainerChunk chunk;
        chunk.tag = ReadWord(container, offset);
        chunk.length = ReadWord(container, offset + kWordBytes);
        chunk.headOffset = static_cast<uint32_t>(offset);
        chunk.bodyOffset = static_cast<uint32_t>(offset + kChunkHeadBytes);
        // A chunk that claims more bytes than remain is not visited, and nothing after it can be
        // located.
        if (chunk.EndOffset() > container.size()) return;
        if (!visit(chunk)) return;
        offset = chunk.EndOffset();
    }
}

// Editing outside the bytes is a fault of the calling test: stop loudly.
void RequireInside(std::span<const uint8_t> bytes, uint64_t offset) {
    if (offset + 4 <= bytes.size()) return;
    std::fprintf(stderr, "container word at %llu lies outside the %zu bytes\n",
                 static_cast<unsigned long long>(offset), bytes.size());
    std::abort();
}

}  // namespace

std::optional<ContainerChunk> FindChunk(std::span<const uint8_t> container, uint32_t tag) {
    std::optional<ContainerChunk> found;
    WalkChunks(container, [&](const ContainerChunk& chunk) {
        if (chunk.tag == tag) found = chunk;
        // Returning false at the first match ends the walk, so a later duplicate of the tag cannot
        // replace it.
        return !found;
    });
    return found;
}

std::vector<std::string> ChunkTags(std::span<const uint8_t> container) {
    std::vector<std::string> tags;
    WalkChunks(container, [&](const ContainerChunk& chunk) {
        tags.push_back(TagText(chunk.tag));
        return true;
    });
    return tags;
}

uint32_t ReadWord(std::span<const uint8_t> bytes, uint64_t offset) {
    RequireInside(bytes, offset);
    return static_cast<uint32_t>(LoadLittleEndian(bytes.data() + offset, 4));
}

void WriteWord(std::vector<uint8_t>& bytes, uint64_t offset, uint32_t value) {
    RequireInside(bytes, offset);
    StoreLittleEndian(bytes.data() + offset, value, 4);
}

std::string ReadText(std::span<const uint8_t> bytes, uint64_t offset) {
    std::string text;
    // An offset at or past the end gives an empty text instead of aborting as ReadWord does.
    for (uint64_t at = offset; at < bytes.size() && bytes[at] != 0; ++at) text += static_cast<char>(bytes[at]);
    return text;
}

}  // namespace packer
