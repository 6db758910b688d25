/*
 * Builds the process-wide font list from a container chunk and answers glyph, advance and width
 * lookups on its fonts. Font_LoadChunk resets the list, copies the character table and fills each
 * slot at its reference's position, so a damaged entry leaves a gap and later fonts keep their
 * indices. Fonts made at run time enter through Font_Append and Font_ReplaceAt, which take
 * ownership of the pointer. Font_Delete empties a slot without removing it, so the other indices
 * hold until the list is reset.
 */
#include "resources/Font.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <string>

#include "core/ContainerFormat.h"

namespace {

struct FontList {
    std::vector<std::unique_ptr<CFontFW>> fonts;
    std::vector<std::string> names;
    std::vector<uint16_t> characterTable;  // 256 entries, or empty
};

FontList& List() {
    static FontList list;
    return list;
}

uint32_t WordOf(const ContainerView& view, uint64_t offset) { return view.WordUnchecked(offset); }

// Reads the low byte first, one byte at a time, so p needs no alignment: the bytes 34 12 (hex)
// give 0x1234.
uint16_t HalfAt(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Positions and sizes go through int16_t to keep their sign: 0xFFFF becomes -1. The record's
// eighth word is not read.
FontGlyph GlyphAt(const uint8_t* p) {
    FontGlyph glyph;
    glyph.character = HalfAt(p);
    glyph.x = static_cast<int16_t>(HalfAt(p + 2));
    glyph.y = static_cast<int16_t>(HalfAt(p + 4));
    glyph.width = static_cast<int16_t>(HalfAt(p + 6));
    glyph.height = static_cast<int16_t>(HalfAt(p + 8));
    glyph.advance = static_cast<int16_t>(HalfAt(p + 10));
    glyph.offset = static_cast<int16_t>(HalfAt(p + 12));
    return glyph;
}

// Entry field word positions.
enum EntryWord : uint32_t {
    // Eleven words, 0 to 10, make up the 44 head bytes; the glyph references start right after
    // kGlyphCount.
    kName, kFace, kSize, kBold, kItalic, kPacked, kLast, kPage, kXScale, kYScale, kGlyphCount,
};

}  // namespace

// Assigning a fresh font also destroys glyphSource and coverageTexture, so a texture the font
// owned goes with them.
void CFontFW::Clear() { *this = CFontFW{}; }

bool CFontFW::LoadFromEntry(const ContainerView& view, uint32_t entry) {
    Clear();
    // WordOf does no bounds check, so the whole head must be known to lie inside the container
    // before the first word is read.
    if (!view.Contains(entry, kFontEntryHeadBytes)) return false;
    auto word = [&](uint32_t index) { return WordOf(view, uint64_t{entry} + uint64_t{index} * kWordBytes); };
    const uint32_t count = word(kGlyphCount);
    const uint64_t refs = uint64_t{entry} + kFontEntryHeadBytes;
    // The product is taken in 64 bits because a huge count could wrap to a small 32-bit number and
    // pass. Testing before the reserve also keeps a damaged count from asking for more memory than
    // the container could justify.
    if (!view.Contains(refs, uint64_t{count} * kWordBytes)) return false;
    std::vector<FontGlyph> table;
    table.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* record = view.Record(WordOf(view, refs + uint64_t{i} * kWordBytes), kFontGlyphBytes);
        if (record == nullptr) return false;
        table.push_back(GlyphAt(record));
        // Lookup is a binary search: the order is part of the format.
        if (i > 0 && table[i].character <= table[i - 1].character) return false;
    }
    const uint32_t page = word(kPage);
    if (page != kNoReference) {
        // The entry is pointed to, not copied, so the container's memory has to outlive the font.
        pageEntry = TextureRegion_AtReference(std::span<uint8_t>(view.Base(), view.Size()), page);
        if (pageEntry == nullptr) return false;
        textureWidth = pageEntry->sourceWidth;
        textureHeight = pageEntry->sourceHeight;
    }
    const uint32_t face = word(kFace);
    if (face != kNoReference) {
        const char* text = view.String(face);
        if (text == nullptr) return false;
        faceName = text;
    }
    size = static_cast<int32_t>(word(kSize));
    bold = word(kBold) != 0;
    italic = word(kItalic) != 0;
    // Bits 0 to 15 hold first, bits 16 to 23 the charset and the top byte antialias plus one.
    // 0x03010020 gives first 32, charset 1 and antialias 2; a zero charset or antialias byte keeps
    // the default.
    const uint32_t packed = word(kPacked);
    if (((packed >> 16) & 0xFF) != 0) charset = static_cast<int32_t>((packed >> 16) & 0xFF);
    if ((packed >> 24) != 0) antialias = static_cast<int32_t>(packed >> 24) - 1;
    first = static_cast<int32_t>(packed & 0xFFFF);
    last = static_cast<int32_t>(word(kLast));
    xScale = std::bit_cast<float>(word(kXScale));
    yScale = std::bit_cast<float>(word(kYScale));
    glyphs = std::move(table);
    // Line height is the tallest glyph's height, and stays 0 for a font without glyphs.
    for (const FontGlyph& glyph : glyphs) lineHeight = std::max<int32_t>(lineHeight, glyph.height);
    return true;
}

// Binary search for the first record not below the character, which then has to match exactly. The
// result points into glyphs, so it is good only until that vector changes.
const FontGlyph* CFontFW::GetGlyph(uint16_t character) const {
    auto found = std::lower_bound(glyphs.begin(), glyphs.end(), character,
                                  [](const FontGlyph& glyph, uint16_t c) { return glyph.character < c; });
    if (found == glyphs.end() || found->character != character) return nullptr;
    // A file font rasterises the glyph into its cache when it is not there.
    if (glyphSource != nullptr) glyphSource->Bring(const_cast<FontGlyph&>(*found));
    return &*found;
}

// Measuring goes through GetGlyph, so on a font with a glyphSource a width query calls Bring as
// drawing would.
int32_t CFontFW::GetAdvance(uint16_t character) const {
    const FontGlyph* glyph = GetGlyph(character);
    return glyph != nullptr ? glyph->advance : 0;
}

int32_t CFontFW::LineWidth(const uint16_t* line) const {
    int32_t width = 0;
    for (const uint16_t* c = line; c != nullptr && *c != 0; ++c) width += GetAdvance(*c);
    return width;
}

// Destroys the fonts, so pointers from Font_Get must not be used afterwards. With the table empty,
// Font_TableCharacter returns codes unchanged.
void Font_ResetList() {
    FontList& list = List();
    list.fonts.clear();
    list.fonts.shrink_to_fit();
    list.names.clear();
    list.names.shrink_to_fit();
    list.characterTable.clear();
}

bool Font_LoadChunk(const ContainerView& view, const ContainerChunk& chunk) {
    Font_ResetList();
    // Checked first so that the subtraction below cannot place the table before the chunk's body.
    if (chunk.length < kWordBytes + kFontCharacterTableBytes) return false;
    const uint64_t tableOffset = chunk.EndOffset() - kFontCharacterTableBytes;
    ContainerList slots;
    // The slot list is bounded by the table's start, not the chunk's end, so it cannot run into
    // the character table.
    if (!view.List(chunk.bodyOffset, tableOffset, &slots)) return false;
    FontList& list = List();
    const uint8_t* table = view.At(tableOffset, kFontCharacterTableBytes);
    for (uint32_t code = 0; code < 256; ++code) list.characterTable.push_back(HalfAt(table + code * 2));
    list.fonts.resize(slots.count);
    list.names.resize(slots.count);
    for (uint32_t i = 0; i < slots.count; ++i) {
        const uint32_t entry = WordOf(view, slots.ReferenceOffset(i));
        // Each continue in this loop leaves a null font and an empty name at i.
        if (entry == kNoReference) continue;
        auto font = std::make_unique<CFontFW>();
        if (!font->LoadFromEntry(view, entry)) continue;
        // The name is word 0 of the entry; LoadFromEntry succeeded, so the head is known to be
        // inside the container.
        const char* name = view.String(WordOf(view, entry));
        if (name == nullptr) continue;
        list.names[i] = name;
        list.fonts[i] = std::move(font);
    }
    return true;
}

bool Font_IsValid(int32_t index) { return Font_Get(index) != nullptr; }

// Null stands for both an index out of range and an empty slot. The list keeps ownership.
CFontFW* Font_Get(int32_t index) {
    const FontList& list = List();
    if (index < 0 || static_cast<size_t>(index) >= list.fonts.size()) return nullptr;
    return list.fonts[static_cast<size_t>(index)].get();
}

int32_t Font_Count() { return static_cast<int32_t>(List().fonts.size()); }

const char* Font_GetName(int32_t index) {
    return Font_IsValid(index) ? List().names[static_cast<size_t>(index)].c_str() : "<undefined>";
}

// The lowest index wins when names repeat. Empty slots are skipped, so a deleted font is not found
// by its cleared name.
int32_t Font_IndexOfName(const char* name) {
    const FontList& list = List();
    for (size_t i = 0; i < list.fonts.size(); ++i) {
        if (list.fonts[i] != nullptr && list.names[i] == name) return static_cast<int32_t>(i);
    }
    return -1;
}

bool Font_Delete(int32_t index) {
    if (!Font_IsValid(index)) return false;
    FontList& list = List();
    list.fonts[static_cast<size_t>(index)].reset();
    list.names[static_cast<size_t>(index)].clear();
    return true;
}

uint16_t Font_TableCharacter(int32_t code) {
    const FontList& list = List();
    if (code < 0 || code > 255 || list.characterTable.empty()) return static_cast<uint16_t>(code);
    return list.characterTable[static_cast<size_t>(code)];
}

void Font_Shutdown() { Font_ResetList(); }

// The index is the size before the push: with three slots, deleted ones included, the new font
// gets index 3 and the name "__newfont3".
int32_t Font_Append(CFontFW* font) {
    FontList& list = List();
    const auto index = static_cast<int32_t>(list.fonts.size());
    list.fonts.emplace_back(font);
    list.names.push_back("__newfont" + std::to_string(index));
    return index;
}

bool Font_ReplaceAt(int32_t index, CFontFW* font) {
    FontList& list = List();
    // Ownership is taken before the range test, so a font refused for a bad index is deleted here
    // and the caller must not touch it again.
    std::unique_ptr<CFontFW> owned(font);
    if (index < 0 || static_cast<size_t>(index) >= list.fonts.size()) return false;
    list.fonts[static_cast<size_t>(index)] = std::move(owned);
    return true;
}

int32_t Utf16Length(const uint16_t* text) {
    int32_t length = 0;
    while (text != nullptr && text[length] != 0) ++length;
    return length;
}
