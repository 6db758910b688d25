// A room's physics world: one library world with the room's scale between
// pixels and metres, its steps per second, the pause flag, the contacts of the
// last step (turned into Collision events) and the 32 collision categories.
#pragma once

#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

struct CLiveInstance;
struct CInstanceBody;
struct CRoomPhysicsWorld;
class CParticleSystem;

inline constexpr int32_t kPhysicsManifoldsPerRecord = 8;
inline constexpr int32_t kContactStackGrowth = 10;
inline constexpr int32_t kCollisionCategoryCount = 32;
inline constexpr int32_t kDefaultIterations = 10;
inline constexpr float kPhysicsPi = 3.1415927410125732f;

struct PhysicsWorldManifold {
    b2Vec2 normal{0, 0};
    b2Vec2 points[2]{{0, 0}, {0, 0}};
};

struct PhysicsContactRecord {
    int32_t manifoldCount = 0;
    b2Fixture* fixtureA = nullptr;  // null once removed
    b2Fixture* fixtureB = nullptr;
    b2Manifold manifolds[kPhysicsManifoldsPerRecord]{};
    PhysicsWorldManifold worldManifolds[kPhysicsManifoldsPerRecord]{};

    void AddManifold(const b2Manifold& manifold, const PhysicsWorldManifold& world);
};

// The contacts one frame recorded, taken off last in first out.
class PhysicsContactStack {
public:
    void Push(b2Contact* contact);
    PhysicsContactRecord* Pop();
    void ForgetFixture(const b2Fixture* fixture);
    int32_t Count() const { return m_count; }
    int32_t Capacity() const { return static_cast<int32_t>(m_records.size()); }
    const PhysicsContactRecord& At(int32_t index) const { return m_records[static_cast<size_t>(index)]; }

private:
    std::vector<PhysicsContactRecord> m_records = std::vector<PhysicsContactRecord>(kContactStackGrowth);
    int32_t m_count = 0;
};

struct CollisionCategorySlot {
    int32_t object = -1;  // -1: free
    uint32_t category = 0;
    uint32_t mask = 0;
};

// The 32-bit filter of one fixture (the library keeps only 16 bits).
struct PhysicsFixtureFilter {
    uint32_t category = 1;
    uint32_t mask = 0xFFFFFFFFu;
    int16_t group = 0;
};

bool PhysicsFilter_ShouldCollide(const PhysicsFixtureFilter& a, const PhysicsFixtureFilter& b);

class CRunnerContactListener : public b2ContactListener {
public:
    explicit CRunnerContactListener(CRoomPhysicsWorld* world) : m_world(world) {}
    void BeginContact(b2Contact* contact) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override;

private:
    CRoomPhysicsWorld* m_world;
};

class CRunnerContactFilter : public b2ContactFilter {
public:
    bool ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) override;
};

// Joints the library destroys with a body leave the joint registry with them.
class CRunnerDestructionListener : public b2DestructionListener {
public:
    void SayGoodbye(b2Joint* joint) override;
    void SayGoodbye(b2Fixture* fixture) override;
};

class CPhysicsDebugRender;

struct CRoomPhysicsWorld {
    CRoomPhysicsWorld(float metresPerPixel, int32_t updateSpeed);
    // A new empty world with the other's iterations, update speed, scale and gravity.
    static CRoomPhysicsWorld* CopyFrom(const CRoomPhysicsWorld& other);
    ~CRoomPhysicsWorld();
    CRoomPhysicsWorld(const CRoomPhysicsWorld&) = delete;
    CRoomPhysicsWorld& operator=(const CRoomPhysicsWorld&) = delete;

    // One frame: sub-steps, clears forces, writes bodies back to instances and
    // raises the Collision events. The path step is the caller's.
    void Update(int32_t roomSpeed);
    void SetGravity(float x, float y);
    b2Vec2 Gravity() const { return world->GetGravity(); }
    void DestroyBody(b2Body* body);
    void RemoveRoomBodies();
    void DeleteAllJoints();

    void SetScale(float metresPerPixel);
    float Scale() const { return scale; }
    float InverseScale() const { return inverseScale; }

    // Contacts.
    void DispatchCollisions();
    int32_t GetContactPointCount(const CLiveInstance* instance) const;
    bool GetContactPoint(const CLiveInstance* instance, int32_t index, float* x, float* y) const;
    bool GetContactNormal(const CLiveInstance* instance, int32_t index, float* x, float* y) const;

    // Categories.
    int32_t AssignCollisionCategory(int32_t object);
    int32_t FindCategoryOwner(int32_t object) const;
    int32_t FindCategorySlot(int32_t owner);
    void RefreshCollisionFilters();
    const CollisionCategorySlot& CategorySlot(int32_t slot) const { return categories[static_cast<size_t>(slot)]; }

    // A filter record that lives as long as the world.
    PhysicsFixtureFilter* NewFilter(const PhysicsFixtureFilter& filter);

    // Debug drawing of the whole world with the runner's flags.
    void DrawDebug(uint32_t runnerFlags);

    // The particle layer of this world, made on first use.
    CParticleSystem& Particles();
    bool HasParticles() const { return particles != nullptr; }

    PhysicsContactStack contacts;
    const PhysicsContactRecord* currentContact = nullptr;
    std::unique_ptr<b2World> world;
    std::unique_ptr<CRunnerContactListener> listener;
    std::unique_ptr<CPhysicsDebugRender> debugDraw;
    int32_t updateSpeed = 60;
    int32_t iterations = kDefaultIterations;
    bool paused = false;
    std::array<CollisionCategorySlot, kCollisionCategoryCount> categories{};

private:
    void Init();
    void StorePreviousPositions();
    void WriteBackTransforms();

    float scale = 0.1f;
    float inverseScale = 10.0f;
    CRunnerContactFilter filter;
    CRunnerDestructionListener destruction;
    std::deque<PhysicsFixtureFilter> filters;
    std::unique_ptr<CParticleSystem> particles;
};

// The instance a library body carries, or null.
CLiveInstance* PhysicsBody_Instance(const b2Body* body);
// The filter record of a fixture, or null.
PhysicsFixtureFilter* PhysicsFixture_Filter(const b2Fixture* fixture);
