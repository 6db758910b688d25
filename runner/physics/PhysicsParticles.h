// The world's particles: liquid-like matter simulated beside the bodies, in
// metres. Particles are addressed by index; groups keep their particles in
// one run of indices. Pressure between neighbours is found on a grid of cells
// one particle diameter wide; a particle stops where it would enter a body.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

struct CRoomPhysicsWorld;

// Particle behaviour flags of game code.
inline constexpr uint32_t kParticleZombie = 1u << 1;  // removed at the next step
inline constexpr uint32_t kParticleWall = 1u << 2;    // never moves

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

    int32_t Count() const { return static_cast<int32_t>(m_particles.size()); }
    const PhysicsParticle& At(int32_t index) const { return m_particles[static_cast<size_t>(index)]; }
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
    void RemoveAt(int32_t index);
    void ApplyPressure(float dt);
    float ParticleMass() const;
    bool InsideBody(b2Vec2 point) const;

    CRoomPhysicsWorld* m_world;
    std::vector<PhysicsParticle> m_particles;
    std::vector<std::unique_ptr<ParticleGroup>> m_groups;  // null: empty entry
    ParticleGroupDef m_pending;
    std::unique_ptr<b2Shape> m_pendingShape;
    std::vector<b2Vec2> m_pendingPoints;
    int32_t m_maxCount = 0;  // 0: no limit
    float m_radius = 1.0f;
    float m_density = 1.0f;
    float m_damping = 0.0f;
    float m_gravityScale = 1.0f;
};
