/*
 * Connects rooms and instances to their Box2D world: it steps the current room's world, creates
 * and destroys worlds and bodies, and lets game code read and write body values as variables. The
 * world is looked up through Run_Room on each use, so nothing is cached between calls. Box2D holds
 * metres, radians and seconds, while game code uses pixels, degrees and steps, so values are
 * converted on the way through. The two variable functions return false when a value cannot be
 * read or written.
 */
#include "world/PhysicsLink.h"

#include "code/ArgReaders.h"
#include "code/EventNumbers.h"
#include "code/Profiler.h"
#include "core/TaggedValue.h"
#include "physics/InstanceBody.h"
#include "physics/PhysicsAssert.h"
#include "physics/PhysicsFixture.h"
#include "physics/PhysicsWorld.h"
#include "world/EventDispatch.h"
#include "world/LiveInstance.h"
#include "world/ObjectLists.h"
#include "world/ObjectType.h"
#include "world/internal/PhysicsFixtureDef.h"
#include "world/Room.h"

#include <cmath>

namespace {

// Half of pi radians comes out as 90.
constexpr float kRadiansToDegrees = 180.0f / kPhysicsPi;

CRoomPhysicsWorld* CurrentWorld() { return Run_Room != nullptr ? Run_Room->physicsWorld : nullptr; }

// Instances on paths move along them even in a physics room; bodies that the
// simulation does not move are carried to their instances.
void UpdatePathBodies(CRoomPhysicsWorld& world) {
    Run_Room->active.ForEach([&world](CLiveInstance* instance) {
        // A negative index means that the instance is on no path.
        if (instance->path_index < 0) return;
        // The event runs game code, which may change the instance or its body. That is why the
        // body is fetched only after it.
        if (instance->AdvancePath()) Event_RunOnInstance(instance, instance, ev_other, kOtherEndOfPath);
        CInstanceBody* body = instance->physics_body;
        if (body == nullptr || body->body == nullptr || body->body->GetType() == b2_dynamicBody) return;
        // Position is taken from the instance, in metres, and the body's own angle is kept. At
        // scale 0.1 an instance at x 320 puts its body at 32.
        body->body->SetTransform(b2Vec2(instance->x * world.Scale(), instance->y * world.Scale()),
                                 body->body->GetAngle());
        // A body at rest has to be woken, so that its new place counts in the step that follows.
        PhysicsObject_Wake(*body);
    });
}

}  // namespace

void PhysicsLink_UpdateWorld(int32_t roomSpeed, bool anyInstanceOnPath) {
    const ProfiledSection profiled(kProfileMarker, kMarkerPhysicsWorldUpdate);
    CRoomPhysicsWorld* world = CurrentWorld();
    // Without a world, or with a room speed of zero or less, neither paths nor bodies move here.
    if (world == nullptr || roomSpeed <= 0) return;
    // Path bodies are moved before the step, so the simulation works with their new positions.
    if (anyInstanceOnPath) UpdatePathBodies(*world);
    world->Update(roomSpeed);
}

bool PhysicsLink_RoomHasWorld() { return CurrentWorld() != nullptr; }

CRoomPhysicsWorld* PhysicsLink_CreateWorld(float metresPerPixel, int32_t speed, float gravityX, float gravityY) {
    auto* world = new CRoomPhysicsWorld(metresPerPixel, speed);
    world->SetGravity(gravityX, gravityY);
    return world;
}

CRoomPhysicsWorld* PhysicsLink_CopyWorld(const CRoomPhysicsWorld& source) { return CRoomPhysicsWorld::CopyFrom(source); }

void PhysicsLink_DestroyWorld(CRoomPhysicsWorld* world) { delete world; }

float PhysicsLink_MetresPerPixel(const CRoomPhysicsWorld& world) { return world.Scale(); }

CInstanceBody* PhysicsLink_CreateBody(CRoomPhysicsWorld* world, CLiveInstance* instance, const CPhysicsFixtureDef& def,
                                      float offsetX, float offsetY) {
    // A body is made through the same template route as the fixture built-ins use, so the settings
    // are first copied from `def` into a temporary template.
    CFixtureTemplate* fixture = PhysicsFixture_Create();
    if (def.shape == PhysicsShapeKind::Circle) {
        // The shape's numbers are used as they are, without the world's scale.
        fixture->SetCircleShape(def.circleRadius);
    } else {
        // The kind of shape has to be chosen before points can be added to it.
        fixture->SetPolygonShape();
        for (const PhysicsFixturePoint& point : def.points) fixture->AddPoint(point.x, point.y);
    }
    fixture->linearDamping = def.linearDamping;
    fixture->angularDamping = def.angularDamping;
    fixture->sensor = def.sensor;
    fixture->group = static_cast<int16_t>(def.collisionGroup);
    fixture->density = def.density;
    fixture->restitution = def.restitution;
    fixture->friction = def.friction;
    fixture->awake = def.awake;
    // Only ever switched on; otherwise the template keeps the setting it was created with.
    if (def.kinematic) fixture->kinematic = true;
    PhysicsWorld_CreateBodyFixture(*world, *fixture, instance, offsetX, offsetY);
    // The template served this one body and is deleted at once, so none is left behind per
    // instance. `fixture` must not be used after this.
    PhysicsFixture_Delete(fixture->id);
    return instance->physics_body;
}

// Destroying a body in its own world; the record goes with it.
void PhysicsLink_DestroyBody(CInstanceBody* body) {
    // This still needs the record, so it comes before the delete. The caller must not use `body`,
    // or an instance's pointer to it, afterwards.
    PhysicsObject_Destroy(*body);
    delete body;
}

namespace {

bool SetRealOut(CTaggedValue* out, double value) {
    TaggedValue_SetReal(out, value);
    return true;
}

bool ContactValue(CLiveInstance* instance, PhysicsVariable variable, int32_t index, CTaggedValue* out) {
    const CRoomPhysicsWorld* world = CurrentWorld();
    if (world == nullptr) return false;
    // The count needs no index, so it is answered before any contact is looked up.
    if (variable == PhysicsVariable::CollisionPoints) return SetRealOut(out, world->GetContactPointCount(instance));
    float x = 0, y = 0;
    const bool point = variable == PhysicsVariable::CollisionX || variable == PhysicsVariable::CollisionY;
    // Whatever is not a collision position is taken as a normal. Both coordinates are fetched
    // together and one is picked below.
    const bool found = point ? world->GetContactPoint(instance, index, &x, &y) : world->GetContactNormal(instance, index, &x, &y);
    if (!found) return false;
    const bool isX = variable == PhysicsVariable::CollisionX || variable == PhysicsVariable::ColNormalX;
    return SetRealOut(out, isX ? x : y);
}

}  // namespace

bool PhysicsLink_GetVariable(CLiveInstance* instance, PhysicsVariable variable, int32_t index, CTaggedValue* out) {
    using P = PhysicsVariable;
    // Depends on the order of the enumeration: CollisionPoints and everything after it must be
    // contact values. They are answered before the body is touched, while the rest need an
    // instance with a physics_body.
    if (variable >= P::CollisionPoints) return ContactValue(instance, variable, index, out);
    const b2Body* body = instance->physics_body->body;
    if (body == nullptr) return false;
    const CRoomPhysicsWorld* world = CurrentWorld();
    const bool needsWorld = variable == P::PositionX || variable == P::PositionY || variable == P::PositionXPrevious ||
                            variable == P::PositionYPrevious || variable == P::LinearVelocityX ||
                            variable == P::LinearVelocityY || variable == P::SpeedX || variable == P::SpeedY ||
                            variable == P::Speed || variable == P::ComX || variable == P::ComY;
    // Values that contain a length cannot be turned into pixels without the world's scale. Angles,
    // damping, mass and the switches can still be read.
    if (needsWorld && world == nullptr) return false;
    const float inv = world != nullptr ? world->InverseScale() : 1.0f;
    // Falls back to 1, as it is used as a divisor below.
    const float roomSpeed = Run_Room != nullptr && Run_Room->speed > 0 ? static_cast<float>(Run_Room->speed) : 1.0f;
    const b2Vec2 v = body->GetLinearVelocity();
    switch (variable) {
        case P::Rotation: return SetRealOut(out, body->GetAngle() * kRadiansToDegrees);
        case P::PositionX: return SetRealOut(out, body->GetPosition().x * inv);
        case P::PositionY: return SetRealOut(out, body->GetPosition().y * inv);
        case P::PositionXPrevious: return SetRealOut(out, instance->physics_body->previousX * inv);
        case P::PositionYPrevious: return SetRealOut(out, instance->physics_body->previousY * inv);
        case P::AngularVelocity: return SetRealOut(out, body->GetAngularVelocity() * kRadiansToDegrees);
        case P::LinearVelocityX: return SetRealOut(out, v.x * inv);
        case P::LinearVelocityY: return SetRealOut(out, v.y * inv);
        // Metres per second become pixels per step. With 6 m/s, 10 pixels per metre and a room
        // speed of 30, that is 60 pixels per second, or 2 per step.
        case P::SpeedX: return SetRealOut(out, v.x * inv / roomSpeed);
        case P::SpeedY: return SetRealOut(out, v.y * inv / roomSpeed);
        case P::Speed: return SetRealOut(out, std::hypot(v.x * inv / roomSpeed, v.y * inv / roomSpeed));
        case P::AngularDamping: return SetRealOut(out, body->GetAngularDamping());
        case P::LinearDamping: return SetRealOut(out, body->GetLinearDamping());
        case P::Bullet: return SetRealOut(out, body->IsBullet() ? 1 : 0);
        case P::FixedRotation: return SetRealOut(out, body->IsFixedRotation() ? 1 : 0);
        case P::Active: return SetRealOut(out, body->IsEnabled() ? 1 : 0);
        case P::Mass: return SetRealOut(out, body->GetMass());
        case P::Inertia: return SetRealOut(out, body->GetInertia());
        case P::ComX: return SetRealOut(out, body->GetWorldCenter().x * inv);
        case P::ComY: return SetRealOut(out, body->GetWorldCenter().y * inv);
        case P::Dynamic: return SetRealOut(out, body->GetType() == b2_dynamicBody ? 1 : 0);
        case P::Kinematic: return SetRealOut(out, body->GetType() == b2_kinematicBody ? 1 : 0);
        case P::Sleeping: return SetRealOut(out, body->IsAwake() ? 0 : 1);
        default: return false;
    }
}

bool PhysicsLink_SetVariable(CLiveInstance* instance, PhysicsVariable variable, const CTaggedValue* value) {
    using P = PhysicsVariable;
    CInstanceBody& owned = *instance->physics_body;
    b2Body* body = owned.body;
    if (body == nullptr) return false;
    // A value that is not a number counts as 0.
    const double number = Arg_NumberOf(*value).value_or(0.0);
    const float f = static_cast<float>(number);
    const CRoomPhysicsWorld* world = CurrentWorld();
    const b2Vec2 v = body->GetLinearVelocity();
    const b2Vec2 p = body->GetPosition();
    const float roomSpeed = Run_Room != nullptr ? static_cast<float>(Run_Room->speed) : 0.0f;
    // These need no scale and so are handled before the world is required.
    switch (variable) {
        case P::Rotation: PhysicsObject_SetRotation(owned, f); return true;
        case P::AngularVelocity: PhysicsObject_SetAngularVelocity(owned, f); return true;
        case P::AngularDamping: body->SetAngularDamping(f); return true;
        case P::LinearDamping: body->SetLinearDamping(f); return true;
        case P::Bullet: body->SetBullet(number > 0.5); return true;
        case P::FixedRotation: body->SetFixedRotation(number > 0.5); return true;
        case P::Active: body->SetEnabled(number > 0.5); return true;
        default: break;
    }
    if (world == nullptr) return false;
    const float s = world->Scale();
    switch (variable) {
        // Box2D sets both coordinates at once, so the other one is passed back as it was read,
        // already in metres. The velocity cases do the same.
        case P::PositionX: PhysicsObject_SetPosition(owned, f * s, p.y); return true;
        case P::PositionY: PhysicsObject_SetPosition(owned, p.x, f * s); return true;
        case P::LinearVelocityX: PhysicsObject_SetLinearVelocity(owned, f * s, v.y); return true;
        case P::LinearVelocityY: PhysicsObject_SetLinearVelocity(owned, v.x, f * s); return true;
        // The reverse of reading: 2 pixels per step at scale 0.1 and room speed 30 is 6 metres per
        // second.
        case P::SpeedX: PhysicsObject_SetLinearVelocity(owned, f * s * roomSpeed, v.y); return true;
        case P::SpeedY: PhysicsObject_SetLinearVelocity(owned, v.x, f * s * roomSpeed); return true;
        // Variables that can only be read, such as Mass or ComX, end up here and are refused.
        default: return false;
    }
}

void PhysicsLink_Install() {
    PhysicsAssert_Install();
}
