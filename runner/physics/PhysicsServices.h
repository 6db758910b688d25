// What the physics layer needs of the instances it simulates and of the drawing
// it does; the world installs these from its wiring. Instances stay opaque here.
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

// The primitive drawing of the debug views, in room pixels.
struct PhysicsDrawServices {
    void (*setColour)(uint32_t colour) = nullptr;
    void (*line)(float x1, float y1, float x2, float y2) = nullptr;
    void (*triangle)(float x1, float y1, float x2, float y2, float x3, float y3) = nullptr;
    void (*ellipse)(float x1, float y1, float x2, float y2, bool outline) = nullptr;
};
extern PhysicsDrawServices g_PhysicsDrawServices;
