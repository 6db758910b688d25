// Collision categories: each object that takes part in physics gets one of 32
// category bits; two objects' fixtures touch only when a Collision event links
// them (or a shared group decides). The 32-bit bits are kept here, since the
// library's own filter holds only 16.
#include "physics/PhysicsWorld.h"

#include "code/RuntimeError.h"
#include "physics/InstanceBody.h"
#include "physics/PhysicsServices.h"

#include <string>
#include <vector>

namespace {

// Walks the whole pair list on each call. A partner that appears in two pairs is returned twice,
// so the size counts pairs rather than distinct objects.
std::vector<int32_t> PartnersOf(int32_t object) {
    const PhysicsInstanceServices& s = g_PhysicsInstanceServices;
    std::vector<int32_t> partners;
    const int32_t count = s.collisionPairCount != nullptr ? s.collisionPairCount() : 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t a = -1, b = -1;
        s.collisionPair(i, &a, &b);
        // The else gives an object paired with itself one entry instead of two.
        if (a == object && b != -1) partners.push_back(b);
        else if (b == object && a != -1) partners.push_back(a);
    }
    return partners;
}

}  // namespace

bool PhysicsFilter_ShouldCollide(const PhysicsFixtureFilter& a, const PhysicsFixtureFilter& b) {
    // A shared group other than 0 decides alone, before any mask is read: positive touches,
    // negative does not.
    if (a.group == b.group && a.group != 0) return a.group > 0;
    // Both sides must agree. Category 1 with mask 2 meets category 2 with mask 1; if either mask
    // were 0, they would pass through each other.
    return (a.mask & b.category) != 0 && (b.mask & a.category) != 0;
}

bool CRunnerContactFilter::ShouldCollide(b2Fixture* fixtureA, b2Fixture* fixtureB) {
    const PhysicsFixtureFilter* a = PhysicsFixture_Filter(fixtureA);
    const PhysicsFixtureFilter* b = PhysicsFixture_Filter(fixtureB);
    // A fixture without a filter record touches nothing.
    if (a == nullptr || b == nullptr) return false;
    return PhysicsFilter_ShouldCollide(*a, *b);
}

// Climbs the parents while each has as many partners as the object itself, so a family can share
// one of the 32 bits. With counts of 2, 2 and 3 going up, the parent is the owner and the
// grandparent is not.
int32_t CRoomPhysicsWorld::FindCategoryOwner(int32_t object) const {
    const PhysicsInstanceServices& s = g_PhysicsInstanceServices;
    const size_t ownCount = PartnersOf(object).size();
    int32_t owner = object;
    for (int32_t parent = s.parentIndex(object); parent >= 0; parent = s.parentIndex(parent)) {
        if (PartnersOf(parent).size() != ownCount) break;
        owner = parent;
    }
    return owner;
}

// The search for a slot already owned must finish before a free one is taken, or an owner could
// end up with two.
int32_t CRoomPhysicsWorld::FindCategorySlot(int32_t owner) {
    for (int32_t k = 0; k < kCollisionCategoryCount; ++k) {
        if (categories[static_cast<size_t>(k)].object == owner) return k;
    }
    for (int32_t k = 0; k < kCollisionCategoryCount; ++k) {
        CollisionCategorySlot& slot = categories[static_cast<size_t>(k)];
        if (slot.object != -1) continue;
        // The slot number gives the bit: slot 5 gets category 32. The mask starts empty and is
        // filled by AssignCollisionCategory.
        slot = {owner, 1u << k, 0};
        return k;
    }
    const char* name = g_PhysicsInstanceServices.objectName(owner);
    const std::string message = std::string("Unable to assign a collision category for object ") +
                                (name != nullptr ? name : "") +
                                ".\nConsider using parenting to reduce collision overheads where possible.";
    Code_Error_Report(message.c_str(), false);
    return -1;
}

int32_t CRoomPhysicsWorld::AssignCollisionCategory(int32_t object) {
    const std::vector<int32_t> partners = PartnersOf(object);
    // Objects without partners use up no slot, and RefreshCollisionFilters skips their bodies.
    if (partners.empty()) return -1;
    const int32_t slot = FindCategorySlot(FindCategoryOwner(object));
    if (slot < 0) return -1;
    CollisionCategorySlot& own = categories[static_cast<size_t>(slot)];
    for (const int32_t partner : partners) {
        for (CollisionCategorySlot& other : categories) {
            if (other.object != partner) continue;
            // Both masks are set together because the filter test needs both directions. With
            // slots 0 and 3, the own mask gains 8 and the other gains 1.
            own.mask |= other.category;
            other.mask |= own.category;
        }
    }
    return slot;
}

// Fixture records hold copies of category and mask, so run this after slots change, or existing
// fixtures keep the old values.
void CRoomPhysicsWorld::RefreshCollisionFilters() {
    const PhysicsInstanceServices& s = g_PhysicsInstanceServices;
    for (b2Body* body = world->GetBodyList(); body != nullptr; body = body->GetNext()) {
        CLiveInstance* instance = PhysicsBody_Instance(body);
        const CInstanceBody* owned = instance != nullptr ? s.bodyOf(instance) : nullptr;
        if (owned == nullptr || owned->categorySlot < 0) continue;
        const CollisionCategorySlot& slot = categories[static_cast<size_t>(owned->categorySlot)];
        for (b2Fixture* fixture = body->GetFixtureList(); fixture != nullptr; fixture = fixture->GetNext()) {
            PhysicsFixtureFilter* record = PhysicsFixture_Filter(fixture);
            if (record == nullptr) continue;
            record->category = slot.category;
            record->mask = slot.mask;
            // Makes Box2D ask the contact filter again for contacts that already exist.
            fixture->Refilter();
        }
    }
}
