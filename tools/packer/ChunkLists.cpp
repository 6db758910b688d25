/*
 * Writes an action list whose single record is filled word by word, with zero in each word that
 * has no value here, including an absent source text.
 */
#include "packer/ChunkLists.h"

#include "core/ContainerFormat.h"

namespace packer {

void WriteSingleActionList(ChunkOut& out, int32_t codeId, const std::optional<std::string>& sourceText) {
    WriteRefList(out, 1, [&](size_t) {
        for (uint32_t word = 0; word < kActionRecordWords; ++word) {
            if (word == kActionRecordWordCodeId) out.I32(codeId);
            else if (word == kActionRecordWordSourceText && sourceText) out.StringRef(*sourceText);
            else out.U32(0);
        }
    });
}

}  // namespace packer
