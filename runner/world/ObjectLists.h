// Per event, the objects that have or inherit a handler for it (so the event
// stages only visit objects that can react), and the pairs of objects that have
// collision handlers.
#pragma once

#include <cstdint>
#include <span>

class CObjectType;

inline constexpr int32_t kObjectListTypeCount = 12;
inline constexpr int32_t kObjectListSubCount = 256;

// Rebuilds every list from the object map, objects in index order. Called at
// game start and whenever objects or their parents or handlers change.
void ObjectLists_Build();
// Frees every list (shutdown).
void ObjectLists_Free();

// The objects listed for (type, sub) in index order; empty outside 0..11 x 0..255
// and for the combinations that are never filled (collisions, type 11, draw
// sub-events other than 0).
int32_t ObjectLists_Count(int32_t type, int32_t sub);
const int32_t* ObjectLists_Objects(int32_t type, int32_t sub);
std::span<const int32_t> ObjectLists_Get(int32_t type, int32_t sub);

// A pair of objects with a collision handler of `a` for `b` (own or inherited,
// also through b's ancestors). objectB is null when b names no object.
struct CollisionPair {
    int32_t a;
    int32_t b;
    CObjectType* objectA;
    CObjectType* objectB;
};

int32_t CollisionPairs_Count();
const CollisionPair* CollisionPairs_Records();
std::span<const CollisionPair> CollisionPairs_Get();
