// The world's side of physics: the rooms' worlds, the instances' bodies, the
// step's simulation and the physics variables of instances.
#pragma once

#include <cstdint>

struct CInstanceBody;
struct CLiveInstance;
struct CPhysicsFixtureDef;
struct CRoomPhysicsWorld;
struct CTaggedValue;

// The library's checks (start-up).
void PhysicsLink_Install();

// A room's world: made when its room is read with physics on, copied with the
// room, destroyed with it. The scale is metres per room pixel.
CRoomPhysicsWorld* PhysicsLink_CreateWorld(float metresPerPixel, int32_t speed, float gravityX, float gravityY);
CRoomPhysicsWorld* PhysicsLink_CopyWorld(const CRoomPhysicsWorld& source);
void PhysicsLink_DestroyWorld(CRoomPhysicsWorld* world);
float PhysicsLink_MetresPerPixel(const CRoomPhysicsWorld& world);

// Makes the instance's body in the world with one fixture whose shape lies at
// (offsetX, offsetY) pixels from the instance; null when none was made.
CInstanceBody* PhysicsLink_CreateBody(CRoomPhysicsWorld* world, CLiveInstance* instance, const CPhysicsFixtureDef& def,
                                      float offsetX, float offsetY);
// Destroys a body made by PhysicsLink_CreateBody, in whatever world holds it.
void PhysicsLink_DestroyBody(CInstanceBody* body);

// The step's motion stage: whether the current room simulates, and its update
// (instances on paths are moved along them first).
bool PhysicsLink_RoomHasWorld();
void PhysicsLink_UpdateWorld(int32_t roomSpeed, bool anyInstanceOnPath);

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
