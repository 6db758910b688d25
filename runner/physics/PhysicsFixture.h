// Fixture templates: reusable shapes with their material, bound to instances
// to give them bodies and fixtures. Ids count from 1 for the whole run.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

struct CLiveInstance;
struct CRoomPhysicsWorld;

enum class TemplateShape : uint8_t { None, Circle, Box, Edge, Polygon, Chain };

struct CFixtureTemplate {
    explicit CFixtureTemplate(int32_t id);

    void SetCircleShape(float radius);
    void SetBoxShape(float halfWidth, float halfHeight);
    void SetEdgeShape(float x1, float y1, float x2, float y2);
    void SetPolygonShape();
    void SetChainShape(bool loop);
    bool AddPoint(float x, float y);
    bool CheckPolygon() const;
    // Builds the library shape from the point list; false when none can be made.
    bool PrepareShape(const CLiveInstance* instance);

    float linearDamping = 0;
    float angularDamping = 0;
    bool awake = true;
    std::vector<b2Vec2> points;  // metres
    bool kinematic = false;
    bool chainLoop = false;
    int32_t id;
    TemplateShape shapeKind = TemplateShape::None;
    std::unique_ptr<b2Shape> shape;
    float friction = 0.2f;
    float restitution = 0;
    float density = 0;
    bool sensor = false;
    int16_t group = 0;
};

CFixtureTemplate* PhysicsFixture_Create();
CFixtureTemplate* PhysicsFixture_Find(int32_t id);
bool PhysicsFixture_Delete(int32_t id);
// Frees every template (program exit, tests).
void PhysicsFixture_Clear();

// Adds one fixture of the template to the instance's body (made on first use);
// the fixture id within the instance, or -1.
int32_t PhysicsWorld_CreateBodyFixture(CRoomPhysicsWorld& world, CFixtureTemplate& fixture, CLiveInstance* instance,
                                       float offsetX, float offsetY);
