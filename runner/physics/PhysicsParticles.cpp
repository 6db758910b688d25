#include "physics/PhysicsParticles.h"

#include "physics/PhysicsAssert.h"
#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

constexpr size_t kGroupPolygonLimit = 8;
constexpr float kLatticeStride = 0.75f;   // of a diameter, between the particles a group is filled with
constexpr float kPressureStrength = 0.25f;  // of the overlap speed, pushed back per step

uint64_t CellKey(int32_t cx, int32_t cy) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
}

}  // namespace

int32_t CParticleSystem::Create(uint32_t flags, b2Vec2 position, b2Vec2 velocity, ParticleColour colour,
                                int32_t category) {
    if (m_maxCount > 0 && Count() >= m_maxCount) return -1;
    m_particles.push_back({flags, position, velocity, colour, category, -1});
    return Count() - 1;
}

void CParticleSystem::RemoveAt(int32_t index) {
    m_particles.erase(m_particles.begin() + index);
    for (auto& group : m_groups) {
        if (group == nullptr) continue;
        if (index < group->first) --group->first;
        else if (index < group->first + group->count) --group->count;
    }
}

void CParticleSystem::Delete(int32_t index) {
    if (index >= 0 && index < Count()) RemoveAt(index);
}

void CParticleSystem::SetFlags(int32_t index, uint32_t flags) {
    if (index >= 0 && index < Count()) m_particles[static_cast<size_t>(index)].flags = flags;
}

void CParticleSystem::SetCategoryFlags(int32_t category, uint32_t flags) {
    for (PhysicsParticle& p : m_particles) {
        if (category == 0 || p.category == category) p.flags = flags;
    }
}

void CParticleSystem::SetGroupCircle(float radius) {
    auto circle = std::make_unique<b2CircleShape>();
    circle->m_radius = std::fabs(radius);
    m_pendingShape = std::move(circle);
    m_pendingPoints.clear();
}

void CParticleSystem::SetGroupBox(float halfWidth, float halfHeight) {
    const float scale = m_world->Scale();
    auto box = std::make_unique<b2PolygonShape>();
    box->SetAsBox(halfWidth == 0.0f ? scale : halfWidth, halfHeight == 0.0f ? scale : halfHeight);
    m_pendingShape = std::move(box);
    m_pendingPoints.clear();
}

void CParticleSystem::SetGroupPolygon() {
    m_pendingShape = std::make_unique<b2PolygonShape>();
    m_pendingPoints.clear();
}

void CParticleSystem::AddGroupPoint(b2Vec2 point) {
    if (m_pendingShape == nullptr || m_pendingShape->GetType() != b2Shape::e_polygon) return;
    if (m_pendingPoints.size() < kGroupPolygonLimit) m_pendingPoints.push_back(point);
}

int32_t CParticleSystem::FreeGroupSlot() {
    for (size_t i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i] == nullptr) return static_cast<int32_t>(i);
    }
    const size_t first = m_groups.size();
    m_groups.resize((3 * first + 3) / 2);
    return static_cast<int32_t>(first);
}

int32_t CParticleSystem::EndGroup() {
    if (m_pendingShape == nullptr) return -1;
    if (m_pendingShape->GetType() == b2Shape::e_polygon && !m_pendingPoints.empty()) {
        // A polygon of fewer than three points has no inside to fill.
        if (!PhysicsAssert_Check(m_pendingPoints.size() >= 3, L"particle group polygon with fewer than 3 points"))
            return -1;
        static_cast<b2PolygonShape*>(m_pendingShape.get())
            ->Set(m_pendingPoints.data(), static_cast<int32>(m_pendingPoints.size()));
    }
    const int32_t id = FreeGroupSlot();
    auto group = std::make_unique<ParticleGroup>();
    group->first = Count();
    group->groupFlags = m_pending.groupFlags;
    const b2Transform at(m_pending.position, b2Rot(m_pending.angle));
    b2AABB box;
    m_pendingShape->ComputeAABB(&box, at, 0);
    const float stride = 2.0f * m_radius * kLatticeStride;
    // The lattice is laid from the group's own position, so one shape fills alike anywhere.
    const b2Vec2 origin = m_pending.position;
    const float startY = origin.y + std::floor((box.lowerBound.y - origin.y) / stride) * stride;
    const float startX = origin.x + std::floor((box.lowerBound.x - origin.x) / stride) * stride;
    for (float y = startY; y <= box.upperBound.y; y += stride) {
        for (float x = startX; x <= box.upperBound.x; x += stride) {
            const b2Vec2 p(x, y);
            if (!m_pendingShape->TestPoint(at, p)) continue;
            if (m_maxCount > 0 && Count() >= m_maxCount) break;
            const b2Vec2 arm = p - m_pending.position;
            const b2Vec2 v = m_pending.linearVelocity + b2Cross(m_pending.angularVelocity, arm);
            m_particles.push_back({m_pending.flags, p, v, m_pending.colour, m_pending.category, id});
        }
    }
    group->count = Count() - group->first;
    m_groups[static_cast<size_t>(id)] = std::move(group);
    return id;
}

const ParticleGroup* CParticleSystem::Group(int32_t id) const {
    if (id < 0 || id >= GroupCapacity()) return nullptr;
    return m_groups[static_cast<size_t>(id)].get();
}

void CParticleSystem::JoinGroups(int32_t to, int32_t from) {
    const ParticleGroup* a = Group(to);
    const ParticleGroup* b = Group(from);
    if (a == nullptr || b == nullptr || to == from) return;
    // Bring the second run of particles right behind the first.
    auto begin = m_particles.begin();
    const int32_t aEnd = a->first + a->count;
    if (b->first >= aEnd) {
        std::rotate(begin + aEnd, begin + b->first, begin + b->first + b->count);
    } else {
        std::rotate(begin + b->first, begin + b->first + b->count, begin + aEnd);
    }
    for (PhysicsParticle& p : m_particles) {
        if (p.group == from) p.group = to;
    }
    m_groups[static_cast<size_t>(from)].reset();
    // Recount every group's run: the rotation shifted those between the two.
    for (size_t g = 0; g < m_groups.size(); ++g) {
        if (m_groups[g] == nullptr) continue;
        int32_t first = -1, count = 0;
        for (int32_t i = 0; i < Count(); ++i) {
            if (m_particles[static_cast<size_t>(i)].group != static_cast<int32_t>(g)) continue;
            if (first < 0) first = i;
            ++count;
        }
        m_groups[g]->first = first < 0 ? 0 : first;
        m_groups[g]->count = count;
    }
}

void CParticleSystem::DeleteGroup(int32_t id) {
    const ParticleGroup* group = Group(id);
    if (group == nullptr) return;
    const int32_t first = group->first;
    for (int32_t n = group->count; n > 0; --n) RemoveAt(first);
    m_groups[static_cast<size_t>(id)].reset();
}

void CParticleSystem::SetGroupFlags(int32_t id, uint32_t flags) {
    if (Group(id) != nullptr) m_groups[static_cast<size_t>(id)]->groupFlags = flags;
}

uint32_t CParticleSystem::GroupFlags(int32_t id) const {
    const ParticleGroup* group = Group(id);
    return group != nullptr ? group->groupFlags : 0;
}

float CParticleSystem::ParticleMass() const {
    const float stride = 2.0f * m_radius * kLatticeStride;
    return m_density * stride * stride;
}

double CParticleSystem::GroupValue(int32_t id, GroupReading reading) const {
    const ParticleGroup* group = Group(id);
    if (group == nullptr || group->count == 0) return 0.0;
    const float m = ParticleMass();
    b2Vec2 centre(0, 0), velocity(0, 0);
    for (int32_t i = group->first; i < group->first + group->count; ++i) {
        centre += At(i).position;
        velocity += At(i).velocity;
    }
    const float n = static_cast<float>(group->count);
    centre *= 1.0f / n;
    velocity *= 1.0f / n;
    float inertia = 0, angular = 0;
    for (int32_t i = group->first; i < group->first + group->count; ++i) {
        const b2Vec2 arm = At(i).position - centre;
        inertia += m * b2Dot(arm, arm);
        angular += m * b2Cross(arm, At(i).velocity - velocity);
    }
    const float inv = m_world->InverseScale();
    switch (reading) {
        case GroupReading::Mass: return m * n;
        case GroupReading::Inertia: return inertia;
        case GroupReading::CentreX:
        case GroupReading::X: return centre.x * inv;
        case GroupReading::CentreY:
        case GroupReading::Y: return centre.y * inv;
        case GroupReading::VelocityX: return velocity.x * inv;
        case GroupReading::VelocityY: return velocity.y * inv;
        case GroupReading::AngularVelocity: return inertia > 0 ? angular / inertia * 180.0f / kPhysicsPi : 0.0;
        case GroupReading::Angle: return 0.0;  // a liquid group keeps no orientation of its own
    }
    return 0.0;
}

int32_t CParticleSystem::DeleteInShape(const b2Shape& shape, const b2Transform& transform) {
    int32_t destroyed = 0;
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if (!shape.TestPoint(transform, At(i).position)) continue;
        RemoveAt(i);
        ++destroyed;
    }
    return destroyed;
}

void CParticleSystem::ApplyPressure(float dt) {
    const float diameter = 2.0f * m_radius;
    if (diameter <= 0.0f || dt <= 0.0f) return;
    std::unordered_map<uint64_t, std::vector<int32_t>> cells;
    cells.reserve(m_particles.size());
    for (int32_t i = 0; i < Count(); ++i) {
        const b2Vec2 p = At(i).position;
        cells[CellKey(static_cast<int32_t>(std::floor(p.x / diameter)), static_cast<int32_t>(std::floor(p.y / diameter)))]
            .push_back(i);
    }
    for (int32_t i = 0; i < Count(); ++i) {
        PhysicsParticle& a = m_particles[static_cast<size_t>(i)];
        const int32_t cx = static_cast<int32_t>(std::floor(a.position.x / diameter));
        const int32_t cy = static_cast<int32_t>(std::floor(a.position.y / diameter));
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                auto found = cells.find(CellKey(cx + dx, cy + dy));
                if (found == cells.end()) continue;
                for (const int32_t j : found->second) {
                    if (j <= i) continue;
                    PhysicsParticle& b = m_particles[static_cast<size_t>(j)];
                    b2Vec2 d = b.position - a.position;
                    const float distance = d.Length();
                    if (distance >= diameter || distance <= b2_epsilon) continue;
                    d *= 1.0f / distance;
                    const float push = kPressureStrength * (diameter - distance) / dt;
                    const bool aFixed = (a.flags & kParticleWall) != 0, bFixed = (b.flags & kParticleWall) != 0;
                    if (!aFixed) a.velocity -= (bFixed ? push : 0.5f * push) * d;
                    if (!bFixed) b.velocity += (aFixed ? push : 0.5f * push) * d;
                }
            }
        }
    }
}

void CParticleSystem::Step(float dt) {
    for (int32_t i = Count() - 1; i >= 0; --i) {
        if ((At(i).flags & kParticleZombie) != 0) RemoveAt(i);
    }
    const b2Vec2 gravity = m_gravityScale * m_world->Gravity();
    const float keep = 1.0f / (1.0f + dt * m_damping);
    for (PhysicsParticle& p : m_particles) {
        if ((p.flags & kParticleWall) != 0) continue;
        p.velocity += dt * gravity;
        p.velocity *= keep;
    }
    ApplyPressure(dt);
    for (PhysicsParticle& p : m_particles) {
        if ((p.flags & kParticleWall) != 0) {
            p.velocity.SetZero();
            continue;
        }
        const b2Vec2 next = p.position + dt * p.velocity;
        // A particle does not enter a body: it stops where it was.
        if (InsideBody(next)) {
            p.velocity.SetZero();
            continue;
        }
        p.position = next;
    }
}

namespace {

// Whether a point lies inside a solid fixture of the world.
class PointInFixture : public b2QueryCallback {
public:
    explicit PointInFixture(b2Vec2 point) : m_point(point) {}
    bool ReportFixture(b2Fixture* fixture) override {
        if (fixture->IsSensor() || !fixture->TestPoint(m_point)) return true;
        found = true;
        return false;
    }
    bool found = false;

private:
    b2Vec2 m_point;
};

}  // namespace

bool CParticleSystem::InsideBody(b2Vec2 point) const {
    PointInFixture query(point);
    b2AABB box;
    box.lowerBound = point - b2Vec2(b2_linearSlop, b2_linearSlop);
    box.upperBound = point + b2Vec2(b2_linearSlop, b2_linearSlop);
    m_world->world->QueryAABB(&query, box);
    return query.found;
}
