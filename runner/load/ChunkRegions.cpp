/*
 * Decides whether a set of byte ranges is well placed within a chunk. Callers add structure that
 * must not be touched, space where records may lie and the records themselves, then call Check,
 * which returns the first fault found. Ranges are half-open, so 8..16 and 16..24 do not overlap.
 */
#include "load/internal/ChunkRegions.h"

#include <algorithm>

namespace {

// The merged region that holds `at`, or null.
template <class Region>
const Region* Holding(const std::vector<Region>& merged, uint64_t at) {
    // Merged regions are sorted and disjoint, so only the last one that begins at or before the
    // offset can hold it.
    auto after = std::upper_bound(merged.begin(), merged.end(), at,
                                  [](uint64_t value, const Region& region) { return value < region.begin; });
    if (after == merged.begin()) return nullptr;
    const Region& before = *(after - 1);
    return at < before.end ? &before : nullptr;
}

}  // namespace

void ChunkRegions::AddStructure(uint64_t offset, uint64_t length) {
    const uint64_t begin = std::max(offset, m_begin);
    const uint64_t end = std::min(offset + length, m_end);
    if (begin < end) m_structure.push_back({begin, end, 0});
}

void ChunkRegions::AddSpace(uint64_t offset, uint64_t length) {
    const uint64_t begin = std::max(offset, m_begin);
    const uint64_t end = std::min(offset + length, m_end);
    if (begin < end) m_space.push_back({begin, end, 0});
}

void ChunkRegions::AddRecord(uint64_t offset, uint64_t length, uint32_t index) {
    // Not clipped like structure and space, so that Check can still see a record that leaves the
    // bounds.
    m_records.push_back({offset, offset + length, index});
}

std::vector<ChunkRegions::Region> ChunkRegions::Merged(std::vector<Region> regions) {
    std::sort(regions.begin(), regions.end(), [](const Region& a, const Region& b) { return a.begin < b.begin; });
    std::vector<Region> merged;
    for (const Region& region : regions) {
        // Touching regions are joined too: 0..8 and 8..16 become 0..16, so a record at 4..12
        // counts as lying in one region.
        if (!merged.empty() && region.begin <= merged.back().end) {
            merged.back().end = std::max(merged.back().end, region.end);
        } else {
            merged.push_back(region);
        }
    }
    return merged;
}

ChunkRegions::Verdict ChunkRegions::Check(bool needsSpace) const {
    for (const Region& record : m_records) {
        if (record.begin < m_begin || record.end > m_end) return {Fault::OutsideBody, record.index, record.begin};
    }
    const std::vector<Region> space = Merged(m_space);
    const std::vector<Region> structure = Merged(m_structure);
    for (const Region& record : m_records) {
        // The first structure region that ends after the record's start must begin at or after its end.
        auto next = std::lower_bound(structure.begin(), structure.end(), record.begin,
                                     [](const Region& region, uint64_t value) { return region.end <= value; });
        if (next != structure.end() && next->begin < record.end) {
            return {Fault::OverlapsStructure, record.index, record.begin};
        }
        const Region* room = Holding(space, record.begin);
        // If space is needed and none was added, the first record to get this far fails.
        if (needsSpace && (room == nullptr || record.end > room->end)) {
            return {Fault::OutsideSpace, record.index, record.begin};
        }
    }
    std::vector<Region> records = m_records;
    std::sort(records.begin(), records.end(), [](const Region& a, const Region& b) { return a.begin < b.begin; });
    for (size_t i = 1; i < records.size(); ++i) {
        // Comparing neighbours is enough: in order of start, a record that reaches past a later
        // one also reaches past the one right after it.
        if (records[i].begin < records[i - 1].end) return {Fault::OverlapsRecord, records[i].index, records[i].begin};
    }
    return {};
}
