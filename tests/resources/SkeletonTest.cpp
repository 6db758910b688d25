// Skeleton sprites: reading the skeleton and atlas texts, posing from frames,
// animation tracks and fades, skins and attachments, bone maps, bounds and
// collisions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ds/DsList.h"
#include "ds/DsMap.h"
#include "resources/SkeletonFixture.h"

namespace {

// Loads the small fixture skeleton, poses an instance record of it from frame numbers and checks
// the resulting bones, attachments, boxes and collisions. The sprite owns the data read from the
// two texts, and the record points into that data while keeping its own pose, tracks and skin.
// Frames become time through the room speed, which reaches the skeleton code by a hook, as does
// the count of update events kept here. The reader tests at the end need no record: they load
// broken texts and look for the fault in the sprite's error.
int g_updates = 0;
// Read through the hook whenever it is needed, so a test can change it after the record is made.
float g_roomSpeed = 30;

// Gives each test a fresh sprite and a record in its starting animation, "wave". The hooks are
// process-wide, so the ones found at set-up are kept and put back afterwards.
class SkeletonTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_updates = 0;
        g_roomSpeed = 30;
        SkeletonHooks hooks;
        hooks.roomSpeed = [] { return g_roomSpeed; };
        hooks.animationUpdate = [](void*) { ++g_updates; };
        // Installing returns the hooks that were in place before.
        wiredHooks = Skeleton_InstallHooks(hooks);
        sprite = skeletontest::Load();
        // A fatal failure here ends the set-up and gtest skips the test body, so no test runs
        // without a record.
        ASSERT_TRUE(sprite->IsValid()) << sprite->error;
        record.reset(Skeleton_NewInstance(*sprite));
    }
    void TearDown() override {
        // The record goes first, while the test hooks are still installed and the sprite it points
        // into is still alive.
        record.reset();
        Skeleton_InstallHooks(wiredHooks);
    }

    // Bones keep their file order, so index 1 is the arm. The reference reads the live pose and
    // changes with the next one.
    const SkeletonBone& Arm() const { return record->skeleton->bones[1]; }
    // Poses without an instance, so no update event is counted. The defaults put the root at (100,
    // 50), unscaled and unturned.
    void Pose(int32_t frame, float x = 100, float y = 50, float xscale = 1, float yscale = 1, float angle = 0) {
        Skeleton_Pose(*record, {frame, x, y, xscale, yscale, angle}, nullptr);
    }

    std::unique_ptr<CSpriteSkeleton> sprite;
    // Declared after the sprite and so destroyed before it, which matters because the record
    // points into the sprite's data.
    std::unique_ptr<CInstanceSkeleton> record;
    SkeletonHooks wiredHooks;
};

TEST_F(SkeletonTest, TheTextsGiveBonesSlotsSkinsAndAnimationsInFileOrder) {
    const SkeletonData& data = *sprite->data;
    ASSERT_EQ(data.bones.size(), 2u);
    EXPECT_EQ(data.bones[1].parent, 0);
    EXPECT_FLOAT_EQ(data.bones[1].x, 10);
    ASSERT_EQ(data.slots.size(), 4u);
    // The second slot's color is ff8000ff, whose green byte is 0x80, or 128.
    EXPECT_FLOAT_EQ(data.slots[1].g, 128.0f / 255.0f);
    ASSERT_EQ(data.skins.size(), 2u);
    EXPECT_EQ(data.defaultSkin, data.skins[0].get());
    EXPECT_EQ(data.skins[1]->name, "red");
    ASSERT_EQ(data.animations.size(), 2u);
    EXPECT_EQ(data.animations[0].name, "wave");
    // Both of wave's keys are on one timeline, the last at 1.5 s.
    EXPECT_FLOAT_EQ(data.animations[0].duration, 1.5f);
    EXPECT_FLOAT_EQ(data.animations[1].duration, 1.0f) << "the last key of any timeline";
}

TEST_F(SkeletonTest, RegionsTakeTheirPlaceOnThePageAsTextureCoordinates) {
    const SkeletonAttachment* body = sprite->data->defaultSkin->Find(0, "body");
    ASSERT_NE(body, nullptr);
    // The body region is 32 x 16 at the corner of a 64 x 32 page, so it spans half of each axis.
    // The array holds u, v pairs.
    const float expected[8] = {0, 0, 0.5f, 0, 0.5f, 0.5f, 0, 0.5f};  // top-left, top-right, bottom-right, bottom-left
    for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(body->uvs[i], expected[i]) << i;
    const SkeletonAttachment* red = sprite->data->skins[1]->Find(0, "body");
    ASSERT_NE(red, nullptr);
    // 32 x 16 turned a quarter: 16 wide and 32 tall on the page from (32, 16); the image's top-left is the page's top-right.
    EXPECT_FLOAT_EQ(red->uvs[0], 0.75f);
    EXPECT_FLOAT_EQ(red->uvs[1], 0.5f);
    // The image's bottom-right is the turned region's bottom-left on the page, (32, 48): 32 / 64
    // gives 0.5 and 48 / 32 gives 1.5. The value is not clamped to the page.
    EXPECT_FLOAT_EQ(red->uvs[4], 0.5f);
    EXPECT_FLOAT_EQ(red->uvs[5], 1.5f);
    const SkeletonAttachment* cape = sprite->data->defaultSkin->Find(3, "cape");
    ASSERT_NE(cape, nullptr);
    // The second vertex has u = 1 in the mesh, the right edge of the body region, which is 32 / 64
    // on the page.
    EXPECT_FLOAT_EQ(cape->meshUvs[2], 0.5f) << "mesh coordinates are within their region";
}

TEST_F(SkeletonTest, FramesPlayTheirShareOfTheAnimationAndWrapForward) {
    EXPECT_EQ(Skeleton_GetFrameCount(*record), 45) << "1.5 s at 30 frames per second";
    const struct {
        int32_t frame;
        // The order of the steps matters, because each pose advances from the frame shown before
        // it.
        float angle;
    } steps[] = {{45, 0}, {15, 30}, {44, 88}, {1, 2}, {3, 6}, {1, 2}};
    // 45 shows frame 0; 44 -> 1 advances 2 frames; 3 -> 1 advances 43 frames (2 degrees a frame).
    for (const auto& step : steps) {
        Pose(step.frame);
        // Adding a full turn before fmod folds a slightly negative rotation into the range from 0
        // to 360.
        EXPECT_NEAR(std::fmod(Arm().rotation + 360.0f, 360.0f), step.angle, 1e-3) << step.frame;
    }
}

TEST_F(SkeletonTest, ASecondPoseAtTheSameFrameAndPlaceDoesNotAdvance) {
    Pose(15);
    // The same frame again counts as no movement, not as a whole loop forward.
    Pose(15);
    EXPECT_NEAR(Arm().rotation, 30, 1e-3);
    // The fixture itself serves as a non-null instance; the test hook ignores the pointer it is
    // given.
    Skeleton_Pose(*record, {15, 100, 50, 1, 1, 0}, this);
    Skeleton_Pose(*record, {15, 100, 50, 1, 1, 0}, this);
    EXPECT_EQ(g_updates, 2) << "with an instance the update event runs each time";
    EXPECT_NEAR(Arm().rotation, 30, 1e-3);
}

TEST_F(SkeletonTest, TheRoomSpeedSetsTheFrameCount) {
    g_roomSpeed = 60;
    // 1.5 s at 60 frames per second.
    EXPECT_EQ(Skeleton_GetFrameCount(*record), 90);
    Pose(45);
    EXPECT_NEAR(Arm().rotation, 45, 1e-3) << "half the animation";
}

TEST_F(SkeletonTest, WorldTransformsFollowPlaceScaleAngleAndFlip) {
    // The arm sits 10 right of the root at (100, 50), so each expected place is that offset
    // scaled, turned or mirrored: a scale of 2 gives 120, a mirror 90. Frame 0 adds no motion of
    // its own.
    const struct {
        float xscale, yscale, angle;
        float armX, armY;
        bool flipX;
    } cases[] = {
        {1, 1, 0, 110, 50, false},
        {2, 1, 0, 120, 50, false},
        {1, 1, 90, 100, 40, false},  // counter-clockwise on screen: the arm points up
        {-1, 1, 0, 90, 50, true},
    };
    for (const auto& c : cases) {
        Pose(0, 100, 50, c.xscale, c.yscale, c.angle);
        EXPECT_NEAR(Arm().worldX, c.armX, 1e-3) << c.xscale << " " << c.angle;
        EXPECT_NEAR(Arm().worldY, c.armY, 1e-3) << c.xscale << " " << c.angle;
        // A negative x scale is carried by the flip flag instead of the root bone's scale.
        EXPECT_EQ(record->skeleton->flipX, c.flipX);
        EXPECT_GT(record->skeleton->bones[0].scaleX, 0) << "the root scale stays positive";
    }
}

TEST_F(SkeletonTest, TheBoxIsOnlyKnownAfterAPose) {
    // The values are chosen so that a write by the refused call would show.
    int32_t box[4] = {-1, -1, -1, -1};
    EXPECT_FALSE(Skeleton_UpdateBBox(*record, box, {0, 100, 50, 1, 1, 0}));
    EXPECT_EQ(box[0], -1) << "left as it was";
    Pose(0);
    // The placement differs from the posed one by 100 in x, and the box follows the placement
    // given here.
    ASSERT_TRUE(Skeleton_UpdateBBox(*record, box, {0, 200, 50, 1, 1, 0}));
    // The hit box reaches 16 to each side and 8 up and down from (200, 50). The arm's quad would
    // stretch the box to 226, so only the bounding box polygon counts.
    EXPECT_EQ(box[0], 184);
    EXPECT_EQ(box[1], 42);
    EXPECT_EQ(box[2], 216);
    EXPECT_EQ(box[3], 58);
}

TEST_F(SkeletonTest, CollisionsTestTheHitBoxPolygon) {
    // No Pose comes first: the collision calls place the polygon from the placement they are
    // given.
    const SkeletonPlacement at{0, 100, 50, 1, 1, 45};
    // Turned 45 degrees, (115, 57) near a corner of the unturned box lies outside.
    EXPECT_TRUE(Skeleton_CollidePoint(*record, at, 100, 50));
    // Measured along the turned axes the point is about 5.7 and 15.6 from the centre, and the
    // second is beyond the half height of 8.
    EXPECT_FALSE(Skeleton_CollidePoint(*record, at, 115, 57));
    EXPECT_TRUE(Skeleton_CollideLine(*record, at, 0, 50, 200, 50));
    // The turned box reaches only about 17 above and below y = 50, far from y = 0.
    EXPECT_FALSE(Skeleton_CollideLine(*record, at, 0, 0, 200, 0));
    EXPECT_TRUE(Skeleton_CollideRect(*record, at, 90, 20, 110, 45)) << "an edge crosses the polygon";
    EXPECT_FALSE(Skeleton_CollideRect(*record, at, 0, 0, 10, 10));
    // Left, top, right and bottom of the box around the ellipse.
    const int32_t ellipseNear[4] = {96, 46, 104, 54};
    const int32_t ellipseFar[4] = {0, 0, 20, 20};
    EXPECT_TRUE(Skeleton_CollideEllipse(*record, at, ellipseNear));
    EXPECT_FALSE(Skeleton_CollideEllipse(*record, at, ellipseFar));
    auto other = std::unique_ptr<CInstanceSkeleton>(Skeleton_NewInstance(*sprite));
    // The other hit box is unturned and covers 104 to 136 in x and 42 to 58 in y, so it overlaps
    // the turned one.
    EXPECT_TRUE(Skeleton_CollideSkeleton(*record, at, *other, {0, 120, 50, 1, 1, 0}));
    EXPECT_FALSE(Skeleton_CollideSkeleton(*record, at, *other, {0, 300, 50, 1, 1, 0}));
}

TEST_F(SkeletonTest, ASpriteCollidesWhereItsMaskAndThePolygonMeet) {
    CSprite block;
    block.frameCount = 1;
    block.width = block.height = 4;
    block.precise = true;
    block.hasMasks = true;
    block.masks.resize(1);
    // One byte per pixel, row by row, so the 4 x 4 frame takes 16 and index 15 is column 3 of row
    // 3.
    block.masks[0].bytes.assign(16, 0);
    block.masks[0].bytes[15] = 1;  // only the bottom-right pixel is solid
    SpritePlacement at;
    at.x = 82, at.y = 40;  // covers 82..85 x 40..43; its solid pixel (85, 43) is inside the hit box
    at.box = {82, 40, 85, 43};
    // The unturned hit box covers 84 to 116 by 42 to 58.
    EXPECT_TRUE(Skeleton_CollideSprite(*record, {0, 100, 50, 1, 1, 0}, block, at));
    block.masks[0].bytes[15] = 0;
    block.masks[0].bytes[0] = 1;  // the solid pixel is now (82, 40), outside the hit box
    EXPECT_FALSE(Skeleton_CollideSprite(*record, {0, 100, 50, 1, 1, 0}, block, at));
    // This box ends at 83 and 41, short of the hit box's left and top edges at 84 and 42.
    at.box = {82, 40, 83, 41};
    EXPECT_FALSE(Skeleton_CollideSprite(*record, {0, 100, 50, 1, 1, 0}, block, at)) << "boxes apart";
    at.box = {82, 40, 85, 43};
    // Without precise masks the frame's pixels from (84, 42) to (85, 43) touch the hit box,
    // although the one solid mask pixel does not.
    block.precise = false;
    EXPECT_TRUE(Skeleton_CollideSprite(*record, {0, 100, 50, 1, 1, 0}, block, at)) << "the whole frame counts";
}

TEST_F(SkeletonTest, AFadeBlendsTheOldAnimationIntoTheNew) {
    // Set before the animation changes, because the change is what starts the fade. The mix
    // applies from wave to walk and lasts 0.5 s.
    Skeleton_SetMix(*record, "wave", "walk", 0.5f);
    Pose(15);  // wave at 0.5 s: arm turned 30 degrees
    Skeleton_SetAnimation(*record, "walk");
    EXPECT_EQ(Skeleton_GetAnimationName(*record, 0), "walk");
    // The change starts the frame count over, so the next pose at frame 3 is 3 frames on, not a
    // wrap from 15.
    EXPECT_EQ(record->lastFrame, 0);
    EXPECT_EQ(Skeleton_GetFrameCount(*record), 30);
    Pose(3);  // 0.1 s on: the fade is a fifth done
    // Wave turns 60 degrees a second. Walk has no rotation keys, so nothing pulls the angle back
    // during the fade.
    EXPECT_NEAR(Arm().rotation, 36, 1e-2) << "wave at 0.6 s, still applied under the fade";
    EXPECT_NEAR(Arm().x, 10 + 1 * 0.2f, 1e-3) << "walk at 0.1 s moves 1 pixel, a fifth of it applied";
    Pose(18);  // 0.6 s: the fade is over
    // 18 frames at 30 per second are 0.6 s, so walk is now applied in full: its 6 pixels on top of
    // the setup x of 10.
    EXPECT_NEAR(Arm().x, 16, 1e-3);
    EXPECT_EQ(record->skeleton->slots[1].attachment, nullptr) << "the attachment key at 0.5 s hides the arm";
}

TEST_F(SkeletonTest, TracksPlayAndClear) {
    Skeleton_SetAnimationOnTrack(*record, "walk", 1);
    EXPECT_EQ(Skeleton_GetAnimationName(*record, 1), "walk");
    EXPECT_EQ(Skeleton_GetAnimationName(*record, 0), "wave") << "track 0 keeps the current animation";
    // An unknown name leaves the track playing what it had.
    Skeleton_SetAnimationOnTrack(*record, "nothing", 0);
    EXPECT_EQ(Skeleton_GetAnimationName(*record, 0), "wave");
    Skeleton_ClearTrack(*record, 1);
    // Clearing a track that was not used does nothing.
    Skeleton_ClearTrack(*record, 99);
    EXPECT_EQ(Skeleton_GetAnimationName(*record, 1), "");
    EXPECT_EQ(Skeleton_GetAnimationName(*record, -1), "");
    // A track list grown to reach this index would need over a billion entries.
    Skeleton_SetAnimationOnTrack(*record, "walk", 1 << 30);
    EXPECT_EQ(Skeleton_GetAnimationName(*record, 1 << 30), "") << "a far track is refused, not allocated";
    EXPECT_FLOAT_EQ(Skeleton_GetAnimationDuration(*record, "walk"), 1.0f);
    // An animation that does not exist has no length, which is reported as 0 and not as an error.
    EXPECT_FLOAT_EQ(Skeleton_GetAnimationDuration(*record, "run"), 0.0f);
}

TEST_F(SkeletonTest, SkinsAndAttachmentsSwapBySlotAndName) {
    EXPECT_EQ(Skeleton_GetSkinName(*record), "default");
    Skeleton_SetSkin(*record, "red");
    EXPECT_EQ(Skeleton_GetSkinName(*record), "red");
    // The slot keeps the attachment name "body", but the record now takes it from the red skin,
    // which draws another region.
    EXPECT_EQ(record->skeleton->slots[0].attachment, sprite->data->skins[1]->Find(0, "body"));
    EXPECT_EQ(Skeleton_GetAttachmentName(*record, "arm"), "arm") << "other slots fall back on the default skin";
    // A skin that is not found leaves the current one in place.
    Skeleton_SetSkin(*record, "missing");
    EXPECT_EQ(Skeleton_GetSkinName(*record), "red");
    // A null name empties the slot, unlike an unknown name, which leaves it as it is.
    Skeleton_SetAttachment(*record, "arm", nullptr);
    EXPECT_EQ(Skeleton_GetAttachmentName(*record, "arm"), "");
    Skeleton_SetAttachment(*record, "arm", "nothing");
    EXPECT_EQ(Skeleton_GetAttachmentName(*record, "arm"), "") << "no match changes nothing";
    // The cloth slot starts empty, and its cape is found in the default skin while red is the
    // current one.
    Skeleton_SetAttachment(*record, "cloth", "cape");
    EXPECT_EQ(Skeleton_GetAttachmentName(*record, "cloth"), "cape");
    EXPECT_EQ(Skeleton_GetAttachmentName(*record, "nowhere"), "");
}

TEST_F(SkeletonTest, AnAttachmentMadeFromASpriteIsFoundByName) {
    // The 7 is the texture that the finished attachment must carry.
    SkeletonAtlasPage page{"spr_hat", 7, 128, 64};
    SkeletonAtlasRegion region;
    region.width = 16, region.height = 8;
    // On a 128 x 64 page these span 16 x 8 pixels, the size of the region: 0.125 of 128 and 0.125
    // of 64.
    region.u = 0.25f, region.v = 0, region.u2 = 0.375f, region.v2 = 0.125f;
    // The name is added to this record alone; the sprite's skins do not hold it.
    Skeleton_AddRegionAttachment(*record, "spr_hat", page, region, 4, 0, 2, 1, 0);
    Skeleton_SetAttachment(*record, "arm", "spr_hat");
    const SkeletonAttachment* hat = record->skeleton->slots[1].attachment;
    ASSERT_NE(hat, nullptr);
    EXPECT_EQ(hat->texture, 7);
    // Index 2 is the u of the top-right corner, the region's right edge.
    EXPECT_FLOAT_EQ(hat->uvs[2], 0.375f);
    EXPECT_FLOAT_EQ(hat->offset[0], 4 - 16) << "16 wide scaled 2: left edge 16 left of its offset 4";

    std::unique_ptr<CInstanceSkeleton> copy(Skeleton_CopyInstance(*record));
    EXPECT_EQ(Skeleton_GetAttachmentName(*copy, "arm"), "spr_hat") << "made again for the copy";
    // The copy has an attachment of its own, so it does not point at the one made for the
    // original.
    EXPECT_NE(copy->skeleton->slots[1].attachment, hat);
}

TEST_F(SkeletonTest, ACopyPlaysTheSameAnimationsFromTheSamePose) {
    // Two tracks, a mix, a skin and a flag are set before the pose, so the copy has something to
    // differ in from a fresh record.
    Skeleton_SetAnimationOnTrack(*record, "walk", 1);
    Skeleton_SetMix(*record, "wave", "walk", 0.25f);
    Skeleton_SetSkin(*record, "red");
    record->drawCollision = true;
    Pose(15, 30, 40, -1, 1, 0);
    std::unique_ptr<CInstanceSkeleton> copy(Skeleton_CopyInstance(*record));
    EXPECT_EQ(Skeleton_GetAnimationName(*copy, 1), "walk");
    EXPECT_EQ(Skeleton_GetSkinName(*copy), "red");
    EXPECT_TRUE(copy->drawCollision);
    EXPECT_EQ(copy->lastFrame, 15);
    EXPECT_FLOAT_EQ(copy->skeleton->x, 30);
    // Mixes are looked up by the addresses of the animations in the sprite's data, which both
    // records share. The sprite must therefore outlive the copy too.
    EXPECT_FLOAT_EQ(copy->state->mixes.Get(&sprite->data->animations[0], &sprite->data->animations[1]), 0.25f);
    EXPECT_FALSE(copy->bounds->Empty()) << "the copy is posed";
}

// Adds a map in the global map table to the skeleton fixture, with helpers that read and write it
// by text key. The map is held by index, so each helper looks it up again.
class SkeletonBoneMapTest : public SkeletonTest {
protected:
    void SetUp() override {
        SkeletonTest::SetUp();
        map = DsMap_Table().Add(new CDS_Dictionary());
    }
    void TearDown() override {
        // The tables are global, so maps and lists made by a test are dropped here, before the
        // skeleton goes.
        DsMap_ResetForTests();
        DsList_ResetForTests();
        SkeletonTest::TearDown();
    }
    // Gives -999 for a missing key or a value that is not a number, so a wrong entry fails the
    // comparison instead of being read as the wrong kind.
    double Real(const char* key) {
        CTaggedValue k{};
        TaggedValue_SetString(&k, key);
        const KeyValuePair* pair = DsMap_Table().Find(map)->Find(&k);
        // The key can go before the pair is read, since the pair belongs to the map.
        TaggedValue_Release(&k);
        return pair != nullptr && pair->value.Kind() == KIND_REAL ? pair->value.real : -999;
    }
    // Like Real, but for strings, with "?" for a missing key or another kind. The text is copied
    // out, so it does not depend on the map afterwards.
    std::string Text(const char* key) {
        CTaggedValue k{};
        TaggedValue_SetString(&k, key);
        const KeyValuePair* pair = DsMap_Table().Find(map)->Find(&k);
        TaggedValue_Release(&k);
        return pair != nullptr && pair->value.Kind() == KIND_STRING ? pair->value.str : "?";
    }
    void Put(const char* key, double value) {
        CTaggedValue k{}, v = TaggedValue_Real(value);
        TaggedValue_SetString(&k, key);
        DsMap_Table().Find(map)->Set(&k, &v);
        // Only the key holds a string that needs releasing; the value is a plain number.
        TaggedValue_Release(&k);
    }
    int32_t map = -1;
};

TEST_F(SkeletonBoneMapTest, BoneDataAndStateGoThroughMaps) {
    Pose(15, 100, 50, 1, 1, 0);
    ASSERT_TRUE(Skeleton_GetBoneState(*record, "arm", map));
    EXPECT_NEAR(Real("angle"), 30, 1e-3);
    // The root at 100 plus the arm's 10.
    EXPECT_NEAR(Real("worldX"), 110, 1e-3);
    EXPECT_NEAR(Real("worldAngle"), 30, 1e-3);
    EXPECT_EQ(Text("parent"), "root");
    ASSERT_TRUE(Skeleton_GetBoneData(*record, "arm", map));
    // Bone data ignores the pose, and the value replaces the 30 that the bone state left under the
    // same key.
    EXPECT_NEAR(Real("angle"), 0, 1e-6) << "the setup pose";
    EXPECT_NEAR(Real("length"), 20, 1e-6);

    Put("x", 20);
    Put("angle", 90);
    // Clears the x and angle just put in, so only y reaches the bone and its x stays 10.
    DsMap_Table().Find(map)->Clear();
    Put("y", 5);
    ASSERT_TRUE(Skeleton_SetBoneState(*record, "arm", map));
    EXPECT_FLOAT_EQ(Arm().y, 5);
    EXPECT_FLOAT_EQ(Arm().x, 10) << "a missing key leaves the field";
    // Frame 16 makes this a new pose, as the same frame and place would not advance. Wave only
    // keys the arm's rotation, so the y set by hand stays.
    Pose(16, 100, 50, 1, 1, 0);
    EXPECT_NEAR(Arm().worldY, 55, 1e-3) << "applied at the next world transform";

    EXPECT_FALSE(Skeleton_GetBoneState(*record, "leg", map));
    // An index that names no map is refused like an unknown bone.
    EXPECT_FALSE(Skeleton_GetBoneState(*record, "arm", map + 100));
}

TEST_F(SkeletonBoneMapTest, ListsNameAnimationsSkinsAndSlots) {
    const int32_t list = DsList_Table().Add(new CDS_List());
    Skeleton_ListAnimations(*sprite, list);
    Skeleton_ListSkins(*sprite, list);
    CDS_List& names = *DsList_Get(list);
    // Both calls append to the same list: wave, walk, default, red.
    ASSERT_EQ(names.Size(), 4);
    EXPECT_STREQ(names.At(0)->str, "wave");
    EXPECT_STREQ(names.At(3)->str, "red");
    names.Clear();
    Skeleton_ListSlots(*sprite, list);
    ASSERT_EQ(names.Size(), 4);
    // Each entry is the index of a map describing one slot. Storing it in the fixture's member
    // lets Text read that map.
    map = static_cast<int32_t>(names.At(3)->real);
    EXPECT_EQ(Text("name"), "cloth");
    EXPECT_EQ(Text("bone"), "root");
    // The cloth slot names no attachment in the skeleton text.
    EXPECT_EQ(Text("attachment"), "(none)");
}

// Malformed texts are refused with the first fault named.
TEST(SkeletonReader, MalformedTextsAreRefusedWithTheirFault) {
    // Each text pairs with a fragment of the error it must give. In a skinned mesh, vertices list
    // a bone count and then bone, x, y and weight for each: [1, 3, 0, 0, 1] names bone 3 in a
    // skeleton of one bone, and [2, 0, 0, 0, 1] promises two bones but gives one.
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {"", "JSON"},
        {"{\"bones\": [{\"name\": \"root\"}]", "JSON"},
        {"{\"bones\": [{\"name\": \"root\"}]} x", "text after"},
        {"[]", "not a JSON object"},
        {"{}", "no \"bones\""},
        {"{\"bones\": []}", "no bone"},
        {"{\"bones\": [{\"name\": \"a\"}, {\"name\": \"b\"}]}", "only the first bone"},
        {"{\"bones\": [{\"name\": \"a\"}, {\"name\": \"b\", \"parent\": \"c\"}]}", "parent bone not found: c"},
        {"{\"bones\": [{\"name\": \"a\", \"x\": \"1\"}]}", "\"x\" is not a number"},
        {"{\"bones\": [{\"name\": \"a\", \"x\": 1e300}]}", "\"x\" is out of range"},
        {"{\"bones\": [{\"name\": \"a\"}], \"slots\": [{\"name\": \"s\", \"bone\": \"b\"}]}", "slot bone not found: b"},
        {"{\"bones\": [{\"name\": \"a\"}], \"slots\": [{\"name\": \"s\", \"bone\": \"a\", \"color\": \"fff\"}]}",
         "not RRGGBBAA"},
        {"{\"bones\": [{\"name\": \"a\"}], \"slots\": [{\"name\": \"s\", \"bone\": \"a\"}],"
         "\"skins\": {\"default\": {\"s\": {\"x\": {\"path\": \"nowhere\"}}}}}",
         "region not found in atlas: nowhere"},
        {"{\"bones\": [{\"name\": \"a\"}], \"slots\": [{\"name\": \"s\", \"bone\": \"a\"}],"
         "\"skins\": {\"default\": {\"s\": {\"m\": {\"type\": \"mesh\", \"path\": \"body\", \"vertices\": [0, 0],"
         "\"uvs\": [0, 0], \"triangles\": [0, 0, 1]}}}}}",
         "names a vertex it does not have"},
        {"{\"bones\": [{\"name\": \"a\"}], \"slots\": [{\"name\": \"s\", \"bone\": \"a\"}],"
         "\"skins\": {\"default\": {\"s\": {\"m\": {\"type\": \"skinnedmesh\", \"path\": \"body\","
         "\"vertices\": [1, 3, 0, 0, 1], \"uvs\": [0, 0], \"triangles\": []}}}}}",
         "names a bone that does not exist"},
        {"{\"bones\": [{\"name\": \"a\"}], \"slots\": [{\"name\": \"s\", \"bone\": \"a\"}],"
         "\"skins\": {\"default\": {\"s\": {\"m\": {\"type\": \"skinnedmesh\", \"path\": \"body\","
         "\"vertices\": [2, 0, 0, 0, 1], \"uvs\": [0, 0], \"triangles\": []}}}}}",
         "broken vertex"},
        {"{\"bones\": [{\"name\": \"a\"}], \"slots\": [{\"name\": \"s\", \"bone\": \"a\"}],"
         "\"skins\": {\"default\": {\"s\": {\"b\": {\"type\": \"boundingbox\", \"vertices\": [0, 0, 1, 1]}}}}}",
         "three or more"},
        {"{\"bones\": [{\"name\": \"a\"}], \"animations\": {\"x\": {\"bones\": {\"a\": {\"rotate\":"
         "[{\"time\": 1}, {\"time\": 0.5}]}}}}}",
         "not in time order"},
        {"{\"bones\": [{\"name\": \"a\"}], \"animations\": {\"x\": {\"bones\": {\"a\": {\"shear\": []}}}}}",
         "unknown bone timeline: shear"},
        {"{\"bones\": [{\"name\": \"a\"}], \"animations\": {\"x\": {\"slots\": {\"q\": {}}}}}",
         "animation slot not found: q"},
    };
    for (const auto& c : cases) {
        // The atlas is the good default one, so the fault must come from the skeleton text.
        const auto loaded = skeletontest::Load(c.json);
        EXPECT_FALSE(loaded->IsValid()) << c.json;
        EXPECT_NE(loaded->error.find(c.error), std::string::npos) << c.json << " -> " << loaded->error;
    }
}

TEST(SkeletonReader, MalformedAtlasesAreRefusedWithTheirLine) {
    const struct {
        const char* atlas;
        const char* error;
    } cases[] = {
        {"", "no page"},
        {"region: a\n", "line 1: entry before the first page"},
        {"page: p.png\nxy: 1, 2\n", "line 2: region entry outside a region"},
        {"page: p.png\nregion: a\nwh: 4\n", "line 3: bad wh"},
        {"page: p.png\nregion: a\nwh: -4, 4\n", "bad wh"},
        {"page: p.png\nregion: a\nrotate: maybe\n", "bad rotate"},
        {"page: p.png\nregion: a\nsplit: 1, 2\n", "unknown key"},
        {"page: p.png\njust words\n", "no ':'"},
        {"page: p.png\nsize: 10, x\n", "bad size"},
    };
    for (const auto& c : cases) {
        // The skeleton text is the good one here, so the atlas alone causes the refusal.
        const auto loaded = skeletontest::Load(skeletontest::kJson, c.atlas);
        EXPECT_FALSE(loaded->IsValid()) << c.atlas;
        EXPECT_NE(loaded->error.find(c.error), std::string::npos) << c.atlas << " -> " << loaded->error;
    }
}

}  // namespace
