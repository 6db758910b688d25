// A packed container holding test fonts, and the view of its FONT chunk.
#pragma once

#include "core/ContainerFormat.h"
#include "core/ContainerView.h"
#include "packer/ContainerPacker.h"
#include "packer/GameDescription.h"

#include "gtest/gtest.h"

#include <string>
#include <vector>

namespace fonttest {

// Every letter advances 10, the space 5; glyph heights 12 except 'C' (16).
inline packer::FontRecord LetterFont() {
    packer::FontRecord font;
    font.name = "fnt_letters";
    font.face = "DejaVu Sans";
    font.size = 20;
    font.bold = true;
    font.first = 32;
    font.charset = 1;
    font.antialias = 2;
    font.last = 127;
    // Index into the game's texture regions; FontGame adds the matching one.
    font.region = 0;
    font.xScale = 1.0f;
    font.yScale = 2.0f;
    // Code, x, y, width, height, advance, offset. Codes must ascend or the packer refuses the
    // font.
    font.glyphs.push_back({32, 0, 0, 5, 12, 5, 0});
    int16_t x = 5;
    for (uint16_t c = 'A'; c <= 'Z'; ++c, x += 10) {
        // The cast is needed because the conditional yields an int, which braces will not narrow.
        font.glyphs.push_back({c, x, 0, 9, static_cast<int16_t>(c == 'C' ? 16 : 12), 10, 1});
    }
    return font;
}

// Slot 0 is the letter font, slot 1 a hole and slot 2 a font with no face and no page entry; tests
// address them by these indices.
inline packer::GameDescription FontGame() {
    packer::GameDescription game;
    game.textureRegions.push_back(CTextureRegion{16, 32, 256, 64, 0, 0, 256, 64, 256, 64, 0});
    game.fonts.push_back(LetterFont());
    game.fonts.push_back(std::nullopt);
    packer::FontRecord plain;
    plain.name = "fnt_plain";
    plain.face = std::nullopt;
    plain.charset = 0;
    plain.antialias = 0;
    plain.glyphs = {{'a', 0, 0, 4, 8, 6, 0}};
    game.fonts.push_back(plain);
    return game;
}

inline std::vector<uint8_t> Pack(const packer::GameDescription& game) {
    std::vector<uint8_t> bytes;
    std::string error;
    // A failed pack is reported but does not stop the test, which goes on with whatever bytes
    // there are.
    EXPECT_TRUE(packer::Packer_Build(game, &bytes, &error)) << error;
    return bytes;
}

// The chunk `tag` of a packed container (tag 0 when absent).
inline ContainerChunk FindChunk(const ContainerView& view, uint32_t tag) {
    ContainerChunk chunk;
    // The first chunk starts at byte 8, and each later one where the chunk before it ends.
    for (uint64_t offset = 8; view.ChunkAt(offset, &chunk); offset = chunk.EndOffset()) {
        if (chunk.tag == tag) return chunk;
    }
    return {};
}

}  // namespace fonttest
