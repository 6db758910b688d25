/*
 * Simulates particles in the plane and lets them collide with the fixtures of a Box2D world.
 * Particles sit in one array where a group's members form an unbroken run, so a group holds a
 * first index and a count and a spring holds two indices; code that moves or removes particles
 * must remap both. A group is made by choosing a pending shape, adding points for a polygon, and
 * ending the group. A step removes zombies, applies gravity and damping, finds close pairs,
 * changes velocities through pairs, springs and group shapes, then moves the particles against the
 * bodies and refits rigid groups.
 */
#include "physics/PhysicsParticles.h"

#include "physics/PhysicsAssert.h"
#include "physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// Matches Box2D's default vertex limit for b2PolygonShape::Set.
constexpr size_t kGroupPolygonLimit = 8;
constexpr float kLatticeStride = 0.75f;     // of a diameter, between the particles a group is filled with
constexpr float kPressureStrength = 0.25f;  // of the overlap below the lattice stride, pushed back per step
constexpr float kPowderStrength = 0.5f;     // of the overlap below a diameter, between powder particles
constexpr float kTensileStrength = 0.2f;    // of the gap beyond the lattice stride, drawn in per step
constexpr float kViscousStrength = 1.0f;    // of the relative velocity, taken away per step at full weight
constexpr float kSpringStrength = 0.25f;    // of a spring's stretch, taken back per step at strength 1
constexpr float kElasticStrength = 0.25f;   // of the way to the rest shape, taken per step at strength 1
constexpr int32_t kColourMixShift = 2;      // a mixing pair trades a quarter of each channel's difference
constexpr float kSolidStrength = 1.0f;      // of the overlap below a diameter, between a solid group and others

// Unsigned arithmetic keeps negative cells and overflow well defined. Different cells may share a
// hash, so FindContacts compares the cell coordinates as well.
uint32_t CellHash(int32_t cx, int32_t cy) {
    return static_cast<uint32_t>(cx) * 73856093u ^ static_cast<uint32_t>(cy) * 19349663u;
}

// The angle is in radians: turning (1, 0) by pi/2 gives (0, 1).
b2Vec2 Turn(float angle, b2Vec2 v) {
    const float c = std::cos(angle), s = std::sin(angle);
    return {c * v.x - s * v.y, s * v.x + c * v.y};
}

// Channels of 100 and 200 become 125 and 175, so the sum is kept and neither leaves 0 to 255. The
// division drops the remainder, so channels less than 4 apart stay as they are.
void MixChannel(uint8_t& a, uint8_t& b) {
    const int32_t delta = (static_cast<int32_t>(b) - static_cast<int32_t>(a)) / (1 << kColourMixShift);
    a = static_cast<uint8_t>(a + delta);
    b = static_cast<uint8_t>(b - delta);
}

}  // namespace

// A limit of 0 or less means no limit; a full system returns -1. Loose particles have group -1 and
// go to the end, which leaves the groups' runs unbroken. The returned index holds until a removal
// or a join shifts the array.
int32_t CParticleSystem::Create(uint32_t flags, b2Vec2 position, b2Vec2 velocity, ParticleColour colour,
                                int32_t category) {
    if (m_maxCount > 0 && Count() >= m_maxCount) return -1;
    m_particles.push_back({flags, position, velocity, colour, category, -1, position});
    return Count() - 1;
}

// Expects m_remove to hold one mark per particle, nonzero for those to go. Survivors close up in
// their old order, which keeps the groups' runs unbroken. With five particles and marks on 1 and
// 3, remap becomes 0, -1, 1, -1, 2.
void CParticleSystem::RemoveMarked() {
    std::vector<int32_t> remap(m_particles.size(), -1);
    int32_t kept = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        if (m_remove[static_cast<size_t>(i)] != 0) continue;
        remap[static_cast<size_t>(i)] = kept;
        // A particle only moves down, so the copy does not overwrite one that is still to be read.
        if (kept != i) m_particles[static_cast<size_t>(kept)] = m_particles[static_cast<size_t>(i)];
        ++kept;
    }
    for (auto& group : m_groups) {
        if (group == nullptr) continue;
        int32_t first = -1, count = 0;
        // In the example above, a group with first 1 and count 3 keeps just old particle 2, so it
        // ends with first 1 and count 1.
        for (int32_t i = group->first; i < group->first + group->count; ++i) {
            const int32_t to = remap[static_cast<size_t>(i)];
            if (to < 0) continue;
            if (first < 0) first = to;
            ++count;
        }
        // An emptied run starts where its first particle would have been.
        if (first < 0) {
            first = 0;
            for (int32_t i = group->first - 1; i >= 0; --i) {
                if (remap[static_cast<size_t>(i)] >= 0) {
                    first = remap[static_cast<size_t>(i)] + 1;
                    break;
                }
            }
        }
        group->first = first;
        group->count = count;
    }
    size_t out = 0;
    for (const ParticleSpring& spring : m_springs) {
        const int32_t a = remap[static_cast<size_t>(spring.a)], b = remap[static_cast<size_t>(spring.b)];
        // A spring goes as soon as one of its ends is gone. The rest are packed in place, which
        // works because out never gets ahead of the spring being read.
        if (a < 0 || b < 0) continue;
        m_springs[out++] = {a, b, spring.length};
    }
    m_springs.resize(out);
    m_particles.resize(static_cast<size_t>(kept));
}

// Runs a full compaction for one particle and doesn't check the index, which Delete does. The
// assign also clears marks left by an earlier removal.
void CParticleSystem::RemoveAt(int32_t index) {
    m_remove.assign(m_particles.size(), 0);
    m_remove[static_cast<size_t>(index)] = 1;
    RemoveMarked();
}

void CParticleSystem::Delete(int32_t index) {
    if (index >= 0 && index < Count()) RemoveAt(index);
}

void CParticleSystem::SetFlags(int32_t index, uint32_t flags) {
    if (index >= 0 && index < Count()) m_particles[static_cast<size_t>(index)].flags = flags;
}

void CParticleSystem::SetCategoryFlags(int32_t category, uint32_t flags) {
    for (PhysicsParticle& p : m_particles) {
        // Category 0 stands for all particles here.
        if (category == 0 || p.category == category) p.flags = flags;
    }
}

// Replaces the pending shape and any points collected for it. No particle is made before EndGroup.
void CParticleSystem::SetGroupCircle(float radius) {
    auto circle = std::make_unique<b2CircleShape>();
    circle->m_radius = std::fabs(radius);
    m_pendingShape = std::move(circle);
    m_pendingPoints.clear();
}

void CParticleSystem::SetGroupBox(float halfWidth, float halfHeight) {
    const float scale = m_world->Scale();
    auto box = std::make_unique<b2PolygonShape>();
    // A zero half extent becomes the world scale, the length in metres of one unit of instance
    // coordinates, so the box still has an area.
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
    // Points past the eighth are dropped without a report.
    if (m_pendingPoints.size() < kGroupPolygonLimit) m_pendingPoints.push_back(point);
}

// Gives the first empty slot, so the ids of deleted groups are used again. When none is free the
// table grows from 0 to 1, 3, 6, 10 slots. The slot stays empty until the caller fills it, so a
// second call before that returns the same id.
int32_t CParticleSystem::FreeGroupSlot() {
    for (size_t i = 0; i < m_groups.size(); ++i) {
        if (m_groups[i] == nullptr) return static_cast<int32_t>(i);
    }
    const size_t first = m_groups.size();
    m_groups.resize((3 * first + 3) / 2);
    return static_cast<int32_t>(first);
}

// Returns -1 when no shape is pending or a polygon has too few points. The pending shape and
// settings are kept, so another call fills a further group from them.
int32_t CParticleSystem::EndGroup() {
    if (m_pendingShape == nullptr) return -1;
    // A box has Box2D's polygon type too; with no points listed it keeps the corners SetAsBox gave
    // it.
    if (m_pendingShape->GetType() == b2Shape::e_polygon && !m_pendingPoints.empty()) {
        // A polygon of fewer than three points has no inside to fill.
        if (!PhysicsAssert_Check(m_pendingPoints.size() >= 3, L"particle group polygon with fewer than 3 points"))
            return -1;
        static_cast<b2PolygonShape*>(m_pendingShape.get())
            ->Set(m_pendingPoints.data(), static_cast<int32>(m_pendingPoints.size()));
    }
    // The id is needed now because the particles are stamped with it as they are made; the group
    // itself enters the table at the end.
    const int32_t id = FreeGroupSlot();
    auto group = std::make_unique<ParticleGroup>();
    // New particles go to the end of the array, so the group's run starts at the present count.
    group->first = Count();
    group->groupFlags = m_pending.groupFlags;
    group->strength = m_pending.strength;
    group->position = group->restPosition = m_pending.position;
    group->angle = group->restAngle = m_pending.angle;
    const b2Transform at(m_pending.position, b2Rot(m_pending.angle));
    b2AABB box;
    m_pendingShape->ComputeAABB(&box, at, 0);
    // A radius of 1 gives a stride of 1.5. The radius must be positive, since the stride is both a
    // divisor and the step of the loops below.
    const float stride = 2.0f * m_radius * kLatticeStride;
    // The lattice is laid from the group's own position, so one shape fills alike anywhere.
    const b2Vec2 origin = m_pending.position;
    // Rounds down to a lattice line that passes through the origin: with origin 10, lower bound
    // 7.9 and stride 1.5, the offset -1.4 strides becomes -2 and the first line is at 7.
    const float startY = origin.y + std::floor((box.lowerBound.y - origin.y) / stride) * stride;
    const float startX = origin.x + std::floor((box.lowerBound.x - origin.x) / stride) * stride;
    for (float y = startY; y <= box.upperBound.y; y += stride) {
        for (float x = startX; x <= box.upperBound.x; x += stride) {
            const b2Vec2 p(x, y);
            if (!m_pendingShape->TestPoint(at, p)) continue;
            // At the limit the group stays partly filled. The break leaves one row, and later rows
            // stop at their first point inside the shape.
            if (m_maxCount > 0 && Count() >= m_maxCount) break;
            const b2Vec2 arm = p - m_pending.position;
            // The spin adds a velocity at right angles to the arm: 2 radians per second at arm (1,
            // 0) adds (0, 2).
            const b2Vec2 v = m_pending.linearVelocity + b2Cross(m_pending.angularVelocity, arm);
            // The position is stored a second time as the rest position, which springless elastic
            // and rigid groups are fitted to.
            m_particles.push_back({m_pending.flags, p, v, m_pending.colour, m_pending.category, id, p});
        }
    }
    group->count = Count() - group->first;
    // Spring particles are held to every neighbour of the group closer than a diameter.
    if ((m_pending.flags & kParticleSpring) != 0 && group->count > 1) {
        const float diameter = 2.0f * m_radius;
        // Cells are one diameter wide, so a partner closer than that lies in the same cell or one
        // of its eight neighbours.
        std::unordered_map<uint64_t, std::vector<int32_t>> cells;
        const auto key = [diameter](b2Vec2 p, int32_t dx, int32_t dy) {
            const auto cx = static_cast<int32_t>(std::floor(p.x / diameter)) + dx;
            const auto cy = static_cast<int32_t>(std::floor(p.y / diameter)) + dy;
            // Going through uint32_t keeps the sign bits of a negative y cell out of the half that
            // holds x.
            return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cy);
        };
        for (int32_t i = group->first; i < Count(); ++i) cells[key(At(i).position, 0, 0)].push_back(i);
        for (int32_t i = group->first; i < Count(); ++i) {
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    auto found = cells.find(key(At(i).position, dx, dy));
                    if (found == cells.end()) continue;
                    for (const int32_t j : found->second) {
                        const float length = b2Distance(At(i).position, At(j).position);
                        // Taking j above i records a pair once and leaves out the particle itself.
                        // At radius 1, lattice neighbours 1.5 apart are linked, while diagonal
                        // ones, about 2.12 apart, are not.
                        if (j > i && length < diameter) m_springs.push_back({i, j, length});
                    }
                }
            }
        }
    }
    m_groups[static_cast<size_t>(id)] = std::move(group);
    return id;
}

// Null for an id out of range and for an empty slot, so callers need just this one check.
const ParticleGroup* CParticleSystem::Group(int32_t id) const {
    if (id < 0 || id >= GroupCapacity()) return nullptr;
    return m_groups[static_cast<size_t>(id)].get();
}

// order must name each old index exactly once, with order[k] the particle that moves to place k.
// For {2, 0, 1} a spring between 0 and 2 becomes one between 1 and 0. The groups' runs are not
// updated here, so the caller has to recount them.
void CParticleSystem::Reorder(const std::vector<int32_t>& order) {
    std::vector<PhysicsParticle> moved;
    moved.reserve(order.size());
    std::vector<int32_t> remap(order.size());
    for (size_t k = 0; k < order.size(); ++k) {
        moved.push_back(m_particles[static_cast<size_t>(order[k])]);
        remap[static_cast<size_t>(order[k])] = static_cast<int32_t>(k);
    }
    m_particles.swap(moved);
    for (ParticleSpring& spring : m_springs) {
        spring.a = remap[static_cast<size_t>(spring.a)];
        spring.b = remap[static_cast<size_t>(spring.b)];
    }
}

// The target keeps its flags, strength, position and angle and takes over the other group's
// particles. Missing groups, or a group joined to itself, change nothing.
void CParticleSystem::JoinGroups(int32_t to, int32_t from) {
    const ParticleGroup* b = Group(from);
    if (Group(to) == nullptr || b == nullptr || to == from) return;
    ParticleGroup* a = m_groups[static_cast<size_t>(to)].get();
    // Bring the second run of particles right behind the first.
    const int32_t aEnd = a->first + a->count, bEnd = b->first + b->count;
    std::vector<int32_t> order;
    order.reserve(m_particles.size());
    const auto run = [&order](int32_t first, int32_t end) {
        for (int32_t i = first; i < end; ++i) order.push_back(i);
    };
    // Runs do not overlap, so the second lies either behind the first or before it. In the latter
    // case, with the first at 5 to 6, the second at 1 to 2 and eight particles, the order is 0, 3,
    // 4, 5, 6, 1, 2, 7.
    if (b->first >= aEnd) {
        run(0, aEnd), run(b->first, bEnd), run(aEnd, b->first), run(bEnd, Count());
    } else {
        run(0, b->first), run(bEnd, aEnd), run(b->first, bEnd), run(aEnd, Count());
    }
    Reorder(order);
    for (PhysicsParticle& p : m_particles) {
        if (p.group == from) p.group = to;
    }
    // Frees the group that b points to, so b must not be used after this.
    m_groups[static_cast<size_t>(from)].reset();
    // Recount every group's run: the reordering shifted those between the two.
    for (size_t g = 0; g < m_groups.size(); ++g) {
        if (m_groups[g] == nullptr) continue;
        int32_t first = -1, count = 0;
        for (int32_t i = 0; i < Count(); ++i) {
            // Counts by the group number stamped on the particles, which is why they are
            // renumbered before this.
            if (m_particles[static_cast<size_t>(i)].group != static_cast<int32_t>(g)) continue;
            if (first < 0) first = i;
            ++count;
        }
        m_groups[g]->first = first < 0 ? 0 : first;
        m_groups[g]->count = count;
    }
    // The joined group's rest shape is the shape it has now.
    for (int32_t i = a->first; i < a->first + a->count; ++i) {
        m_particles[static_cast<size_t>(i)].rest = m_particles[static_cast<size_t>(i)].position;
    }
    a->restPosition = a->position;
    a->restAngle = a->angle;
}

void CParticleSystem::DeleteGroup(int32_t id) {
    const ParticleGroup* group = Group(id);
    if (group == nullptr) return;
    m_remove.assign(m_particles.size(), 0);
    for (int32_t i = group->first; i < group->first + group->count; ++i) m_remove[static_cast<size_t>(i)] = 1;
    // The marks come from the group's run, so it is freed after marking; RemoveMarked then skips
    // the empty slot.
    m_groups[static_cast<size_t>(id)].reset();
    RemoveMarked();
}

void CParticleSystem::SetGroupFlags(int32_t id, uint32_t flags) {
    if (Group(id) != nullptr) m_groups[static_cast<size_t>(id)]->groupFlags = flags;
}

uint32_t CParticleSystem::GroupFlags(int32_t id) const {
    const ParticleGroup* group = Group(id);
    return group != nullptr ? group->groupFlags : 0;
}

// Density times the area of one lattice square: radius 1 and density 1 give 1.5 * 1.5 = 2.25.
float CParticleSystem::ParticleMass() const {
    const float stride = 2.0f * m_radius * kLatticeStride;
    return m_density * stride * stride;
}

// A plain average is the centre of mass because the particles all weigh the same. An empty group
// gives (0, 0) without dividing by zero.
b2Vec2 CParticleSystem::Centre(const ParticleGroup& group) const {
    b2Vec2 centre(0, 0);
    for (int32_t i = group.first; i < group.first + group.count; ++i) centre += At(i).position;
    return group.count > 0 ? (1.0f / static_cast<float>(group.count)) * centre : centre;
}

b2Vec2 CParticleSystem::RestCentre(const ParticleGroup& group) const {
    b2Vec2 centre(0, 0);
    for (int32_t i = group.first; i < group.first + group.count; ++i) centre += At(i).rest;
    return group.count > 0 ? (1.0f / static_cast<float>(group.count)) * centre : centre;
}

// The rotation that best maps the rest arms onto the present ones in the least-squares sense. A
// particle whose arm went from (1, 0) to (0, 1) adds 1 to cross and 0 to dot, giving pi/2. With
// all particles on the centre both sums are 0 and so is the angle.
float CParticleSystem::BestTurn(const ParticleGroup& group, b2Vec2 centre, b2Vec2 restCentre) const {
    float cross = 0, dot = 0;
    for (int32_t i = group.first; i < group.first + group.count; ++i) {
        const b2Vec2 r0 = At(i).rest - restCentre, r = At(i).position - centre;
        cross += b2Cross(r0, r);
        dot += b2Dot(r0, r);
    }
    return std::atan2(cross, dot);
}

double CParticleSystem::GroupValue(int32_t id, GroupReading reading) const {
    const ParticleGroup* group = Group(id);
    // Missing and empty groups read as 0, which also protects the division by the count below.
    if (group == nullptr || group->count == 0) return 0.0;
    const float m = ParticleMass();
    const b2Vec2 centre = Centre(*group);
    b2Vec2 velocity(0, 0);
    for (int32_t i = group->first; i < group->first + group->count; ++i) velocity += At(i).velocity;
    const float n = static_cast<float>(group->count);
    velocity *= 1.0f / n;
    float inertia = 0, angular = 0;
    for (int32_t i = group->first; i < group->first + group->count; ++i) {
        const b2Vec2 arm = At(i).position - centre;
        inertia += m * b2Dot(arm, arm);
        // The mean velocity is taken off first, so a group that just drifts shows no spin.
        angular += m * b2Cross(arm, At(i).velocity - velocity);
    }
    // Positions and velocities go back from metres to instance units; mass and inertia are
    // returned unscaled.
    const float inv = m_world->InverseScale();
    switch (reading) {
        case GroupReading::Mass: return m * n;
        case GroupReading::Inertia: return inertia;
        case GroupReading::CentreX: return centre.x * inv;
        case GroupReading::CentreY: return centre.y * inv;
        case GroupReading::X: return group->position.x * inv;
        case GroupReading::Y: return group->position.y * inv;
        case GroupReading::VelocityX: return velocity.x * inv;
        case GroupReading::VelocityY: return velocity.y * inv;
        // Angular momentum over inertia, in degrees per second. A single particle has no inertia
        // about itself and reads as 0.
        case GroupReading::AngularVelocity: return inertia > 0 ? angular / inertia * 180.0f / kPhysicsPi : 0.0;
        case GroupReading::Angle: return group->angle * 180.0f / kPhysicsPi;
    }
    return 0.0;
}

// Marks first and removes in one pass, because a removal inside the loop would shift the indices
// still to be tested.
int32_t CParticleSystem::DeleteInShape(const b2Shape& shape, const b2Transform& transform) {
    m_remove.assign(m_particles.size(), 0);
    int32_t destroyed = 0;
    for (int32_t i = 0; i < Count(); ++i) {
        if (!shape.TestPoint(transform, At(i).position)) continue;
        m_remove[static_cast<size_t>(i)] = 1;
        ++destroyed;
    }
    if (destroyed > 0) RemoveMarked();
    return destroyed;
}

// Rebuilds the list of pairs closer than a diameter, each once with the lower index first.
// SolvePairs relies on these indices, so no particle may be added, removed or reordered in
// between.
void CParticleSystem::FindContacts() {
    m_contacts.clear();
    const float diameter = 2.0f * m_radius;
    const size_t n = m_particles.size();
    if (n < 2 || diameter <= 0.0f) return;
    // Buckets of a power of two at least twice the particles: a counting sort by hashed cell.
    size_t buckets = 1;
    while (buckets < 2 * n) buckets <<= 1;
    // With a power of two, masking replaces the remainder: three particles get 8 buckets and mask
    // 7.
    const uint32_t mask = static_cast<uint32_t>(buckets - 1);
    m_cellX.resize(n);
    m_cellY.resize(n);
    m_bucketOf.resize(n);
    m_sorted.resize(n);
    m_bucketStart.assign(buckets + 1, 0);
    const float inverse = 1.0f / diameter;
    for (size_t i = 0; i < n; ++i) {
        m_cellX[i] = static_cast<int32_t>(std::floor(m_particles[i].position.x * inverse));
        m_cellY[i] = static_cast<int32_t>(std::floor(m_particles[i].position.y * inverse));
        m_bucketOf[i] = CellHash(m_cellX[i], m_cellY[i]) & mask;
        // Counted one place ahead so that the running sum turns counts into starts: counts of 2,
        // 0, 1 are stored as 0, 2, 0, 1 and sum to 0, 2, 2, 3.
        ++m_bucketStart[m_bucketOf[i] + 1];
    }
    for (size_t b = 0; b < buckets; ++b) m_bucketStart[b + 1] += m_bucketStart[b];
    for (size_t i = 0; i < n; ++i) m_sorted[static_cast<size_t>(m_bucketStart[m_bucketOf[i]]++)] = static_cast<int32_t>(i);
    // The fill moved each start to its bucket's end: shift them back.
    for (size_t b = buckets; b > 0; --b) m_bucketStart[b] = m_bucketStart[b - 1];
    m_bucketStart[0] = 0;
    for (size_t i = 0; i < n; ++i) {
        const PhysicsParticle& a = m_particles[i];
        for (int32_t dy = -1; dy <= 1; ++dy) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                // Cells are one diameter wide, so these nine hold the particles that can touch
                // this one.
                const int32_t cx = m_cellX[i] + dx, cy = m_cellY[i] + dy;
                const uint32_t bucket = CellHash(cx, cy) & mask;
                for (int32_t k = m_bucketStart[bucket]; k < m_bucketStart[bucket + 1]; ++k) {
                    const auto j = static_cast<size_t>(m_sorted[static_cast<size_t>(k)]);
                    // Another cell of the same bucket is not a neighbour.
                    if (j <= i || m_cellX[j] != cx || m_cellY[j] != cy) continue;
                    const b2Vec2 d = m_particles[j].position - a.position;
                    const float distance = d.Length();
                    // Two particles on the same spot have no direction between them, so they make
                    // no contact.
                    if (distance >= diameter || distance <= b2_epsilon) continue;
                    // The weight runs from nearly 1 for almost coinciding particles down to 0 at a
                    // diameter: at diameter 2 and distance 1.5 it is 0.25. The normal points from
                    // the lower index to the higher.
                    m_contacts.push_back({static_cast<int32_t>(i), static_cast<int32_t>(j), 1.0f - distance * inverse,
                                          (1.0f / distance) * d, distance});
                }
            }
        }
    }
}

// Changes velocities and colours but no positions, so the stored distances and normals hold
// throughout. A contact sees the velocities left by the ones before it.
void CParticleSystem::SolvePairs(float dt) {
    const float diameter = 2.0f * m_radius;
    const float rest = diameter * kLatticeStride;
    for (const Contact& c : m_contacts) {
        PhysicsParticle& a = m_particles[static_cast<size_t>(c.a)];
        PhysicsParticle& b = m_particles[static_cast<size_t>(c.b)];
        const bool aFixed = (a.flags & kParticleWall) != 0, bFixed = (b.flags & kParticleWall) != 0;
        const uint32_t both = a.flags & b.flags, either = a.flags | b.flags;
        // Stands before the wall test so that two wall particles mix colours as well.
        if ((both & kParticleColourMixing) != 0) {
            MixChannel(a.colour.r, b.colour.r);
            MixChannel(a.colour.g, b.colour.g);
            MixChannel(a.colour.b, b.colour.b);
            MixChannel(a.colour.a, b.colour.a);
        }
        if (aFixed && bFixed) continue;
        // The velocity change along the normal from a to b, shared by the movable ones.
        float push = 0;
        // The first rule that fits decides: a solid group comes before powder, powder before
        // lattice pressure, and pressure before tension. A positive push drives the pair apart.
        if (KeptApartBySolidGroup(a, b)) {
            // A solid group lets no other matter into it: pushed out to a whole diameter at once.
            push = kSolidStrength * (diameter - c.distance) / dt + std::max(0.0f, -b2Dot(b.velocity - a.velocity, c.normal));
        } else if ((either & kParticlePowder) != 0) {
            // At radius 1, distance 1.8 and 60 steps a second this is 0.5 * 0.2 * 60 = 6.
            push = kPowderStrength * (diameter - c.distance) / dt;
        } else if (c.distance < rest) {
            // Pressed closer than the lattice: pushed apart, and their approach stopped.
            const float closing = b2Dot(b.velocity - a.velocity, c.normal);
            // At radius 1 the lattice stride is 1.5, so a distance of 1.3 gives 0.25 * 0.2 * 60 =
            // 3, plus the approach speed if the two are still closing in.
            push = kPressureStrength * (rest - c.distance) / dt + std::max(0.0f, -closing);
        } else if ((both & kParticleTensile) != 0) {
            // Drawn in, with the pair's speed apart along the normal damped alike.
            const float closing = b2Dot(b.velocity - a.velocity, c.normal);
            // Here closing is positive while the pair parts. A gap 0.2 beyond the stride, at rest
            // and at 60 steps a second, gives -0.2 * 12 = -2.4, which draws the two together.
            push = -kTensileStrength * ((c.distance - rest) / dt + closing);
        }
        b2Vec2 dv = push * c.normal;
        // Viscosity draws the pair's velocities towards each other.
        if ((either & kParticleViscous) != 0 && (either & kParticlePowder) == 0) {
            // At full weight, with both movable, half of the difference goes to each and both end
            // at their mean velocity.
            dv -= kViscousStrength * c.weight * (b.velocity - a.velocity);
        }
        // The shares add up to 1, so the relative velocity changes by the whole of dv. A wall
        // takes none and its partner all of it; equal halves keep the momentum of two equal
        // masses.
        const float aShare = aFixed ? 0.0f : (bFixed ? 1.0f : 0.5f);
        const float bShare = bFixed ? 0.0f : (aFixed ? 1.0f : 0.5f);
        a.velocity -= aShare * dv;
        b.velocity += bShare * dv;
    }
}

bool CParticleSystem::KeptApartBySolidGroup(const PhysicsParticle& a, const PhysicsParticle& b) const {
    // Within one group the normal lattice spacing applies, or a solid group, filled at three
    // quarters of a diameter, would burst apart. Two loose particles, both with group -1, also
    // leave here.
    if (a.group == b.group) return false;
    const auto solid = [this](int32_t group) {
        return group >= 0 && static_cast<size_t>(group) < m_groups.size() && m_groups[static_cast<size_t>(group)] != nullptr &&
               (m_groups[static_cast<size_t>(group)]->groupFlags & kParticleGroupSolid) != 0;
    };
    return solid(a.group) || solid(b.group);
}

void CParticleSystem::SolveSprings(float dt) {
    for (const ParticleSpring& spring : m_springs) {
        PhysicsParticle& a = m_particles[static_cast<size_t>(spring.a)];
        PhysicsParticle& b = m_particles[static_cast<size_t>(spring.b)];
        // Flags can change after the spring was made, so both ends must still carry the spring
        // flag for it to act.
        if ((a.flags & b.flags & kParticleSpring) == 0 || a.group < 0) continue;
        const ParticleGroup* group = Group(a.group);
        const float strength = kSpringStrength * (group != nullptr ? group->strength : 1.0f);
        b2Vec2 d = b.position - a.position;
        const float distance = d.Length();
        if (distance <= b2_epsilon) continue;
        d *= 1.0f / distance;
        // Stretched, the pair is drawn together; pressed, pushed apart; the pair's speed along it is damped alike.
        const float closing = b2Dot(b.velocity - a.velocity, d);
        // At group strength 1, stretched from 1.5 to 1.7 at 60 steps a second, this is 0.25 * 12 =
        // 3 along the line; two movable ends get half each.
        const b2Vec2 dv = (strength * ((distance - spring.length) / dt + closing)) * d;
        const bool aFixed = (a.flags & kParticleWall) != 0, bFixed = (b.flags & kParticleWall) != 0;
        if (!aFixed) a.velocity += (bFixed ? 1.0f : 0.5f) * dv;
        if (!bFixed) b.velocity -= (aFixed ? 1.0f : 0.5f) * dv;
    }
}

// Needs the group's runs to be right, as it reads members by index. Rigid groups give up their
// inner motion here; the others are worked on if at least one member is elastic.
void CParticleSystem::SolveShapes(float dt) {
    for (const auto& owned : m_groups) {
        if (owned == nullptr || owned->count == 0) continue;
        const ParticleGroup& group = *owned;
        const bool rigid = (group.groupFlags & kParticleGroupRigid) != 0;
        bool elastic = false;
        for (int32_t i = group.first; i < group.first + group.count && !elastic; ++i) {
            elastic = (At(i).flags & kParticleElastic) != 0;
        }
        if (!rigid && !elastic) continue;
        const b2Vec2 centre = Centre(group), restCentre = RestCentre(group);
        // The group's momentum and spin as a rigid motion.
        b2Vec2 velocity(0, 0);
        for (int32_t i = group.first; i < group.first + group.count; ++i) velocity += At(i).velocity;
        velocity *= 1.0f / static_cast<float>(group.count);
        float inertia = 0, angular = 0;
        for (int32_t i = group.first; i < group.first + group.count; ++i) {
            const b2Vec2 arm = At(i).position - centre;
            // Mass is left out because it is equal for all members and cancels in the spin.
            inertia += b2Dot(arm, arm);
            angular += b2Cross(arm, At(i).velocity - velocity);
        }
        const float spin = inertia > 0 ? angular / inertia : 0.0f;
        if (rigid) {
            // One body: every particle moves with the whole.
            for (int32_t i = group.first; i < group.first + group.count; ++i) {
                PhysicsParticle& p = m_particles[static_cast<size_t>(i)];
                if ((p.flags & kParticleWall) == 0) p.velocity = velocity + b2Cross(spin, p.position - centre);
            }
            // Rigid takes precedence: elastic flags in such a group have no effect, and
            // SettleRigid restores the shape after the move.
            continue;
        }
        // Elastic particles are drawn towards the rest shape, carried and turned with the group, and their motion
        // apart from the group's is damped alike.
        const float turn = BestTurn(group, centre, restCentre);
        const float strength = kElasticStrength * group.strength;
        for (int32_t i = group.first; i < group.first + group.count; ++i) {
            PhysicsParticle& p = m_particles[static_cast<size_t>(i)];
            if ((p.flags & kParticleElastic) == 0 || (p.flags & kParticleWall) != 0) continue;
            // The rest arm is turned by the group's present rotation and set on its present
            // centre, so drifting or spinning as a whole meets no resistance.
            const b2Vec2 goal = centre + Turn(turn, p.rest - restCentre);
            const b2Vec2 carried = velocity + b2Cross(spin, p.position - centre);
            // At strength 0.25 and 60 steps a second, a particle 0.1 from its goal gains a speed
            // of 1.5, which covers a quarter of the way in one step.
            p.velocity += strength * ((1.0f / dt) * (goal - p.position) + (carried - p.velocity));
        }
    }
}

namespace {

// The solid fixtures whose boxes meet a particle's path.
class FixturesNear : public b2QueryCallback {
public:
    // The query compares boxes only, so the callers still test the real shape. Returning true asks
    // Box2D to go on with the next fixture.
    bool ReportFixture(b2Fixture* fixture) override {
        if (!fixture->IsSensor()) found.push_back(fixture);
        return true;
    }
    std::vector<b2Fixture*> found;
};

// Where a point inside a solid shape leaves it the shortest way: the exit point and outward normal.
bool ExitOfShape(const b2Fixture& fixture, b2Vec2 point, b2Vec2* exit, b2Vec2* normal) {
    // The outputs are written only when the result is true. Edges and chains have no inside, so
    // they return false and are left to CrossingOfEdges.
    const b2Transform& xf = fixture.GetBody()->GetTransform();
    const b2Shape* shape = fixture.GetShape();
    if (shape->GetType() == b2Shape::e_circle) {
        const auto* circle = static_cast<const b2CircleShape*>(shape);
        const b2Vec2 centre = b2Mul(xf, circle->m_p);
        // A point at the very centre has no outward direction and gets (0, -1). Otherwise, with
        // radius 1, a point 0.6 from the centre leaves along its own arm to just beyond 1.
        b2Vec2 d = point - centre;
        const float length = d.Length();
        if (length >= circle->m_radius) return false;
        *normal = length > b2_epsilon ? (1.0f / length) * d : b2Vec2(0, -1);
        *exit = centre + (circle->m_radius + b2_linearSlop) * *normal;
        return true;
    }
    if (shape->GetType() != b2Shape::e_polygon) return false;
    const auto* polygon = static_cast<const b2PolygonShape*>(shape);
    // Box2D keeps a polygon's vertices and normals in body coordinates, so the point is brought
    // there.
    const b2Vec2 local = b2MulT(xf, point);
    float best = -b2_maxFloat;
    int32_t edge = 0;
    for (int32_t i = 0; i < polygon->m_count; ++i) {
        const float separation = b2Dot(polygon->m_normals[i], local - polygon->m_vertices[i]);
        // The largest separation belongs to the nearest face: between -0.2 and -0.9 the way out is
        // through the face at -0.2.
        if (separation > best) best = separation, edge = i;
    }
    // The polygon's thin skin still counts as inside. The exit then lies past that skin by the
    // linear slop, so the next step does not start within the shape.
    if (best > polygon->m_radius) return false;
    *normal = b2Mul(xf.q, polygon->m_normals[edge]);
    *exit = point + (polygon->m_radius - best + b2_linearSlop) * *normal;
    return true;
}

// Where a path from `from` to `to` first crosses a thin shape (an edge or a chain).
bool CrossingOfEdges(const b2Fixture& fixture, b2Vec2 from, b2Vec2 to, b2Vec2* exit, b2Vec2* normal) {
    const b2Shape::Type type = fixture.GetShape()->GetType();
    if (type != b2Shape::e_edge && type != b2Shape::e_chain) return false;
    b2RayCastInput input;
    input.p1 = from;
    input.p2 = to;
    input.maxFraction = 1.0f;
    bool hit = false;
    for (int32_t child = 0; child < fixture.GetShape()->GetChildCount(); ++child) {
        b2RayCastOutput output;
        if (!fixture.RayCast(&output, input, child)) continue;
        // Shortening the ray lets later children report nothing but nearer hits, so the last hit
        // found is the first crossing on the path.
        input.maxFraction = output.fraction;
        *normal = output.normal;
        *exit = from + output.fraction * (to - from) + b2_linearSlop * output.normal;
        hit = true;
    }
    return hit;
}

}  // namespace

// Moves the particles, fixture by fixture: a correction for one fixture becomes the end point
// tested against the next. Wall particles are skipped and keep their place.
void CParticleSystem::SolveBodies(float dt) {
    const float mass = ParticleMass();
    FixturesNear query;
    for (PhysicsParticle& p : m_particles) {
        if ((p.flags & kParticleWall) != 0) continue;
        b2Vec2 next = p.position + dt * p.velocity;
        query.found.clear();
        b2AABB box;
        // The margin gives even a resting particle's box some area.
        box.lowerBound = b2Min(p.position, next) - b2Vec2(b2_linearSlop, b2_linearSlop);
        box.upperBound = b2Max(p.position, next) + b2Vec2(b2_linearSlop, b2_linearSlop);
        m_world->world->QueryAABB(&query, box);
        for (b2Fixture* fixture : query.found) {
            b2Vec2 exit, normal;
            // Solid shapes are tested at the end point, thin ones along the whole path, since a
            // particle could pass an edge within one step without ever being inside it.
            if (!ExitOfShape(*fixture, next, &exit, &normal) &&
                !CrossingOfEdges(*fixture, p.position, next, &exit, &normal)) {
                continue;
            }
            b2Body* body = fixture->GetBody();
            // The particle takes the surface's speed along the normal, and friction takes away
            // its sliding along the surface, at most the fixture's friction times that change
            // (all of it when that is enough to stop it); the body takes the opposite impulse.
            const b2Vec2 surface = body->GetLinearVelocityFromWorldPoint(exit);
            const b2Vec2 relative = p.velocity - surface;
            const float approach = b2Dot(relative, normal);
            // A particle already leaving the surface keeps its velocity and has just its position
            // corrected.
            if (approach < 0) {
                b2Vec2 dv = -approach * normal;
                const b2Vec2 sliding = relative - approach * normal;
                const float slidingSpeed = sliding.Length();
                if (slidingSpeed > b2_epsilon) {
                    // With approach -4 and friction 0.5 at most 2 is taken off: sliding at 3 drops
                    // to 1, and sliding at 1 stops.
                    const float stopped = std::min(slidingSpeed, fixture->GetFriction() * -approach);
                    dv -= (stopped / slidingSpeed) * sliding;
                }
                p.velocity += dv;
                // Static and kinematic bodies do not react to impulses. The last argument wakes a
                // sleeping body.
                if (body->GetType() == b2_dynamicBody) body->ApplyLinearImpulse(-mass * dv, exit, true);
            }
            next = exit;
        }
        p.position = next;
    }
}

// Must follow SolveBodies, which stops particles one by one and so bends a rigid group. The rest
// shape is fitted to where they ended up.
void CParticleSystem::SettleRigid() {
    for (const auto& owned : m_groups) {
        if (owned == nullptr || owned->count == 0 || (owned->groupFlags & kParticleGroupRigid) == 0) continue;
        ParticleGroup& group = *owned;
        const b2Vec2 centre = Centre(group), restCentre = RestCentre(group);
        const float turn = BestTurn(group, centre, restCentre);
        // Fitting the shape may bring particles back into a body: the whole group leaves it by the deepest of them.
        b2Vec2 out(0, 0);
        FixturesNear query;
        for (int32_t i = group.first; i < group.first + group.count; ++i) {
            PhysicsParticle& p = m_particles[static_cast<size_t>(i)];
            if ((p.flags & kParticleWall) != 0) continue;
            // Centre and turn were worked out before the loop, so overwriting positions here does
            // not disturb the fit.
            p.position = centre + Turn(turn, p.rest - restCentre);
            query.found.clear();
            b2AABB box;
            box.lowerBound = p.position - b2Vec2(b2_linearSlop, b2_linearSlop);
            box.upperBound = p.position + b2Vec2(b2_linearSlop, b2_linearSlop);
            m_world->world->QueryAABB(&query, box);
            for (b2Fixture* fixture : query.found) {
                b2Vec2 exit, normal;
                if (!ExitOfShape(*fixture, p.position, &exit, &normal)) continue;
                const b2Vec2 d = exit - p.position;
                // Keeps the longest way out found, not the sum, since one shift has to serve the
                // whole group.
                if (d.LengthSquared() > out.LengthSquared()) out = d;
            }
        }
        for (int32_t i = group.first; i < group.first + group.count; ++i) {
            PhysicsParticle& p = m_particles[static_cast<size_t>(i)];
            // The same shift for all movable particles keeps the shape just fitted.
            if ((p.flags & kParticleWall) == 0) p.position += out;
        }
        // Measured from the rest angle rather than added up step by step, so errors do not build
        // up.
        group.angle = group.restAngle + turn;
        // The group's own position need not be its centre, so it is carried from rest by the same
        // turn and shift as the particles.
        group.position = centre + out + Turn(turn, group.restPosition - restCentre);
    }
}

void CParticleSystem::Step(float dt) {
    // The solvers divide by dt, so a zero or negative step does nothing.
    if (dt <= 0.0f) return;
    bool zombies = false;
    m_remove.assign(m_particles.size(), 0);
    for (int32_t i = 0; i < Count(); ++i) {
        if ((At(i).flags & kParticleZombie) == 0) continue;
        m_remove[static_cast<size_t>(i)] = 1;
        zombies = true;
    }
    // Done before FindContacts, because removal changes the indices that contacts would hold.
    if (zombies) RemoveMarked();
    const b2Vec2 gravity = m_gravityScale * m_world->Gravity();
    // Stays between 0 and 1 for a damping of 0 or more, so damping can't reverse a velocity: 6 at
    // 60 steps a second gives 1 / 1.1, about 0.91.
    const float keep = 1.0f / (1.0f + dt * m_damping);
    for (PhysicsParticle& p : m_particles) {
        if ((p.flags & kParticleWall) != 0) continue;
        p.velocity += dt * gravity;
        p.velocity *= keep;
    }
    FindContacts();
    SolvePairs(dt);
    SolveSprings(dt);
    SolveShapes(dt);
    for (PhysicsParticle& p : m_particles) {
        // A wall particle may have been created with a velocity; clearing it keeps it out of later
        // group averages and relative speeds.
        if ((p.flags & kParticleWall) != 0) p.velocity.SetZero();
    }
    SolveBodies(dt);
    SettleRigid();
}
