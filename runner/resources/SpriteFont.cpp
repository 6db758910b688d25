// Fonts whose glyphs are the frames of a sprite.
#include <algorithm>
#include <vector>

#include "core/Utf8.h"
#include "resources/Font.h"
#include "resources/Sprite.h"

namespace {

constexpr uint16_t kSpace = 32;
// Alpha is the top byte of a frame bitmap's word.
constexpr uint32_t kAlphaBits = 0xFF000000u;

struct FrameSpan {
    int32_t left, right;  // the right edge is one past the content
};

// Columns of the frame that hold a pixel with alpha; the whole width when
// none does or the frame has no pixels of its own.
FrameSpan ContentSpan(const CSprite& sprite, int32_t frame) {
    const size_t f = static_cast<size_t>(frame);
    // A container's entry is already trimmed, so its target rectangle gives the span without
    // reading pixels. A sprite's own entries cover the full frame and say nothing about its
    // content, so those frames are scanned below.
    if (f < sprite.pageEntries.size() && sprite.pageEntries[f] != nullptr && !sprite.ownsPageEntries) {
        const CTextureRegion* entry = sprite.pageEntries[f];
        return {entry->targetX, entry->targetX + entry->targetWidth};
    }
    if (f >= sprite.frameBitmaps.size()) return {0, sprite.width};
    const std::vector<uint32_t>& pixels = sprite.frameBitmaps[f];
    // Starts as an impossible span, so a fully transparent frame ends with left >= right and falls
    // back to the full width. Content in columns 3 to 6 gives left 3 and right 7.
    int32_t left = sprite.width, right = 0;
    for (int32_t y = 0; y < sprite.height; ++y) {
        for (int32_t x = 0; x < sprite.width; ++x) {
            if ((pixels[static_cast<size_t>(y) * sprite.width + x] & kAlphaBits) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
        }
    }
    return left < right ? FrameSpan{left, right} : FrameSpan{0, sprite.width};
}

// The decoder moves the pointer on by one character per call. Values above 0xFFFF keep only their
// low 16 bits.
std::vector<uint16_t> DecodeCharacters(const char* text) {
    std::vector<uint16_t> characters;
    if (text == nullptr) return characters;
    const char* p = text;
    while (*p != '\0') characters.push_back(static_cast<uint16_t>(Utf8_DecodeChar(p)));
    return characters;
}

// The font over the sprite's frames; empty when the sprite does not exist.
CFontFW* MakeSpriteFont(int32_t spriteIndex, std::vector<uint16_t> characters, bool proportional,
                        int32_t separation) {
    auto* font = new CFontFW();
    const CSprite* sprite = Sprite_Get(spriteIndex);
    // An unknown sprite gives an empty font and not null. Returning here also avoids front() and
    // back() on an empty glyph list.
    if (sprite == nullptr) return font;
    font->sprite = spriteIndex;
    font->faceName = sprite->name != nullptr ? sprite->name : "";
    // Characters without a frame to show are dropped: 10 characters on a 6-frame sprite keep the
    // first 6.
    if (characters.size() > static_cast<size_t>(std::max(sprite->frameCount, 0))) {
        characters.resize(static_cast<size_t>(std::max(sprite->frameCount, 0)));
    }
    // The font always contains a space, which also guarantees at least one glyph for the code
    // below.
    const bool appendSpace = std::find(characters.begin(), characters.end(), kSpace) == characters.end();
    if (appendSpace) characters.push_back(kSpace);
    int16_t widest = 0;
    for (size_t i = 0; i < characters.size(); ++i) {
        // The appended space has no frame meant for it, even if the sprite has spare frames, so it
        // is never measured by content.
        const bool hasFrame = static_cast<int32_t>(i) < sprite->frameCount && !(appendSpace && i + 1 == characters.size());
        const FrameSpan span = hasFrame && proportional ? ContentSpan(*sprite, static_cast<int32_t>(i))
                                                        : FrameSpan{0, sprite->width};
        FontGlyph glyph;
        glyph.character = characters[i];
        glyph.width = static_cast<int16_t>(i);  // the frame index
        glyph.height = static_cast<int16_t>(sprite->height);
        // A span from 3 to 7 with a separation of 2 advances by 6. The offset of -3 cancels the
        // empty columns on the left.
        glyph.advance = static_cast<int16_t>(span.right - span.left + separation);
        glyph.offset = static_cast<int16_t>(-span.left);
        if (glyph.character != kSpace) widest = std::max(widest, glyph.advance);
        font->glyphs.push_back(glyph);
    }
    // Has to happen before sorting, while the appended space is still the last glyph. It becomes
    // as wide as the widest other character.
    if (appendSpace) font->glyphs.back().advance = widest;
    font->lineHeight = sprite->height;
    // Stability keeps equal characters in frame order, so the erase below keeps the lowest frame.
    // The frame index travels inside the glyph, so reordering does not lose it.
    std::stable_sort(font->glyphs.begin(), font->glyphs.end(),
                     [](const FontGlyph& a, const FontGlyph& b) { return a.character < b.character; });
    // Two frames for one character: the first keeps it, so lookups stay unambiguous.
    font->glyphs.erase(std::unique(font->glyphs.begin(), font->glyphs.end(),
                                   [](const FontGlyph& a, const FontGlyph& b) { return a.character == b.character; }),
                       font->glyphs.end());
    font->first = font->glyphs.front().character;
    font->last = font->first + static_cast<int32_t>(font->glyphs.size());
    return font;
}

// Frame i shows the character `first + i`, looked up in the chunk's table when asked.
std::vector<uint16_t> CharactersFrom(int32_t spriteIndex, int32_t first, bool throughTable) {
    std::vector<uint16_t> characters;
    const CSprite* sprite = Sprite_Get(spriteIndex);
    // A missing sprite counts as zero frames and gives an empty list.
    const int32_t frames = sprite != nullptr ? sprite->frameCount : 0;
    for (int32_t i = 0; i < frames; ++i) {
        const int32_t code = first + i;
        characters.push_back(throughTable ? Font_TableCharacter(code) : static_cast<uint16_t>(code));
    }
    return characters;
}

}  // namespace

int32_t Font_AddSprite(int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    return Font_Append(MakeSpriteFont(sprite, CharactersFrom(sprite, first, true), proportional, separation));
}

int32_t Font_AddSpriteExt(int32_t sprite, const char* characters, bool proportional, int32_t separation) {
    return Font_Append(MakeSpriteFont(sprite, DecodeCharacters(characters), proportional, separation));
}

bool Font_ReplaceSprite(int32_t index, int32_t sprite, int32_t first, bool proportional, int32_t separation) {
    // Checked before the font is built, so a bad index never leaves an allocated font without an
    // owner.
    if (index < 0 || index >= Font_Count()) return false;
    return Font_ReplaceAt(index, MakeSpriteFont(sprite, CharactersFrom(sprite, first, false), proportional, separation));
}

bool Font_ReplaceSpriteExt(int32_t index, int32_t sprite, const char* characters, bool proportional,
                           int32_t separation) {
    if (index < 0 || index >= Font_Count()) return false;
    return Font_ReplaceAt(index, MakeSpriteFont(sprite, DecodeCharacters(characters), proportional, separation));
}
