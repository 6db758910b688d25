// What the physics layer needs of the instances it simulates; the world's
// routines are installed from the application's wiring. Instances stay opaque
// here.
#pragma once

#include <cstdint>

struct CLiveInstance;
struct CInstanceBody;
struct CRoomPhysicsWorld;

struct PhysicsInstanceServices {
    CInstanceBody* (*bodyOf)(const CLiveInstance* instance) = nullptr;
    void (*setBody)(CLiveInstance* instance, CInstanceBody* body) = nullptr;
    float (*x)(const CLiveInstance* instance) = nullptr;
    float (*y)(const CLiveInstance* instance) = nullptr;
    float (*imageAngle)(const CLiveInstance* instance) = nullptr;
    // Sets x, y and image_angle (through the angle setter) and marks the bounding box dirty.
    void (*place)(CLiveInstance* instance, float x, float y, float imageAngle) = nullptr;
    int32_t (*objectIndex)(const CLiveInstance* instance) = nullptr;
    const char* (*objectName)(int32_t object) = nullptr;
    // The parent's index when the object has a parent that exists, else -1.
    int32_t (*parentIndex)(int32_t object) = nullptr;
    // The pairs of objects that have a Collision event one for the other.
    int32_t (*collisionPairCount)() = nullptr;
    void (*collisionPair)(int32_t at, int32_t* a, int32_t* b) = nullptr;
    // Performs the Collision event of `self` with `other` (sub-event otherObject).
    void (*performCollision)(CLiveInstance* self, CLiveInstance* other, int32_t otherObject) = nullptr;
    // The current room's world, or null.
    CRoomPhysicsWorld* (*currentWorld)() = nullptr;
};
extern PhysicsInstanceServices g_PhysicsInstanceServices;
