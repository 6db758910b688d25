#include "WorldTestSupport.h"

#include <cmath>

namespace {

// Expected values are worked out by hand from the motion formulas: radians as
// (float)(a * 3.1415927410125732 / 180), cos and sin in double rounded to
// float, products in double rounded to float, and the 0.0001 snap to whole
// numbers. Hex literals give the exact single-precision results.

class InstanceMotionTest : public testing::Test {
protected:
    CLiveInstance instance{0.0f, 0.0f, 100001, -1, false};
};

TEST_F(InstanceMotionTest, DirectionAndSpeedGiveTheComponents) {
    struct Case {
        float direction, speed, hspeed, vspeed;
    };
    const Case cases[] = {
        // cos 45 deg = 0.70710677 (float) * 10 = 7.0710678 -> 0x1.c48c6p+2
        {45, 10, 0x1.c48c6p+2f, -0x1.c48c6p+2f},
        // 4 * sin 30 deg = 1.99999994 in double: snapped to 2
        {30, 4, 0x1.bb67aep+1f, -2.0f},
        // cos of the float of pi/2 is -4.4e-8: snapped to 0
        {90, 2, 0.0f, -2.0f},
        {180, 1, -1.0f, 0.0f},
        {270, 1, 0.0f, 1.0f},
        // 3.5 * cos 200 deg = -3.2889242, 3.5 * -sin 200 deg = 1.1970706
        {200, 3.5f, -0x1.a4fb78p+1f, 0x1.327338p+0f},
    };
    for (const Case& c : cases) {
        instance.SetDirection(c.direction);
        instance.bbox_dirty = 0;
        instance.SetSpeed(c.speed);
        EXPECT_EQ(instance.hspeed, c.hspeed) << c.direction << " deg, speed " << c.speed;
        EXPECT_EQ(instance.vspeed, c.vspeed) << c.direction << " deg, speed " << c.speed;
        EXPECT_EQ(instance.bbox_dirty, 1);
        instance.SetSpeed(0);
    }
}

TEST_F(InstanceMotionTest, ANegativeSpeedIsKeptAndReversesTheMotion) {
    instance.SetSpeed(-2);
    EXPECT_EQ(instance.speed, -2.0f);
    EXPECT_EQ(instance.hspeed, -2.0f);
    EXPECT_EQ(instance.vspeed, 0.0f);
    EXPECT_EQ(instance.direction, 0.0f);
}

TEST_F(InstanceMotionTest, ComponentsGiveDirectionAndSpeed) {
    struct Case {
        float hspeed, vspeed, direction, speed;
    };
    const Case cases[] = {
        // atan2(-4, 3) = -53.1301 deg: direction 53.13010025, speed exactly 5
        {3, -4, 0x1.a90a72p+5f, 5.0f},
        {0, 0, 0.0f, 0.0f},
        {0, 3, 270.0f, 3.0f},
        {0, -3, 90.0f, 3.0f},
        // atan2(-4, -3) = -126.8699 deg, so the direction is 126.8699
        {-3, -4, 0x1.fb7ac6p+6f, 5.0f},
        // atan2(4, -3) = 126.8699 deg, so the direction is 360 - 126.8699
        {-3, 4, 0x1.d2429cp+7f, 5.0f},
        // 360 - 45.0000x snaps to exactly 315; sqrt 2 = 1.41421354 (float)
        {1, 1, 315.0f, 0x1.6a09e6p+0f},
        {-2, 0, 180.0f, 2.0f},
        {0.5f, -0.25f, 0x1.a90a72p+4f, 0x1.1e377ap-1f},
    };
    for (const Case& c : cases) {
        instance.hspeed = c.hspeed;
        instance.vspeed = c.vspeed;
        instance.bbox_dirty = 0;
        instance.ComputeDirectionSpeed();
        EXPECT_EQ(instance.direction, c.direction) << c.hspeed << ", " << c.vspeed;
        EXPECT_EQ(instance.speed, c.speed) << c.hspeed << ", " << c.vspeed;
        EXPECT_EQ(instance.bbox_dirty, 1);
    }
}

TEST_F(InstanceMotionTest, SpeedWithinTheSnapDistanceOfAWholeNumberBecomesIt) {
    instance.SetHSpeed(2.00009f);
    EXPECT_EQ(instance.speed, 2.0f);
    EXPECT_EQ(instance.hspeed, 2.00009f);  // the component itself is not snapped
    instance.SetHSpeed(2.0002f);
    EXPECT_EQ(instance.speed, 2.0002f);
}

TEST_F(InstanceMotionTest, ComponentSettersRecomputeDirectionAndSpeed) {
    instance.SetHSpeed(3);
    EXPECT_EQ(instance.direction, 0.0f);
    EXPECT_EQ(instance.speed, 3.0f);
    instance.SetVSpeed(-4);
    EXPECT_EQ(instance.direction, 0x1.a90a72p+5f);
    EXPECT_EQ(instance.speed, 5.0f);
    EXPECT_EQ(instance.hspeed, 3.0f);
    EXPECT_EQ(instance.vspeed, -4.0f);
}

TEST_F(InstanceMotionTest, DirectionIsWrappedIntoOneTurn) {
    struct Case {
        float given, stored;
    };
    const Case cases[] = {
        {-90, 270}, {720, 0}, {360, 0}, {0, 0}, {359.5f, 359.5f}, {-720, 0}, {1000, 280}, {-1, 359},
    };
    for (const Case& c : cases) {
        instance.SetDirection(c.given);
        EXPECT_EQ(instance.direction, c.stored) << c.given;
    }
    // Each turn is taken off in single precision: -90.1 + 360 rounds to 269.9 as a float.
    instance.SetDirection(-90.1f);
    EXPECT_EQ(instance.direction, static_cast<float>(static_cast<double>(-90.1f) + 360.0));
}

TEST_F(InstanceMotionTest, AHugeOrInfiniteDirectionDoesNotHang) {
    for (float huge : {1e10f, -1e10f, 3.4e38f, -3.4e38f}) {
        instance.SetDirection(huge);
        EXPECT_GE(instance.direction, 0.0f) << huge;
        EXPECT_LT(instance.direction, 360.0f) << huge;
    }
    // 1e10 = 27777777 turns and 280 degrees; in float 1e10 is exact.
    instance.SetDirection(1e10f);
    EXPECT_EQ(instance.direction, 280.0f);
    instance.SetDirection(INFINITY);
    EXPECT_TRUE(std::isnan(instance.direction));
}

TEST_F(InstanceMotionTest, SetDirectionAlwaysRecomputesTheComponents) {
    instance.SetDirection(0);
    instance.SetSpeed(2);
    instance.hspeed = 99;
    instance.bbox_dirty = 0;
    instance.SetDirection(0);
    EXPECT_EQ(instance.hspeed, 2.0f);
    EXPECT_EQ(instance.bbox_dirty, 1);
}

TEST_F(InstanceMotionTest, SettersGivenTheStoredValueDoNothing) {
    instance.SetDirection(0);
    instance.SetSpeed(2);
    instance.hspeed = 99;
    instance.direction = 45;
    instance.bbox_dirty = 0;
    instance.SetSpeed(2);
    EXPECT_EQ(instance.hspeed, 99.0f);
    instance.SetHSpeed(99);
    EXPECT_EQ(instance.speed, 2.0f);
    instance.SetVSpeed(instance.vspeed);
    EXPECT_EQ(instance.direction, 45.0f);
    EXPECT_EQ(instance.bbox_dirty, 0);
}

}  // namespace
