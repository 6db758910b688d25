// The world's side of physics: the instance, step, variable and drawing
// services the physics layer uses, the room hooks that make its worlds, and
// the physics variables of an instance's body.
#pragma once

#include <cstdint>

struct CLiveInstance;
struct CTaggedValue;

void PhysicsLink_Install();

// The physics variables, in registration order.
enum class PhysicsVariable : int32_t {
    Rotation, PositionX, PositionY, AngularVelocity, LinearVelocityX, LinearVelocityY, SpeedX, SpeedY,
    AngularDamping, LinearDamping, Bullet, FixedRotation, Active, Mass, Inertia, ComX, ComY, Speed, Dynamic,
    Kinematic, Sleeping, PositionXPrevious, PositionYPrevious, CollisionPoints, CollisionX, CollisionY,
    ColNormalX, ColNormalY,
};

// For an instance that has a body: false when the variable cannot be read
// (no world, no contact at that index) or written.
bool PhysicsLink_GetVariable(CLiveInstance* instance, PhysicsVariable variable, int32_t index, CTaggedValue* out);
bool PhysicsLink_SetVariable(CLiveInstance* instance, PhysicsVariable variable, const CTaggedValue* value);
