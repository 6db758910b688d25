// The contacts of a frame: recorded by the listener during the steps, turned
// into Collision events after them, and read by the phy_collision variables.
#include "physics/PhysicsWorld.h"

#include "core/Console.h"
#include "physics/PhysicsServices.h"

// Both arrays are filled at the same index, so a manifold and its world points stay paired. Once
// the record is full, further manifolds are dropped with a warning and the earlier ones stay.
void PhysicsContactRecord::AddManifold(const b2Manifold& manifold, const PhysicsWorldManifold& world) {
    if (manifoldCount >= kPhysicsManifoldsPerRecord) {
        g_NormalConsole->Output("WARNING: Too many manifolds in collision\n");
        return;
    }
    manifolds[manifoldCount] = manifold;
    worldManifolds[manifoldCount] = world;
    ++manifoldCount;
}

void PhysicsContactStack::Push(b2Contact* contact) {
    b2WorldManifold computed;
    // The values are copied out because Box2D updates the contact in later steps, while the events
    // run after them.
    contact->GetWorldManifold(&computed);
    const PhysicsWorldManifold world{computed.normal, {computed.points[0], computed.points[1]}};
    b2Fixture* a = contact->GetFixtureA();
    b2Fixture* b = contact->GetFixtureB();
    for (int32_t i = 0; i < m_count; ++i) {
        PhysicsContactRecord& record = m_records[static_cast<size_t>(i)];
        // The pair matches in either order, so it keeps one record however many steps report it.
        // Three steps with one report each give three manifolds in one record, and its events run
        // once.
        if ((record.fixtureA == a && record.fixtureB == b) || (record.fixtureA == b && record.fixtureB == a)) {
            record.AddManifold(*contact->GetManifold(), world);
            return;
        }
    }
    // Growing may move the records, so a pointer into them must not be kept across a Push.
    if (m_count == Capacity()) m_records.resize(m_records.size() + kContactStackGrowth);
    PhysicsContactRecord& record = m_records[static_cast<size_t>(m_count++)];
    // Slots are reused, so the count restarts at 1 and hides manifolds left from earlier use.
    record.manifoldCount = 1;
    record.fixtureA = a;
    record.fixtureB = b;
    record.manifolds[0] = *contact->GetManifold();
    record.worldManifolds[0] = world;
}

// Only the count drops. The record stays in place, readable until a later Push reuses its slot.
PhysicsContactRecord* PhysicsContactStack::Pop() {
    if (m_count == 0) return nullptr;
    return &m_records[static_cast<size_t>(--m_count)];
}

// Every record, also the one just taken off whose events are running.
void PhysicsContactStack::ForgetFixture(const b2Fixture* fixture) {
    // Stopping at the count would miss the running record, which Pop has already put beyond it.
    for (PhysicsContactRecord& record : m_records) {
        if (record.fixtureA == fixture) record.fixtureA = nullptr;
        if (record.fixtureB == fixture) record.fixtureB = nullptr;
    }
}

// Box2D gives sensor contacts no manifold points, so their events see a point count of 0.
void CRunnerContactListener::BeginContact(b2Contact* contact) {
    // Solid contacts come through PostSolve; sensors are never solved.
    if (contact->GetFixtureA()->IsSensor() || contact->GetFixtureB()->IsSensor()) m_world->contacts.Push(contact);
}

void CRunnerContactListener::PostSolve(b2Contact* contact, const b2ContactImpulse*) { m_world->contacts.Push(contact); }

// Empties the stack, newest record first, and gives each remaining pair two events, one from
// either side.
void CRoomPhysicsWorld::DispatchCollisions() {
    const PhysicsInstanceServices& s = g_PhysicsInstanceServices;
    while (PhysicsContactRecord* record = contacts.Pop()) {
        // An earlier event removed one of the fixtures.
        if (record->fixtureA == nullptr || record->fixtureB == nullptr) continue;
        CLiveInstance* a = PhysicsBody_Instance(record->fixtureA->GetBody());
        CLiveInstance* b = PhysicsBody_Instance(record->fixtureB->GetBody());
        if (a == nullptr || b == nullptr || s.performCollision == nullptr) continue;
        // Both object indices are read before the first event, which may take either instance
        // down.
        const int32_t objectA = s.objectIndex(a);
        const int32_t objectB = s.objectIndex(b);
        // The contact queries below answer only while this is set, that is, during the two events.
        currentContact = record;
        s.performCollision(a, b, objectB);
        // A's event may have removed B's fixture (or A's).
        if (record->fixtureA != nullptr && record->fixtureB != nullptr) s.performCollision(b, a, objectA);
        currentContact = nullptr;
    }
}

namespace {

// True only for the two instances of the running contact. A side whose fixture was removed no
// longer counts.
bool InContact(const PhysicsContactRecord* record, const CLiveInstance* instance) {
    if (record == nullptr) return false;
    const bool inA = record->fixtureA != nullptr && PhysicsBody_Instance(record->fixtureA->GetBody()) == instance;
    const bool inB = record->fixtureB != nullptr && PhysicsBody_Instance(record->fixtureB->GetBody()) == instance;
    return inA || inB;
}

// The manifold that holds contact point `index`, and the point's place in it.
bool LocatePoint(const PhysicsContactRecord& record, int32_t index, int32_t* manifold, int32_t* point) {
    if (index < 0) return false;
    int32_t before = 0;
    for (int32_t m = 0; m < record.manifoldCount; ++m) {
        const int32_t count = record.manifolds[m].pointCount;
        // With manifolds of 2 and 1 points, index 2 passes the first (2 < 2 fails) and lands on
        // point 0 of the second; index 3 finds nothing.
        if (index < before + count) {
            *manifold = m;
            *point = index - before;
            return true;
        }
        before += count;
    }
    return false;
}

}  // namespace

int32_t CRoomPhysicsWorld::GetContactPointCount(const CLiveInstance* instance) const {
    if (!InContact(currentContact, instance)) return 0;
    int32_t total = 0;
    for (int32_t m = 0; m < currentContact->manifoldCount; ++m) total += currentContact->manifolds[m].pointCount;
    return total;
}

bool CRoomPhysicsWorld::GetContactPoint(const CLiveInstance* instance, int32_t index, float* x, float* y) const {
    int32_t m = 0, p = 0;
    // InContact must be tested first, as it also rejects a null contact before it is dereferenced.
    // On failure x and y are left untouched.
    if (!InContact(currentContact, instance) || !LocatePoint(*currentContact, index, &m, &p)) return false;
    *x = currentContact->worldManifolds[m].points[p].x * inverseScale;
    *y = currentContact->worldManifolds[m].points[p].y * inverseScale;
    return true;
}

// The index names a contact point, but the normal belongs to its manifold, so two points of one
// manifold give the same answer. It is a direction and is not scaled to pixels.
bool CRoomPhysicsWorld::GetContactNormal(const CLiveInstance* instance, int32_t index, float* x, float* y) const {
    int32_t m = 0, p = 0;
    if (!InContact(currentContact, instance) || !LocatePoint(*currentContact, index, &m, &p)) return false;
    *x = currentContact->worldManifolds[m].normal.x;
    *y = currentContact->worldManifolds[m].normal.y;
    return true;
}
