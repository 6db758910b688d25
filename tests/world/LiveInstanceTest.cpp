/*
 * Checks how a live instance takes its state from an object type, joins and leaves that object's
 * instance lists, marks its bounding box dirty, limits frame, alarm and path values, and owns its
 * slots and variable list. The tests build instances directly; the last constructor argument
 * decides whether they enter the lists. Objects are added before the instances that name them,
 * because the constructor looks the object up. It also reads the global slot count, so tests that
 * need slots set that first. The ownership tests compare live memory blocks before construction
 * and after deletion.
 */
#include "WorldTestSupport.h"

#include "code/VariableList.h"
#include "core/MemoryManager.h"
#include "support/TestSprites.h"

#include <cstring>

namespace {

// SetUp gives these two numbers a sprite. Some tests use 5 and 99 as sprite numbers with nothing
// behind them, so those must stay free.
constexpr int32_t kThreeFrameSprite = 10;
constexpr int32_t kOneFrameSprite = 11;


class LiveInstanceTest : public WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Each pair is a sprite number and its frame count.
        PlaceTestSprites({{kThreeFrameSprite, 3}, {kOneFrameSprite, 1}});
    }
    void TearDown() override {
        Sprite_FreeAll();
        // Some tests raise this count. Left raised, it would give slots to instances in later
        // tests, and the construction test expects a null slot pointer.
        g_InstanceSlotCount = 0;
        WorldTest::TearDown();
    }

    // Object 3: solid, persistent, not visible, depth -7, sprite with 3 frames, mask 11.
    CObjectType* AddTemplateObject() {
        CObjectType* object = AddObject(3);
        // These values differ from what a plain AddObject gives (visible, not solid, no sprite),
        // so a property that was not taken over shows up in the checks.
        object->flags = kObjectFlagSolid | kObjectFlagPersistent;
        object->depth = -7;
        object->sprite_index = kThreeFrameSprite;
        object->mask_index = kOneFrameSprite;
        return object;
    }
};

TEST_F(LiveInstanceTest, ConstructionTakesTheObjectsPropertiesAndTheDefaults) {
    CObjectType* object = AddTemplateObject();
    // The stamp comes from this counter at construction, so it is set to a recognisable value
    // first.
    g_EventStageCounter = 41;
    CLiveInstance instance(12.5f, -3.0f, 100007, 3, true);

    EXPECT_EQ(instance.creation_stamp, 41u);
    EXPECT_EQ(instance.id, 100007);
    EXPECT_EQ(instance.object_index, 3);
    EXPECT_EQ(instance.object, object);
    EXPECT_EQ(instance.sprite_index, kThreeFrameSprite);
    EXPECT_EQ(instance.mask_index, kOneFrameSprite);
    EXPECT_EQ(instance.depth, -7.0f);
    EXPECT_EQ(instance.solid, 1);
    EXPECT_EQ(instance.persistent, 1);
    EXPECT_EQ(instance.visible, 0);
    EXPECT_EQ(instance.bbox_dirty, 1);
    EXPECT_EQ(instance.x, 12.5f);
    EXPECT_EQ(instance.xstart, 12.5f);
    EXPECT_EQ(instance.xprevious, 12.5f);
    EXPECT_EQ(instance.y, -3.0f);
    EXPECT_EQ(instance.ystart, -3.0f);
    EXPECT_EQ(instance.yprevious, -3.0f);
    for (int32_t alarm = 0; alarm < kAlarmCount; ++alarm) EXPECT_EQ(instance.GetAlarm(alarm), -1) << alarm;
    EXPECT_EQ(instance.gravity_direction, 270.0f);
    EXPECT_EQ(instance.image_blend, 0xFFFFFFu);
    EXPECT_EQ(instance.path_index, -1);
    EXPECT_EQ(instance.timeline_index, -1);
    EXPECT_EQ(instance.slots, nullptr);
    EXPECT_EQ(instance.variables, nullptr);  // made at the first write
    // Passing true put the instance in the object's own list as well as setting its object
    // pointer.
    EXPECT_EQ(Items(object->own_instances), std::vector<CLiveInstance*>{&instance});
}

TEST_F(LiveInstanceTest, InstancesOutsideTheListsJoinNoList) {
    CObjectType* object = AddTemplateObject();
    // With false the object is still looked up and its pointer stored; only the list entries are
    // left out.
    CLiveInstance instance(0, 0, 100001, 3, false);
    EXPECT_EQ(instance.object, object);
    EXPECT_EQ(object->own_instances.Count(), 0);
    EXPECT_EQ(object->tree_instances.Count(), 0);
}

TEST_F(LiveInstanceTest, ObjectIndexMinusOneStoresZeroAndNoObject) {
    // Object 0 really exists here and has depth 50. If the stored index 0 were used for a lookup,
    // the instance would get that depth and join that list instead of staying at 0 and unlisted.
    AddObject(0)->depth = 50;
    CLiveInstance instance(0, 0, 100001, -1, true);
    EXPECT_EQ(instance.object_index, 0);
    EXPECT_EQ(instance.object, nullptr);
    EXPECT_EQ(instance.depth, 0.0f);
    EXPECT_EQ(instance.visible, 0);
    EXPECT_EQ(Object_FindByIndex(0)->own_instances.Count(), 0);
}

TEST_F(LiveInstanceTest, AMissingObjectLeavesTheOtherFieldsAlone) {
    CObjectType* object = AddTemplateObject();
    CLiveInstance instance(0, 0, 100001, 3, true);
    // No object has index 77. The index is stored anyway and the pointer becomes null, while depth
    // and sprite keep the values from object 3. The instance still has to leave object 3's list,
    // or that list would disagree with its object pointer.
    instance.SetObjectIndex(77, true);
    EXPECT_EQ(instance.object_index, 77);
    EXPECT_EQ(instance.object, nullptr);
    EXPECT_EQ(instance.depth, -7.0f);
    EXPECT_EQ(instance.sprite_index, kThreeFrameSprite);
    EXPECT_EQ(object->own_instances.Count(), 0);
}

TEST_F(LiveInstanceTest, ChangingTheObjectMovesTheInstanceBetweenLists) {
    CObjectType* first = AddTemplateObject();
    CObjectType* second = AddObject(5);
    second->depth = 20;
    CLiveInstance instance(0, 0, 100001, 3, true);
    // The change does two things: it takes the instance out of both lists of object 3 and into
    // those of object 5, and it reloads the properties, so depth goes from -7 to 20 and the sprite
    // from 10 to -1.
    instance.SetObjectIndex(5, true);
    EXPECT_EQ(first->own_instances.Count(), 0);
    EXPECT_EQ(first->tree_instances.Count(), 0);
    EXPECT_EQ(Items(second->own_instances), std::vector<CLiveInstance*>{&instance});
    EXPECT_EQ(instance.depth, 20.0f);
    EXPECT_EQ(instance.visible, 1);
    EXPECT_EQ(instance.solid, 0);
    EXPECT_EQ(instance.sprite_index, -1);
}

TEST_F(LiveInstanceTest, DestructionLeavesTheObjectLists) {
    CObjectType* root = AddObject(0);
    CObjectType* child = AddObject(1, 0);
    // Parents are linked before the instance is built, so that construction can enter it in the
    // root's tree list too.
    Object_LinkParents();
    {
        // The inner scope ends the instance's life before the counts below are read.
        CLiveInstance instance(0, 0, 100001, 1, true);
        // Without this check the zero counts below would also pass if the instance had not joined
        // the root's list at all.
        ASSERT_EQ(root->tree_instances.Count(), 1);
    }
    EXPECT_EQ(child->own_instances.Count(), 0);
    EXPECT_EQ(child->tree_instances.Count(), 0);
    EXPECT_EQ(root->tree_instances.Count(), 0);
}

TEST_F(LiveInstanceTest, ScaleAngleAndMaskMarkTheBoxOnlyOnARealChange) {
    CLiveInstance instance(0, 0, 100001, -1, false);
    struct Case {
        const char* name;
        // Lambdas without captures convert to plain function pointers, which lets setters with
        // different parameter types share one table.
        void (*set)(CLiveInstance&, float);
        // The value the field holds right after construction, so setting it again is no change.
        float current;
    };
    const Case cases[] = {
        {"xscale", [](CLiveInstance& i, float v) { i.SetImageXScale(v); }, 1.0f},
        {"yscale", [](CLiveInstance& i, float v) { i.SetImageYScale(v); }, 1.0f},
        {"angle", [](CLiveInstance& i, float v) { i.SetImageAngle(v); }, 0.0f},
        {"mask", [](CLiveInstance& i, float v) { i.SetMaskIndex(static_cast<int32_t>(v)); }, -1.0f},
    };
    for (const Case& c : cases) {
        instance.bbox_dirty = 0;
        c.set(instance, c.current);
        EXPECT_EQ(instance.bbox_dirty, 0) << c.name;
        // 2 differs from all four starting values (1, 1, 0 and -1), so this call is a real change
        // in every row.
        c.set(instance, 2.0f);
        EXPECT_EQ(instance.bbox_dirty, 1) << c.name;
    }
    EXPECT_EQ(instance.image_xscale, 2.0f);
    EXPECT_EQ(instance.image_yscale, 2.0f);
    EXPECT_EQ(instance.image_angle, 2.0f);
    EXPECT_EQ(instance.mask_index, 2);
}

TEST_F(LiveInstanceTest, SetPositionMarksTheBoxOnlyWhenTheInstanceMoves) {
    CLiveInstance instance(4, 5, 100001, -1, false);
    instance.bbox_dirty = 0;
    instance.SetPosition(4, 5);
    EXPECT_EQ(instance.bbox_dirty, 0);
    // Only y differs, which is enough to mark the box. The start position stays at 4, 5 because it
    // is fixed at construction.
    instance.SetPosition(4, 6);
    EXPECT_EQ(instance.bbox_dirty, 1);
    EXPECT_EQ(instance.x, 4.0f);
    EXPECT_EQ(instance.y, 6.0f);
    EXPECT_EQ(instance.xstart, 4.0f);
    EXPECT_EQ(instance.ystart, 5.0f);
}

TEST_F(LiveInstanceTest, ASpriteWithFewerFramesRestartsTheAnimation) {
    CLiveInstance instance(0, 0, 100001, -1, false);
    struct Case {
        int32_t sprite;
        float before, after;
    };
    // The frame restarts at 0 once it reaches the sprite's frame count: with 3 frames, 2.9 stays
    // but 3.0 and 3.5 become 0. A missing sprite counts as 0 frames, so 0.5 under sprite -1 and
    // 2.0 under sprite 99 restart, while -1.5 lies below 0 and is kept.
    const Case cases[] = {
        {kThreeFrameSprite, 3.5f, 0.0f}, {kThreeFrameSprite, 2.9f, 2.9f}, {kThreeFrameSprite, 3.0f, 0.0f},
        {kOneFrameSprite, 0.99f, 0.99f}, {kOneFrameSprite, 1.0f, 0.0f},   {-1, 0.5f, 0.0f},
        {99, 2.0f, 0.0f},                {-1, -1.5f, -1.5f},
    };
    for (const Case& c : cases) {
        instance.image_index = c.before;
        instance.bbox_dirty = 0;
        instance.SetSpriteIndex(c.sprite);
        EXPECT_EQ(instance.sprite_index, c.sprite);
        EXPECT_EQ(instance.image_index, c.after) << c.sprite << " from " << c.before;
        // The box is marked even when the sprite number stays the same, as in the second and third
        // rows, unlike the scale, angle and mask setters.
        EXPECT_EQ(instance.bbox_dirty, 1);
    }
}

TEST_F(LiveInstanceTest, ImageNumberIsTheSpritesFrameCount) {
    CLiveInstance instance(0, 0, 100001, -1, false);
    EXPECT_EQ(instance.GetImageNumber(), 0);
    instance.SetSpriteIndex(kThreeFrameSprite);
    EXPECT_EQ(instance.GetImageNumber(), 3);
    instance.SetSpriteIndex(kOneFrameSprite);
    EXPECT_EQ(instance.GetImageNumber(), 1);
    // Number 5 has no sprite, which gives 0 just as -1 does.
    instance.SetSpriteIndex(5);
    EXPECT_EQ(instance.GetImageNumber(), 0);
}

TEST_F(LiveInstanceTest, AlarmsOutsideZeroToElevenReadMinusOneAndIgnoreWrites) {
    CLiveInstance instance(0, 0, 100001, -1, false);
    instance.SetAlarm(0, 30);
    instance.SetAlarm(11, 5);
    // 12 and -1 lie just outside the valid range 0 to 11, so both writes must be dropped.
    instance.SetAlarm(12, 9);
    instance.SetAlarm(-1, 9);
    EXPECT_EQ(instance.GetAlarm(0), 30);
    EXPECT_EQ(instance.GetAlarm(11), 5);
    EXPECT_EQ(instance.GetAlarm(12), -1);
    EXPECT_EQ(instance.GetAlarm(-1), -1);
    EXPECT_EQ(instance.GetAlarm(INT32_MIN), -1);
    // Reads the array directly, past GetAlarm's range check, to show that the dropped writes did
    // not land in a neighbouring alarm.
    for (int32_t alarm = 1; alarm < 11; ++alarm) EXPECT_EQ(instance.alarm[alarm], -1);
}

TEST_F(LiveInstanceTest, PathPositionsAreClampedToTheUnitRange) {
    CLiveInstance instance(0, 0, 100001, -1, false);
    // Each pair is the value passed in and the value expected to be stored. Both ends of the range
    // are included and come back unchanged.
    const float cases[][2] = {{1.5f, 1.0f}, {-0.2f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
    for (const auto& c : cases) {
        instance.SetPathPosition(c[0]);
        EXPECT_EQ(instance.path_position, c[1]) << c[0];
        instance.SetPathPositionPrevious(c[0]);
        EXPECT_EQ(instance.path_positionprevious, c[1]) << c[0];
    }
    // Speed is not clamped and may be negative.
    instance.SetPathSpeed(-3.5f);
    EXPECT_EQ(instance.path_speed, -3.5f);
}

TEST_F(LiveInstanceTest, SlotsStartAsRealZerosAndAreReleasedOnDestruction) {
    // Has to come before the constructor, which allocates the slots according to this count.
    g_InstanceSlotCount = 6;
    // Taken before the instance exists, so the final comparison covers everything it allocated.
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    auto* instance = new CLiveInstance(0, 0, 100001, -1, false);
    ASSERT_NE(instance->slots, nullptr);
    EXPECT_EQ(instance->variables, nullptr);
    for (int32_t cell = 0; cell < 6; ++cell) {
        EXPECT_EQ(instance->slots[cell].Kind(), KIND_REAL);
        EXPECT_EQ(instance->slots[cell].real, 0.0);
    }
    TaggedValue_SetString(&instance->slots[0], "a text held by the instance");
    CTaggedValue element = TaggedValue_Real(4);
    SharedArray_SetCell(&instance->slots[3], &element, 2);
    // One row stride plus one addresses row 1, column 1. The cell gets a text, so destruction has
    // to release a string nested inside an array as well as the one in slot 0.
    SharedArray_SetCell(&instance->slots[3], &instance->slots[0], kArrayRowStride + 1);
    // Makes sure there is really something to release; otherwise the equal counts at the end would
    // prove little.
    ASSERT_GT(MemoryManager_LiveBlocks(), blocksBefore + 3);

    delete instance;
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore);
}

TEST_F(LiveInstanceTest, VariableListIsDeletedOnDestruction) {
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    const int32_t freeEntriesBefore = CVariableList_FreeEntryCount();
    auto* instance = new CLiveInstance(0, 0, 100001, -1, false);
    // The list does not exist after construction; this call creates it.
    ASSERT_NE(instance->OwnVariables(), nullptr);
    CTaggedValue text{};
    TaggedValue_SetString(&text, "kept in a variable");
    instance->variables->Set(7, kNoIndex, &text);
    // The test lets go of its own value here, so that it does not show up in the block count at
    // the end.
    TaggedValue_Release(&text);
    delete instance;
    // A deleted list's entries stay allocated on the free list for reuse; the
    // list, the text and everything else are gone.
    EXPECT_EQ(MemoryManager_LiveBlocks() - blocksBefore, CVariableList_FreeEntryCount() - freeEntriesBefore);
}

TEST_F(LiveInstanceTest, CopyFromCopiesTheStateButKeepsItsOwnChainPlace) {
    // Set before both instances are built, so that source and copy each have three slots.
    g_InstanceSlotCount = 3;
    CObjectType* object = AddTemplateObject();
    CLiveInstance source(7, 8, 100001, 3, true);
    source.SetSpriteIndex(kOneFrameSprite);
    source.image_index = 0.5f;
    source.image_xscale = -2;
    source.image_blend = 0x123456;
    source.depth = 99;
    // Direction 90 points up and y grows downwards, so with speed 3 the vertical speed becomes -3,
    // which the copy is checked for below.
    source.SetDirection(90);
    source.SetSpeed(3);
    source.friction = 0.25f;
    // Cleared after SetSpriteIndex, which marks the box. Constructed instances start at 1, so a 0
    // in the copy must have come from the source.
    source.bbox_dirty = 0;
    source.bbox_left = 1;
    source.bbox_bottom = 4;
    source.SetAlarm(4, 17);
    source.marked = 1;
    source.path_index = 2;
    source.path_endaction = 3;
    source.path_xstart = 55;
    source.timeline_index = 6;
    source.timeline_running = 1;
    source.outside_room = 1;
    source.destroyed = 1;
    source.created = 1;
    source.mouse_over = 1;
    source.sort_depth = 123;
    TaggedValue_SetString(&source.slots[1], "copied text");

    CLiveInstance copy(0, 0, 100002, -1, false);
    // These three fields start with values that differ from the source's, which shows whether
    // CopyFrom overwrote them or left them alone.
    copy.skip_create = 1;
    copy.sort_depth = -4;
    copy.path_xstart = 9;
    copy.CopyFrom(&source, true);

    // The id is copied too, so both instances now carry 100001 and the copy's own 100002 is gone.
    EXPECT_EQ(copy.id, 100001);
    EXPECT_EQ(copy.object, object);
    EXPECT_EQ(copy.object_index, 3);
    EXPECT_EQ(copy.skip_create, 0);
    EXPECT_EQ(copy.sprite_index, kOneFrameSprite);
    EXPECT_EQ(copy.image_index, 0.5f);
    EXPECT_EQ(copy.image_xscale, -2.0f);
    EXPECT_EQ(copy.image_blend, 0x123456u);
    EXPECT_EQ(copy.depth, 99.0f);
    EXPECT_EQ(copy.x, 7.0f);
    EXPECT_EQ(copy.ystart, 8.0f);
    EXPECT_EQ(copy.direction, 90.0f);
    EXPECT_EQ(copy.speed, 3.0f);
    EXPECT_EQ(copy.vspeed, -3.0f);
    EXPECT_EQ(copy.friction, 0.25f);
    EXPECT_EQ(copy.bbox_dirty, 0);
    EXPECT_EQ(copy.bbox_left, 1);
    EXPECT_EQ(copy.bbox_bottom, 4);
    EXPECT_EQ(copy.solid, 1);
    EXPECT_EQ(copy.GetAlarm(4), 17);
    EXPECT_EQ(copy.marked, 1);
    EXPECT_EQ(copy.path_index, 2);
    EXPECT_EQ(copy.path_endaction, 3);
    EXPECT_EQ(copy.timeline_index, 6);
    EXPECT_EQ(copy.timeline_running, 1);
    EXPECT_EQ(copy.outside_room, 1);
    // Not copied: the chain place, the path origin and the event bookkeeping.
    EXPECT_EQ(copy.sort_depth, -4.0f);
    EXPECT_EQ(copy.path_xstart, 9.0f);
    EXPECT_EQ(copy.destroyed, 0);
    EXPECT_EQ(copy.created, 0);
    EXPECT_EQ(copy.mouse_over, 0);
    // The cells are the copy's own.
    ASSERT_EQ(copy.slots[1].Kind(), KIND_STRING);
    EXPECT_STREQ(copy.slots[1].str, "copied text");
    // Equal text at different addresses: each instance can release its string without affecting
    // the other.
    EXPECT_NE(copy.slots[1].str, source.slots[1].str);
    // Passing true to CopyFrom entered the copy in the list of its new object, behind the source.
    EXPECT_EQ(Items(object->own_instances), (std::vector<CLiveInstance*>{&source, &copy}));
}

TEST_F(LiveInstanceTest, CopyFromCopiesTheVariableList) {
    CLiveInstance source(0, 0, 100001, -1, false);
    CTaggedValue value = TaggedValue_Real(2.5);
    source.OwnVariables()->Set(3, kNoIndex, &value);
    CLiveInstance copy(0, 0, 100002, -1, false);
    copy.CopyFrom(&source, false);
    // The lists must be separate objects, because each instance deletes its own on destruction.
    ASSERT_NE(copy.variables, source.variables);
    CTaggedValue read{};
    ASSERT_TRUE(copy.variables->Get(3, kNoIndex, &read));
    EXPECT_EQ(read.real, 2.5);
}

TEST_F(LiveInstanceTest, CopyFromLeavesTheFormerObjectsLists) {
    CObjectType* former = AddObject(1);
    AddTemplateObject();
    CLiveInstance source(0, 0, 100001, 3, false);
    CLiveInstance copy(0, 0, 100002, 1, true);
    // The copy starts in object 1's list. It has to leave that list even though false keeps it out
    // of the lists of object 3, or object 1 would still list an instance that no longer belongs to
    // it.
    copy.CopyFrom(&source, false);
    EXPECT_EQ(former->own_instances.Count(), 0);
    EXPECT_EQ(Object_FindByIndex(3)->own_instances.Count(), 0);
}

}  // namespace
