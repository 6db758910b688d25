// The SHDR chunk: {count, entry offsets} and the entries, each a name, a type
// word, eight texts, the attribute names and, when bit 31 of the type word is
// set, a versioned block of precompiled-data references that is kept, never read.
#include "graphics/Shaders.h"

#include "core/Console.h"

namespace {

constexpr const char* kInvalidShaderText = "Invalid shader";
constexpr uint32_t kShaderTypeMask = 0x7FFFFFFFu;
constexpr uint32_t kPrecompiledFlag = 0x80000000u;
constexpr uint32_t kEntryFixedWords = 11;  // name, type, 8 texts, attribute count

struct EntryReader {
    const ContainerView& view;
    uint64_t offset;
    bool Word(uint32_t index, uint32_t* value) const { return view.Word(offset + uint64_t{index} * 4, value); }
    // The text a word refers to; null for 0 or a damaged reference.
    const char* Text(uint32_t index) const {
        uint32_t reference = 0;
        if (!Word(index, &reference) || reference == kNoReference) return nullptr;
        return view.String(reference);
    }
    // A pointer into the container for a precompiled block (null for offset 0).
    const uint8_t* Block(uint32_t reference, uint32_t size) const {
        if (reference == kNoReference) return nullptr;
        return view.At(reference, size);
    }
};

// One entry's definition; false when its fixed words do not fit.
bool ReadEntry(const ContainerView& view, uint32_t entryOffset, ShaderDefinition* definition) {
    const EntryReader entry{view, entryOffset};
    uint32_t typeWord = 0;
    uint32_t attributeCount = 0;
    if (!view.Contains(entryOffset, uint64_t{kEntryFixedWords} * 4) || !entry.Word(1, &typeWord) ||
        !entry.Word(10, &attributeCount)) {
        return false;
    }
    // The count cannot promise more attributes than the container holds.
    if (!view.Contains(uint64_t{entryOffset} + uint64_t{kEntryFixedWords} * 4, uint64_t{attributeCount} * 4))
        return false;
    definition->name = entry.Text(0);
    definition->type = static_cast<int32_t>(typeWord & kShaderTypeMask);
    for (uint32_t slot = 0; slot < kShaderTextCount; ++slot) definition->sources[slot] = entry.Text(2 + slot);
    for (uint32_t i = 0; i < attributeCount; ++i) definition->attributeNames.push_back(entry.Text(kEntryFixedWords + i));
    if ((typeWord & kPrecompiledFlag) == 0) return true;
    const uint32_t versionWord = kEntryFixedWords + attributeCount;
    uint32_t version = 0;
    if (!entry.Word(versionWord, &version)) return true;
    if (version >= 1) {
        for (uint32_t pair = 0; pair < 4; ++pair) {
            uint32_t reference = 0;
            uint32_t size = 0;
            if (!entry.Word(versionWord + 1 + pair * 2, &reference) || !entry.Word(versionWord + 2 + pair * 2, &size))
                break;
            definition->precompiled[pair] = entry.Block(reference, size);
            definition->precompiledSizes[pair] = definition->precompiled[pair] != nullptr ? size : 0;
        }
    }
    if (version >= 2) {
        for (uint32_t pair = 0; pair < 2; ++pair) {
            uint32_t reference = 0;
            if (!entry.Word(versionWord + 9 + pair * 2, &reference)) break;
            definition->precompiled[4 + pair] = entry.Block(reference, 1);
        }
    }
    return true;
}

}  // namespace

bool ReadShaderChunk(const ContainerView& view, const ContainerChunk& chunk) {
    Shader_FreeAll();
    ContainerList list;
    if (!view.List(chunk.bodyOffset, chunk.EndOffset(), &list)) return true;
    for (uint32_t i = 0; i < list.count; ++i) {
        const uint32_t entryOffset = view.WordUnchecked(list.ReferenceOffset(i));
        if (entryOffset == kNoReference) continue;
        ShaderDefinition definition;
        if (!ReadEntry(view, entryOffset, &definition)) continue;
        CShader* shader = Shader_Create(definition);
        if (Shader_Compile(shader) || shader->hasError) continue;
        g_NormalConsole->Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                                shader->name != nullptr ? shader->name : "");
        Shader_SetError(shader, kInvalidShaderText, kShaderStageVertex);
    }
    return true;
}
