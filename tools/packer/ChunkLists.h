// The list shapes that chunk bodies share: {count, a reference per entry}
// followed by the entries, and the action list of a single action record.
#pragma once

#include "packer/ContainerWriter.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace packer {

// {count, references} then `writeEntry(i)` for each entry in order.
template <typename WriteEntry>
void WriteRefList(ChunkOut& out, size_t count, WriteEntry&& writeEntry) {
    std::vector<Label> entries;
    out.U32(static_cast<uint32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        entries.push_back(out.NewLabel());
        out.Ref(entries.back());
    }
    for (size_t i = 0; i < count; ++i) {
        out.Place(entries[i]);
        writeEntry(i);
    }
}

// A resource list whose empty slots hold a none reference and have no entry.
template <typename Record, typename WriteEntry>
void WriteResourceList(ChunkOut& out, const std::vector<std::optional<Record>>& records, WriteEntry&& writeEntry) {
    std::vector<Label> entries;
    out.U32(static_cast<uint32_t>(records.size()));
    for (const auto& record : records) {
        entries.push_back(record ? out.NewLabel() : Label{});
        out.Ref(entries.back());
    }
    for (size_t i = 0; i < records.size(); ++i) {
        if (!records[i]) continue;
        out.Place(entries[i]);
        writeEntry(*records[i]);
    }
}

// An action list of one action record naming `codeId` (and the source text in
// containers that carry it).
void WriteSingleActionList(ChunkOut& out, int32_t codeId, const std::optional<std::string>& sourceText);

}  // namespace packer
