// The local motion planners: the straight-line planner and the potential-field
// planner, which step an instance toward a goal around obstacles or record the
// whole way into a path. Obstacles: all instances (-3; only solid ones unless
// checkAll), or every instance of one object or instance id.
#pragma once

#include <cstdint>

struct CLiveInstance;
class CMotionPath;

// The potential planner's settings, one set for the whole run.
struct PotentialSettings {
    double maxRotation = 30;  // degrees one step may turn
    double rotationStep = 10;  // degrees between the directions tried
    double lookAhead = 3;      // step lengths ahead that must be free
    bool rotateOnSpot = true;  // turn when no direction works
};
const PotentialSettings& MpPotential_Settings();
// Numbers below 1 are stored as 1.
void MpPotential_SetSettings(double maxRotation, double rotationStep, double lookAhead, bool rotateOnSpot);

// Direction from the first point to the second in degrees [0, 360), in single precision.
float PointDirection(float x1, float y1, float x2, float y2);
// The smaller angle between two directions, in [0, 180].
float AngleDifference(float a, float b);

bool IsPlaceFreeFor(CLiveInstance* instance, float x, float y, int32_t obj, bool checkAll);

// The step planners answer whether the goal was reached.
bool MpLinearStep(CLiveInstance* instance, float goalX, float goalY, float step, int32_t obj, bool checkAll);
bool MpPotentialTryDirection(float dir, CLiveInstance* instance, float step, int32_t obj, bool checkAll);
bool MpPotentialStep(CLiveInstance* instance, float goalX, float goalY, float step, int32_t obj, bool checkAll);
// The path planners leave the instance where it was and fill the path; true
// when the way reaches the goal.
bool MpLinearPath(CLiveInstance* instance, CMotionPath* path, float goalX, float goalY, float step, int32_t obj,
                  bool checkAll);
bool MpPotentialPath(CLiveInstance* instance, CMotionPath* path, float goalX, float goalY, float step, double factor,
                     int32_t obj, bool checkAll);

// A planned path holds at most this many points: a tiny step over a long way
// gives up instead of running on for hours.
inline constexpr int32_t kMaxPlannedPoints = 1000000;
