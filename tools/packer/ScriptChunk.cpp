/*
 * Writes each present script as its name and then either its source text or its code id; nothing
 * in the entry tells which.
 */
#include "packer/ScriptChunk.h"

#include "packer/ChunkLists.h"

namespace packer {

void WriteScriptChunk(ChunkOut& out, const std::vector<std::optional<ScriptRecord>>& scripts) {
    WriteResourceList(out, scripts, [&](const ScriptRecord& script) {
        out.StringRef(script.name);  // kScriptEntryWordName
        if (script.sourceText) out.StringRef(*script.sourceText);  // kScriptEntryWordCode
        else out.I32(script.codeId);
    });
}

}  // namespace packer
