// The world's particles: liquid-like and elastic matter simulated beside the
// bodies, in metres. Particles are addressed by index; groups keep their
// particles in one run of indices. Each step finds the pairs of neighbours on
// a hashed grid of cells one particle diameter wide (never all pairs), changes
// velocities by the flags of each pair (pressure, powder, tension, viscosity,
// springs, colour mixing), pulls elastic and rigid groups towards their rest
// shape, keeps particles of other groups out of solid groups, and keeps
// particle centres out of solid fixtures, with the fixture's friction against
// their sliding, pushing the bodies back by the same impulse.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

struct CRoomPhysicsWorld;

// Particle behaviour flags of game code.
inline constexpr uint32_t kParticleZombie = 1u << 1;  // removed at the next step
inline constexpr uint32_t kParticleWall = 1u << 2;    // never moves
inline constexpr uint32_t kParticleSpring = 1u << 3;   // held to its group neighbours at their first distance
inline constexpr uint32_t kParticleElastic = 1u << 4;  // pulled back to its group's rest shape
inline constexpr uint32_t kParticleViscous = 1u << 5;  // damps the relative motion of its neighbours
inline constexpr uint32_t kParticlePowder = 1u << 6;   // repels at a whole diameter, never sticks
inline constexpr uint32_t kParticleTensile = 1u << 7;  // draws its tensile neighbours together
inline constexpr uint32_t kParticleColourMixing = 1u << 8;  // colour moves towards its mixing neighbours'

// Group flags of game code.
inline constexpr uint32_t kParticleGroupSolid = 1u << 0;  // lets no particle of another group into it
inline constexpr uint32_t kParticleGroupRigid = 1u << 1;  // moves and turns as one body

struct ParticleColour {
    uint8_t r = 0, g = 0, b = 0, a = 0;
};

struct PhysicsParticle {
    uint32_t flags = 0;
    b2Vec2 position{0, 0};
    b2Vec2 velocity{0, 0};
    ParticleColour colour;
    int32_t category = 0;
    int32_t group = -1;  // table index of its group, -1 for none
    b2Vec2 rest{0, 0};   // place in its group's rest shape
};

struct ParticleGroupDef {
    uint32_t flags = 0;
    uint32_t groupFlags = 0;
    b2Vec2 position{0, 0};
    float angle = 0;
    b2Vec2 linearVelocity{0, 0};
    float angularVelocity = 0;
    ParticleColour colour;
    float strength = 1.0f;
    int32_t category = 0;
};

struct ParticleGroup {
    int32_t first = 0;
    int32_t count = 0;
    uint32_t groupFlags = 0;
    float strength = 1.0f;     // of its springs and of its pull to the rest shape
    b2Vec2 position{0, 0};     // its origin; moves with a rigid group
    float angle = 0;           // radians; turns with a rigid group
    b2Vec2 restPosition{0, 0};  // its origin in the rest shape
    float restAngle = 0;       // its angle when the rest shape was taken
};

// Two particles of one group held at their first distance.
struct ParticleSpring {
    int32_t a = 0, b = 0;
    float length = 0;
};

enum class GroupReading : uint8_t { Mass, Inertia, CentreX, CentreY, VelocityX, VelocityY, AngularVelocity, X, Y, Angle };

class CParticleSystem {
public:
    explicit CParticleSystem(CRoomPhysicsWorld* world) : m_world(world) {}

    int32_t Create(uint32_t flags, b2Vec2 position, b2Vec2 velocity, ParticleColour colour, int32_t category);
    void Delete(int32_t index);
    void SetFlags(int32_t index, uint32_t flags);
    void SetCategoryFlags(int32_t category, uint32_t flags);

    // Groups: the pending definition and shape, then EndGroup fills the shape.
    ParticleGroupDef& PendingGroup() { return m_pending; }
    void SetGroupCircle(float radius);
    void SetGroupBox(float halfWidth, float halfHeight);
    void SetGroupPolygon();
    void AddGroupPoint(b2Vec2 point);
    int32_t EndGroup();
    void JoinGroups(int32_t to, int32_t from);
    void DeleteGroup(int32_t id);
    void SetGroupFlags(int32_t id, uint32_t flags);
    uint32_t GroupFlags(int32_t id) const;
    const ParticleGroup* Group(int32_t id) const;
    double GroupValue(int32_t id, GroupReading reading) const;

    // Particles inside a shape placed at `transform`; the number destroyed.
    int32_t DeleteInShape(const b2Shape& shape, const b2Transform& transform);

    void Step(float dt);

    // Pairs of particles a spring holds (tests and debugging).
    const std::vector<ParticleSpring>& Springs() const { return m_springs; }
    // Pairs of neighbours closer than a diameter at the last step.
    int32_t ContactCount() const { return static_cast<int32_t>(m_contacts.size()); }

    int32_t Count() const { return static_cast<int32_t>(m_particles.size()); }
    const PhysicsParticle& At(int32_t index) const { return m_particles[static_cast<size_t>(index)]; }
    // The particle itself, for callers that place or throw it directly.
    PhysicsParticle& Particle(int32_t index) { return m_particles[static_cast<size_t>(index)]; }
    int32_t MaxCount() const { return m_maxCount; }
    void SetMaxCount(int32_t count) { m_maxCount = count < 0 ? 0 : count; }
    float Radius() const { return m_radius; }
    void SetRadius(float radius) { m_radius = radius > 0 ? radius : m_radius; }
    float Density() const { return m_density; }
    void SetDensity(float density) { m_density = density; }
    float Damping() const { return m_damping; }
    void SetDamping(float damping) { m_damping = damping; }
    float GravityScale() const { return m_gravityScale; }
    void SetGravityScale(float scale) { m_gravityScale = scale; }
    int32_t GroupCapacity() const { return static_cast<int32_t>(m_groups.size()); }

private:
    int32_t FreeGroupSlot();
    // Removes every particle marked in m_remove, keeping groups and springs in step.
    void RemoveMarked();
    void RemoveAt(int32_t index);
    // Reorders the particles: entry k of `order` is the old index of new particle k.
    void Reorder(const std::vector<int32_t>& order);
    void FindContacts();
    void SolvePairs(float dt);
    // Two particles of different groups, one of them solid: kept a diameter apart.
    bool KeptApartBySolidGroup(const PhysicsParticle& a, const PhysicsParticle& b) const;
    void SolveSprings(float dt);
    void SolveShapes(float dt);
    void SolveBodies(float dt);
    void SettleRigid();
    // The turn that best carries the group's rest shape onto its particles, about their centres.
    float BestTurn(const ParticleGroup& group, b2Vec2 centre, b2Vec2 restCentre) const;
    b2Vec2 RestCentre(const ParticleGroup& group) const;
    b2Vec2 Centre(const ParticleGroup& group) const;
    float ParticleMass() const;

    struct Contact {
        int32_t a, b;
        float weight;    // 1 touching centres, 0 a diameter apart
        b2Vec2 normal;   // from a to b
        float distance;
    };

    CRoomPhysicsWorld* m_world;
    std::vector<PhysicsParticle> m_particles;
    std::vector<std::unique_ptr<ParticleGroup>> m_groups;  // null: empty entry
    std::vector<ParticleSpring> m_springs;
    std::vector<Contact> m_contacts;
    // The neighbour grid: particles sorted by hashed cell, each bucket's run in m_bucketStart.
    std::vector<int32_t> m_bucketStart;
    std::vector<int32_t> m_sorted;
    std::vector<int32_t> m_cellX, m_cellY;
    std::vector<uint32_t> m_bucketOf;
    std::vector<uint8_t> m_remove;
    ParticleGroupDef m_pending;
    std::unique_ptr<b2Shape> m_pendingShape;
    std::vector<b2Vec2> m_pendingPoints;
    int32_t m_maxCount = 0;  // 0: no limit
    float m_radius = 1.0f;
    float m_density = 1.0f;
    float m_damping = 0.0f;
    float m_gravityScale = 1.0f;
};
