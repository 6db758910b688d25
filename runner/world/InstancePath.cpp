// An instance following a path: starting, and the step along it.
#include "world/LiveInstance.h"
#include "world/Path.h"

#include <cmath>

namespace {

constexpr double kPi = 3.1415927410125732;  // single-precision pi, widened

enum PathEndAction : int32_t { kPathEndStop = 0, kPathEndRestart = 1, kPathEndContinue = 2, kPathEndReverse = 3 };

// Null unless the path exists and has a positive length, because AdvanceAlongPath divides by that
// length.
const CMotionPath* FollowablePath(int32_t index) {
    const CMotionPath* path = index >= 0 ? Path_Get(index) : nullptr;
    return path != nullptr && path->GetLength() > 0.0f ? path : nullptr;
}

struct Orientation {
    float co, si;
};

Orientation OrientationOf(float degrees) {
    const double r = static_cast<float>(static_cast<double>(degrees) * kPi / 180.0);
    return {static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r))};
}

struct PathOffset {
    double x, y;
};

// Where the path's point at `position` lies from its point at 0, turned by the
// orientation and scaled.
PathOffset OffsetAlong(const CMotionPath& path, float position, Orientation turn, float scale) {
    const PathPosition at = path.GetPosition(position);
    const double dx = static_cast<double>(at.x) - path.GetX(0.0f);
    const double dy = static_cast<double>(at.y) - path.GetY(0.0f);
    // A counterclockwise turn on a screen whose y grows downward: at 90 degrees the offset (10, 0)
    // becomes (0, -10), straight up.
    return {(turn.si * dy + turn.co * dx) * scale, (turn.co * dy - turn.si * dx) * scale};
}

}  // namespace

void CLiveInstance::StartPath(int32_t pathIndex, float pathSpeed, float scale, float orientation, bool relative,
                              int32_t endAction) {
    path_index = pathIndex;
    // A negative index just ends the following; the other path fields keep their values.
    if (pathIndex < 0) return;
    const CMotionPath* path = FollowablePath(pathIndex);
    if (path == nullptr) {
        path_index = -1;
        return;
    }
    path_speed = pathSpeed;
    // A backward path begins at its end, position 1, and runs down towards 0.
    path_position = pathSpeed >= 0.0f ? 0.0f : 1.0f;
    path_positionprevious = path_position;
    path_scale = scale;
    if (scale < 0.0f) {
        path_index = -1;
        return;
    }
    path_orientation = orientation;
    path_endaction = endAction;
    // An absolute start moves the instance onto the path's own room coordinates first; a relative
    // one leaves it where it stands. Either way the start below is worked out from the resulting x
    // and y.
    if (!relative) {
        const PathPosition start = path->GetPosition(path_position);
        SetPosition(start.x, start.y);
    }
    // The start is where the path's point 0 lies, so that the instance stands on
    // the path where it begins: on its position for a forward path, one whole
    // (turned and scaled) path length back for a backward one.
    const PathOffset offset = OffsetAlong(*path, path_position, OrientationOf(orientation), scale);
    // For a relative backward start at x 300, on an unturned path running 100 to the right at
    // scale 2, the offset is 200 and path_xstart becomes 100.
    path_xstart = static_cast<float>(static_cast<double>(x) - offset.x);
    path_ystart = static_cast<float>(static_cast<double>(y) - offset.y);
}

bool CLiveInstance::AdvanceAlongPath() {
    const CMotionPath* path = FollowablePath(path_index);
    if (path == nullptr) return false;
    const Orientation turn = OrientationOf(path_orientation);
    // The point's speed is a percentage, and dividing by the scale keeps the pace in pixels the
    // same on an enlarged path. With path_speed 4, point speed 100, scale 2 and length 200, the
    // factor is 0.5 and the position grows by 0.01, which is 4 pixels of the 400 covered.
    const float factor = static_cast<float>(path->GetPosition(path_position).speed /
                                            (static_cast<double>(path_scale) * 100.0));
    path_position = static_cast<float>(static_cast<double>(path_speed) * factor / path->GetLength() + path_position);

    bool ended = false;
    if (path_position >= 1.0f || path_position <= 0.0f) {
        ended = path_speed != 0.0f;
        switch (path_endaction) {
            case kPathEndStop:
                if (path_speed != 0.0f) {
                    path_position = 1.0f;
                    // Only the index is cleared; the local path pointer still serves to place the
                    // instance on the final point below.
                    path_index = -1;
                }
                break;
            case kPathEndRestart:
                // The overshoot is carried into the next round: 1.03 becomes 0.03, and -0.02
                // becomes 0.98. The start stays put, so the instance jumps back to the other end.
                path_position = path_position < 0.0f ? path_position + 1.0f : path_position - 1.0f;
                break;
            case kPathEndContinue: {
                // The start shifts by the whole turned and scaled displacement between the path's
                // ends, so the next round joins on where this one finished instead of jumping
                // back.
                const double dx = static_cast<double>(path->GetX(1.0f)) - path->GetX(0.0f);
                const double dy = static_cast<double>(path->GetY(1.0f)) - path->GetY(0.0f);
                const float sx = static_cast<float>((turn.si * dy + turn.co * dx) * path_scale);
                const float sy = static_cast<float>((turn.co * dy - turn.si * dx) * path_scale);
                if (path_position < 0.0f) {
                    path_xstart -= sx;
                    path_ystart -= sy;
                    path_position += 1.0f;
                } else {
                    path_xstart += sx;
                    path_ystart += sy;
                    path_position -= 1.0f;
                }
                break;
            }
            case kPathEndReverse:
                if (path_position < 0.0f) {
                    // The overshoot is reflected at the end that was passed: -0.02 becomes 0.02,
                    // and 1.03 becomes 0.97 in the other branch. The sign of path_speed is set
                    // from that end rather than flipped.
                    path_position = -path_position;
                    path_speed = std::fabs(path_speed);
                } else {
                    path_position = 2.0f - path_position;
                    path_speed = -std::fabs(path_speed);
                }
                break;
            default:
                path_position = 1.0f;
                path_index = -1;
                break;
        }
    }

    const PathOffset offset = OffsetAlong(*path, path_position, turn, path_scale);
    const float nx = static_cast<float>(offset.x + path_xstart);
    const float ny = static_cast<float>(offset.y + path_ystart);
    // The step's movement is passed through the speed setters so that direction comes to face
    // along it: a move of (3, -3) gives 45 degrees. This must happen before SetPosition, while x
    // and y still hold the old place.
    SetHSpeed(static_cast<float>(static_cast<double>(nx) - x));
    SetVSpeed(static_cast<float>(static_cast<double>(ny) - y));
    if (speed != 0.0f) {
        // Zeroing speed also clears hspeed and vspeed but keeps the new direction, so the movement
        // made here is not left behind as ordinary speed.
        speed = 0.0f;
        ComputeHVSpeed();
    }
    SetPosition(nx, ny);
    // True when a moving path reached an end in this step, even if the end action lets the
    // instance carry on.
    return ended;
}
