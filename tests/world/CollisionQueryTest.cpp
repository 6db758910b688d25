// Bounding boxes, the collision and place queries and the motion commands on
// instances of a current room, mostly through the built-ins game code calls.
#include "LifecycleTestSupport.h"
#include "support/TestSprites.h"

#include "core/Random.h"
#include "world/Collision.h"
#include "world/ActionFunctions.h"
#include "world/InstanceFunctions.h"
#include "world/internal/MotionCommands.h"
#include "world/ObjectType.h"
#include "world/Path.h"

#include <cmath>

namespace {

using namespace lifecycle;

constexpr int32_t kBoxSprite = 3;  // 32 x 32, origin (0, 0), box the whole frame

class CollisionQueryTest : public LifecycleTest {
protected:
    // The order fixes the object numbers: wall 0, mover 1, brick 2. Tests that pass fractions such
    // as 0.6 or 1.9 as an object rely on these numbers.
    enum Objects : int32_t { kWall, kMover, kBrick };

    void SetUp() override {
        LifecycleTest::SetUp();
        Code_Function_FreeTable();  // rows another test left behind
        // The table was just emptied, so the rows that Call looks up by name have to be registered
        // again before a test runs.
        InitMotionFunctions();
        InitActionFunctions();
        PlaceTestSprites({{kBoxSprite, 1, 32, 32}});
        LoggingObject(kWall);
        LoggingObject(kMover);
        LoggingObject(kBrick, kWall);  // a kind of wall
        // Run once the three objects exist, so that the brick counts as a descendant of the wall
        // in queries for kWall.
        Object_LinkParents();
        // Set before a test makes its instances. The brick gets the flag itself, so the setup does
        // not depend on a child taking it from its parent.
        Object_FindByIndex(kWall)->flags |= kObjectFlagSolid;
        Object_FindByIndex(kBrick)->flags |= kObjectFlagSolid;
    }

    void TearDown() override {
        Code_Function_FreeTable();
        LifecycleTest::TearDown();
    }

    // At scale 1 and angle 0 the box covers x to x + 31 and y to y + 31, both ends included.
    // Boxed(kWall, 100, 50) therefore occupies 100..131 by 50..81, and the expected numbers in the
    // tests build on this.
    CLiveInstance* Boxed(int32_t object, float x, float y) {
        CLiveInstance* instance = CreateInstance(object, x, y);
        instance->SetSpriteIndex(kBoxSprite);
        return instance;
    }

    // Passes the numbers as real values and runs the built-in by name. A result of another kind
    // becomes NaN, which equals nothing, so an EXPECT_EQ on it fails instead of passing by chance.
    // Motion commands are called for their effect and their result is ignored.
    static double Call(const char* name, CLiveInstance* self, std::vector<double> args, CLiveInstance* other = nullptr) {
        std::vector<CTaggedValue> values;
        for (double arg : args) values.push_back(Real(arg));
        const CTaggedValue result = CallBuiltin(name, self, other, values);
        return result.Kind() == KIND_REAL ? result.real : std::nan("");
    }

    // Brings the box up to date before reading it, because the bbox fields may still describe an
    // earlier state. The order is left, top, right, bottom, and the right and bottom edges belong
    // to the box.
    static std::array<int32_t, 4> Box(CLiveInstance* instance) {
        Instance_UpdateBoundingBox(instance);
        return {instance->bbox_left, instance->bbox_top, instance->bbox_right, instance->bbox_bottom};
    }
};

TEST_F(CollisionQueryTest, BoundingBoxesOfScaledRotatedAndMissingSprites) {
    struct Case {
        const char* what;
        float x, y, xscale, yscale, angle;
        int32_t sprite;
        std::array<int32_t, 4> box;
    };
    // The origin is the top left corner, so scaling and turning swing the box around (x, y).
    // Mirrored, 32 columns end just before 100: 68..99. Doubled, 100 + 64 - 1 gives 163. A turn of
    // 90 degrees runs counterclockwise, so the box rises above y = 50 to 18..49. Without a sprite
    // the box is one point, cut towards zero: -3.2 gives -3, where rounding down would give -4.
    const Case cases[] = {
        {"plain", 100, 50, 1, 1, 0, kBoxSprite, {100, 50, 131, 81}},
        {"mirrored", 100, 50, -1, 1, 0, kBoxSprite, {68, 50, 99, 81}},
        {"doubled", 100, 50, 2, 2, 0, kBoxSprite, {100, 50, 163, 113}},
        {"half at 0.25", 100.25f, 50, 0.5f, 0.5f, 0, kBoxSprite, {100, 50, 115, 65}},
        {"turned 90", 100, 50, 1, 1, 90, kBoxSprite, {100, 18, 131, 49}},
        {"turned 180", 100, 50, 1, 1, 180, kBoxSprite, {68, 18, 99, 49}},
        {"no sprite", 10.7f, -3.2f, 1, 1, 0, -1, {10, -3, 10, -3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CLiveInstance* instance = CreateInstance(kMover, c.x, c.y);
        instance->SetSpriteIndex(c.sprite);
        instance->image_xscale = c.xscale;
        instance->image_yscale = c.yscale;
        instance->image_angle = c.angle;
        // The scale and angle were written straight into the fields, so the box has to be marked
        // stale by hand. Otherwise the update could keep a box computed before the change.
        instance->bbox_dirty = 1;
        EXPECT_EQ(Box(instance), c.box);
        EXPECT_EQ(instance->bbox_precise, c.sprite >= 0 ? 1 : 0);
    }
}

TEST_F(CollisionQueryTest, MasksTakeOverTheSpritesBox) {
    PlaceTestSprite({7, 1, 8, 4});
    CLiveInstance* instance = Boxed(kMover, 0, 0);
    // The mask is 8 x 4 and the sprite 32 x 32, so a right edge of 7 and a bottom edge of 3 can
    // come from the mask alone.
    instance->SetMaskIndex(7);
    EXPECT_EQ(Box(instance), (std::array<int32_t, 4>{0, 0, 7, 3}));
}

TEST_F(CollisionQueryTest, PointsOnTheRightEdgePlusOneMiss) {
    CLiveInstance* box = Boxed(kWall, 100, 50);
    // The box is 100..131, yet a point counts as inside up to, but not including, 132. That is why
    // 131.999 hits and 132 misses, while on the left 100 hits and 99.9 misses.
    EXPECT_EQ(Call("collision_point", nullptr, {132, 60, kInstanceAll, 0, 0}), kInstanceNoone);
    EXPECT_EQ(Call("collision_point", nullptr, {131.999, 60, kInstanceAll, 0, 0}), box->id);
    EXPECT_EQ(Call("collision_point", nullptr, {100, 50, kWall, 1, 0}), box->id);
    EXPECT_EQ(Call("collision_point", nullptr, {99.9, 50, kWall, 1, 0}), kInstanceNoone);
    EXPECT_EQ(Call("collision_point", box, {110, 60, static_cast<double>(box->id), 0, 1}), kInstanceNoone) << "notme with self's id";
    EXPECT_EQ(Call("collision_point", box, {110, 60, kInstanceSelf, 0, 0}), kInstanceNoone)
        << "-1 names no object here";
    EXPECT_EQ(Call("instance_position", nullptr, {110, 60, kWall}), box->id);
    EXPECT_EQ(Call("position_empty", nullptr, {110, 60}), 0.0);
    EXPECT_EQ(Call("position_empty", nullptr, {10, 60}), 1.0);
    // Here -1 does stand for self, unlike in collision_point above, so the two families of queries
    // cannot share one way of resolving the object argument.
    EXPECT_EQ(Call("position_meeting", box, {110, 60, kInstanceSelf}), 1.0);
}

TEST_F(CollisionQueryTest, ObjectArgumentsAreRoundedOrTruncatedByRow) {
    // Object 0.6 is the mover (1) where a row rounds, the wall (0) where it truncates.
    CLiveInstance* mover = Boxed(kMover, 0, 0);
    CLiveInstance* wall = Boxed(kWall, 100, 0);
    struct Case {
        const char* name;
        std::vector<double> args;
        double result;
    };
    const double m = mover->id, w = wall->id;
    // The mover covers 0..31 and the wall 100..131, so the point (10, 10) tells the two readings
    // of 0.6 apart: a rounding row finds the mover, a truncating row looks for a wall and finds
    // none. instance_exists with 1.9 must truncate to the mover, since rounding would ask for a
    // brick and none was made. In the last two rows a notme of 0.49 is off and finds the mover
    // itself, while 0.5 is on and excludes it.
    const Case cases[] = {
        {"collision_point", {10, 10, 0.6, 0, 0}, m},
        {"collision_rectangle", {5, 5, 10, 10, 0.6, 0, 0}, m},
        {"collision_circle", {10, 10, 3, 0.6, 0, 0}, m},
        {"collision_ellipse", {5, 5, 15, 15, 0.6, 0, 0}, m},
        {"collision_line", {0, 5, 20, 5, 0.6, 0, 0}, m},
        {"instance_position", {10, 10, 0.6}, kInstanceNoone},
        {"instance_position", {110, 10, 0.6}, w},
        {"position_meeting", {10, 10, 0.6}, 0},
        {"instance_nearest", {10, 10, 0.6}, w},
        {"instance_furthest", {500, 10, 1.4}, m},
        {"instance_number", {0.6}, 1},
        {"instance_find", {0.6, 0}, w},
        {"instance_exists", {1.9}, 1},
        {"collision_point", {10, 10, kInstanceAll, 0.5, 0.49}, m},  // flags from 0.5
        {"collision_point", {10, 10, kInstanceAll, 0.5, 0.5}, kInstanceNoone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << testing::PrintToString(c.args));
        // The mover is self for the whole table because the notme rows need an instance to
        // exclude.
        EXPECT_EQ(Call(c.name, mover, c.args), c.result);
    }
    EXPECT_EQ(Call("place_meeting", mover, {90, 0, 0.4}), 1.0) << "place_meeting rounds: the wall";
    EXPECT_EQ(Call("instance_place", mover, {90, 0, 0.6}), w) << "instance_place truncates: the wall";
    // The mover's box ends at 31 and the wall's begins at 100, hence 69. Rounded, 0.9 would name
    // the mover's own object, which has no other instance to measure.
    EXPECT_EQ(Call("distance_to_object", mover, {0.9}), 69.0) << "truncated: the wall";
}

TEST_F(CollisionQueryTest, ShapesAgainstABox) {
    CLiveInstance* box = Boxed(kWall, 0, 0);  // pixels 0..31
    struct Case {
        const char* name;
        std::vector<double> args;
        bool hit;
    };
    // The cases sit close to the limits. From (40, 40) the corner pixel at (31, 31) is about 12.7
    // away, so radius 11 misses and 13 hits. The line from (-10, 80) to (80, -10) keeps x + y = 70
    // and passes the corner, though its bounding rectangle covers the box; a test of rectangles
    // alone would report a hit. Reversed corners, an ellipse without width and a line of length
    // zero are valid input.
    const Case cases[] = {
        {"collision_rectangle", {31.5, 31.5, 60, 60, kWall, 0, 0}, true},
        {"collision_rectangle", {60, 60, 32, 32, kWall, 0, 0}, false},
        {"collision_circle", {40, 40, 11, kWall, 0, 0}, false},
        {"collision_circle", {40, 40, 13, kWall, 0, 0}, true},
        {"collision_circle", {16, 50, 19, kWall, 0, 0}, true},
        {"collision_ellipse", {32, 32, 60, 60, kWall, 0, 0}, false},
        {"collision_ellipse", {31, -5, 31, 5, kWall, 0, 0}, true},
        {"collision_line", {0, 0, 0, 0, kWall, 0, 0}, true},
        {"collision_line", {-10, 40, 40, -10, kWall, 0, 0}, true},
        {"collision_line", {-10, 80, 80, -10, kWall, 0, 0}, false},
        {"collision_line", {40, 10, 40, 20, kWall, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << testing::PrintToString(c.args));
        EXPECT_EQ(Call(c.name, nullptr, c.args), c.hit ? box->id : kInstanceNoone);
    }
}

TEST_F(CollisionQueryTest, BoxesSharingAColumnCollideButTouchingOnesDoNot) {
    CLiveInstance* a = Boxed(kMover, 0, 0);
    // The boxes are 0..31 and 31..62 and share column 31. Moved to 32, the second box starts right
    // after the first and no column is shared.
    CLiveInstance* b = Boxed(kWall, 31, 0);
    EXPECT_TRUE(Collision_Instance(a, b, true));
    b->SetPosition(32, 0);
    EXPECT_FALSE(Collision_Instance(a, b, true));
    EXPECT_FALSE(Collision_Instance(a, a, true)) << "never with itself";
}

TEST_F(CollisionQueryTest, PlaceMeetingFloorsAndPlaceFreeDoesNot) {
    CLiveInstance* mover = Boxed(kMover, 0, 0);
    Boxed(kWall, 42, 0);
    // At 10.9 the box is 11..42 and touches the wall; floored to 10 it does not.
    EXPECT_EQ(Call("place_meeting", mover, {10.9, 0, kWall}), 0.0);
    // The position is used as given here: 10.9 plus 32 columns reaches past 42, so the wall is in
    // the way. A change that floors it as place_meeting does would turn this answer into 1.
    EXPECT_EQ(Call("place_free", mover, {10.9, 0}), 0.0);
    EXPECT_EQ(Call("place_empty", mover, {10.9, 0}), 0.0);
    EXPECT_EQ(Call("place_meeting", mover, {11, 0, kWall}), 1.0);
    // The wall is the second instance made in this test, and the expected value is its id.
    EXPECT_EQ(Call("instance_place", mover, {11, 0, kWall}), 100002.0);
    EXPECT_EQ(mover->x, 0.0f) << "the instance is put back";
    // Cleared before the next wall is made, so that one is not solid. At 190 the mover covers
    // 190..221 and overlaps it at 200, while the solid wall at 42..73 is out of reach.
    Object_FindByIndex(kWall)->flags &= ~kObjectFlagSolid;
    CLiveInstance* soft = Boxed(kWall, 200, 0);
    EXPECT_EQ(Call("place_free", mover, {190, 0}), 1.0) << "only solid instances take a place";
    EXPECT_EQ(Call("place_empty", mover, {190, 0}), 0.0);
    EXPECT_EQ(Call("place_meeting", mover, {190, 0, kInstanceOther}, soft), 1.0) << "-2 is other";
}

TEST_F(CollisionQueryTest, NearestFurthestAndDistances) {
    CLiveInstance* first = Boxed(kWall, 10, 0);
    CLiveInstance* tie = Boxed(kBrick, -10, 0);
    CLiveInstance* far = Boxed(kWall, 100, 0);
    // Distance is measured to the instance's position, not to its box. Both positions are 10 away
    // from (0, 0), although the brick's box, -10..21, contains that point. From (-1, 0) the
    // distances are 11 and 9, so the brick wins.
    EXPECT_EQ(Call("instance_nearest", nullptr, {0, 0, kInstanceAll}), first->id) << "equal distance: the first";
    EXPECT_EQ(Call("instance_nearest", nullptr, {-1, 0, kWall}), tie->id) << "descendants count";
    EXPECT_EQ(Call("instance_furthest", nullptr, {0, 0, kWall}), far->id);
    EXPECT_EQ(Call("instance_nearest", nullptr, {0, 0, static_cast<double>(first->id)}), kInstanceNoone) << "an id gives noone";
    EXPECT_EQ(Call("instance_nearest", nullptr, {0, 0, kMover}), kInstanceNoone);

    CLiveInstance* mover = Boxed(kMover, 50, 40);  // box 50..81 x 40..71
    // Measured from the edge of the box: 86 - 81 = 5 across and 40 - 36 = 4 up, and 25 + 16 = 41.
    // This result keeps double precision, while distance_to_object below is compared after
    // rounding to float.
    EXPECT_EQ(Call("distance_to_point", mover, {86, 36}), std::sqrt(41.0));
    EXPECT_EQ(Call("distance_to_point", mover, {81, 71}), 0.0) << "on the box's edge";
    EXPECT_EQ(Call("distance_to_object", mover, {kWall}), static_cast<float>(std::sqrt(162.0)))
        << "the nearest box of the walls and bricks: 9 and 9 pixels apart";
    // 1000000 is the answer when there is nothing to measure, both for an object whose one
    // instance is the caller and for an unknown object number such as 99.
    EXPECT_EQ(Call("distance_to_object", mover, {kMover}), 1000000.0) << "only itself";
    // Between the boxes 50..81 x 40..71 and 100..131 x 0..31 there are 19 columns and 9 rows: 361
    // + 81 = 442.
    EXPECT_EQ(Call("distance_to_object", mover, {kInstanceOther}, far), static_cast<float>(std::sqrt(442.0)));
    EXPECT_EQ(Call("distance_to_object", mover, {99}), 1000000.0);
}

TEST_F(CollisionQueryTest, ContactAndOutsideMoves) {
    CLiveInstance* mover = Boxed(kMover, 0, 0);
    Boxed(kWall, 100, 0);
    // A distance of 0 sets no limit of its own, so the mover steps on until the next pixel would
    // meet the wall. The bound of 1000 steps shows further down, where 68 - 1000 gives -932.
    Call("move_contact_solid", mover, {0, 0});
    EXPECT_EQ(mover->x, 68.0f) << "stops beside the wall (box 68..99)";
    Call("move_outside_solid", mover, {180, 10});
    EXPECT_EQ(mover->x, 68.0f) << "already outside: no move";
    mover->SetPosition(90, 0);
    // At 90 the box 90..121 overlaps the wall. Going left it is free at 68, after 22 of the 50
    // steps allowed.
    Call("move_outside_solid", mover, {180, 50});
    EXPECT_EQ(mover->x, 68.0f) << "stepped back until free";
    Call("move_contact_solid", mover, {180, 0});
    EXPECT_EQ(mover->x, -932.0f) << "an open way: at most 1000 steps";
    mover->SetPosition(0, 0);
    Call("move_contact_all", mover, {0, 20});
    EXPECT_EQ(mover->x, 20.0f) << "at most the given distance";
    Call("move_contact", mover, {0});
    EXPECT_EQ(mover->x, 68.0f);
}

TEST_F(CollisionQueryTest, SimpleBouncesTurnTheBlockedComponents) {
    CLiveInstance* mover = Boxed(kMover, 60, 0);
    Boxed(kWall, 100, 0);
    mover->SetHSpeed(10);
    mover->SetVSpeed(3);
    // The argument 0 asks for the simple bounce, which tries the two speed components. Moving 10
    // right would give the box 70..101 and hit the wall at 100, so hspeed flips; moving 3 down is
    // free, so vspeed stays.
    Call("move_bounce_solid", mover, {0});
    EXPECT_EQ(mover->hspeed, -10.0f);
    EXPECT_EQ(mover->vspeed, 3.0f);
    Call("move_bounce_all", mover, {0});
    EXPECT_EQ(mover->hspeed, -10.0f) << "free to the left";
}

TEST_F(CollisionQueryTest, StuckInstancesArePutBackBeforeTheBounce) {
    CLiveInstance* mover = Boxed(kMover, 80, 0);
    // Set by hand, since no step has run to record an earlier position. At 80 the box 80..111 is
    // already inside the wall; back at 60 the move of 10 is blocked again and hspeed turns round.
    mover->xprevious = 60;
    mover->yprevious = 0;
    Boxed(kWall, 100, 0);
    mover->SetHSpeed(10);
    Call("move_bounce", mover, {0});
    EXPECT_EQ(mover->x, 60.0f);
    EXPECT_EQ(mover->hspeed, -10.0f);
}

TEST_F(CollisionQueryTest, AdvancedBounceOffAWall) {
    CLiveInstance* mover = Boxed(kMover, 60, 0);
    // The four walls form one flat face from y = -32 to 95 around the mover's rows 0..31, so the
    // advanced bounce, chosen by the argument 1, meets a plain surface and not a corner.
    for (float y : {-32.0f, 0.0f, 32.0f, 64.0f}) Boxed(kWall, 100, y);
    mover->SetDirection(0);
    mover->SetSpeed(10);
    Call("move_bounce", mover, {1});
    EXPECT_EQ(mover->direction, 180.0f) << "straight back from a wall straight ahead";
}

TEST_F(CollisionQueryTest, RandomMovesDrawTwoNumbersPerAttempt) {
    CLiveInstance* mover = Boxed(kMover, 0, 0);
    Random_SetSeed(1234);
    // 609 places put the left edge at 0 to 608, and at 608 the box ends in column 639. The x draw
    // has to come before the y draw, as the built-in does it.
    const int32_t x = Random_Int(640 - 31);  // the box may reach the last column
    const int32_t y = Random_Int(480 - 31);
    // The word after the two draws marks the generator's state. If the built-in drew more or fewer
    // numbers, the same word would not come next after it.
    const uint32_t next = Random_NextWord();
    Random_SetSeed(1234);
    Call("move_random", mover, {0, 0});
    EXPECT_EQ(mover->x, static_cast<float>(x));
    EXPECT_EQ(mover->y, static_cast<float>(y));
    EXPECT_EQ(Random_NextWord(), next);
    Random_SetSeed(99);
    Call("move_random", mover, {32, 16});
    EXPECT_EQ(std::fmod(mover->x, 32.0f), 0.0f);
    EXPECT_EQ(std::fmod(mover->y, 16.0f), 0.0f);
}

TEST_F(CollisionQueryTest, RandomMovesInAFullRoomGiveUpAfterTheirAttempts) {
    // 20 x 15 walls cover the 640 x 480 room without a gap, so no attempt can find a free place.
    for (float y = 0; y < 480; y += 32)
        for (float x = 0; x < 640; x += 32) Boxed(kWall, x, y);
    CLiveInstance* mover = Boxed(kMover, 5, 7);
    const struct {
        const char* name;
        int32_t attempts;
    } cases[] = {{"move_random", 100}, {"action_move_random", 99}};
    for (const auto& c : cases) {
        Random_SetSeed(77);
        // Replays the draws of the expected attempts without moving anything; the built-in must
        // leave the generator in the same state. The two commands differ by one attempt, 100
        // against 99.
        for (int32_t i = 0; i < c.attempts; ++i) {
            Random_Int(640 - 31);
            Random_Int(480 - 31);
        }
        const uint32_t next = Random_NextWord();
        Random_SetSeed(77);
        Call(c.name, mover, {0, 0});
        EXPECT_EQ(Random_NextWord(), next) << c.name << ": two draws per attempt";
        EXPECT_EQ(mover->x, 5.0f) << c.name;
        EXPECT_EQ(mover->y, 7.0f) << c.name;
    }
}

TEST_F(CollisionQueryTest, SnapWrapAndTowards) {
    CLiveInstance* mover = CreateInstance(kMover, 45, 17);
    EXPECT_EQ(Call("place_snapped", mover, {16, 0}), 0.0);
    // Snaps to the nearest multiple, not the one below: 45 / 16 is about 2.8 and gives 48, while
    // 17 / 8 is about 2.1 and gives 16.
    Call("move_snap", mover, {16, 8});
    EXPECT_EQ(mover->x, 48.0f);
    EXPECT_EQ(mover->y, 16.0f);
    EXPECT_EQ(Call("place_snapped", mover, {16, 8}), 1.0);
    mover->SetPosition(-30, 500);
    // Both coordinates lie beyond the margin of 10: -30 is left of -10 and 500 is below 490. A
    // wrap moves by the room's size plus the margin on both sides.
    Call("move_wrap", mover, {1, 1, 10});
    EXPECT_EQ(mover->x, 630.0f) << "640 - 30 + 2 x 10";
    EXPECT_EQ(mover->y, 0.0f) << "500 - 480 - 2 x 10";
    mover->SetPosition(0, 0);
    Call("move_towards_point", mover, {3, -4, 10});
    EXPECT_EQ(mover->speed, 10.0f);
    // About 53.13 degrees, the angle of a step of 3 right and 4 up, written in hexadecimal so that
    // the float is compared bit for bit. Directions count counterclockwise while y grows
    // downwards, so a target at y = -4 gives a positive angle.
    EXPECT_EQ(mover->direction, 0x1.a90a72p+5f);
    Call("motion_set", mover, {90, 2});
    EXPECT_EQ(mover->hspeed, 0.0f);
    EXPECT_EQ(mover->vspeed, -2.0f);
    // 270 is opposite to the 90 set before, so the two motions of speed 2 cancel exactly.
    Call("motion_add", mover, {270, 2});
    EXPECT_EQ(mover->speed, 0.0f);
}

TEST_F(CollisionQueryTest, TheWrapActionUsesTheScaledSpriteAndTheWayOfTravel) {
    CLiveInstance* mover = Boxed(kMover, -5, 20);
    mover->image_xscale = 2;
    mover->SetHSpeed(-1);
    WrapBySprite(mover, true, true);
    EXPECT_EQ(mover->x, 699.0f) << "640 - 5 + 32 x 2";
    WrapBySprite(mover, true, false);
    EXPECT_EQ(mover->x, 699.0f) << "moving left, past the right edge: no wrap";
    mover->SetHSpeed(3);
    // Now the motion points to the right edge, and the wrap undoes the first one: 699 - 640 - 64 =
    // -5.
    WrapBySprite(mover, true, false);
    EXPECT_EQ(mover->x, -5.0f);
    EXPECT_EQ(mover->y, 20.0f) << "no vertical motion, no vertical wrap";
}

TEST_F(CollisionQueryTest, TheMovementStageAppliesFrictionPathsAndSpeed) {
    CLiveInstance* mover = CreateInstance(kMover, 10, 10);
    mover->SetHSpeed(4);
    mover->friction = 1;
    Path_Init();
    const int32_t path = Path_Add();
    // An open path has an end to stop at. It is 10 long and walked at 6 a stage from y = 50, so
    // the follower reaches 56, and the second stage stops at 60 where 62 would overshoot.
    Path_Get(path)->SetClosed(false);
    Path_Get(path)->AddPoint(0, 0, 100);
    Path_Get(path)->AddPoint(0, 10, 100);
    CLiveInstance* follower = CreateInstance(kMover, 50, 50);
    follower->StartPath(path, 6, 1, 0, true, 0);
    Handle(Object_FindByIndex(kMover), ev_other, kOtherEndOfPath);
    // Drops what was traced while the instances were made, so the later checks see the events of
    // the movement stage alone.
    TakeTrace();

    HandleInstanceMovement(false);
    EXPECT_EQ(mover->x, 13.0f) << "friction first, then the move";
    EXPECT_EQ(mover->hspeed, 3.0f);
    EXPECT_EQ(follower->y, 56.0f);
    EXPECT_EQ(follower->vspeed, 0.0f) << "the path placed it; the move adds nothing";
    EXPECT_TRUE(TakeTrace().empty());
    HandleInstanceMovement(false);
    EXPECT_EQ(follower->y, 60.0f) << "stopped at the end";
    EXPECT_EQ(follower->path_index, -1);
    EXPECT_EQ(TakeTrace().size(), 1u) << "End of Path, once";
    Path_FreeAll();
}

TEST_F(CollisionQueryTest, SavedGameAndTransitionRowsAnswerMinusOne) {
    EXPECT_EQ(Call("game_save", nullptr, {5}), -1.0) << "a number is no file name: nothing happens";
    EXPECT_EQ(Call("transition_define", nullptr, {1, 2}), -1.0);
    EXPECT_EQ(Call("transition_exists", nullptr, {1}), -1.0);
}

TEST_F(CollisionQueryTest, InstanceSpriteReportsMissingSprites) {
    CLiveInstance* mover = CreateInstance(kMover, 0, 0);
    Call("instance_sprite", mover, {kBoxSprite});
    EXPECT_EQ(mover->sprite_index, kBoxSprite);
    // Starts capturing after the valid call, so the text holds just what the missing sprite
    // causes. The index must keep its last good value, not become 42 or -1.
    CapturingConsole errors{g_ErrorConsole};
    Call("instance_sprite", mover, {42});
    EXPECT_EQ(mover->sprite_index, kBoxSprite);
    EXPECT_NE(errors.text.find("Setting instance to non-existing sprite: 42"), std::string::npos) << errors.text;
}

}  // namespace
