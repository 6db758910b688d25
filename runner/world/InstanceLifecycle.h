// How instances come into being during play, change object, are destroyed,
// and are switched off and on again. Changes that would disturb a walk over
// the room's chains or an object's instance lists only fill the pending lists;
// the step applies them between its stages.
#pragma once

#include <cstdint>

#include "world/LiveInstance.h"

// The special instance values of queries.
inline constexpr int32_t kInstanceSelf = -1;
inline constexpr int32_t kInstanceOther = -2;
inline constexpr int32_t kInstanceAll = -3;
inline constexpr int32_t kInstanceNoone = -4;
// Values from here on are instance ids; below, object indices.
inline constexpr int32_t kFirstInstanceId = 100000;

// Alive: neither marked for deletion nor deactivated.
inline bool Instance_IsAlive(const CLiveInstance* instance) {
    return instance->marked == 0 && instance->deactivated == 0;
}

// A new instance of the object at (x, y) in the current room, after its Create
// event; null (with a non-fatal report) when the object does not exist or
// there is no current room.
CLiveInstance* CreateInstance(int32_t objectIndex, float x, float y);
// Performs the Destroy event once and marks the instance; the room's sweep
// deletes it later.
void DestroyInstance(CLiveInstance* instance);
// instance_change: optionally Destroy, the object change, optionally Create.
void ChangeInstance(CLiveInstance* instance, int32_t objectIndex, bool performEvents);
// The object change made at once to the instance's own fields; its object
// lists and its place in the chain follow when the pending lists are applied.
void Instance_ChangeObject(CLiveInstance* instance, int32_t objectIndex);
// Applies a pending object change: the instance moves from its old object's
// lists to its new object's and is placed again by its (new) depth.
void Instance_ApplyObjectChange(CLiveInstance* instance);
// instance_copy: a copy of self with a new id; answers the id (-4 when no
// instance could be made).
int32_t CopyInstance(CLiveInstance* self, bool performCreate);
// Destroys (changes) every instance of the active chain that contains the
// point with the precise test.
void DestroyAtPosition(float x, float y);
void ChangeAtPosition(float x, float y, int32_t objectIndex, bool performEvents);

// instance_exists, instance_number, instance_find.
bool InstanceExists(CLiveInstance* self, CLiveInstance* other, int32_t value);
int32_t CountInstances(int32_t value);
int32_t FindInstance(int32_t value, int32_t n);

// Activation: the flags change now, the chains when the pending lists are
// applied.
void Instance_DeactivateAll(CLiveInstance* self, bool notMe);
void Instance_DeactivateObject(CLiveInstance* self, CLiveInstance* other, int32_t value);
void Instance_DeactivateRegion(CLiveInstance* self, float left, float top, float width, float height, bool inside,
                               bool notMe);
void Instance_ActivateAll();
void Instance_ActivateObject(CLiveInstance* self, CLiveInstance* other, int32_t value);
void Instance_ActivateRegion(float left, float top, float width, float height, bool inside);

// The region of the last region built-in.
struct InstanceRegion {
    bool inside = false;
    float left = 0, top = 0, right = 0, bottom = 0;
};
const InstanceRegion& Instance_LastRegion();

// Removes the current room's marked instances. Before the room deletes them,
// every pending list lets go of them, and an object change still pending on
// one of them is taken off its old object's lists, so nothing is left pointing
// at a deleted instance.
void Room_SweepMarkedInstances();
// Marks the instance for the next sweep; every mark is set through here so the
// sweep knows whether the current room's active chain may hold one.
void Instance_Mark(CLiveInstance* instance);
// Moves (de)activated instances of the current room between its chains.
void Room_ApplyPendingActivation();
