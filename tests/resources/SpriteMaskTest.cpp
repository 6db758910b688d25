// Masks and pixel tests of sprites made in memory: mask building by alpha and
// by shape, mask choice by frame, the pair test's and the shape tests' mappings.
#include "resources/Sprite.h"

#include "gtest/gtest.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds small sprites in memory and checks how their solid pixels are made, chosen and hit.
// MaskOf turns rows of '#' and '.' into mask bytes, MaskedSprite wraps these in a sprite, and
// RowsOf turns a built mask back into text for comparison. At supplies the placement through which
// the pair test and the shape tests map room pixels to frame pixels. The last tests cover the
// bounding radius and the sprite list, which is global and therefore emptied before and after use.
constexpr uint32_t kOpaque = 0xFF000000u;

// Rows are joined without a separator, so they must be as wide as the sprite that gets them, or
// pixels land in the wrong column.
std::vector<uint8_t> MaskOf(std::initializer_list<const char*> rows) {
    std::vector<uint8_t> bytes;
    for (const char* row : rows) {
        for (const char* c = row; *c != '\0'; ++c) bytes.push_back(*c == '#' ? 1 : 0);
    }
    return bytes;
}

// The width must not be 0, as it is the divisor that places the line ends. A mask of the wrong
// size gives different text.
std::string RowsOf(const SpriteMask& mask, int32_t width) {
    std::string text;
    for (size_t i = 0; i < mask.bytes.size(); ++i) {
        text += mask.bytes[i] != 0 ? '#' : '.';
        if ((i + 1) % static_cast<size_t>(width) == 0) text += '\n';
    }
    return text;
}

// A sprite of the given size with one mask per entry of `masks`.
std::unique_ptr<CSprite> MaskedSprite(int32_t width, int32_t height, int32_t frames,
                                      std::vector<std::vector<uint8_t>> masks) {
    auto sprite = std::make_unique<CSprite>();
    sprite->width = width;
    sprite->height = height;
    sprite->frameCount = frames;
    // Both ends belong to the box: a width of 3 gives right = 2.
    sprite->box = {0, 0, width - 1, height - 1};
    for (auto& bytes : masks) sprite->masks.push_back({std::move(bytes)});
    sprite->hasMasks = !sprite->masks.empty();
    return sprite;
}

// The box is taken as given, not worked out from position, scale or angle, so a test can narrow it
// to the one pixel it wants examined.
SpritePlacement At(int32_t x, int32_t y, SpriteBox box, float xscale = 1, float yscale = 1, float angle = 0) {
    SpritePlacement at;
    at.x = x;
    at.y = y;
    at.box = box;
    at.xscale = xscale;
    at.yscale = yscale;
    at.angle = angle;
    return at;
}

// The box {1, 1, 5, 3} covers columns 1 to 5 and rows 1 to 3 of a 7 x 5 mask, so a shape that
// spills over shows up in the clear border. The unknown kind 7 still gives a mask of full size,
// with nothing solid.
TEST(SpriteMaskBuild, ShapesFillTheirBoxOnly) {
    struct Case {
        int32_t kind;
        const char* rows;
    };
    const Case cases[] = {
        {kMaskKindRectangle, ".......\n.#####.\n.#####.\n.#####.\n.......\n"},
        {kMaskKindEllipse, ".......\n..###..\n.#####.\n..###..\n.......\n"},
        {kMaskKindDiamond, ".......\n...#...\n.#####.\n...#...\n.......\n"},
        {7, ".......\n.......\n.......\n.......\n.......\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        SpriteMask mask;
        Sprite_BuildMask(nullptr, mask, {}, 7, 5, {1, 1, 5, 3}, c.kind, 0);
        EXPECT_EQ(RowsOf(mask, 7), c.rows);
    }
}

// Alpha is compared while still in the top byte, so the tolerances 0 and 255 both lie below the
// smallest visible alpha, 0x01000000.
TEST(SpriteMaskBuild, AlphaToleranceBelowTheAlphaByteMakesEveryVisiblePixelSolid) {
    const std::vector<uint32_t> pixels = {0x00FFFFFF, 0x01000000, 0x7F123456, kOpaque};
    for (uint32_t tolerance : {0u, 255u}) {
        SpriteMask mask;
        Sprite_BuildMask(nullptr, mask, pixels, 4, 1, {}, kMaskKindPrecise, tolerance);
        EXPECT_EQ(mask.bytes, (std::vector<uint8_t>{0, 1, 1, 1})) << tolerance;
    }
    SpriteMask strict;
    // As a whole word 0x7F123456 exceeds this tolerance, yet it comes out clear: colour bits are
    // left out, and an alpha equal to the tolerance is not solid.
    Sprite_BuildMask(nullptr, strict, pixels, 4, 1, {}, kMaskKindPrecise, 0x7F000000u);
    EXPECT_EQ(strict.bytes, (std::vector<uint8_t>{0, 0, 0, 1}));
}

TEST(SpriteMaskBuild, SharedMasksAddTheFirstFramesSolidPixels) {
    CSprite sprite;
    sprite.width = 3;
    sprite.height = 1;
    sprite.AddFrameBitmap(std::vector<uint32_t>{kOpaque, 0, 0});  // frame 0: left pixel
    sprite.AddFrameBitmap(std::vector<uint32_t>{0, kOpaque, 0});  // frame 1: middle
    sprite.AddFrameBitmap(std::vector<uint32_t>{0, 0, kOpaque});  // frame 2: right
    // With false as the first argument, frame 2 gets its own right pixel plus frame 0's left one.
    // There are still three masks, not a single common one.
    sprite.SetCollisionMask(false, kBoxModeAutomatic, {}, kMaskKindPrecise, 0);
    ASSERT_EQ(sprite.MaskCount(), 3);
    EXPECT_EQ(RowsOf(sprite.masks[2], 3), "#.#\n") << "frame 2 or frame 0, never frame 1";
    sprite.SetCollisionMask(true, kBoxModeAutomatic, {}, kMaskKindPrecise, 0);
    EXPECT_EQ(RowsOf(sprite.masks[2], 3), "..#\n");
}

TEST(SpriteMaskBuild, ContainerSpritesLoseTheirMasksWhenPrecisionChanges) {
    auto sprite = MaskedSprite(2, 1, 1, {MaskOf({"#."})});
    sprite->SetPrecise(false);
    EXPECT_FALSE(sprite->hasMasks) << "no frame bitmaps to build masks from";
    // Room pixel 1 was clear in the dropped mask "#.", so the hit below can come only from the
    // missing mask counting as solid.
    auto other = MaskedSprite(2, 1, 1, {MaskOf({"##"})});
    // Without masks the whole frame counts as solid in the pair test.
    EXPECT_TRUE(PreciseCollision(*sprite, At(0, 0, {1, 0, 1, 0}), *other, At(0, 0, {1, 0, 1, 0})));
}

TEST(SpriteMaskBuild, BoundingBoxOfRunTimeFramesIsTheirOpaqueArea) {
    CSprite sprite;
    sprite.width = 4;
    sprite.height = 3;
    // In rows of 4, index 5 is pixel (1, 1) and index 10 in the next frame is pixel (2, 2). The
    // box joins both frames.
    sprite.AddFrameBitmap(std::vector<uint32_t>{0, 0, 0, 0, 0, kOpaque, 0, 0, 0, 0, 0, 0});
    sprite.AddFrameBitmap(std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kOpaque, 0});
    sprite.ComputeBoundingBox();
    EXPECT_EQ(sprite.box.left, 1);
    EXPECT_EQ(sprite.box.top, 1);
    EXPECT_EQ(sprite.box.right, 2);
    EXPECT_EQ(sprite.box.bottom, 2);
    sprite.SetBoundingBoxMode(kBoxModeFullImage);
    EXPECT_EQ(sprite.box.right, 3);
    sprite.SetBoundingBoxMode(9);  // ignored
    EXPECT_EQ(sprite.boxMode, kBoxModeFullImage);
    sprite.SetBoundingBoxMode(kBoxModeManual);
    sprite.SetBoundingBox(-5, 0, 99, 1);  // stored as given
    EXPECT_EQ(sprite.box.left, -5);
    EXPECT_EQ(sprite.box.right, 99);
}

// Frame 4 gives 4 mod 2 = 0 and frame 5 gives 1. The % operator alone would leave -1 for frame -1,
// an index before the first mask. Comparing addresses shows which mask was picked, whatever its
// bytes.
TEST(SpriteMaskChoice, FramesPickTheirMaskModuloTheMaskCount) {
    auto sprite = MaskedSprite(1, 1, 6, {MaskOf({"#"}), MaskOf({"."})});
    const uint8_t* first = sprite->masks[0].bytes.data();
    const uint8_t* second = sprite->masks[1].bytes.data();
    EXPECT_EQ(sprite->MaskForFrame(4), first);
    EXPECT_EQ(sprite->MaskForFrame(5), second);
    EXPECT_EQ(sprite->MaskForFrame(-1), second) << "negative frames wrap";
}

TEST(SpritePairTest, BoxesSharingOneColumnTestOnlyThatColumn) {
    // Sprite a is solid only in its right column, b only in its left one.
    auto a = MaskedSprite(3, 2, 1, {MaskOf({"..#", "..#"})});
    auto b = MaskedSprite(3, 2, 1, {MaskOf({"#..", "#.."})});
    // The boxes meet in room column 12, which is column 2 of a and column 0 of b, both solid.
    EXPECT_TRUE(PreciseCollision(*a, At(10, 0, {10, 0, 12, 1}), *b, At(12, 0, {12, 0, 14, 1})));
    // Both sprites are solid somewhere in the shared column, but in different rows, so no room
    // pixel is solid in both.
    auto hollow = MaskedSprite(3, 2, 1, {MaskOf({"..#", "..."})});
    auto low = MaskedSprite(3, 2, 1, {MaskOf({"...", "#.."})});
    EXPECT_FALSE(PreciseCollision(*hollow, At(10, 0, {10, 0, 12, 1}), *low, At(12, 0, {12, 0, 14, 1})));
    EXPECT_FALSE(PreciseCollision(*a, At(10, 0, {10, 0, 12, 1}), *b, At(13, 0, {13, 0, 15, 1})))
        << "the boxes do not meet";
}

TEST(SpritePairTest, ScaledPixelsTruncateTowardZero) {
    // With xscale 2 the pixel left of the position maps to -0.5: column 0 by truncation.
    auto wide = MaskedSprite(2, 1, 1, {MaskOf({"#."})});
    auto dot = MaskedSprite(1, 1, 1, {MaskOf({"#"})});
    // The one shared pixel is x = 9: (9 - 10) / 2 = -0.5 becomes column 0, the solid one.
    EXPECT_TRUE(PreciseCollision(*wide, At(10, 0, {9, 0, 9, 0}, 2, 1), *dot, At(9, 0, {9, 0, 9, 0})));
    // The point test rounds down: -0.5 becomes -1, outside the frame.
    EXPECT_FALSE(wide->CollidePoint(At(10, 0, {6, 0, 13, 0}, 2, 1), 9, 0));
    EXPECT_TRUE(wide->CollidePoint(At(10, 0, {10, 0, 13, 0}, 2, 1), 11, 0));
}

TEST(SpriteShapeTests, PointAnglesBelowTheThresholdUseTheUnrotatedMapping) {
    // Solid only at frame pixel (2, 0); origin (0, 0).
    auto sprite = MaskedSprite(3, 3, 1, {MaskOf({"..#", "...", "..."})});
    const SpriteBox box{0, 0, 2, 2};
    EXPECT_TRUE(sprite->CollidePoint(At(0, 0, box, 1, 1, 0.00005f), 2, 0));
    // Rotated by 90 degrees the solid pixel's room position moves off (2, 0).
    EXPECT_FALSE(sprite->CollidePoint(At(0, 0, box, 1, 1, 90.0f), 2, 0));
    // Angles turn counter-clockwise while y grows downward, so (2, 0) goes to (0, -2). That point
    // is outside the placement's box and still hits: the point test does not check the box itself.
    EXPECT_TRUE(sprite->CollidePoint(At(0, 0, box, 1, 1, 90.0f), 0, -2));
    // 0.0002 degrees already goes through the rotated mapping and its flooring.
    EXPECT_TRUE(sprite->CollidePoint(At(0, 0, box, 1, 1, 0.0002f), 2, 0));
}

// The solid pixel is (4, 2). The last line ends at column 3 and so cannot reach it.
TEST(SpriteShapeTests, LinesGivenEitherWayTestTheSamePixels) {
    auto sprite = MaskedSprite(5, 5, 1, {MaskOf({".....", ".....", "....#", ".....", "....."})});
    const SpritePlacement at = At(0, 0, {0, 0, 4, 4});
    struct Case {
        int32_t x1, y1, x2, y2;
        bool hit;
    };
    const Case cases[] = {
        {0, 2, 4, 2, true},  {4, 2, 0, 2, true},  {0, 1, 4, 1, false}, {4, 1, 0, 1, false},
        {0, 0, 4, 2, true},  {4, 2, 0, 0, true},  {4, 4, 4, 0, true},  {0, 4, 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2);
        EXPECT_EQ(sprite->CollideLine(at, c.x1, c.y1, c.x2, c.y2), c.hit);
    }
}

TEST(SpriteShapeTests, RectanglesAndEllipsesStopAtTheirShape) {
    auto corner = MaskedSprite(5, 5, 1, {MaskOf({"#....", ".....", ".....", ".....", "....."})});
    const SpritePlacement at = At(0, 0, {0, 0, 4, 4});
    EXPECT_TRUE(corner->CollideRect(at, {0, 0, 1, 1}));
    EXPECT_FALSE(corner->CollideRect(at, {1, 1, 4, 4}));
    EXPECT_FALSE(corner->CollideEllipse(at, {0, 0, 4, 4})) << "the corner lies outside the inscribed ellipse";
    EXPECT_TRUE(corner->CollideEllipse(at, {-4, -4, 4, 4}));
    // An ellipse box one pixel wide (half-axis 0) tests its centre column only.
    auto column = MaskedSprite(5, 5, 1, {MaskOf({".#...", ".....", ".....", ".....", "....."})});
    // Centre and half-axis come from integer halving: 0 to 1 gives centre 0, while 1 to 2 gives (1
    // + 2) / 2 = 1, the solid column. This box covers column 1 too, yet misses it.
    EXPECT_FALSE(column->CollideEllipse(at, {0, 0, 1, 4}));
    EXPECT_TRUE(column->CollideEllipse(at, {1, 0, 2, 4}));
}

TEST(SpriteShapeTests, SpritesWithoutMasksAreSolidAndWithoutFramesAbsent) {
    auto solid = MaskedSprite(2, 2, 1, {});
    EXPECT_TRUE(solid->CollidePoint(At(0, 0, {0, 0, 1, 1}), 50, 50));
    // A frame count of 0 outweighs the mask: nothing is hit although it is solid throughout.
    auto empty = MaskedSprite(2, 2, 0, {MaskOf({"##", "##"})});
    EXPECT_FALSE(empty->CollideRect(At(0, 0, {0, 0, 1, 1}), {0, 0, 1, 1}));
    EXPECT_FALSE(PreciseCollision(*empty, At(0, 0, {0, 0, 1, 1}), *solid, At(0, 0, {0, 0, 1, 1})));
}

// From the origin (80, 64) the farthest corner is 80 across and 160 - 64 = 96 down: sqrt(6400 +
// 9216) = 124.96, which becomes 125.
TEST(SpriteRecord, BoundsRadiusIsTheFarthestCornerRoundedUp) {
    CSprite sprite;
    sprite.width = 160;
    sprite.height = 160;
    sprite.xorigin = 80;
    sprite.yorigin = 64;
    sprite.ComputeBoundsRadius();
    EXPECT_EQ(sprite.boundsRadius, 125);
}

// A stored origin may lie anywhere: the corner distances are taken in 64 bits
// (the sanitizer build stops on an overflow); one past the integer range
// leaves no radius.
TEST(SpriteRecord, BoundsRadiusOfAnOriginFarOutsideDoesNotOverflow) {
    CSprite sprite;
    sprite.width = 2;
    sprite.height = 2;
    sprite.xorigin = INT32_MIN;
    sprite.yorigin = INT32_MIN;
    sprite.ComputeBoundsRadius();
    EXPECT_EQ(sprite.boundsRadius, 0);
    sprite.xorigin = 1;
    // The farthest corner is 1 across and INT32_MAX up, so the exact distance is just above
    // INT32_MAX and rounding up leaves the range.
    sprite.yorigin = INT32_MAX;
    sprite.ComputeBoundsRadius();
    EXPECT_EQ(sprite.boundsRadius, 0);
    sprite.yorigin = 1000;
    sprite.ComputeBoundsRadius();
    EXPECT_EQ(sprite.boundsRadius, 1001) << "the corner (1, 1000), its distance rounded up";
}

TEST(SpriteList, SlotsNamesAndLookups) {
    Sprite_FreeAll();
    // The list takes over the raw pointers, which the test does not delete. Filling slots 2 and 0
    // leaves a gap at 1, so the count is the highest slot plus one, not the number of sprites.
    Sprite_SetSlot(2, new CSprite(), "spr_ship");
    Sprite_SetSlot(0, new CSprite(), "spr_rock");
    EXPECT_EQ(Sprite_Count(), 3);
    EXPECT_FALSE(Sprite_IsValid(1));
    EXPECT_STREQ(Sprite_GetName(1), "<undefined>");
    EXPECT_STREQ(Sprite_GetName(2), "spr_ship");
    EXPECT_EQ(Sprite_Get(2)->index, 2);
    EXPECT_EQ(Sprite_IndexOfName("spr_ship"), 2);
    EXPECT_EQ(Sprite_IndexOfName("SPR_SHIP"), -1);
    Sprite_SetSlot(2, nullptr, nullptr);
    EXPECT_STREQ(Sprite_GetName(2), "<undefined>");
    EXPECT_EQ(Sprite_IndexOfName("spr_ship"), -1);
    EXPECT_EQ(Sprite_Get(-1), nullptr);
    Sprite_FreeAll();
    EXPECT_EQ(Sprite_Count(), 0);
}

}  // namespace
