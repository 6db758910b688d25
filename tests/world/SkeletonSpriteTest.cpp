// Skeleton sprites in the world: loading a skeleton from its files with
// sprite_add, drawing posed skeletons on the recording device, the skeleton
// built-ins on an instance, and instance collisions against the hit box.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ds/DsList.h"
#include "ds/DsMap.h"
#include "graphics/Primitives.h"
#include "resources/SkeletonFixture.h"
#include "resources/Sprite.h"
#include "support/ImageWriters.h"
#include "support/ResourceBuiltinTest.h"
#include "world/Collision.h"
#include "world/DrawingFunctionGroups.h"
#include "world/LiveInstance.h"
#include "world/SkeletonDraw.h"
#include "resources/SpriteCreate.h"
#include "resources/SpriteDraw.h"

namespace {

// Drives skeleton sprites from files to pixels and collisions. AddSkeleton writes the page, atlas
// and JSON and loads them through sprite_add. Place makes an instance showing a sprite, and the
// Call helpers run a built-in with that instance as self and other. What was drawn is read back
// from the recording device as vertices or as bytes. The result of the last call and the instance
// are shared fixture state, so each new Call or Place replaces what the earlier one returned.
class SkeletonSpriteTest : public ResourceBuiltinTest {
protected:
    SkeletonSpriteTest() : ResourceBuiltinTest("skeletons") {}
    void SetUp() override {
        ResourceBuiltinTest::SetUp();
        RegisterSkeletonFunctions();
        RegisterSpriteDrawFunctions();
        Sprite_FreeAll();
        // Viewport and projection cover the same 640 x 480, so the world coordinates passed to the
        // built-ins can be compared directly with the recorded vertex positions.
        Graphics_SetViewport(0, 0, 640, 480);
        View_SetProjection(0, 0, 640, 480, 0);
        Draw_SetColour(0xFFFFFF);
        Draw_SetAlpha(1);
    }
    // Undoes SetUp from the inside out: the kept result and the instance go before the sprites and
    // data structures, and the base fixture goes last.
    void TearDown() override {
        TaggedValue_Release(&result);
        instance.reset();
        Sprite_FreeAll();
        DsMap_ResetForTests();
        DsList_ResetForTests();
        ResourceBuiltinTest::TearDown();
    }

    // The fixture's files in the save area and the skeleton sprite made from them.
    int32_t AddSkeleton(const char* json = skeletontest::kJson, int pageWidth = 64, int pageHeight = 32) {
        image_writers::PngSpec png;
        png.width = pageWidth, png.height = pageHeight;
        // Four bytes a pixel, all 0xFF: an opaque white page, so recorded colours come from the
        // slot and draw colours alone.
        png.rows.assign(static_cast<size_t>(pageWidth) * pageHeight * 4, 0xFF);
        m_saves.Write("hero.png", image_writers::WritePng(png));
        m_saves.Write("hero.atlas", std::string(skeletontest::kAtlas));
        m_saves.Write("hero.json", std::string(json));
        // Only the JSON is named in the call, so the page and the atlas must already be in the
        // save area under the same base name. Gives the new sprite index, or -1 if loading fails.
        return static_cast<int32_t>(Real("sprite_add", {"hero.json", 1, 0, 0, 0, 0}));
    }

    // An instance at (100, 50) showing sprite `sprite`.
    CLiveInstance& Place(int32_t sprite) {
        // Destroys the instance of an earlier Place, so references taken from that one must not be
        // used afterwards.
        instance = std::make_unique<CLiveInstance>(100.0f, 50.0f, 100001, -1, false);
        instance->SetSpriteIndex(sprite);
        return *instance;
    }

    // Runs a built-in with the placed instance, or with null when no test has called Place. The
    // returned reference is to the fixture's own result, so its text lasts only until the next
    // Call.
    const CTaggedValue& Call(const char* name, std::initializer_list<CallArg> args) {
        std::vector<CTaggedValue> values;
        for (const CallArg& arg : args) values.push_back(arg.value());
        TaggedValue_Release(&result);
        // A value no test expects: when a test then reads -1 or 0, the call itself must have
        // written it.
        result = TaggedValue_Real(-99);
        CallBuiltinByName(name, values, result, instance.get(), instance.get());
        return result;
    }
    // Answers -1000 for a result that is not a number, which keeps a wrong kind apart from the -1
    // that many built-ins give.
    double CallReal(const char* name, std::initializer_list<CallArg> args) {
        const CTaggedValue& value = Call(name, args);
        return value.Kind() == KIND_REAL ? value.real : -1000;
    }
    // The marker text keeps a wrong kind or a null string apart from an empty string, which
    // several tests expect as a proper answer.
    std::string CallText(const char* name, std::initializer_list<CallArg> args) {
        const CTaggedValue& value = Call(name, args);
        return value.Kind() == KIND_STRING && value.str != nullptr ? value.str : "<not a text>";
    }

    // Joins the vertices of the recorded draws in order, so the arm's quad starts at index 6
    // whether the regions went out in one draw or several. It suits textured triangles only, since
    // outline vertices have another size.
    std::vector<Vertex24> Drawn() {
        std::vector<Vertex24> all;
        for (const DeviceCall& draw : Draws()) {
            const std::vector<Vertex24> v = VerticesOf(draw);
            all.insert(all.end(), v.begin(), v.end());
        }
        return all;
    }

    // Counts raw bytes because a drawing with an outline mixes 24-byte and 16-byte vertices, which
    // cannot be read back as one list.
    size_t DrawnBytes() {
        size_t bytes = 0;
        for (const DeviceCall& draw : Draws()) bytes += draw.bytes.size();
        return bytes;
    }

    // Eight outline lines (rectangle and polygon), two 16-byte vertices each.
    static constexpr size_t kOutlineBytes = 8 * 2 * 16;

    // Owned by the fixture: Call releases the old value before storing a new one, and TearDown
    // releases the last.
    CTaggedValue result = TaggedValue_Real(0);
    std::unique_ptr<CLiveInstance> instance;
};

TEST_F(SkeletonSpriteTest, SpriteAddReadsTheSkeletonAtlasAndPage) {
    // SetUp emptied the sprite list, so the first sprite gets index 0; the tests below rely on
    // this when they pass 0.
    ASSERT_EQ(AddSkeleton(), 0);
    const CSprite* sprite = Sprite_Get(0);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->kind, kSpriteKindSkeleton);
    EXPECT_EQ(sprite->frameCount, kSpriteSkeletonFrameCount);
    ASSERT_NE(sprite->skeleton, nullptr);
    const SkeletonAtlasPage& page = sprite->skeleton->atlas->pages[0];
    EXPECT_NE(Texture_Get(page.texture), nullptr) << "the page image became a texture";
    EXPECT_EQ(page.width, 64);
    EXPECT_NE(m_console->text.find("First region name: body, x: 0, y: 0\n"), std::string::npos);
    EXPECT_NE(m_console->text.find("First page name: hero.png, size: 64, 32\n"), std::string::npos);
    EXPECT_NE(m_console->text.find("Default skin name: default\n"), std::string::npos);
}

TEST_F(SkeletonSpriteTest, TheWiringGivesSkeletonsTheRoomSpeedAndTheAnimationUpdateEvent) {
    // Installing hooks hands back the ones they replace. Empty hooks go in just to read the
    // current set, and the next line puts that set back at once so that later tests still find it.
    const SkeletonHooks wired = Skeleton_InstallHooks(SkeletonHooks{});
    Skeleton_InstallHooks(wired);
    EXPECT_EQ(wired.roomSpeed, &Room_SpeedForSkeletons);
    EXPECT_EQ(wired.animationUpdate, &Instance_RunAnimationUpdate);
}

TEST_F(SkeletonSpriteTest, AnUnreadableSkeletonMakesNoSprite) {
    EXPECT_EQ(AddSkeleton("{\"bones\": []}"), -1);
    EXPECT_NE(m_console->text.find("Error: the skeleton has no bone\n"), std::string::npos);
    // The failed load leaves no empty slot behind, so the index is not used up.
    EXPECT_EQ(Sprite_Count(), 0);
}

TEST_F(SkeletonSpriteTest, DrawSkeletonPutsEachRegionAsTwoTrianglesInTheSlotColour) {
    // A 48 x 24 page lies in a 64 x 32 texture: its regions' coordinates are scaled by 3/4.
    ASSERT_EQ(AddSkeleton(skeletontest::kJson, 48, 24), 0);
    // The body is 32 x 16 around the position (100, 50), hence x from 84 to 116 and y from 42 to
    // 58 below. The answer is -1 even though the skeleton is drawn, so the result alone does not
    // tell success from failure.
    EXPECT_EQ(CallReal("draw_skeleton", {0, "wave", "default", 0, 100, 50, 1, 1, 0, 0x0000FF, 0.5}), -1);
    const std::vector<Vertex24> v = Drawn();
    ASSERT_EQ(v.size(), 12u) << "body and arm; the hit box and the empty slot draw nothing";
    // 32 x 16 of 48 x 24 is 2/3 of the page, 1/2 of the texture.
    const float body[6][4] = {{84, 42, 0, 0}, {116, 42, 0.5f, 0}, {116, 58, 0.5f, 0.5f},
                              {116, 58, 0.5f, 0.5f}, {84, 58, 0, 0.5f}, {84, 42, 0, 0}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(v[i].x, body[i][0]) << i;
        EXPECT_FLOAT_EQ(v[i].y, body[i][1]) << i;
        EXPECT_FLOAT_EQ(v[i].u, body[i][2]) << i;
        EXPECT_FLOAT_EQ(v[i].v, body[i][3]) << i;
        // The draw colour holds red in its low byte and the vertex holds it in bits 16 to 23, so
        // 0x0000FF turns into 0xFF0000. Half of 255 is 127.5 and ends as 0x7F, not 0x80.
        EXPECT_EQ(v[i].colour, 0x7FFF0000u) << "alpha 0.5 and red, as A8R8G8B8";
    }
    EXPECT_FLOAT_EQ(v[6].x, 110) << "the arm's quad starts 8 - 8 right of its bone at 110";
    // The arm's region is 8 high and centred on the bone's y of 50, so its top is 50 - 4 = 46.
    EXPECT_FLOAT_EQ(v[6].y, 46);
    EXPECT_EQ(v[6].colour, 0x7FFF0000u) << "the arm slot's green and blue meet the red draw colour";
}

TEST_F(SkeletonSpriteTest, DrawSkeletonNamesTheAnimationSkinAndTime) {
    ASSERT_EQ(AddSkeleton(), 0);
    // The fourth argument is a frame: 15 at 30 frames per second is 0.5 s, the very moment the arm
    // disappears, so the change already counts at its own time.
    Call("draw_skeleton", {0, "walk", "red", 15, 100, 50, 1, 1, 0, 0xFFFFFF, 1});
    std::vector<Vertex24> v = Drawn();
    ASSERT_EQ(v.size(), 6u) << "walk hides the arm from 0.5 s";
    EXPECT_FLOAT_EQ(v[0].u, 0.75f) << "the red skin's rotated region";
    // The device keeps recording, and without this the 6 vertices of the first drawing would be
    // counted with the next 12.
    device.ClearCalls();
    // Here the fourth argument is seconds, not frames, and -1 takes the place of a skin name.
    Call("draw_skeleton_time", {0, "wave", -1, 0.5, 100, 50, 1, 1, 0, 0xFFFFFF, 1});
    v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    // 0.5 s is frame 15: the arm turned 30 degrees; its quad's top-left corner lies (0, -4) from the bone at (110, 50).
    EXPECT_NEAR(v[6].x, 110 - 4 * 0.5f, 1e-3);
    // Turning (0, -4) by 30 degrees moves it by 4 * sin 30 = 2 to the left and 4 * cos 30 = 3.464
    // up, so the corner lies at (108, 46.536).
    EXPECT_NEAR(v[6].y, 50 - 4 * 0.8660254f, 1e-3);
}

TEST_F(SkeletonSpriteTest, DrawSkeletonOfAnotherSpriteDrawsNothing) {
    // A sprite that exists but has no skeleton; the collision call below covers the other case, an
    // index with no sprite.
    auto* plain = new CSprite();
    plain->frameCount = 1;
    Sprite_SetSlot(0, plain, "spr_plain");
    EXPECT_EQ(CallReal("draw_skeleton", {0, "walk", "red", 0, 0, 0, 1, 1, 0, 0xFFFFFF, 1}), -1);
    EXPECT_EQ(CallReal("draw_skeleton_collision", {5, "walk", 0, 0, 0, 1, 1, 0, 0}), -1);
    EXPECT_TRUE(Drawn().empty());
    // Two arguments instead of eleven. The -1 is the same as for a normal call, so the error text
    // is what proves the refusal.
    EXPECT_EQ(CallReal("draw_skeleton", {0, "walk"}), -1);
    EXPECT_NE(m_errors->text.find("draw_skeleton: Illegal argument count"), std::string::npos);
}

TEST_F(SkeletonSpriteTest, TheCollisionOutlineIsDrawnAsLines) {
    ASSERT_EQ(AddSkeleton(), 0);
    // The -1 stands where the animation name would go.
    Call("draw_skeleton_collision", {0, -1, 0, 100, 50, 1, 1, 0, 0});
    const std::vector<DeviceCall> draws = Draws();
    // Rectangle and polygon share one draw of 8 lines: 8 * 2 * 16 = 256 bytes.
    ASSERT_EQ(draws.size(), 1u);
    ASSERT_EQ(draws[0].bytes.size(), kOutlineBytes);
    float first[4];
    std::memcpy(first, draws[0].bytes.data(), 4 * sizeof(float));  // x, y, z, colour of the first vertex
    // The hit box starts at the same corner as the body, (100 - 16, 50 - 8). One pixel of
    // tolerance leaves room for how lines are placed on pixels.
    EXPECT_NEAR(first[0], 84, 1);
    EXPECT_NEAR(first[1], 42, 1);
}

TEST_F(SkeletonSpriteTest, AnInstanceDrawsItsOwnAnimatedSkeleton) {
    ASSERT_EQ(AddSkeleton(), 0);
    CLiveInstance& self = Place(0);
    EXPECT_EQ(self.GetImageNumber(), 45) << "wave lasts 1.5 s at 30 frames per second";
    // Frame 15 of 30 per second is 0.5 s, the same pose that draw_skeleton_time gave above.
    self.image_index = 15;
    Call("draw_self", {});
    std::vector<Vertex24> v = Drawn();
    ASSERT_EQ(v.size(), 12u);
    EXPECT_NEAR(v[6].y, 50 - 4 * 0.8660254f, 1e-3) << "arm turned 30 degrees at frame 15";
    // 0.75 sets the flag while 0.5 clears it, as a later test shows, so the number is not simply
    // taken as zero or non-zero.
    EXPECT_EQ(CallReal("skeleton_collision_draw_set", {0.75}), 1);
    device.ClearCalls();
    Call("draw_self", {});
    // 12 * 24 = 288 bytes of triangles and 256 of lines, 544 in all.
    EXPECT_EQ(DrawnBytes(), 12u * 24u + kOutlineBytes) << "the outline follows the slots";
    // Changing the sprite drops the state.
    ASSERT_NE(self.skeleton, nullptr);
    // The state was checked to exist just before, so the null that follows comes from the sprite
    // change and not from a state never made.
    self.SetSpriteIndex(-1);
    EXPECT_EQ(self.skeleton, nullptr);
}

TEST_F(SkeletonSpriteTest, TheBuiltInsSteerTheInstancesSkeleton) {
    ASSERT_EQ(AddSkeleton(), 0);
    CLiveInstance& self = Place(0);
    // Any frame but 0 will do; it makes the reset by the next call visible.
    self.image_index = 7;
    EXPECT_EQ(CallReal("skeleton_animation_set", {"walk"}), 1);
    EXPECT_EQ(self.image_index, 0) << "the new animation starts from its beginning";
    EXPECT_EQ(CallText("skeleton_animation_get", {}), "walk");
    // The number of frames follows the animation in use: walk gives 30 where wave gave 45.
    EXPECT_EQ(self.GetImageNumber(), 30);
    // The number is a track. Track 2 is set and cleared on its own, and an empty track reads as an
    // empty string, not as another kind of value.
    EXPECT_EQ(CallReal("skeleton_animation_set_ext", {"wave", 2}), 1);
    EXPECT_EQ(CallText("skeleton_animation_get_ext", {2}), "wave");
    EXPECT_EQ(CallReal("skeleton_animation_clear", {2}), 0);
    EXPECT_EQ(CallText("skeleton_animation_get_ext", {2}), "");
    EXPECT_EQ(CallReal("skeleton_animation_get_duration", {"wave"}), 1.5);
    EXPECT_EQ(CallReal("skeleton_animation_mix", {"walk", "wave", 0.25}), 1);
    EXPECT_EQ(CallReal("skeleton_skin_set", {"red"}), 1);
    EXPECT_EQ(CallText("skeleton_skin_get", {}), "red");
    EXPECT_EQ(CallReal("skeleton_collision_draw_set", {0.5}), 1);
    EXPECT_FALSE(self.skeleton->drawCollision) << "0.5 clears the flag";

    // A sprite index names the attachment by the sprite's name; a missing sprite empties the slot.
    const int32_t hat = Sprite_CreateEmpty();
    // The new sprite's generated name matches no attachment, yet the answer is 1. That result
    // tells that the call was accepted, not that the slot changed, so the slot is read back each
    // time.
    EXPECT_EQ(CallReal("skeleton_attachment_set", {"arm", hat}), 1);
    EXPECT_EQ(CallText("skeleton_attachment_get", {"arm"}), "arm") << "no attachment of that name: unchanged";
    EXPECT_EQ(CallReal("skeleton_attachment_set", {"arm", 99}), 1);
    EXPECT_EQ(CallText("skeleton_attachment_get", {"arm"}), "");
    EXPECT_EQ(CallReal("skeleton_attachment_set", {"cloth", "cape"}), 1);
    EXPECT_EQ(CallText("skeleton_attachment_get", {"cloth"}), "cape");

    // The slot must be given by name: a number there is a type error and answers -1.
    EXPECT_EQ(CallReal("skeleton_attachment_set", {1, "cape"}), -1);
    EXPECT_NE(m_errors->text.find("skeleton_attachment_set: Illegal argument type"), std::string::npos);
    EXPECT_EQ(CallReal("skeleton_skin_set", {}), -1);
    EXPECT_NE(m_errors->text.find("skeleton_skin_set: Illegal argument count"), std::string::npos);
}

TEST_F(SkeletonSpriteTest, AnAttachmentFromASpriteNeedsPageEntries) {
    ASSERT_EQ(AddSkeleton(), 0);
    Place(0);
    const int32_t empty = Sprite_CreateEmpty();
    // Answers 1 although the sprite has no frames and no attachment can be made; only the error
    // text shows it.
    EXPECT_EQ(CallReal("skeleton_attachment_create", {"hat", empty, 0, 0, 0, 1, 1, 0}), 1);
    EXPECT_NE(m_errors->text.find("ERROR: Sprite '__newsprite1' is not valid for use as an attachment\n"),
              std::string::npos);
    const int32_t page = MakePage(128, 64);
    // A 16 x 8 image at (32, 16) of the 128 x 64 page, with no trimming.
    CTextureRegion frame{32, 16, 16, 8, 0, 0, 16, 8, 16, 8, static_cast<int16_t>(page)};
    CSprite* sprite = Sprite_Get(empty);
    sprite->frameCount = 1;
    sprite->width = 16, sprite->height = 8;
    sprite->pageEntries.push_back(&frame);
    EXPECT_EQ(CallReal("skeleton_attachment_create", {"hat", empty, 0, 4, 0, 1, 1, 0}), 1);
    EXPECT_EQ(CallReal("skeleton_attachment_set", {"arm", "hat"}), 1);
    EXPECT_EQ(CallText("skeleton_attachment_get", {"arm"}), "hat");
    const SkeletonAttachment* made = instance->skeleton->skeleton->slots[1].attachment;
    ASSERT_NE(made, nullptr);
    // Texture coordinates are fractions of the whole page: the left edge is 32 / 128 = 0.25 and
    // the far vertical edge is (16 + 8) / 64 = 0.375.
    EXPECT_FLOAT_EQ(made->uvs[0], 32.0f / 128.0f);
    EXPECT_FLOAT_EQ(made->uvs[5], 24.0f / 64.0f);
    // The list points at a local variable. It is emptied before that variable ends, because
    // TearDown frees the sprite only later.
    sprite->pageEntries.clear();
}

TEST_F(SkeletonSpriteTest, WithoutASkeletonTheBuiltInsKeepTheirDefaults) {
    ASSERT_EQ(AddSkeleton(), 0);
    // The skeleton sprite is loaded but the instance shows no sprite, so the built-ins find no
    // skeleton to work on. The default depends on the built-in: an empty string, -1 or 0.
    Place(-1);
    EXPECT_EQ(CallText("skeleton_animation_get", {}), "");
    EXPECT_EQ(CallReal("skeleton_bone_data_get", {"arm", 0}), -1);
    EXPECT_EQ(CallReal("skeleton_animation_set", {"walk"}), -1);
    EXPECT_EQ(CallReal("skeleton_animation_get_duration", {"walk"}), 0);
}

TEST_F(SkeletonSpriteTest, BoneMapsAndListsCheckTheirArguments) {
    ASSERT_EQ(AddSkeleton(), 0);
    Place(0);
    const int32_t map = DsMap_Table().Add(new CDS_Dictionary());
    EXPECT_EQ(CallReal("skeleton_bone_state_get", {"arm", map}), 1);
    // An unknown bone and, below, an unknown map both answer 0, while a missing argument answers
    // -1 with an error.
    EXPECT_EQ(CallReal("skeleton_bone_state_get", {"leg", map}), 0);
    EXPECT_EQ(CallReal("skeleton_bone_data_set", {"arm", map + 5}), 0);
    EXPECT_EQ(CallReal("skeleton_bone_data_get", {"arm"}), -1);
    EXPECT_NE(m_errors->text.find("skeleton_bone_data_get: Illegal argument count"), std::string::npos);

    const int32_t list = DsList_Table().Add(new CDS_List());
    // The list built-ins append and never clear: 2 animations, 2 skins and 4 slots take the size
    // from 0 to 2, 4 and 8. They answer -1 even when they succeed, so the size is the proof.
    EXPECT_EQ(CallReal("skeleton_animation_list", {0, list}), -1);
    EXPECT_EQ(DsList_Get(list)->Size(), 2);
    EXPECT_EQ(CallReal("skeleton_skin_list", {0, list}), -1);
    EXPECT_EQ(DsList_Get(list)->Size(), 4);
    EXPECT_EQ(CallReal("skeleton_slot_data", {0, list}), -1);
    EXPECT_EQ(DsList_Get(list)->Size(), 8);
    Call("skeleton_skin_list", {3, list});
    EXPECT_NE(m_errors->text.find("skeleton_skin_list: Sprite is not a Skeleton"), std::string::npos);
    Call("skeleton_slot_data", {0, list + 3});
    EXPECT_NE(m_errors->text.find("Data structure with index does not exist."), std::string::npos);
    Call("skeleton_animation_list", {0});
    EXPECT_NE(m_errors->text.find("skeleton_animation_list: Illegal argument count"), std::string::npos);
    // None of the three refused calls above has added an entry.
    EXPECT_EQ(DsList_Get(list)->Size(), 8);
}

TEST_F(SkeletonSpriteTest, InstanceCollisionsUseTheHitBox) {
    ASSERT_EQ(AddSkeleton(), 0);
    CLiveInstance& self = Place(0);
    self.image_angle = 45;
    Call("draw_self", {});  // the first pose gives the hit box
    // Marks the stored box as out of date so that the update works it out again from the pose just
    // drawn.
    self.bbox_dirty = 1;
    Instance_UpdateBoundingBox(&self);
    // A 32 x 16 box turned by 45 degrees reaches (16 + 8) * 0.7071 = 16.97 from its centre, so
    // 83.03 and 116.97 round to 83 and 117.
    EXPECT_EQ(self.bbox_left, 83) << "the turned box reaches 16.97 either side";
    EXPECT_EQ(self.bbox_right, 117);
    EXPECT_TRUE(Instance_ContainsPoint(&self, 100, 50, true));
    // Turned back by 45 degrees, the offset (15, 7) lies 15.6 from the long axis, beyond the half
    // height of 8. The last argument chooses between the polygon and the plain box.
    EXPECT_FALSE(Instance_ContainsPoint(&self, 115, 57, true)) << "inside the box, outside the polygon";
    EXPECT_TRUE(Instance_ContainsPoint(&self, 115, 57, false)) << "the box alone";
    EXPECT_TRUE(Instance_CollideLine(&self, 60, 50, 110, 50, true)) << "a segment across the polygon's edge";
    EXPECT_FALSE(Instance_CollideLine(&self, 83, 42, 90, 42, true)) << "in the box, clear of the polygon";
    // Even the nearest corner, (112, 53), lies (12 + 3) * 0.7071 = 10.6 from the long axis, so the
    // rectangle misses the polygon although it overlaps the box.
    EXPECT_FALSE(Instance_CollideRectangle(&self, 112, 53, 116, 57, true));
}

}  // namespace

namespace {

TEST_F(SkeletonSpriteTest, AStateMadeFromReplacedOrDeletedDataIsDropped) {
    ASSERT_EQ(AddSkeleton(), 0);
    CLiveInstance& self = Place(0);
    // Leaves the default animation, so a state that is made anew can be recognised by its return
    // to wave.
    EXPECT_EQ(CallReal("skeleton_animation_set", {"walk"}), 1);
    std::unique_ptr<CLiveInstance> twin = std::make_unique<CLiveInstance>(0.0f, 0.0f, 100002, -1, false);
    twin->CopyFrom(&self, false);
    ASSERT_NE(twin->skeleton, nullptr) << "the copy has its own state";
    EXPECT_NE(twin->skeleton, self.skeleton);

    // Loads the same file again. The content is equal but the data object is new, and that is
    // enough to drop the old state.
    Real("sprite_replace", {0, "hero.json", 1, 0, 0, 0, 0});
    EXPECT_EQ(CallText("skeleton_animation_get", {}), "wave") << "a fresh state of the new data";
    EXPECT_EQ(CallReal("sprite_delete", {0}), 1);
    EXPECT_EQ(CallText("skeleton_animation_get", {}), "");
    // The query after the deletion is what clears the stale state: it is found on use.
    EXPECT_EQ(self.skeleton, nullptr);
    // The copy's state still holds the first data it was made from, and is dropped on its next use.
    EXPECT_EQ(twin->skeleton->data->animations.size(), 2u);
    // The twin still shows index 0, which now has no sprite, so the getter gives up the old state
    // and answers null.
    EXPECT_EQ(Instance_GetSkeletonInstance(twin.get()), nullptr);
}

}  // namespace
