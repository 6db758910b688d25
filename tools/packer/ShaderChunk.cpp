/*
 * Writes shader entries whose length varies with the number of attributes and with whether a
 * precompiled block follows.
 */
#include "packer/ShaderChunk.h"

#include "packer/ChunkLists.h"

namespace packer {

namespace {

// Four {offset, size} pairs and two more of which only the offsets are read.
constexpr int kPrecompiledWords = 12;

}  // namespace

void WriteShaderChunk(ChunkOut& out, const std::vector<std::optional<ShaderRecord>>& shaders) {
    WriteResourceList(out, shaders, [&](const ShaderRecord& shader) {
        out.OptionalStringRef(shader.name);
        // The flag bit follows precompiledBlock alone. Whatever the record's type holds there is
        // masked off first, so type 0x80000001 without a block is written as 1.
        out.U32((shader.type & ~kShaderPrecompiledFlag) | (shader.precompiledBlock ? kShaderPrecompiledFlag : 0));
        for (const OptionalText& text : shader.texts) out.OptionalStringRef(text);
        out.U32(static_cast<uint32_t>(shader.attributes.size()));
        for (const OptionalText& attribute : shader.attributes) out.OptionalStringRef(attribute);
        if (!shader.precompiledBlock) return;
        out.U32(kShaderPrecompiledVersion);
        for (int i = 0; i < kPrecompiledWords; ++i) out.U32(0);
    });
}

}  // namespace packer
