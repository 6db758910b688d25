// The regions of one chunk body, for the checks of records that the loader
// writes in place. The check lists what the readers read as structure (lists,
// entries, texts) and every record that gets written; the records must lie
// inside the body, apart from the structure and from one another (and, for
// occurrences in bytecode, inside the bytecode). So no write of the loader can
// change a word that the check approved.
#pragma once

#include "core/ContainerView.h"

#include <cstdint>
#include <vector>

class ChunkRegions {
public:
    explicit ChunkRegions(const ContainerChunk& chunk) : m_begin(chunk.bodyOffset), m_end(chunk.EndOffset()) {}

    // Bytes read as structure; the part outside the body does not matter.
    void AddStructure(uint64_t offset, uint64_t length);
    // Bytes that records must lie in, when any are given (the bytecode).
    void AddSpace(uint64_t offset, uint64_t length);
    // A record the loader writes; `index` names it in the verdict.
    void AddRecord(uint64_t offset, uint64_t length, uint32_t index);

    enum class Fault : uint8_t { None, OutsideBody, OutsideSpace, OverlapsStructure, OverlapsRecord };
    struct Verdict {
        Fault fault = Fault::None;
        uint32_t index = 0;        // the record at fault
        uint64_t offset = 0;       // its offset
    };
    // The first fault found; with `needsSpace` every record must lie inside one
    // space region.
    Verdict Check(bool needsSpace) const;

private:
    struct Region {
        uint64_t begin;
        uint64_t end;
        uint32_t index;
    };
    static std::vector<Region> Merged(std::vector<Region> regions);

    uint64_t m_begin;
    uint64_t m_end;
    std::vector<Region> m_structure;
    std::vector<Region> m_space;
    std::vector<Region> m_records;
};
