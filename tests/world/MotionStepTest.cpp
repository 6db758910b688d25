// Friction, gravity and added motion by bit pattern, and path following with
// every end action in both directions.
#include "WorldTestSupport.h"
#include "world/Path.h"

#include <cmath>

namespace {

// The motion methods need no loaded world: the tests set fields on one bare instance at (0, 0) and
// call a method once for each step. Results are mostly compared exactly, because the rounding to
// single precision is part of what is tested. The path tests below build on this fixture and add a
// path to follow.
class MotionStepTest : public testing::Test {
protected:
    CLiveInstance instance{0.0f, 0.0f, 100001, -1, false};
};

TEST_F(MotionStepTest, FrictionStopsASpeedOfOneAfterFourSteps) {
    instance.SetSpeed(1);
    instance.friction = 0.3f;
    // (float)(speed - 0.3f) each step; the fourth would be negative and gives 0.
    const float expected[] = {0x1.666666p-1f, 0x1.999998p-2f, 0x1.99999p-4f, 0.0f, 0.0f};
    // The values are 0.7, 0.4 and just under 0.1, with the rounding of each step carried into the
    // next. The fifth entry shows that a stopped instance stays stopped.
    for (float speed : expected) {
        instance.ApplyFrictionGravity();
        EXPECT_EQ(instance.speed, speed);
        EXPECT_EQ(instance.hspeed, speed);
    }
}

TEST_F(MotionStepTest, FrictionSlowsANegativeSpeedTowardZero) {
    instance.SetSpeed(-1);
    instance.friction = 0.25f;
    // For a negative speed the friction is added, -1 + 0.25. Both numbers are exact in binary, so
    // the comparison needs no tolerance.
    instance.ApplyFrictionGravity();
    EXPECT_EQ(instance.speed, -0.75f);
    EXPECT_EQ(instance.hspeed, -0.75f);
    instance.SetSpeed(0);
    // Friction is still 0.25 here; applied to a resting instance it must not set it moving.
    instance.ApplyFrictionGravity();
    EXPECT_EQ(instance.speed, 0.0f) << "a speed of 0 is left alone";
}

TEST_F(MotionStepTest, GravityDownwardFromRestKeepsATinyHorizontalComponent) {
    instance.gravity = 1;
    instance.gravity_direction = 270;
    instance.ApplyFrictionGravity();
    EXPECT_EQ(instance.vspeed, 1.0f);
    // The leftover hspeed of about 1.2e-8 is too small to change the length of the vector, so the
    // speed comes out as exactly 1.
    EXPECT_EQ(instance.speed, 1.0f);
    EXPECT_EQ(instance.direction, 270.0f);
    EXPECT_EQ(instance.hspeed, 0x1.99bc5cp-27f) << "(float)cos of 270 degrees, not snapped";
}

TEST_F(MotionStepTest, AddedMotionsSumTheirComponents) {
    // Components of 3 to the right and 4 upward make a 3-4-5 triangle. Up is negative in y, hence
    // the vspeed of -4.
    instance.AddMotion(0, 3);
    instance.AddMotion(90, 4);
    EXPECT_EQ(instance.hspeed, 0x1.7ffffep+1f) << "3 plus 4 cos 90 (a tiny negative), unsnapped";
    EXPECT_EQ(instance.vspeed, -4.0f);
    EXPECT_EQ(instance.speed, 5.0f);
    EXPECT_EQ(instance.direction, 0x1.a90a74p+5f) << "53.1301 (hspeed is just below 3)";
}

// Follows a straight open line from (0, 0) to (100, 0). Its length of 100 makes the arithmetic
// plain: 40 pixels advance path_position by 0.4, and position 0.2 lies at x 20. The point speed of
// 100 means full speed, so steps are not scaled.
class PathFollowTest : public MotionStepTest {
protected:
    void SetUp() override {
        Path_Init();
        line = Path_Add();
        CMotionPath* path = Path_Get(line);
        path->SetClosed(false);
        path->AddPoint(0, 0, 100);
        path->AddPoint(100, 0, 100);
    }
    void TearDown() override { Path_FreeAll(); }

    // Steps until the path reports its end (at most 10 steps); the step count.
    int StepsToEnd() {
        for (int step = 1; step <= 10; ++step) {
            if (instance.AdvancePath()) return step;
        }
        // Counting starts at 1, so 0 can only mean that no end was reported.
        return 0;
    }

    int32_t line = -1;
};

TEST_F(PathFollowTest, EveryEndActionInBothDirections) {
    struct Case {
        float speed;
        int32_t endAction;
        float position;
        int32_t index;  // -1 when the path ended
        float x;
        float pathSpeed;
    };
    // Past the end at 1.2, action 1 goes on from 0.2 at the start, action 2 does so with the line
    // moved on by its length (100 + 20 = 120), and action 3 turns back to 0.8 with the speed
    // negated. Backward, -0.2 mirrors this: 0.8, then 0.8 of a line moved by -100, which is x -20,
    // then 0.2. Actions 0 and 7 stop, and stopping leaves position 1 in either direction.
    const Case cases[] = {
        // Forward at 40 a step: 0.4, 0.8, then 1.2 crosses the end.
        {40, 0, 1.0f, -1, 100, 40},
        {40, 1, 0.2f, 0, 20, 40},
        {40, 2, 0.2f, 0, 120, 40},
        {40, 3, 0.8f, 0, 80, -40},
        {40, 7, 1.0f, -1, 100, 40},
        // Backward from the end: 0.6, 0.2, then -0.2.
        {-40, 0, 1.0f, -1, 100, -40},
        {-40, 1, 0.8f, 0, 80, -40},
        {-40, 2, 0.8f, 0, -20, -40},
        {-40, 3, 0.2f, 0, 20, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", end action " << c.endAction);
        // Far from the line, so that the start check shows an absolute path placing the instance
        // on itself.
        instance.SetPosition(500, 500);
        instance.StartPath(line, c.speed, 1, 0, false, c.endAction);
        EXPECT_EQ(instance.x, c.speed >= 0 ? 0.0f : 100.0f) << "an absolute path starts at its end point";
        // The end is reported for every action, including those after which the instance keeps
        // following the path.
        EXPECT_EQ(StepsToEnd(), 3);
        EXPECT_NEAR(instance.path_position, c.position, 1e-6);
        EXPECT_EQ(instance.path_index, c.index == 0 ? line : -1);
        EXPECT_NEAR(instance.x, c.x, 1e-4);
        EXPECT_EQ(instance.y, 0.0f);
        EXPECT_EQ(instance.path_speed, c.pathSpeed);
        // The path moves the instance itself: a speed that snaps to 0 can leave
        // a remainder of float rounding in the component.
        EXPECT_NEAR(instance.hspeed, 0.0f, 1e-4);
        EXPECT_EQ(instance.speed, 0.0f);
    }
}

TEST_F(PathFollowTest, BackwardPathsStartOnTheirEndAndTravelBack) {
    instance.SetPosition(300, 40);
    instance.StartPath(line, -25, 1, 0, true, 0);
    // A backward path begins at its last point, so the instance at 300 is the point at 100 and the
    // origin is 300 - 100 = 200. The step then reaches position 0.75, x 200 + 75.
    EXPECT_EQ(instance.path_xstart, 200.0f) << "point 0 lies a path length behind";
    instance.AdvancePath();
    EXPECT_EQ(instance.x, 275.0f) << "the first step goes back along the path";
    EXPECT_EQ(instance.y, 40.0f);
    EXPECT_EQ(instance.direction, 180.0f);
}

TEST_F(PathFollowTest, StopAtTheEndOfAStoppedPathIsNoEnd) {
    instance.StartPath(line, 0, 1, 0, false, 0);
    // The position is put at the end by hand; without a direction of travel there is no end to
    // cross.
    instance.path_position = 1;
    EXPECT_FALSE(instance.AdvancePath());
    EXPECT_EQ(instance.path_index, line) << "a speed of 0 neither ends nor clears the path";
}

TEST_F(PathFollowTest, RelativeStartsScaleAndOrientation) {
    instance.SetPosition(50, 60);
    instance.StartPath(line, 10, 2, 90, true, 0);
    EXPECT_EQ(instance.path_xstart, 50.0f);
    EXPECT_EQ(instance.path_ystart, 60.0f);
    instance.AdvancePath();  // 10 pixels of a path twice as long: 0.05 of it
    // The scale of 2 makes the path 200 long, so 10 pixels are 10 / 200. Turned upward, they take
    // y from 60 to 50.
    EXPECT_FLOAT_EQ(instance.path_position, 0.05f);
    EXPECT_NEAR(instance.x, 50.0f, 1e-4);
    EXPECT_NEAR(instance.y, 50.0f, 1e-4) << "turned 90 degrees, the path runs up the screen";
    EXPECT_EQ(instance.direction, 90.0f) << "the direction shows the way travelled";
}

TEST_F(PathFollowTest, MissingPathsAndNegativeScalesStopFollowing) {
    instance.StartPath(line + 5, 10, 1, 0, false, 0);
    EXPECT_EQ(instance.path_index, -1);
    EXPECT_FALSE(instance.AdvancePath());
    instance.StartPath(line, 10, -1, 0, false, 0);
    EXPECT_EQ(instance.path_index, -1);
    EXPECT_EQ(instance.path_scale, -1.0f) << "stored before the path is refused";
    const int32_t empty = Path_Add();
    instance.StartPath(empty, 10, 1, 0, false, 0);
    EXPECT_EQ(instance.path_index, -1) << "a path of length 0 cannot be followed";
    // A valid start comes first, so that the call with path -1 has something to stop. That call
    // passes speed 0, yet the stored speed stays 10.
    instance.StartPath(line, 10, 1, 0, false, 0);
    instance.StartPath(-1, 0, 1, 0, false, 0);
    EXPECT_EQ(instance.path_index, -1);
    EXPECT_EQ(instance.path_speed, 10.0f) << "path_end changes nothing else";
}

}  // namespace
