// The room's physics world: creation, the per-frame update and the bodies'
// write-back to their instances.
#include "physics/PhysicsWorld.h"

#include "core/HookCensus.h"
#include "physics/InstanceBody.h"
#include "physics/PhysicsAssert.h"
#include "physics/internal/PhysicsDebugRender.h"
#include "physics/PhysicsJoints.h"
#include "physics/PhysicsParticles.h"
#include "physics/PhysicsServices.h"

#include <cmath>

// Steps a room's Box2D world and keeps its bodies and the game's instances in agreement through
// the installed service table. Each body carries its instance in the user data, and the instance
// leads back to its own body record through bodyOf. Update is the path of a frame: it saves
// positions, runs the sub-steps, clears forces, writes transforms back and only then raises
// collisions, so the events see instances already moved. Teardown depends on order, because
// bodies, joints, contact records and listeners refer to one another.
PhysicsInstanceServices g_PhysicsInstanceServices;
HOOK_CENSUS_TABLE(g_PhysicsInstanceServices, "physics.PhysicsInstanceServices", bodyOf, setBody, x, y, imageAngle, place,
                  objectIndex, objectName, parentIndex, collisionPairCount, collisionPair, performCollision, currentWorld);

namespace {

constexpr float kDefaultGravityY = 10.0f;

void WakeBody(b2Body* body) { body->SetAwake(true); }

}  // namespace

CLiveInstance* PhysicsBody_Instance(const b2Body* body) {
    return reinterpret_cast<CLiveInstance*>(const_cast<b2Body*>(body)->GetUserData().pointer);
}

PhysicsFixtureFilter* PhysicsFixture_Filter(const b2Fixture* fixture) {
    return reinterpret_cast<PhysicsFixtureFilter*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

CRoomPhysicsWorld::CRoomPhysicsWorld(float metresPerPixel, int32_t speed)
    : world(std::make_unique<b2World>(b2Vec2(0.0f, kDefaultGravityY))), updateSpeed(speed) {
    // A refused scale leaves the member defaults standing, 0.1 metres per pixel and its inverse
    // 10.
    SetScale(metresPerPixel);
    Init();
}

CRoomPhysicsWorld* CRoomPhysicsWorld::CopyFrom(const CRoomPhysicsWorld& other) {
    auto* copy = new CRoomPhysicsWorld(other.scale, other.updateSpeed);
    copy->iterations = other.iterations;
    copy->world->SetGravity(other.world->GetGravity());
    return copy;
}

void CRoomPhysicsWorld::Init() {
    paused = false;
    currentContact = nullptr;
    listener = std::make_unique<CRunnerContactListener>(this);
    world->SetContactListener(listener.get());
    world->SetContactFilter(&filter);
    world->SetDestructionListener(&destruction);
    // Forces stay through all sub-steps of a frame and are cleared after them.
    world->SetAutoClearForces(false);
    for (CollisionCategorySlot& slot : categories) slot = CollisionCategorySlot{};
    debugDraw = std::make_unique<CPhysicsDebugRender>(this);
    world->SetDebugDraw(debugDraw.get());
}

CRoomPhysicsWorld::~CRoomPhysicsWorld() {
    particles.reset();
    // The library keeps a raw pointer to the listener, so it is detached before the listener is
    // freed.
    world->SetContactListener(nullptr);
    listener.reset();
    // Every instance whose body lives here loses it, current room or not, so
    // no record outlives its library body.
    RemoveRoomBodies();
    // Joints (and bodies) of this world leave the registry before the library frees them.
    DeleteAllJoints();
    world->SetDestructionListener(nullptr);
    world->SetDebugDraw(nullptr);
    world.reset();
    debugDraw.reset();
}

// A scale of 0 or less (or not a number) would turn every position into
// infinities; such a scale is refused and the world keeps the one it has.
void CRoomPhysicsWorld::SetScale(float metresPerPixel) {
    // Written as a negated comparison because a NaN fails every comparison: "metresPerPixel <= 0"
    // would let it through.
    if (!(metresPerPixel > 0.0f) || !std::isfinite(metresPerPixel)) {
        PhysicsAssert_Check(false, L"physics world scale above 0");
        return;
    }
    scale = metresPerPixel;
    inverseScale = 1.0f / metresPerPixel;
}

void CRoomPhysicsWorld::SetGravity(float x, float y) {
    world->SetGravity(b2Vec2(x, y));
    if (x == 0.0f && y == 0.0f) return;
    // Box2D does not integrate sleeping bodies, so a body at rest would ignore the new gravity
    // until something touched it. Zero gravity returns earlier since it gives a resting body no
    // reason to move.
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        if (body->GetType() == b2_dynamicBody && !body->IsAwake()) WakeBody(body);
    }
}

void CRoomPhysicsWorld::DestroyBody(b2Body* body) {
    // Records waiting in the contact stack must not reach the body's fixtures.
    for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext())
        contacts.ForgetFixture(fixture);
    world->DestroyBody(body);
}

void CRoomPhysicsWorld::RemoveRoomBodies() {
    const PhysicsInstanceServices& s = g_PhysicsInstanceServices;
    b2Body* body = world->GetBodyList();
    while (body != nullptr) {
        // Read before the free below, which may take this body out of the list.
        b2Body* next = body->GetNext();
        CLiveInstance* instance = PhysicsBody_Instance(body);
        if (instance != nullptr && s.bodyOf != nullptr) {
            CInstanceBody* owned = s.bodyOf(instance);
            // Frees only when the instance's record names this very body; an instance whose record
            // holds another body keeps it.
            if (owned != nullptr && owned->body == body) PhysicsObject_Free(instance);
        }
        body = next;
    }
}

void CRoomPhysicsWorld::DeleteAllJoints() {
    b2Joint* joint = world->GetJointList();
    while (joint != nullptr) {
        b2Joint* next = joint->GetNext();
        // Registered joints go through the registry by id so that their record goes too; only the
        // others are destroyed directly.
        if (const JointRecord* record = JointRegistry_FindByJoint(joint)) {
            JointRegistry_Delete(this, record->id);
        } else {
            world->DestroyJoint(joint);
        }
        joint = next;
    }
}

PhysicsFixtureFilter* CRoomPhysicsWorld::NewFilter(const PhysicsFixtureFilter& record) {
    // A deque keeps its elements in place when it grows at the end, so the pointers handed out
    // earlier stay valid.
    filters.push_back(record);
    return &filters.back();
}

CParticleSystem& CRoomPhysicsWorld::Particles() {
    if (particles == nullptr) particles = std::make_unique<CParticleSystem>(this);
    return *particles;
}

void CRoomPhysicsWorld::StorePreviousPositions() {
    const PhysicsInstanceServices& s = g_PhysicsInstanceServices;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CLiveInstance* instance = PhysicsBody_Instance(body);
        CInstanceBody* owned = instance != nullptr ? s.bodyOf(instance) : nullptr;
        if (owned == nullptr) continue;
        // Kept in metres, unlike the pixel positions written back, and taken once a frame rather
        // than once a sub-step.
        owned->previousX = body->GetPosition().x;
        owned->previousY = body->GetPosition().y;
    }
}

void CRoomPhysicsWorld::WriteBackTransforms() {
    const PhysicsInstanceServices& s = g_PhysicsInstanceServices;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CLiveInstance* instance = PhysicsBody_Instance(body);
        CInstanceBody* owned = instance != nullptr ? s.bodyOf(instance) : nullptr;
        if (owned == nullptr) continue;
        const float angle = body->GetAngle();
        float rx = 0, ry = 0;
        if (owned->offsetX != 0.0f || owned->offsetY != 0.0f) {
            const float c = std::cos(angle), sn = std::sin(angle);
            // The offset is in pixels and turns with the body. With inverse scale 10, a body at
            // (3.2, 1.6) turned by pi/2 with offset (4, 0) gives rx 0 and ry 4, so the instance
            // lands at (32, 20) with image_angle -90.
            rx = owned->offsetX * c - owned->offsetY * sn;
            ry = owned->offsetX * sn + owned->offsetY * c;
        }
        const b2Vec2 p = body->GetPosition();
        s.place(instance, p.x * inverseScale + rx, p.y * inverseScale + ry, -angle * 180.0f / kPhysicsPi);
    }
}

void CRoomPhysicsWorld::Update(int32_t roomSpeed) {
    // A paused world also skips the collision events and keeps its accumulated forces; the speed
    // test guards the division below.
    if (roomSpeed <= 0 || paused) return;
    StorePreviousPositions();
    if (updateSpeed > 0) {
        const float inv = 1.0f / static_cast<float>(updateSpeed);
        // Sub-steps owed to this frame, the last one possibly partial. At 60 updates and room
        // speed 40, n is 1.5: one step of 1/60 s, then one of 1/120 s, together 1/40 s.
        float n = static_cast<float>(updateSpeed) / static_cast<float>(roomSpeed);
        while (n > 0.0f) {
            const float dt = n > 1.0f ? inv : n * inv;
            world->Step(dt, iterations, iterations);
            if (particles != nullptr) particles->Step(dt);
            n -= 1.0f;
        }
    }
    world->ClearForces();
    WriteBackTransforms();
    DispatchCollisions();
}
