// Vector sprite streams written by the packer and read back: every field in
// its place, damaged streams refused with a message that says what and where,
// gradient colours, masks, and the sprite fields a stream sets.
#include "resources/Sprite.h"
#include "resources/VectorSprite.h"

#include "core/LittleEndian.h"
#include "graphics/Textures.h"
#include "support/VectorSpriteRecords.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace {

using packer::VectorSpriteRecord;

// Writes sprite records into byte streams with the packer, reads them back and compares fields,
// refusals, colours, texels and the sprites loaded from them. ReadOrFail expects success and a
// reader that used the stream up to its last byte; Refusal expects failure and hands back the
// message. Damage is done either to the record before packing or to a word of the finished stream
// with PutWord. The loading tests pass streams to CSprite::LoadVector, which also creates textures
// in a global list, so their fixture frees those after each test.
VectorData ReadOrFail(const std::vector<uint8_t>& stream, VectorStreamParts* parts = nullptr) {
    VectorData data;
    std::string problem;
    uint64_t consumed = 0;
    EXPECT_TRUE(VectorStream_Read(stream, &data, parts, &problem, &consumed)) << problem;
    EXPECT_EQ(consumed, stream.size());
    return data;
}

std::string Refusal(const std::vector<uint8_t>& stream) {
    VectorData data;
    std::string problem;
    EXPECT_FALSE(VectorStream_Read(stream, &data, nullptr, &problem)) << "the stream was taken";
    return problem;
}

// Writes the lowest byte first, as the stream does. It overwrites and does not insert, so other
// offsets stay valid, and at() throws if the offset is past the end.
void PutWord(std::vector<uint8_t>& bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
}

// A stream of everything: a bitmap item, a shape of every fill kind with a
// line, an empty item, two frames, and masks.
VectorSpriteRecord EverythingSprite() {
    // The starting record supplies what is not set below, such as the first frame; its items are
    // replaced.
    VectorSpriteRecord sprite = OneSquareSprite();
    packer::VectorItemRecord bitmap;
    bitmap.type = 2;
    bitmap.id = 40;
    bitmap.format = 6;
    bitmap.width = 2;
    bitmap.height = 1;
    bitmap.blocks[0] = {1, 2, 3, 4, 5, 6, 7, 8};
    packer::VectorFillRecord bitmapFill;
    bitmapFill.kind = 3;
    bitmapFill.bitmapFillType = 1;
    bitmapFill.bitmapId = 40;
    // Nine values row by row: index 2 comes back as m13 = 5 and index 4 as m22 = 3.
    bitmapFill.matrix = {2, 0, 5, 0, 3, 6, 0, 0, 1};
    packer::VectorFillRecord unknown;
    unknown.kind = 9;
    packer::VectorItemRecord shape = ShapeItem(41, SolidFill(0x80102030u), 1);
    shape.styles[0].fills.push_back(GradientFill(1, {{0, 0xFFFF0000u}, {255, 0xFF0000FFu}}));
    shape.styles[0].fills.push_back(bitmapFill);
    shape.styles[0].fills.push_back(unknown);
    packer::VectorItemRecord empty;
    empty.type = 5;
    // Repeats the bitmap's id after the shape, so a lookup that took the last match would pick the
    // wrong item.
    empty.id = 40;
    sprite.items = {bitmap, shape, empty};
    packer::VectorPlacementRecord placed = Placement(1, 3, 0);
    placed.multiply = {10, 20, 30, 40};
    placed.add = {-1, -2, -3, -4};
    // Stored bounds are twentieths of a pixel: 80 is read back as 4, and the second frame's 200 as
    // 10.
    placed.bounds = {20, 40, 60, 80};
    placed.transform = {1, 2, 3, 4, 5, 6};
    sprite.frames[0].placements = {placed, Placement(0, 4, 0)};
    sprite.frames.push_back(packer::VectorFrameRecord{{0, 200, 0, 100}, {}});
    sprite.maskWidth = 3;
    sprite.maskHeight = 2;
    sprite.maskCode = {packer::Packer_VectorMaskCode({1, 1, 0, 0, 0, 1}),
                       packer::Packer_VectorMaskCode({0, 0, 0, 0, 0, 0})};
    return sprite;
}

TEST(VectorStream, EveryFieldComesBackInItsPlace) {
    const std::vector<uint8_t> stream = packer::Packer_VectorStream(EverythingSprite());
    // The parts carry the bitmap blocks and the still packed masks, read alongside the data.
    VectorStreamParts parts;
    const VectorData data = ReadOrFail(stream, &parts);
    EXPECT_EQ(data.version, 6u);
    ASSERT_EQ(data.items.size(), 3u);
    EXPECT_EQ(data.items[0].type, kVectorItemBitmap);
    EXPECT_EQ(data.items[0].bitmap.format, 6u);
    EXPECT_EQ(data.items[0].bitmap.width, 2);
    EXPECT_EQ(data.items[2].type, 5) << "an item of another type is kept, empty";

    const VectorStyle& style = data.items[1].shape.styles.at(0);
    ASSERT_EQ(style.fills.size(), 4u);
    EXPECT_EQ(style.fills[0].colour, 0x80102030u);
    EXPECT_EQ(style.fills[1].kind, kVectorFillGradient);
    EXPECT_EQ(style.fills[1].gradientType, kVectorGradientRadial);
    ASSERT_EQ(style.fills[1].stops.size(), 2u);
    EXPECT_EQ(style.fills[1].stops[1].position, 255);
    EXPECT_EQ(style.fills[1].stops[1].colour, 0xFF0000FFu);
    EXPECT_EQ(style.fills[2].bitmapItem, 0) << "the first earlier item with id 40, not the later one";
    EXPECT_EQ(style.fills[2].bitmapFillType, 1);
    EXPECT_FLOAT_EQ(style.fills[2].matrix.m13, 5);
    EXPECT_FLOAT_EQ(style.fills[2].matrix.m22, 3);
    EXPECT_EQ(style.fills[3].kind, 0u) << "an unknown fill kind is none";
    ASSERT_EQ(style.lineColours.size(), 1u);
    EXPECT_EQ(style.lineColours[0], 0xFF0000FFu);

    const VectorMesh& mesh = style.meshes.at(0);
    EXPECT_EQ(mesh.vertices.size(), 4u);
    EXPECT_FLOAT_EQ(mesh.vertices[2].x, 20);
    ASSERT_EQ(mesh.fillTriangles.size(), 2u);
    EXPECT_EQ(mesh.fillTriangles[1].c, 3);
    EXPECT_EQ(mesh.fillFringeEdges.size(), 4u);
    EXPECT_FLOAT_EQ(mesh.fillFringeOffsets[3].x, -1);
    EXPECT_EQ(mesh.lineVertices.size(), 3u);
    EXPECT_EQ(mesh.lineFringeEdges.size(), 1u);
    EXPECT_FLOAT_EQ(mesh.lineFringeOffsets[2].y, -2);

    ASSERT_EQ(data.timeline.frames.size(), 2u);
    EXPECT_FLOAT_EQ(data.timeline.right, 32);
    EXPECT_FLOAT_EQ(data.timeline.bottom, 16);
    EXPECT_FLOAT_EQ(data.timeline.frames[1].right, 10);
    const VectorFrameItem& placed = data.timeline.frames[0].items.at(0);
    EXPECT_EQ(placed.item, 1);
    EXPECT_EQ(placed.depth, 3);
    // The first and third channels change places on reading: the record's {10, 20, 30, 40} becomes
    // {30, 20, 10, 40}, with alpha staying last.
    const int32_t multiplyBGRA[4] = {30, 20, 10, 40}, addBGRA[4] = {-3, -2, -1, -4};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(placed.multiply[i], multiplyBGRA[i]) << i;
        EXPECT_EQ(placed.add[i], addBGRA[i]) << i;
    }
    EXPECT_FLOAT_EQ(placed.bounds[3], 4);
    EXPECT_FLOAT_EQ(placed.transform.m12, 2);
    EXPECT_FLOAT_EQ(placed.transform.m23, 6);

    ASSERT_EQ(parts.bitmaps.size(), 1u);
    EXPECT_EQ(parts.bitmaps[0].block1.size(), 8u);
    EXPECT_EQ(parts.maskCode.size(), 2u);
    EXPECT_EQ(parts.maskWidth, 3u);
}

TEST(VectorStream, AHeaderWithoutItsTopBitIsVersionFourWithoutFringes) {
    VectorSpriteRecord sprite = OneSquareSprite();
    sprite.version = std::nullopt;
    // Three bytes take up a whole word in the stream; a reader that advanced by 3 would read the
    // items from misplaced bytes.
    sprite.blob = {0xFF, 0xD8, 0xFF};  // padded to 4
    const VectorData data = ReadOrFail(packer::Packer_VectorStream(sprite));
    EXPECT_EQ(data.version, kVectorDefaultVersion);
    const VectorMesh& mesh = data.items.at(0).shape.styles.at(0).meshes.at(0);
    EXPECT_EQ(mesh.fillTriangles.size(), 2u);
    EXPECT_TRUE(mesh.fillFringeEdges.empty());
    EXPECT_TRUE(mesh.fillFringeOffsets.empty());

    sprite.version = 5;
    sprite.items[0].styles[0].meshes[0] = SquareMesh(0, 0);
    sprite.items[0].styles[0].lineColours = {0xFF000000u};
    const VectorData five = ReadOrFail(packer::Packer_VectorStream(sprite));
    const VectorMesh& fiveMesh = five.items.at(0).shape.styles.at(0).meshes.at(0);
    EXPECT_EQ(fiveMesh.fillFringeEdges.size(), 4u) << "fill fringes from version 5";
    EXPECT_TRUE(fiveMesh.lineFringeEdges.empty()) << "line fringes only from version 6";
}

TEST(VectorStream, DamagedStreamsAreRefusedWithWhatAndWhere) {
    const std::vector<uint8_t> good = packer::Packer_VectorStream(OneSquareSprite());
    struct Case {
        const char* name;
        std::vector<uint8_t> stream;
        const char* says;
    };
    std::vector<Case> cases;
    cases.push_back({"cut short", {good.begin(), good.end() - 4}, "past the end of the stream"});
    cases.push_back({"empty", {}, "stream header at byte 0"});
    {
        std::vector<uint8_t> s = good;
        PutWord(s, 8, 0xFFFFFFFFu);  // header, version, then the item count
        cases.push_back({"item count", s, "item count 4294967295 runs past the end of the stream"});
    }
    {
        std::vector<uint8_t> s = good;
        // The length of the shared tables sits in the lower bits of the header word. The flag bit
        // is kept so that a version word is still expected, which puts the tables at byte 8.
        PutWord(s, 0, kVectorVersionFlag | 0x7FFFFFF0u);
        cases.push_back({"blob length", s, "shared JPEG tables of 2147483632 bytes at byte 8"});
    }
    {
        VectorSpriteRecord r = OneSquareSprite();
        r.items[0].styles[0].meshes[0].fillTriangles[1] = {0, 2, 9};
        cases.push_back({"triangle index", packer::Packer_VectorStream(r), "fill triangle index at byte"});
        // Replaces the text given in the line above, so the bad index and the vertex count are
        // what is looked for.
        cases.back().says = "names vertex 9 of 4";
    }
    {
        VectorSpriteRecord r = OneSquareSprite();
        // The square has vertices 0 to 3, so 4 is the first index past the end, the tightest case
        // for the check.
        r.items[0].styles[0].meshes[0].fillFringeEdges[0] = {0, 4};
        cases.push_back({"fringe edge index", packer::Packer_VectorStream(r), "fill fringe edge index"});
    }
    {
        VectorSpriteRecord r = OneSquareSprite();
        // The stream needs one offset per vertex, so dropping one leaves 3 for 4.
        r.items[0].styles[0].meshes[0].fillFringeOffsets.pop_back();
        cases.push_back({"fringe offsets", packer::Packer_VectorStream(r), "3 fill fringe offsets for 4 vertices"});
    }
    {
        VectorSpriteRecord r = OneSquareSprite();
        // One more than the limit, so a check that is off by one would let it pass.
        r.items[0].styles[0].meshes[0].vertices.resize(kVectorMaxMeshVertices + 1);
        cases.push_back({"too many vertices", packer::Packer_VectorStream(r), "more than 65536 vertices"});
    }
    {
        VectorSpriteRecord r = OneSquareSprite();
        r.maskWidth = 20000;
        r.maskHeight = 2;
        r.maskCode = {{0x81}};
        cases.push_back({"mask size", packer::Packer_VectorStream(r), "1 masks of 20000 x 2 pixels are out of reach"});
    }
    {
        VectorSpriteRecord r = OneSquareSprite();
        r.items = {packer::VectorItemRecord{}};
        r.items[0].type = 2;
        r.items[0].blocks[0] = {1, 2, 3, 4};
        std::vector<uint8_t> s = packer::Packer_VectorStream(r);
        // Header, version, item count, type, id, format, width, height: then length 1.
        PutWord(s, 32, 0x10000000u);
        cases.push_back({"bitmap blocks", s, "bitmap item blocks of"});
    }
    {
        std::vector<uint8_t> s = good;
        // Counted from the end: after the count come one placement of kVectorPlacementWords words
        // and four more words, and the count itself is the fifth.
        PutWord(s, s.size() - 4 * (kVectorPlacementWords + 5), 0x7FFFFFFFu);  // the frame's placement count
        cases.push_back({"placement count", s, "placement count 2147483647 runs past the end"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string problem = Refusal(c.stream);
        // Part of the message is enough, so a case need not spell out the byte offset.
        EXPECT_NE(problem.find(c.says), std::string::npos) << problem;
    }
}

TEST(VectorStream, GradientColoursMixStopsPerChannel) {
    VectorFill fill;
    // At position 128 a channel of 255 contributes 255 x 128 / 256 = 127 = 0x7F. Alpha, red and
    // blue each get that from one stop and 0 from the other, giving 0x7F7F007F. Positions outside
    // the stops take the colour of the nearer end.
    fill.stops = {{0, 0xFF0000FFu}, {255, 0x00FF0000u}};
    struct Case {
        int32_t position;
        uint32_t colour;
    };
    // t = 128 at position 128: half of each channel of both stops.
    const Case cases[] = {{0, 0xFF0000FFu}, {128, 0x7F7F007Fu}, {255, 0x00FF0000u}, {-5, 0xFF0000FFu},
                          {400, 0x00FF0000u}};
    for (const Case& c : cases) EXPECT_EQ(VectorGradient_ColourAt(fill, c.position), c.colour) << c.position;

    VectorFill later;
    // The two stops at 100 are 0 apart, so there is no distance to divide by and no mixing between
    // them.
    later.stops = {{100, 0xFF112233u}, {100, 0xFF445566u}, {200, 0xFF778899u}};
    EXPECT_EQ(VectorGradient_ColourAt(later, 20), 0xFF112233u) << "before the first stop";
    EXPECT_EQ(VectorGradient_ColourAt(later, 100), 0xFF112233u) << "two stops on one position: the earlier colour";
    EXPECT_EQ(VectorGradient_ColourAt(later, 250), 0xFF778899u) << "past the last stop";
    EXPECT_EQ(VectorGradient_ColourAt(VectorFill{}, 50), 0u) << "no stops";

    // Stops of a damaged stream may lie anywhere in 32 bits: the distances are
    // taken in 64 bits (t = 128 at position 255 here).
    VectorFill extreme;
    // Position 255 lies 2^31 + 255 past the first stop, out of 2^32 - 1, so 256 times that share
    // is cut to 128. Both halves are cut before they are added: alpha is 127 + 127 = 254 = 0xFE,
    // not 0xFF, and the other channels are 0 + 127 = 0x7F.
    extreme.stops = {{INT32_MIN, 0xFF000000u}, {INT32_MAX, 0xFFFFFFFFu}};
    EXPECT_EQ(VectorGradient_ColourAt(extreme, 255), 0xFE7F7F7Fu);
}

TEST(VectorStream, GradientTexelsLinearAndRadial) {
    VectorFill fill;
    fill.stops = {{0, 0xFFFF0000u}, {255, 0xFF0000FFu}};
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> linear = VectorGradient_Texels(fill, &width, &height);
    ASSERT_EQ(linear.size(), 256u);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(height, 1);
    EXPECT_EQ(linear[128], VectorGradient_ColourAt(fill, 128));

    // The texture is 64 x 64 with its centre at texel (31, 31), and an index is row x 64 + column.
    // Column 46 is 15 from the centre: 15 / 31 x 255 = 123.4, cut to 123.
    fill.gradientType = kVectorGradientRadial;
    const std::vector<uint32_t> radial = VectorGradient_Texels(fill, &width, &height);
    ASSERT_EQ(radial.size(), 64u * 64u);
    EXPECT_EQ(radial[31 * 64 + 31], 0xFFFF0000u) << "the centre is position 0";
    EXPECT_EQ(radial[0], 0xFF0000FFu) << "a corner lies beyond radius 31";
    EXPECT_EQ(radial[31 * 64 + 62], 0xFF0000FFu) << "radius 31 is position 255";
    EXPECT_EQ(radial[31 * 64 + 46], VectorGradient_ColourAt(fill, 123)) << "radius 15: trunc(15 / 31 x 255)";

    fill.gradientType = 7;
    EXPECT_TRUE(VectorGradient_Texels(fill, &width, &height).empty()) << "another type has no texture";
}

TEST(VectorStream, BitmapTexelsOfPaletteAndDirectFormats) {
    VectorBitmapBlocks blocks;
    blocks.width = 3;
    blocks.height = 2;
    blocks.format = 5;
    // Rows of 3 indices padded to 4; index 7 lies past the palette.
    const std::vector<uint8_t> indices = {0, 1, 7, 0xEE, 1, 0, 1, 0xEE};
    // Two entries of red, green, blue, alpha. {10, 20, 30, 40} is 0A 14 1E 28 in hexadecimal and
    // becomes 0x280A141E, with alpha moved to the top byte.
    const std::vector<uint8_t> palette = {10, 20, 30, 40, 50, 60, 70, 80};
    blocks.block1 = indices;
    blocks.block3 = palette;
    int32_t width = 0, height = 0;
    const std::vector<uint32_t> paletted = VectorBitmap_Texels(blocks, &width, &height);
    // Index 7 would start at palette byte 28 of 8, so its texel is clear instead of being read out
    // of bounds. The 0xEE padding bytes give no texels.
    const std::vector<uint32_t> expected = {0x280A141Eu, 0x50323C46u, 0, 0x50323C46u, 0x280A141Eu, 0x50323C46u};
    EXPECT_EQ(paletted, expected);
    EXPECT_EQ(width, 3);

    blocks.format = 9;
    // The same byte order without a palette. The 3 x 2 bitmap needs 24 bytes and gets 8, a
    // shortage that is filled up and not refused.
    const std::vector<uint8_t> rgba = {1, 2, 3, 4, 5, 6, 7, 8};  // two pixels of six
    blocks.block1 = rgba;
    const std::vector<uint32_t> direct = VectorBitmap_Texels(blocks, &width, &height);
    ASSERT_EQ(direct.size(), 6u);
    EXPECT_EQ(direct[0], 0x04010203u);
    EXPECT_EQ(direct[1], 0x08050607u);
    EXPECT_EQ(direct[5], 0u) << "pixels the block does not hold are clear";

    blocks.format = 10;
    EXPECT_TRUE(VectorBitmap_Texels(blocks, &width, &height).empty());
    blocks.format = 6;
    blocks.width = 100000;
    EXPECT_TRUE(VectorBitmap_Texels(blocks, &width, &height).empty()) << "a size out of reach";
}

class VectorSpriteLoad : public ::testing::Test {
protected:
    void TearDown() override { Texture_FreeAll(); }
};

TEST_F(VectorSpriteLoad, AFileSpriteWithoutMasksTakesItsSizeFromTheTimeline) {
    const std::vector<uint8_t> stream = packer::Packer_VectorStream(OneSquareSprite());
    CSprite sprite;
    // This and the preload flag start with values other than the expected ones, so the checks
    // below prove that loading sets them.
    sprite.boxMode = kBoxModeManual;
    sprite.preload = false;
    ASSERT_TRUE(sprite.LoadVector(stream, 4, 3));
    EXPECT_EQ(sprite.width, 32);
    EXPECT_EQ(sprite.height, 16);
    EXPECT_FALSE(sprite.precise);
    EXPECT_FALSE(sprite.hasMasks);
    EXPECT_EQ(sprite.boxMode, kBoxModeAutomatic);
    EXPECT_TRUE(sprite.preload);
    // The box takes the timeline's right and bottom as they are, and not width - 1 as a full-image
    // box of frame bitmaps does.
    EXPECT_EQ(sprite.box.right, 32);
    EXPECT_EQ(sprite.box.bottom, 16);
    EXPECT_EQ(sprite.xorigin, 4);
    EXPECT_EQ(sprite.frameCount, 1);
    // Corner (32, 16) from (4, 3): sqrt(28^2 + 13^2) = 30.87, truncated.
    EXPECT_EQ(sprite.boundsRadius, 30);
}

TEST_F(VectorSpriteLoad, MasksExpandFromRunsAndOnlyAPreciseSpriteKeepsThem) {
    VectorSpriteRecord record = OneSquareSprite();
    std::vector<uint8_t> pattern(20 * 10, 0);
    // Runs of 7 pixels alternate, solid first, and from pixel 151 on everything is solid. The code
    // therefore holds short runs as well as a last one of 49 pixels.
    for (size_t i = 0; i < pattern.size(); ++i) pattern[i] = (i / 7) % 2 == 0 || i > 150 ? 1 : 0;
    record.maskWidth = 20;
    record.maskHeight = 10;
    record.maskCode = {packer::Packer_VectorMaskCode(pattern), {0xFF, 0xFF, 0x85}};  // 256 solid, cut at 200
    const std::vector<uint8_t> stream = packer::Packer_VectorStream(record);

    CSprite fromFile;
    ASSERT_TRUE(fromFile.LoadVector(stream, 0, 0));
    EXPECT_TRUE(fromFile.precise) << "a file sprite with masks becomes precise";
    // The mask size wins over the timeline here: 20 x 10, where the same record without masks
    // gives 32 x 16.
    EXPECT_EQ(fromFile.width, 20);
    EXPECT_EQ(fromFile.height, 10);
    ASSERT_EQ(fromFile.MaskCount(), 2);
    EXPECT_EQ(fromFile.masks[0].bytes, pattern);
    EXPECT_EQ(fromFile.masks[1].bytes, std::vector<uint8_t>(200, 1));
    EXPECT_TRUE(fromFile.hasMasks);

    CSprite fromContainer;
    // Has to be set before loading. It makes LoadVector keep the precision, box and origin already
    // in the sprite, so the origin 5 passed below gives way to 9.
    fromContainer.vectorFromContainer = true;
    fromContainer.precise = false;
    fromContainer.box = {1, 2, 3, 4};
    fromContainer.xorigin = 9;
    ASSERT_TRUE(fromContainer.LoadVector(stream, 5, 5));
    EXPECT_FALSE(fromContainer.hasMasks) << "a container sprite that is not precise gets no masks";
    EXPECT_EQ(fromContainer.box.right, 3) << "and keeps the box of its entry";
    EXPECT_EQ(fromContainer.xorigin, 9);
}

TEST_F(VectorSpriteLoad, GradientAndBitmapTexturesLiveAsLongAsTheData) {
    const std::vector<uint8_t> stream = packer::Packer_VectorStream(EverythingSprite());
    CSprite sprite;
    ASSERT_TRUE(sprite.LoadVector(stream, 0, 0));
    ASSERT_NE(sprite.vector, nullptr);
    // The handles are copied out first because Clear drops the vector data that holds them.
    const int32_t gradient = sprite.vector->items[1].shape.styles[0].fills[1].texture;
    const int32_t bitmap = sprite.vector->items[0].bitmap.texture;
    EXPECT_TRUE(Texture_Exists(gradient));
    EXPECT_TRUE(Texture_Exists(bitmap));
    EXPECT_EQ(Texture_Get(gradient)->width, 64) << "radial";
    EXPECT_EQ(Texture_Get(bitmap)->width, 2);
    sprite.Clear();
    EXPECT_EQ(sprite.vector, nullptr);
    EXPECT_FALSE(Texture_Exists(gradient));
    EXPECT_FALSE(Texture_Exists(bitmap));
}

TEST_F(VectorSpriteLoad, ADamagedStreamLeavesTheSpriteAsItWas) {
    std::vector<uint8_t> stream = packer::Packer_VectorStream(OneSquareSprite());
    // Half a stream fails while being read, and the sprite must not have been touched by then: no
    // vector data and no frames.
    stream.resize(stream.size() / 2);
    CSprite sprite;
    std::string problem;
    EXPECT_FALSE(sprite.LoadVector(stream, 0, 0, &problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(sprite.vector, nullptr);
    EXPECT_EQ(sprite.frameCount, 0);
    // Empty input gets a message of its own, which replaces the earlier one in `problem`.
    EXPECT_FALSE(sprite.LoadVector({}, 0, 0, &problem));
    EXPECT_EQ(problem, "there is no vector data");
}

}  // namespace
