/*
 * Keeps an instance's motion in two matching forms, direction with speed and hspeed with vspeed.
 * Setting direction or speed derives the components, while setting a component or adding a motion
 * vector derives direction and speed. Angles are degrees counterclockwise from the right and y
 * grows downward, so upward motion has a negative vspeed. Friction acts on speed first, then
 * gravity is added as a vector.
 */
#include "world/LiveInstance.h"

#include <cmath>

namespace {

// Single-precision pi widened to double: the game's angle conversions use it.
constexpr double kPi = 3.1415927410125732;
constexpr float kSnapDistance = 0.0001f;

float Radians(float degrees) { return static_cast<float>(static_cast<double>(degrees) * kPi / 180.0); }

float Degrees(float radians) { return static_cast<float>(static_cast<double>(radians) * 180.0 / kPi); }

// A value within the snap distance of a whole number becomes that number, so
// motion along the axes reads exactly 0, 90, 180 and 270 degrees.
float Snap(float value) {
    const double nearest = std::nearbyint(static_cast<double>(value));
    const float offset = static_cast<float>(static_cast<double>(value) - nearest);
    return std::fabs(offset) < kSnapDistance ? static_cast<float>(nearest) : value;
}

float RemainderInTurn(float d) {
    double remainder = std::fmod(static_cast<double>(d), 360.0);
    // fmod keeps the sign of its input, so -90 becomes 270 here. A tiny negative remainder can
    // round up to 360 as a float, which the return turns into 0.
    if (remainder < 0.0) remainder += 360.0;
    const float result = static_cast<float>(remainder);
    return result >= 360.0f ? 0.0f : result;
}

// Whole turns are taken off one at a time in single precision. A value so large
// that a turn no longer changes it (or an infinity) would never get there, so
// the remainder is then taken at once.
float WrapDirection(float d) {
    while (d < 0.0f) {
        const float next = static_cast<float>(static_cast<double>(d) + 360.0);
        if (next == d) return RemainderInTurn(d);
        d = next;
    }
    while (d > 360.0f) {
        const float next = static_cast<float>(static_cast<double>(d) - 360.0);
        if (next == d) return RemainderInTurn(d);
        d = next;
    }
    // Exactly 360 passes both loops and becomes 0 here; 725 has already come down to 5.
    return static_cast<float>(std::fmod(static_cast<double>(d), 360.0));
}

}  // namespace

void CLiveInstance::SetDirection(float value) {
    direction = WrapDirection(value);
    ComputeHVSpeed();
}

void CLiveInstance::SetSpeed(float value) {
    if (value == speed) return;
    speed = value;
    ComputeHVSpeed();
}

void CLiveInstance::SetHSpeed(float value) {
    if (value == hspeed) return;
    hspeed = value;
    ComputeDirectionSpeed();
}

void CLiveInstance::SetVSpeed(float value) {
    if (value == vspeed) return;
    vspeed = value;
    ComputeDirectionSpeed();
}

// Snapping removes the rounding left by the float cosine: direction 90 at speed 4 gives hspeed 0
// and vspeed -4.
void CLiveInstance::ComputeHVSpeed() {
    const double r = Radians(direction);
    const float cosine = static_cast<float>(std::cos(r));
    const float sine = static_cast<float>(std::sin(r));
    hspeed = Snap(static_cast<float>(static_cast<double>(cosine) * speed));
    vspeed = Snap(static_cast<float>(-static_cast<double>(speed) * sine));
    MarkBoxDirty();
}

void CLiveInstance::ComputeDirectionSpeed() {
    if (hspeed == 0.0f) {
        // With both components 0 the direction becomes 0, whereas SetSpeed(0) leaves it alone.
        direction = vspeed > 0.0f ? 270.0f : (vspeed < 0.0f ? 90.0f : 0.0f);
    } else {
        const float angle = Degrees(static_cast<float>(std::atan2(static_cast<double>(vspeed), static_cast<double>(hspeed))));
        // Positive atan2 angles point down the screen, hence the mirroring: components (3, 4) give
        // about 306.87 and speed 5.
        direction = angle > 0.0f ? static_cast<float>(360.0 - angle) : -angle;
    }
    // Snapping can lift 359.99997 to 360, so the remainder is taken after it.
    direction = static_cast<float>(std::fmod(static_cast<double>(Snap(direction)), 360.0));
    const double h = hspeed;
    const double v = vspeed;
    speed = Snap(static_cast<float>(std::sqrt(static_cast<double>(static_cast<float>(v * v + h * h)))));
    MarkBoxDirty();
}

void CLiveInstance::AddMotion(float dir, float amount) {
    const double r = Radians(dir);
    // Both components are written directly, so direction and speed are derived once, from the
    // complete sum.
    hspeed = static_cast<float>(static_cast<double>(static_cast<float>(std::cos(r))) * amount + hspeed);
    vspeed = static_cast<float>(vspeed - static_cast<double>(static_cast<float>(std::sin(r))) * amount);
    ComputeDirectionSpeed();
}

void CLiveInstance::ApplyFrictionGravityNow() {
    if (friction != 0.0f) {
        const float slowed = static_cast<float>(speed > 0.0f ? static_cast<double>(speed) - friction
                                                             : static_cast<double>(speed) + friction);
        // Friction that would carry speed past zero stops it there: 0.3 with friction 0.5 gives 0,
        // not -0.2. The direction is kept.
        if ((speed > 0.0f && slowed < 0.0f) || (speed < 0.0f && slowed > 0.0f)) {
            speed = 0.0f;
            ComputeHVSpeed();
        } else if (speed != 0.0f && speed != slowed) {
            speed = slowed;
            ComputeHVSpeed();
        }
    }
    if (gravity != 0.0f) AddMotion(gravity_direction, gravity);
}
