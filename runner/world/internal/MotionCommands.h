// The motion commands behind the move, motion and wrap built-ins and actions.
// "Free" places hold no solid instance; "empty" places hold no instance at all.
#pragma once

#include <cstdint>

#include "world/LiveInstance.h"

void MoveTowardsPoint(CLiveInstance* instance, float x, float y, float speed);
void MoveSnap(CLiveInstance* instance, float hsnap, float vsnap);
bool PlaceSnapped(const CLiveInstance* instance, float hsnap, float vsnap);
void MoveWrap(CLiveInstance* instance, bool horizontal, bool vertical, float margin);
void WrapBySprite(CLiveInstance* instance, bool horizontal, bool vertical);
// Up to `attempts` random places in the room (100 for move_random, 99 for the
// action); the instance stays when none is free.
constexpr int32_t kMoveRandomAttempts = 100;
constexpr int32_t kActionMoveRandomAttempts = 99;
void MoveRandom(CLiveInstance* instance, int32_t hsnap, int32_t vsnap, int32_t attempts = kMoveRandomAttempts);
void MoveContact(CLiveInstance* instance, float dir, float maxDistance, bool all);
void MoveOutside(CLiveInstance* instance, float dir, float maxDistance, bool all);
// move_contact: contact when the place is free, else outside; solid only.
void MoveContactOrOutside(CLiveInstance* instance, float dir);
void MoveBounce(CLiveInstance* instance, bool advanced, bool all);
void MotionSet(CLiveInstance* instance, float dir, float speed);
