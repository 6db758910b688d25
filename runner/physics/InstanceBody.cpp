// Operations on an instance's body: placing, velocities, forces, mass and
// material, fixtures, overlap tests and taking the body down.
#include "physics/InstanceBody.h"

#include "physics/PhysicsJoints.h"
#include "physics/PhysicsServices.h"
#include "physics/PhysicsWorld.h"

#include <vector>

// The previous position starts at the body's present one, so the two agree until the body moves.
// The world pointer stays null here and has to be set separately, as RemoveFixture and
// PhysicsObject_Destroy depend on it.
CInstanceBody::CInstanceBody(b2Body* libraryBody, int32_t slot, float ox, float oy)
    : body(libraryBody),
      offsetX(ox),
      offsetY(oy),
      previousX(libraryBody->GetPosition().x),
      previousY(libraryBody->GetPosition().y),
      categorySlot(slot) {}

// Ids count up and are not reused: after 0, 1 and 2, removing 1 makes the next id 3, so an old id
// cannot reach a newer fixture.
int32_t CInstanceBody::AddFixture(b2Fixture* fixture) {
    const int32_t id = nextFixtureId++;
    fixtures.emplace(id, fixture);
    return id;
}

b2Fixture* CInstanceBody::Fixture(int32_t id) const {
    auto found = fixtures.find(id);
    return found != fixtures.end() ? found->second : nullptr;
}

bool CInstanceBody::RemoveFixture(int32_t id) {
    auto found = fixtures.find(id);
    if (found == fixtures.end()) return false;
    // Contact records hold raw fixture pointers. They must be cleared before the fixture is
    // destroyed, since a collision event may still be reading them.
    if (world != nullptr) world->contacts.ForgetFixture(found->second);
    body->DestroyFixture(found->second);
    fixtures.erase(found);
    return true;
}

void PhysicsObject_Wake(CInstanceBody& b) { b.body->SetAwake(true); }

void PhysicsObject_SetPosition(CInstanceBody& b, float x, float y) {
    b.body->SetTransform(b2Vec2(x, y), b.body->GetAngle());
    PhysicsObject_Wake(b);
}

void PhysicsObject_SetRotation(CInstanceBody& b, float degrees) {
    // Box2D takes radians: 90 degrees becomes about 1.571.
    b.body->SetTransform(b.body->GetPosition(), degrees * kPhysicsPi / 180.0f);
    PhysicsObject_Wake(b);
}

void PhysicsObject_SetLinearVelocity(CInstanceBody& b, float vx, float vy) {
    const bool moving = vx * vx + vy * vy > 0.0f;
    // A static body cannot carry a velocity, so a non-zero one turns it kinematic. A zero velocity
    // leaves it static.
    if (moving && b.body->GetType() == b2_staticBody) b.body->SetType(b2_kinematicBody);
    if (b.body->GetType() != b2_staticBody) b.body->SetLinearVelocity(b2Vec2(vx, vy));
    PhysicsObject_Wake(b);
}

void PhysicsObject_SetAngularVelocity(CInstanceBody& b, float degreesPerSecond) {
    const float w = degreesPerSecond * kPhysicsPi / 180.0f;
    // Unlike a linear velocity, a spin does not change the body's type, so a static body stays as
    // it is.
    if (b.body->GetType() != b2_staticBody) b.body->SetAngularVelocity(w);
    PhysicsObject_Wake(b);
}

void PhysicsObject_ApplyForce(CInstanceBody& b, b2Vec2 point, b2Vec2 force) {
    // Static and kinematic bodies do not respond to forces, so the call is skipped. The point is
    // in world coordinates, and the last argument wakes a sleeping body.
    if (b.body->GetType() == b2_dynamicBody) b.body->ApplyForce(force, point, true);
}

void PhysicsObject_ApplyImpulse(CInstanceBody& b, b2Vec2 point, b2Vec2 impulse) {
    if (b.body->GetType() == b2_dynamicBody) b.body->ApplyLinearImpulse(impulse, point, true);
}

void PhysicsObject_ApplyLocalForce(CInstanceBody& b, b2Vec2 point, b2Vec2 force) {
    // The point is turned and moved, the force only turned. For a body at (5, 0) turned by 90
    // degrees, local point (1, 0) becomes (5, 1) and local force (1, 0) becomes (0, 1).
    PhysicsObject_ApplyForce(b, b.body->GetWorldPoint(point), b.body->GetWorldVector(force));
}

void PhysicsObject_ApplyLocalImpulse(CInstanceBody& b, b2Vec2 point, b2Vec2 impulse) {
    PhysicsObject_ApplyImpulse(b, b.body->GetWorldPoint(point), b.body->GetWorldVector(impulse));
}

void PhysicsObject_ApplyTorque(CInstanceBody& b, float torque) {
    if (b.body->GetType() == b2_dynamicBody) b.body->ApplyTorque(torque, true);
}

void PhysicsObject_ApplyAngularImpulse(CInstanceBody& b, float impulse) {
    if (b.body->GetType() == b2_dynamicBody) b.body->ApplyAngularImpulse(impulse, true);
}

// Holds until Box2D next works out the mass from the fixtures, which a density change or a removed
// fixture brings about. The inertia is about the body origin, not the centre of mass.
void PhysicsObject_SetMassData(CInstanceBody& b, float mass, float centreX, float centreY, float inertia) {
    b2MassData data;
    data.mass = mass;
    data.center.Set(centreX, centreY);
    data.I = inertia;
    b.body->SetMassData(&data);
}

float PhysicsObject_GetMaterial(const CInstanceBody& b, int32_t fixtureId, FixtureMaterial which) {
    const b2Fixture* fixture = b.Fixture(fixtureId);
    // An unknown id reads as 0, which looks the same as a material value of 0.
    if (fixture == nullptr) return 0.0f;
    switch (which) {
        case FixtureMaterial::Friction: return fixture->GetFriction();
        case FixtureMaterial::Density: return fixture->GetDensity();
        case FixtureMaterial::Restitution: return fixture->GetRestitution();
    }
    return 0.0f;
}

void PhysicsObject_SetMaterial(CInstanceBody& b, int32_t fixtureId, FixtureMaterial which, float value) {
    b2Fixture* fixture = b.Fixture(fixtureId);
    if (fixture == nullptr) return;
    switch (which) {
        case FixtureMaterial::Friction: fixture->SetFriction(value); break;
        case FixtureMaterial::Restitution: fixture->SetRestitution(value); break;
        case FixtureMaterial::Density:
            fixture->SetDensity(value);
            // A new density does not reach the body's mass until it is recomputed; this also
            // replaces values given through PhysicsObject_SetMassData.
            b.body->ResetMassData();
            break;
    }
}

void PhysicsObject_Destroy(CInstanceBody& b) {
    if (b.world != nullptr && b.body != nullptr) {
        // Ids are gathered first because deleting a joint unlinks the edge the loop stands on. The
        // joints go before the body, since DestroyBody frees attached joints itself and the
        // registry would keep records of dead ones.
        std::vector<int32_t> joints;
        for (b2JointEdge* edge = b.body->GetJointList(); edge != nullptr; edge = edge->next) {
            if (const JointRecord* record = JointRegistry_FindByJoint(edge->joint)) joints.push_back(record->id);
        }
        for (const int32_t id : joints) JointRegistry_Delete(b.world, id);
        b.world->DestroyBody(b.body);
        b.body = nullptr;
    }
    // The fixtures were freed with the body; only the pointers are dropped here.
    b.fixtures.clear();
}

void PhysicsObject_Free(CLiveInstance* instance) {
    const PhysicsInstanceServices& s = g_PhysicsInstanceServices;
    CInstanceBody* body = s.bodyOf(instance);
    if (body == nullptr) return;
    PhysicsObject_Destroy(*body);
    delete body;
    // With the pointer cleared, a second call finds no body and returns.
    s.setBody(instance, nullptr);
}

namespace {

// A chain is tested by its first edge.
const b2Shape* TestedShape(const b2Fixture* fixture, b2EdgeShape& edge) {
    const b2Shape* shape = fixture->GetShape();
    if (shape->GetType() != b2Shape::e_chain) return shape;
    static_cast<const b2ChainShape*>(shape)->GetChildEdge(&edge, 0);
    return &edge;
}

}  // namespace

// Asks whether the body would overlap if it stood at the given place, without moving it; the other
// body is taken where it is. The angle is in radians, unlike in the setters. Collision categories
// play no part.
bool PhysicsWorld_TestOverlap(const CInstanceBody* body, const CInstanceBody* other, float x, float y, float angle) {
    if (body == nullptr || other == nullptr || body->body == nullptr || other->body == nullptr) return false;
    const b2Transform at(b2Vec2(x, y), b2Rot(angle));
    const b2Transform& otherAt = other->body->GetTransform();
    for (const b2Fixture* f = body->body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        // Must outlive the inner loop, because TestedShape may return a pointer to it.
        b2EdgeShape edgeA;
        const b2Shape* a = TestedShape(f, edgeA);
        for (const b2Fixture* g = other->body->GetFixtureList(); g != nullptr; g = g->GetNext()) {
            b2EdgeShape edgeB;
            if (b2TestOverlap(a, 0, TestedShape(g, edgeB), 0, at, otherAt)) return true;
        }
    }
    return false;
}
