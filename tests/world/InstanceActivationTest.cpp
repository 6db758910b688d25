// Deactivation and activation: flags at once, chains and object lists when the
// pending lists are applied, and the region test.
#include "world/InstanceLifecycle.h"
#include "support/TestSprites.h"
#include "LifecycleTestSupport.h"

using namespace lifecycle;

namespace {

using IdList = std::vector<int32_t>;

// The sprite's slot number, which Boxed gives to its instances.
constexpr int32_t kBoxSprite = 4;

// Sprite 4 exists: a 10 x 10 frame with its origin at its top-left, so every
// instance that has it is a 10 x 10 box from its position.
constexpr TestSpriteSlot kBox{kBoxSprite, 1, 10, 10};

// Object 1 is a child of object 0, and object 2 is related to neither. Calls that name an object
// can thus be checked both for reaching descendants and for leaving strangers alone.
class InstanceActivationTest : public LifecycleTest {
protected:
    void SetUp() override {
        LifecycleTest::SetUp();
        PlaceTestSprites({kBox});
        parent = LoggingObject(0);
        child = LoggingObject(1, 0);
        stranger = LoggingObject(2);
        // Linked once all three objects exist, so that a parent's tree list takes in its child's
        // instances.
        Object_LinkParents();
    }

    // Gives an instance a 10 x 10 box that starts at its position. Instances made without it have
    // no sprite, and the region tests treat them as points.
    CLiveInstance* Boxed(int32_t object, float x, float y) {
        CLiveInstance* instance = CreateInstance(object, x, y);
        instance->SetSpriteIndex(kBoxSprite);
        return instance;
    }

    // Walks both chains and goes by the flag. Until the pending list is applied, an instance just
    // deactivated is still in the active chain, and one just activated is still in the deactivated
    // chain. Ids come out in chain order, active chain first, so expected lists have to be written
    // in that order.
    static std::vector<int32_t> Deactivated() {
        std::vector<int32_t> ids;
        for (const CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) {
            if (i->deactivated != 0) ids.push_back(i->id);
        }
        for (const CLiveInstance* i = Run_Room->deactivated.first; i != nullptr; i = i->chain_next) {
            if (i->deactivated != 0) ids.push_back(i->id);
        }
        return ids;
    }

    CObjectType* parent = nullptr;
    CObjectType* child = nullptr;
    CObjectType* stranger = nullptr;
};

TEST_F(InstanceActivationTest, FlagsChangeAtOnceAndTheChainsWhenTheListsAreApplied) {
    CLiveInstance* self = CreateInstance(0, 0, 0);
    CLiveInstance* a = CreateInstance(1, 0, 0);
    CLiveInstance* b = CreateInstance(2, 0, 0);

    // With the second argument true the caller is kept. It is deactivated with the rest and then
    // activated again, so its flag ends at 0 but it still has an entry in the pending list.
    Instance_DeactivateAll(self, true);
    EXPECT_EQ(self->deactivated, 0);
    EXPECT_EQ(a->deactivated, 1);
    EXPECT_EQ(Ids(ActivationList), (IdList{self->id, a->id, b->id}));
    EXPECT_EQ(Ids(room->active), (IdList{self->id, a->id, b->id}));  // nothing moved yet
    // All three are still in the active chain, yet only one is counted: counting skips instances
    // whose flag is set.
    EXPECT_EQ(CountInstances(kInstanceAll), 1);

    // Applying the list moves each listed instance to where its flag says it belongs. The caller
    // stays, the other two change chains and leave their objects' lists, including the parent's
    // tree list, and the pending list is emptied.
    UpdateActiveLists();
    EXPECT_EQ(Ids(room->active), (IdList{self->id}));
    EXPECT_EQ(Ids(room->deactivated), (IdList{a->id, b->id}));
    EXPECT_EQ(Ids(parent->tree_instances), (IdList{self->id}));
    EXPECT_EQ(child->own_instances.Count(), 0);
    EXPECT_EQ(ActivationList.Count(), 0);

    Instance_ActivateAll();
    EXPECT_EQ(Ids(ActivationList), (IdList{a->id, b->id}));
    UpdateActiveLists();
    // The woken instances are added again behind the one that stayed, which here gives the order
    // of creation back.
    EXPECT_EQ(Ids(room->active), (IdList{self->id, a->id, b->id}));
    EXPECT_EQ(Ids(parent->tree_instances), (IdList{self->id, a->id}));
    EXPECT_EQ(room->deactivated.count, 0);
}

TEST_F(InstanceActivationTest, AnInstanceActivatedThisStageExistsWhileStillInTheDeactivatedChain) {
    CLiveInstance* only = CreateInstance(2, 0, 0);
    Instance_DeactivateObject(nullptr, nullptr, 2);
    UpdateActiveLists();
    EXPECT_FALSE(InstanceExists(nullptr, nullptr, 2));

    // Only the flag changes now. The instance stays in the deactivated chain until the lists are
    // next applied, so the two questions below disagree in the meantime.
    Instance_ActivateObject(nullptr, nullptr, only->id);
    EXPECT_EQ(Ids(room->deactivated), (IdList{only->id}));
    EXPECT_TRUE(InstanceExists(nullptr, nullptr, 2));
    EXPECT_EQ(CountInstances(2), 0);  // counting goes by the lists only
}

TEST_F(InstanceActivationTest, DeactivateObjectFollowsItsTableOfValues) {
    CLiveInstance* self = CreateInstance(0, 0, 0);
    CLiveInstance* other = CreateInstance(2, 0, 0);
    CLiveInstance* childInstance = CreateInstance(1, 0, 0);
    CLiveInstance* dead = CreateInstance(1, 0, 0);
    // A marked instance must not be touched, whether it is reached by its id, through its object
    // or through "all". Its id never appears in the expected lists below.
    Instance_Mark(dead);
    // Puts the flags back by hand and throws the pending list away without applying it. All
    // instances therefore stay in the active chain for each case, and the order of the ids holds.
    auto reset = [&] {
        for (CLiveInstance* i : {self, other, childInstance, dead}) i->deactivated = 0;
        ActivationList.Reset();
    };
    struct Case {
        int32_t value;
        IdList deactivated;
    };
    const Case cases[] = {
        {kInstanceSelf, {self->id}},
        {kInstanceOther, {other->id}},
        {kInstanceAll, {self->id, other->id, childInstance->id}},
        {childInstance->id, {childInstance->id}},
        {dead->id, {}},
        {0, {self->id, childInstance->id}},  // the object and its descendants
        {1, {childInstance->id}},
        {7, {}},
        {kInstanceNoone, {}},
    };
    // The ids flagged and the ids listed must agree: nothing is flagged without being queued for
    // the move, and nothing is queued without a change. Value 0 names the parent object and so
    // reaches self and the child's instance, while 1 reaches the child's alone. 7 is no object
    // here and changes nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        reset();
        Instance_DeactivateObject(self, other, c.value);
        EXPECT_EQ(Deactivated(), c.deactivated);
        EXPECT_EQ(Ids(ActivationList), c.deactivated);
    }
    reset();
    // Without a self or an other these two values name nobody, and the call does nothing.
    Instance_DeactivateObject(nullptr, nullptr, kInstanceSelf);
    Instance_DeactivateObject(nullptr, nullptr, kInstanceOther);
    EXPECT_TRUE(Deactivated().empty());
}

TEST_F(InstanceActivationTest, ActivateObjectFollowsItsTableOfValues) {
    CLiveInstance* self = CreateInstance(0, 0, 0);
    CLiveInstance* other = CreateInstance(2, 0, 0);
    CLiveInstance* childInstance = CreateInstance(1, 0, 0);
    CLiveInstance* markedOne = CreateInstance(1, 0, 0);
    // The opposite start: all four are flagged as inactive by hand while still in the active
    // chain. Marking is repeated here, so markedOne must stay inactive in each case, even when it
    // is named by its own id.
    auto reset = [&] {
        for (CLiveInstance* i : {self, other, childInstance, markedOne}) i->deactivated = 1;
        Instance_Mark(markedOne);
        ActivationList.Reset();
    };
    struct Case {
        int32_t value;
        IdList stillDeactivated;
    };
    const Case cases[] = {
        {kInstanceSelf, {other->id, childInstance->id, markedOne->id}},
        {kInstanceOther, {self->id, childInstance->id, markedOne->id}},
        {kInstanceAll, {markedOne->id}},
        {childInstance->id, {self->id, other->id, markedOne->id}},
        {markedOne->id, {self->id, other->id, childInstance->id, markedOne->id}},
        {0, {other->id, markedOne->id}},
        {9, {self->id, other->id, childInstance->id, markedOne->id}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        reset();
        Instance_ActivateObject(self, other, c.value);
        EXPECT_EQ(Deactivated(), c.stillDeactivated);
    }
    reset();
    // The mark also wins when the caller names itself.
    Instance_Mark(self);
    Instance_ActivateObject(self, other, kInstanceSelf);
    EXPECT_EQ(self->deactivated, 1);
    self->marked = 0;
}

// The region starts at 9, 9 and is 40 wide and high, so it ends at 49. An instance without a
// sprite is tested by its position: (49, 49) is on the corner and counts, while x = 49.5 is past
// the edge.
TEST_F(InstanceActivationTest, RegionInsideDeactivatesWhatMeetsItAndTouchingCountsAsInside) {
    CLiveInstance* inside = Boxed(2, 20, 20);
    CLiveInstance* touchingLeft = Boxed(2, 0, 20);    // box 0..9: right edge 9 meets left 9
    CLiveInstance* justOutside = Boxed(2, -1, 20);    // box -1..8
    CLiveInstance* pointInside = CreateInstance(2, 49, 49);
    CLiveInstance* pointOutside = CreateInstance(2, 49.5f, 49);

    Instance_DeactivateRegion(nullptr, 9, 9, 40, 40, true, false);
    EXPECT_EQ(Deactivated(), (IdList{inside->id, touchingLeft->id, pointInside->id}));
    EXPECT_EQ(justOutside->deactivated, 0);
    EXPECT_EQ(pointOutside->deactivated, 0);
    // The boxes were brought up to date from the sprite.
    EXPECT_EQ(inside->bbox_dirty, 0);
    // A box covers its last pixel, so 10 pixels from 20 end at 29, and those from -1 end at 8.
    EXPECT_EQ(inside->bbox_left, 20);
    EXPECT_EQ(inside->bbox_right, 29);
    EXPECT_EQ(justOutside->bbox_right, 8);
}

TEST_F(InstanceActivationTest, RegionOutsideLeavesEveryInstanceThatMeetsItAndKeepsTheCaller) {
    CLiveInstance* self = Boxed(0, 0, 0);
    Boxed(2, 90, 90);
    Boxed(2, 100, 100);
    // The region is 0 to 100 both ways. The box at 90 ends at 99 and the one at 100 just touches
    // the edge, so neither is outside and nothing is listed.
    Instance_DeactivateRegion(self, 0, 0, 100, 100, false, true);
    EXPECT_TRUE(Deactivated().empty());
    EXPECT_EQ(ActivationList.Count(), 0);

    CLiveInstance* far = Boxed(2, 300, 0);
    // Now the region is 200 to 250 across and all four boxes lie outside it. Three end up
    // deactivated. The caller is kept, but it passes through the pending list, hence four entries
    // there.
    Instance_DeactivateRegion(self, 200, 0, 50, 50, false, true);
    EXPECT_EQ(self->deactivated, 0);  // notme: the caller stays active
    EXPECT_EQ(far->deactivated, 1);
    EXPECT_EQ(Deactivated().size(), 3u);
    EXPECT_EQ(Ids(ActivationList).size(), 4u);  // the caller went and came back
}

// Levels deactivate everything at their start and wake instances by region as
// the view moves, far beyond the room's nominal width.
TEST_F(InstanceActivationTest, ActivateRegionWakesDeactivatedInstancesWhereverTheViewIs) {
    CLiveInstance* boss = Boxed(2, 64500, 100);
    CLiveInstance* near = Boxed(2, 100, 100);
    CLiveInstance* dead = Boxed(2, 64500, 100);
    Instance_DeactivateAll(nullptr, false);
    UpdateActiveLists();
    // Makes sure that the instances are really in the deactivated chain, as the region call has to
    // find them there.
    ASSERT_EQ(room->active.count, 0);
    Instance_Mark(dead);

    // The region spans 64,000 to 65,024 across, so the boss at 64,500 is in it and the box at 100
    // is not. `dead` stands at the boss's position and differs only in being marked.
    Instance_ActivateRegion(64000, 0, 1024, 768, true);
    EXPECT_EQ(boss->deactivated, 0);
    EXPECT_EQ(near->deactivated, 1);
    EXPECT_EQ(dead->deactivated, 1);  // marked instances are not woken
    UpdateActiveLists();
    EXPECT_EQ(Ids(stranger->own_instances), (IdList{boss->id}));
    EXPECT_EQ(Ids(room->deactivated), (IdList{near->id, dead->id}));

    // The last argument turned to false wakes what lies outside the region, which now reaches the
    // box at 100.
    Instance_ActivateRegion(64000, 0, 1024, 768, false);
    EXPECT_EQ(near->deactivated, 0);
}

TEST_F(InstanceActivationTest, TheRegionsBoundsAreSinglePrecisionSums) {
    // 16777216 is 2 to the 24th, where neighbouring floats are 2 apart. Adding 1 lands halfway and
    // rounds back, so the right edge equals the left. The bottom, 1.5 + 0.25, is exact.
    Instance_ActivateRegion(16777216.0f, 1.5f, 1.0f, 0.25f, true);
    const InstanceRegion& region = Instance_LastRegion();
    EXPECT_EQ(region.right, 16777216.0f);  // 16777217 is not a float
    EXPECT_EQ(region.bottom, 1.75f);
    EXPECT_TRUE(region.inside);

    // A point on the rounded right edge is inside.
    CLiveInstance* point = CreateInstance(2, 16777216.0f, 1.6f);
    point->deactivated = 1;
    Instance_ActivateRegion(16777216.0f, 1.5f, 1.0f, 0.25f, true);
    EXPECT_EQ(point->deactivated, 0);
}

TEST_F(InstanceActivationTest, AFlagAlreadyAtTheWantedValueIsNotListed) {
    CLiveInstance* instance = CreateInstance(2, 0, 0);
    // The instance is already active, so neither call has anything to change and nothing is
    // queued.
    Instance_ActivateAll();
    Instance_ActivateObject(nullptr, nullptr, instance->id);
    EXPECT_EQ(ActivationList.Count(), 0);
    Instance_DeactivateObject(nullptr, nullptr, 2);
    // The call through object 2 has already set the flag. This second one finds it set and must
    // not queue the instance twice.
    Instance_DeactivateObject(nullptr, nullptr, instance->id);
    EXPECT_EQ(Ids(ActivationList), (IdList{instance->id}));
}

}  // namespace
