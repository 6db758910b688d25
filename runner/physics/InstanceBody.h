// The body of an instance in the room's physics world: the library body with
// its fixtures by small ids, the pixel offset from body origin to instance,
// the previous position and the collision category; and the operations game
// code uses on it (positions in metres, angles in degrees).
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <map>

struct CLiveInstance;
struct CRoomPhysicsWorld;

struct CInstanceBody {
    CInstanceBody(b2Body* body, int32_t slot, float offsetX, float offsetY);

    int32_t AddFixture(b2Fixture* fixture);
    bool RemoveFixture(int32_t id);
    b2Fixture* Fixture(int32_t id) const;

    b2Body* body;
    float offsetX;
    float offsetY;
    float previousX;
    float previousY;
    int32_t categorySlot;
    int32_t nextFixtureId = 0;
    std::map<int32_t, b2Fixture*> fixtures;  // not owned
    CRoomPhysicsWorld* world = nullptr;      // the world that holds the body
};

// Sets the awake flag (the library restarts the sleep time with it).
void PhysicsObject_Wake(CInstanceBody& body);
void PhysicsObject_SetPosition(CInstanceBody& body, float x, float y);
void PhysicsObject_SetRotation(CInstanceBody& body, float degrees);
void PhysicsObject_SetLinearVelocity(CInstanceBody& body, float vx, float vy);
void PhysicsObject_SetAngularVelocity(CInstanceBody& body, float degreesPerSecond);
void PhysicsObject_ApplyForce(CInstanceBody& body, b2Vec2 point, b2Vec2 force);
void PhysicsObject_ApplyImpulse(CInstanceBody& body, b2Vec2 point, b2Vec2 impulse);
void PhysicsObject_ApplyLocalForce(CInstanceBody& body, b2Vec2 point, b2Vec2 force);
void PhysicsObject_ApplyLocalImpulse(CInstanceBody& body, b2Vec2 point, b2Vec2 impulse);
void PhysicsObject_ApplyTorque(CInstanceBody& body, float torque);
void PhysicsObject_ApplyAngularImpulse(CInstanceBody& body, float impulse);
void PhysicsObject_SetMassData(CInstanceBody& body, float mass, float centreX, float centreY, float inertia);

enum class FixtureMaterial : uint8_t { Friction, Density, Restitution };
float PhysicsObject_GetMaterial(const CInstanceBody& body, int32_t fixtureId, FixtureMaterial which);
void PhysicsObject_SetMaterial(CInstanceBody& body, int32_t fixtureId, FixtureMaterial which, float value);

// Takes the body down with its registered joints (in the world that holds it,
// while that world lives); the caller frees the record.
void PhysicsObject_Destroy(CInstanceBody& body);
// Destroys and frees the record and clears the instance's pointer.
void PhysicsObject_Free(CLiveInstance* instance);

bool PhysicsWorld_TestOverlap(const CInstanceBody* body, const CInstanceBody* other, float x, float y, float angle);

// Draws the body's fixtures and joints in the current colour (pixels per metre).
void PhysicsObject_DrawDebug(const CInstanceBody& body, float pixelsPerMetre);
