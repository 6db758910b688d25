// The checks of the chunks the game loader reads, and the game container's
// table of them. Chunks of subsystems that bring their own reader add their
// check here with it.
#include "resources/Sprite.h"
#include "load/internal/BytecodeBinding.h"
#include "load/internal/ChunkRegions.h"
#include "load/internal/ContainerCheck.h"
#include "load/internal/GameHeaderChunk.h"
#include "load/internal/GameOptionsChunk.h"
#include "load/internal/ObjectChunk.h"
#include "load/internal/PathChunk.h"
#include "load/internal/RoomChunk.h"
#include "load/internal/TimeLineChunk.h"

#include <string>
#include <vector>

namespace {

// STRG: references to string entries {length, bytes, NUL}; each reference
// points at the entry's length word.
bool CheckStringTable(const ChunkCheck& check) {
    ContainerList strings;
    if (!check.BodyList("string table", &strings)) return false;
    for (uint32_t i = 0; i < strings.count; ++i) {
        uint32_t entry = 0;
        // The length is not known yet, so only the size of an entry with an empty text is asked
        // for; the String call below tests the real extent.
        if (!check.ListRecord(strings, i, StringEntryBytes(0), "string", &entry)) return false;
        if (entry != kNoReference && check.view.String(entry + kStringLengthBytes) == nullptr) {
            return check.Fail("string %u (reference %u) does not end inside the container.", i, entry);
        }
    }
    return true;
}

// SCPT: entries {name, code id} or {name, source text}.
bool CheckScripts(const ChunkCheck& check) {
    ContainerList scripts;
    if (!check.BodyList("script list", &scripts)) return false;
    for (uint32_t i = 0; i < scripts.count; ++i) {
        uint32_t entry = 0;
        if (!check.ListRecord(scripts, i, kScriptEntryBytes, "script entry", &entry)) return false;
        // An empty list slot is allowed and has no words to read.
        if (entry == kNoReference) continue;
        // Widened to 64 bits so that adding a word's position cannot wrap.
        const uint64_t words = entry;
        if (!check.StringReference(check.view.WordUnchecked(words + kScriptEntryWordName * kWordBytes), false,
                                   "a script entry")) {
            return false;
        }
        // Without source text this word is a code id, not an offset, and testing it as a reference
        // could refuse a good file.
        if (check.sourceTextMode &&
            !check.StringReference(check.view.WordUnchecked(words + kScriptEntryWordCode * kWordBytes), true,
                                   "a script's source text")) {
            return false;
        }
    }
    return true;
}

// TPAG: references to texture regions, whose page field the texture loader
// rewrites in place: each region lies inside the chunk, apart from the list and
// from every other region.
bool CheckTexturePages(const ChunkCheck& check) {
    ContainerList regions;
    if (!check.BodyList("texture-page entry list", &regions)) return false;
    ChunkRegions placement(check.chunk);
    // The count and the references are entered as a structure because a region lying over them
    // would let the page rewrite change the list itself.
    placement.AddStructure(regions.offset, ListBytes(regions.count));
    for (uint32_t i = 0; i < regions.count; ++i) {
        uint32_t region = 0;
        if (!check.ListRecord(regions, i, kTextureRegionBytes, "texture-page entry", &region)) return false;
        if (region != kNoReference) placement.AddRecord(region, kTextureRegionBytes, i);
    }
    // Regions are only collected in the loop; the comparison needs them all, so a fault is
    // reported here with the index given to AddRecord.
    const ChunkRegions::Verdict verdict = placement.Check(false);
    switch (verdict.fault) {
        case ChunkRegions::Fault::None: return true;
        case ChunkRegions::Fault::OverlapsStructure:
            return check.Fail("texture-page entry %u (reference %llu) overlaps the entry list.", verdict.index,
                              static_cast<unsigned long long>(verdict.offset));
        case ChunkRegions::Fault::OverlapsRecord:
            return check.Fail("texture-page entry %u (reference %llu) overlaps another entry.", verdict.index,
                              static_cast<unsigned long long>(verdict.offset));
        default:
            return check.Fail("texture-page entry %u (reference %llu) lies outside the TPAG chunk.", verdict.index,
                              static_cast<unsigned long long>(verdict.offset));
    }
}

// TXTR: references to entries {flags, page image}.
bool CheckTextures(const ChunkCheck& check) {
    ContainerList pages;
    if (!check.BodyList("texture list", &pages)) return false;
    for (uint32_t i = 0; i < pages.count; ++i) {
        uint32_t entry = 0;
        if (!check.ListRecord(pages, i, kTextureEntryBytes, "texture entry", &entry)) return false;
        if (entry == kNoReference) continue;
        // The entry's flags are not looked at; only the image reference must lead inside the
        // container.
        const uint32_t image = check.view.WordUnchecked(uint64_t{entry} + kTextureEntryWordImage * kWordBytes);
        if (!check.InsideReference(image, "a texture page's image")) return false;
    }
    return true;
}

// Reads without bounds checks, so the entry's head must have passed ListRecord first. The kind
// word is consulted only when the frame count holds the extended marker.
bool IsVectorEntry(const ChunkCheck& check, uint32_t entry) {
    const auto word = [&](uint32_t index) { return check.view.WordUnchecked(uint64_t{entry} + index * kWordBytes); };
    return static_cast<int32_t>(word(kSpriteEntryWordFrameCount)) == kSpriteExtendedFrameCount &&
           static_cast<int32_t>(word(kSpriteEntryWordExtendedKind)) == kSpriteKindVector;
}

// SPRT: references to sprite entries whose frames and masks lie inside, and
// vector data whose every count and offset stays inside the chunk.
bool CheckSprites(const ChunkCheck& check) {
    ContainerList sprites;
    if (!check.BodyList("sprite list", &sprites)) return false;
    // Sprites are measured against the whole container; the tighter limit of the chunk's end is
    // applied to vector data alone, further down.
    const std::span<const uint8_t> container{check.view.Base(), check.view.Size()};
    for (uint32_t i = 0; i < sprites.count; ++i) {
        uint32_t entry = 0;
        if (!check.ListRecord(sprites, i, kSpriteEntryHeadBytes, "sprite", &entry)) return false;
        if (entry == kNoReference) continue;
        if (!check.StringReference(check.view.WordUnchecked(entry), true, "a sprite")) return false;
        std::string problem;
        const uint64_t bytes = Sprite_EntryBytes(container, entry, &problem);
        // Tested before the zero size, so damaged vector data gets its own description instead of
        // the general message about frames and masks.
        if (!problem.empty()) return check.Fail("sprite %u: its vector data is damaged: %s.", i, problem.c_str());
        if (bytes == 0) {
            return check.Fail("sprite %u: its frames or masks run past the end of the container.", i);
        }
        // An entry at 1000 with 600 bytes ends at 1600 and is refused if the chunk ends at 1500,
        // even when the container goes on.
        if (IsVectorEntry(check, entry) && entry + bytes > check.chunk.EndOffset()) {
            return check.Fail("sprite %u: its vector data runs past the end of the chunk.", i);
        }
    }
    return true;
}

// BGND: references to background entries whose name and page entry lie inside.
bool CheckBackgrounds(const ChunkCheck& check) {
    ContainerList backgrounds;
    if (!check.BodyList("background list", &backgrounds)) return false;
    for (uint32_t i = 0; i < backgrounds.count; ++i) {
        uint32_t entry = 0;
        if (!check.ListRecord(backgrounds, i, kBackgroundEntryBytes, "background", &entry)) return false;
        if (entry == kNoReference) continue;
        if (!check.StringReference(check.view.WordUnchecked(entry), true, "a background")) return false;
        const uint32_t region =
            check.view.WordUnchecked(uint64_t{entry} + kBackgroundEntryWordRegion * kWordBytes);
        // A background may have no page entry. One that is given must fit in the container;
        // whether it belongs to the TPAG list is not tested here.
        if (region != kNoReference && check.view.Record(region, kTextureRegionBytes) == nullptr) {
            return check.Fail("background %u: its texture-page entry runs past the end of the container.", i);
        }
    }
    return true;
}

// Pairs each tag with its check; the three header tags share one, as do VARI and FUNC. The loading
// code reads words unchecked, for example the STRG and CODE counts in the first pass, so a change
// to what a reader expects needs the same change in its check.
constexpr ChunkCheckRule kGameContainerRules[] = {
    {kTagGEN7, &GameHeader_CheckChunk},
    {kTagGEN8, &GameHeader_CheckChunk},
    {kTagGENL, &GameHeader_CheckChunk},
    {kTagOPTN, &Options_CheckChunk},
    {kTagSPRT, &CheckSprites},
    {kTagBGND, &CheckBackgrounds},
    {kTagPATH, &Path_CheckChunk},
    {kTagSCPT, &CheckScripts},
    {kTagTMLN, &TimeLine_CheckChunk},
    {kTagOBJT, &Object_CheckChunk},
    {kTagROOM, &Room_CheckChunk},
    {kTagTPAG, &CheckTexturePages},
    {kTagCODE, &Bytecode_CheckCodeChunk},
    {kTagVARI, &Bytecode_CheckReferenceChunk},
    {kTagFUNC, &Bytecode_CheckReferenceChunk},
    {kTagSTRG, &CheckStringTable},
    {kTagTXTR, &CheckTextures},
};

}  // namespace

// Both passes over the container call this before their walk and stop when it returns false, so no
// chunk is read from a refused file.
bool Form_CheckContainer(const ContainerView& view) {
    return Container_Check(view, kGameContainerRules, kGameContainerSource);
}

// The first pass passes true for `variables`, as neither kind of reference is bound yet. The later
// chunk walk passes false: the VARI occurrences have been patched by then, so only the FUNC chains
// are left to check.
bool Form_CheckOccurrences(const ContainerView& view, bool variables) {
    // Checked together: no occurrence of one chain may share bytes with another's.
    std::vector<ContainerChunk> bound;
    ContainerChunk chunk;
    // A chunk that cannot be read ends the loop without a message. Both callers run
    // Form_CheckContainer first, and that is where a damaged container is refused.
    for (uint64_t offset = kFormHeadBytes; offset < view.Size() && view.ChunkAt(offset, &chunk);
         offset = chunk.EndOffset()) {
        const bool binds = chunk.tag == kTagFUNC || (variables && chunk.tag == kTagVARI);
        // An empty chunk has no references, so it is not handed on.
        if (binds && chunk.length > 0) bound.push_back(chunk);
    }
    return Bytecode_CheckOccurrences(view, bound);
}
