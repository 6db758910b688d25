// A bounds-checked view over the bytes of a game container (or of the
// debug-information file, which has the same outer form). Every chunk reader
// reads through it: a word, a record or a string is only handed out when it lies
// wholly inside the container, so damaged references are seen, never followed.
#pragma once

#include <cstdint>

#include "core/ContainerFormat.h"

// One chunk of the container: its tag and where its body lies.
struct ContainerChunk {
    uint32_t tag = 0;
    uint32_t headOffset = 0;  // offset of the tag
    uint32_t bodyOffset = 0;  // offset of the first body byte
    uint32_t length = 0;      // body bytes
    uint64_t EndOffset() const { return uint64_t{bodyOffset} + length; }
};

// A list {u32 count, count u32 references} whose references all lie inside the
// bytes it was checked against.
struct ContainerList {
    uint32_t offset = 0;  // offset of the count word
    uint32_t count = 0;
    uint64_t ReferenceOffset(uint32_t index) const { return uint64_t{offset} + ListBytes(index); }
};

// A tag as four printable characters for messages: bytes outside the printable
// ASCII range show as '?'.
struct ChunkTagText {
    char text[5];
};
ChunkTagText ChunkTag_Text(uint32_t tag);

class ContainerView {
public:
    ContainerView() = default;
    ContainerView(uint8_t* base, uint32_t size) : m_base(base), m_size(base != nullptr ? size : 0) {}

    uint8_t* Base() const { return m_base; }
    uint32_t Size() const { return m_size; }
    bool Empty() const { return m_base == nullptr; }

    // True when `length` bytes from `offset` lie inside the container.
    bool Contains(uint64_t offset, uint64_t length) const;
    // The little-endian word at `offset`; false (and *value untouched) when it
    // does not fit.
    bool Word(uint64_t offset, uint32_t* value) const;
    // The word at `offset` of a region already checked to contain it.
    uint32_t WordUnchecked(uint64_t offset) const;
    // A pointer into the container, or null when `length` bytes from `offset` do
    // not fit.
    uint8_t* At(uint64_t offset, uint64_t length) const;
    // The record a reference points at, or null for reference 0 or a record of
    // `recordBytes` that does not fit.
    uint8_t* Record(uint32_t reference, uint32_t recordBytes) const;
    // The text of the string entry a reference points at: the length word before
    // it must lie inside, and the NUL after `length` bytes must be there and
    // inside. Null for reference 0 or a damaged entry.
    const char* String(uint32_t reference) const;
    // The same check as String, for callers that only validate.
    bool StringFits(uint32_t reference) const { return reference != kNoReference && String(reference) != nullptr; }
    // The list at `offset`: its count word and count references must fit in the
    // bytes before `limit` (a chunk end or the container end).
    bool List(uint64_t offset, uint64_t limit, ContainerList* list) const;

    // The chunk whose head starts at `offset`: false when the head or the body it
    // announces runs past the end of the container.
    bool ChunkAt(uint64_t offset, ContainerChunk* chunk) const;
    // The length word at offset 4 against the size: the container is framed right
    // when it is at least the minimum size and its length word is size - 8.
    bool FrameIsValid() const;

private:
    uint8_t* m_base = nullptr;
    uint32_t m_size = 0;
};
