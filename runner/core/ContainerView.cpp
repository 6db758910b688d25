/*
 * Turns offsets and references found in a container's bytes into words, pointers, strings, lists
 * and chunks, refusing those that do not fit. Range checks build on Contains; WordUnchecked skips
 * it, so its callers must have checked the range first. Returned pointers point into the caller's
 * buffer, which must outlive them.
 */
#include "core/ContainerView.h"

#include "core/LittleEndian.h"

bool ContainerView::Contains(uint64_t offset, uint64_t length) const {
    // Testing offset first keeps the subtraction from wrapping, and offset + length is never
    // formed, so huge values cannot overflow. With size 100, offset 96 admits length 4 but not 5.
    return m_base != nullptr && offset <= m_size && length <= m_size - offset;
}

bool ContainerView::Word(uint64_t offset, uint32_t* value) const {
    if (!Contains(offset, kWordBytes)) return false;
    *value = WordUnchecked(offset);
    return true;
}

uint32_t ContainerView::WordUnchecked(uint64_t offset) const {
    return static_cast<uint32_t>(LoadLittleEndian(m_base + offset, kWordBytes));
}

uint8_t* ContainerView::At(uint64_t offset, uint64_t length) const {
    return Contains(offset, length) ? m_base + offset : nullptr;
}

uint8_t* ContainerView::Record(uint32_t reference, uint32_t recordBytes) const {
    if (reference == kNoReference) return nullptr;
    return At(reference, recordBytes);
}

const char* ContainerView::String(uint32_t reference) const {
    // The length word sits just before the text, so a smaller reference would make the subtraction
    // below wrap.
    if (reference == kNoReference || reference < kStringLengthBytes) return nullptr;
    uint32_t length = 0;
    if (!Word(uint64_t{reference} - kStringLengthBytes, &length)) return nullptr;
    const uint64_t nulOffset = uint64_t{reference} + length;
    if (!Contains(nulOffset, 1) || m_base[nulOffset] != 0) return nullptr;
    return reinterpret_cast<const char*>(m_base + reference);
}

bool ContainerView::List(uint64_t offset, uint64_t limit, ContainerList* list) const {
    if (limit > m_size) limit = m_size;
    uint32_t count = 0;
    // An offset past limit must be ruled out before limit - offset is taken, or the unsigned
    // difference would wrap.
    if (offset > limit || limit - offset < kListCountBytes || !Word(offset, &count)) return false;
    if (ListBytes(count) > limit - offset) return false;
    list->offset = static_cast<uint32_t>(offset);
    list->count = count;
    return true;
}

bool ContainerView::ChunkAt(uint64_t offset, ContainerChunk* chunk) const {
    if (!Contains(offset, kChunkHeadBytes)) return false;
    const uint32_t length = WordUnchecked(offset + kWordBytes);
    if (!Contains(offset + kChunkHeadBytes, length)) return false;
    chunk->tag = WordUnchecked(offset);
    chunk->headOffset = static_cast<uint32_t>(offset);
    chunk->bodyOffset = static_cast<uint32_t>(offset + kChunkHeadBytes);
    chunk->length = length;
    return true;
}

bool ContainerView::FrameIsValid() const {
    if (m_base == nullptr || m_size < kFormMinimumSize) return false;
    return WordUnchecked(kFormLengthOffset) == m_size - kFormHeadBytes;
}

ChunkTagText ChunkTag_Text(uint32_t tag) {
    ChunkTagText out{};
    for (int i = 0; i < 4; ++i) {
        // The lowest byte comes first, so 0x4D524F46 reads FORM.
        const char c = static_cast<char>(tag >> (8 * i));
        out.text[i] = c >= 0x20 && c <= 0x7E ? c : '?';
    }
    out.text[4] = '\0';
    return out;
}
