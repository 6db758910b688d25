// The check a container passes before anything is read from it: the outer
// frame (length word, every chunk inside the container) and, for each chunk
// whose records the runner reads, every reference, string and count inside it.
// A damaged container is refused with one message on the error console that
// says what is wrong and where; nothing of it is read.
#pragma once

#include <cstdint>
#include <span>

#include "core/ContainerView.h"

// What a chunk checker is given; Fail and the helpers print the refusal.
struct ChunkCheck {
    const ContainerView& view;
    const ContainerChunk& chunk;
    const char* source;     // "Game container", "Debug information file"
    bool sourceTextMode;    // script entries carry text references, not code ids

    // Prints "<source> refused: <TAG> chunk at offset N: <detail>\n"; answers false.
    bool Fail(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    // The chunk body holds at least `words` words.
    bool HasWords(uint64_t words, const char* what) const;
    // The word `index` of the body (the caller checked it is there).
    uint32_t BodyWord(uint64_t index) const { return view.WordUnchecked(chunk.bodyOffset + index * kWordBytes); }
    // The list at the start of the body fits in the body.
    bool BodyList(const char* what, ContainerList* list) const;
    // The reference at `index` of a list; a non-zero one must lead to
    // `recordBytes` inside the container. *record is 0 for an empty slot.
    bool ListRecord(const ContainerList& list, uint32_t index, uint32_t recordBytes, const char* what,
                    uint32_t* record) const;
    // A string reference: 0 only when `optional`; otherwise its entry must be
    // whole and end inside the container.
    bool StringReference(uint32_t reference, bool optional, const char* what) const;
    // A reference that is only kept: 0 or a byte inside the container.
    bool InsideReference(uint32_t reference, const char* what) const;
};

using ChunkChecker = bool (*)(const ChunkCheck& check);

struct ChunkCheckRule {
    uint32_t tag;
    ChunkChecker check;
};

// Checks the frame, then every chunk that has a rule. Chunks of length 0 are
// not looked into. `source` names the file in the messages.
bool Container_Check(const ContainerView& view, std::span<const ChunkCheckRule> rules, const char* source);

// The chunk whose head is at `offset`, for a walk over a checked container.
// When the head can no longer be read (a write into the container reached it)
// one line on the error console says so and the answer is false: the walk
// stops there and the load fails.
bool Container_ChunkForWalk(const ContainerView& view, uint64_t offset, const char* source, ContainerChunk* chunk);

// How messages name the game container.
inline constexpr char kGameContainerSource[] = "Game container";

// The game container with the rules of every chunk the loader reads.
bool Form_CheckContainer(const ContainerView& view);
// The occurrence chains of the FUNC chunk, and of VARI when `variables` is set,
// followed before anything is read: a chain can only be followed while it is
// not yet bound.
bool Form_CheckOccurrences(const ContainerView& view, bool variables);
