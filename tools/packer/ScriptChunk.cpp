#include "packer/ScriptChunk.h"

namespace packer {

void WriteScriptChunk(ChunkOut& out, const std::vector<std::optional<ScriptRecord>>& scripts) {
    std::vector<Label> entries;
    out.U32(static_cast<uint32_t>(scripts.size()));
    for (const auto& script : scripts) {
        entries.push_back(script ? out.NewLabel() : Label{});
        out.Ref(entries.back());
    }
    for (size_t i = 0; i < scripts.size(); ++i) {
        if (!scripts[i]) continue;
        out.Place(entries[i]);
        out.StringRef(scripts[i]->name);  // kScriptEntryWordName
        if (scripts[i]->sourceText) out.StringRef(*scripts[i]->sourceText);  // kScriptEntryWordCode
        else out.I32(scripts[i]->codeId);
    }
}

}  // namespace packer
