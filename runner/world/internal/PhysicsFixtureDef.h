// The description of one fixture that the instance side fills from an object's
// physics properties and hands to the physics world to make an instance's body.
#pragma once

#include <cstdint>
#include <vector>

enum class PhysicsShapeKind : uint8_t {
    None,     // no shape data could be read
    Circle,   // `circleRadius` in metres
    Polygon,  // `points` in metres, in winding order
};

struct PhysicsFixturePoint {
    float x = 0;
    float y = 0;
};

struct CPhysicsFixtureDef {
    PhysicsShapeKind shape = PhysicsShapeKind::None;
    std::vector<PhysicsFixturePoint> points;
    float circleRadius = 0;
    float density = 0;
    float restitution = 0;
    int32_t collisionGroup = 0;
    float linearDamping = 0;
    float angularDamping = 0;
    float friction = 0;
    bool sensor = false;
    bool awake = false;
    bool kinematic = false;
};
