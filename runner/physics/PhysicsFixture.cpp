// Fixture templates and their registry, and binding a template to an instance.
#include "physics/PhysicsFixture.h"

#include "code/RuntimeError.h"
#include "physics/InstanceBody.h"
#include "physics/PhysicsAssert.h"
#include "physics/PhysicsServices.h"
#include "physics/PhysicsWorld.h"

#include <cmath>
#include <map>
#include <string>

namespace {

// The same number as Box2D's default b2_maxPolygonVertices, the most that b2PolygonShape::Set
// takes. AddPoint turns down a ninth polygon point; for chains this is just the starting capacity.
constexpr size_t kPolygonPointLimit = 8;

// Owns the templates. Ids rise steadily and a deleted id is not handed out again until
// PhysicsFixture_Clear restarts the count.
struct FixtureRegistry {
    std::map<int32_t, std::unique_ptr<CFixtureTemplate>> templates;
    int32_t nextId = 1;
};

FixtureRegistry& Registry() {
    static FixtureRegistry registry;
    return registry;
}

// A null name becomes an empty string, since building a std::string from a null pointer is
// undefined.
std::string ObjectNameOf(const CLiveInstance* instance) {
    const PhysicsInstanceServices& s = g_PhysicsInstanceServices;
    const char* name = s.objectName(s.objectIndex(instance));
    return name != nullptr ? name : "";
}

// The angle is in radians: (1, 0) turned by pi/2 gives (0, 1). A zero offset stays exactly zero.
b2Vec2 Rotated(float x, float y, float angle) {
    if (x == 0.0f && y == 0.0f) return {0, 0};
    const float c = std::cos(angle), s = std::sin(angle);
    return {x * c - y * s, x * s + y * c};
}

}  // namespace

CFixtureTemplate::CFixtureTemplate(int32_t templateId) : id(templateId) {}

// Circles, boxes and edges are finished in their setters, so PrepareShape lets them through
// unchanged. Clearing the points drops those of an earlier polygon, chain or edge.
void CFixtureTemplate::SetCircleShape(float radius) {
    points.clear();
    auto circle = std::make_unique<b2CircleShape>();
    circle->m_radius = radius;
    shape = std::move(circle);
    shapeKind = TemplateShape::Circle;
}

// A box without area has no mass or normals; its sides are kept to the
// library's smallest length.
static float BoxHalfExtent(float half) {
    // A mirrored size counts by its length, so -2 gives 2, while 0 falls back to b2_linearSlop.
    const float size = std::fabs(half);
    return PhysicsAssert_Check(size >= b2_linearSlop, L"box half extent of at least the linear slop") ? size
                                                                                                    : b2_linearSlop;
}

void CFixtureTemplate::SetBoxShape(float halfWidth, float halfHeight) {
    points.clear();
    auto box = std::make_unique<b2PolygonShape>();
    box->SetAsBox(BoxHalfExtent(halfWidth), BoxHalfExtent(halfHeight));
    shape = std::move(box);
    shapeKind = TemplateShape::Box;
}

void CFixtureTemplate::SetEdgeShape(float x1, float y1, float x2, float y2) {
    points.assign({b2Vec2(x1, y1), b2Vec2(x2, y2)});
    auto edge = std::make_unique<b2EdgeShape>();
    edge->SetTwoSided(points[0], points[1]);
    shape = std::move(edge);
    shapeKind = TemplateShape::Edge;
}

// Starts an empty polygon. Box2D's Set needs at least three points, so it waits for PrepareShape,
// once AddPoint has filled the list.
void CFixtureTemplate::SetPolygonShape() {
    points.clear();
    points.reserve(kPolygonPointLimit);
    shape = std::make_unique<b2PolygonShape>();
    shapeKind = TemplateShape::Polygon;
}

void CFixtureTemplate::SetChainShape(bool loop) {
    points.clear();
    points.reserve(kPolygonPointLimit);
    shape = std::make_unique<b2ChainShape>();
    shapeKind = TemplateShape::Chain;
    chainLoop = loop;
}

// False means that the kind takes no points, the polygon is full, or the outline fails
// CheckPolygon. In the last case the point has already been stored.
bool CFixtureTemplate::AddPoint(float x, float y) {
    if (shapeKind == TemplateShape::Polygon) {
        if (points.size() >= kPolygonPointLimit) return false;
        points.emplace_back(x, y);
        return CheckPolygon();
    }
    if (shapeKind == TemplateShape::Chain) {
        // Asks for half as much room again: a full 8 becomes 12, then 18.
        if (points.size() == points.capacity()) points.reserve(points.size() * 3 / 2);
        points.emplace_back(x, y);
        return true;
    }
    return false;
}

// For the edge from a to b, each other point must lie strictly on the positive side. With (0,0),
// (1,0), (1,1) the first edge gives side = 1 and passes; in the order (0,0), (1,1), (1,0) it gives
// -1 and fails. Three points in a line give 0 and fail too. Fewer than three points pass, as the
// outline is still being entered.
bool CFixtureTemplate::CheckPolygon() const {
    const size_t n = points.size();
    if (n < 3) return true;
    for (size_t i = 0; i < n; ++i) {
        const b2Vec2 a = points[i], b = points[(i + 1) % n];
        for (size_t k = 0; k < n; ++k) {
            // The edge's own ends give a side of 0 and would fail the test.
            if (k == i || k == (i + 1) % n) continue;
            const b2Vec2 p = points[k];
            const float side = (p.y - a.y) * (b.x - a.x) - (p.x - a.x) * (b.y - a.y);
            if (side <= 0.0f) {
                const std::string message = "ERROR: The polygon shape for fixture " + std::to_string(id) +
                                            " is concave or ordered anti-clockwise";
                Code_Error_Report(message.c_str(), false);
                return false;
            }
        }
    }
    return true;
}

// Runs at each binding, so one template can serve many instances. A template whose kind was never
// set also returns true; its null shape is caught by PhysicsWorld_CreateBodyFixture.
bool CFixtureTemplate::PrepareShape(const CLiveInstance* instance) {
    if (shapeKind == TemplateShape::Polygon) {
        if (points.size() <= 2) {
            const std::string message = "Too few vertices in polygon shape fixture for " + ObjectNameOf(instance);
            Code_Error_Report(message.c_str(), true);
            return false;
        }
        static_cast<b2PolygonShape*>(shape.get())->Set(points.data(), static_cast<int32>(points.size()));
        return true;
    }
    if (shapeKind == TemplateShape::Chain) {
        const size_t least = chainLoop ? 3 : 2;
        if (!PhysicsAssert_Check(points.size() >= least, L"chain shape with too few vertices")) return false;
        // CreateLoop and CreateChain demand a chain that holds no vertices yet, so a new one is
        // built for each binding and replaces the last.
        auto chain = std::make_unique<b2ChainShape>();
        const int32 count = static_cast<int32>(points.size());
        if (chainLoop) {
            chain->CreateLoop(points.data(), count);
        } else {
            // The open ends continue straight on.
            const b2Vec2 before = points[0] + (points[0] - points[1]);
            // For the open chain (0,0), (1,0), (1,1) the neighbour points are (-1,0) before and
            // (1,2) after.
            const b2Vec2 after = points[points.size() - 1] + (points[points.size() - 1] - points[points.size() - 2]);
            chain->CreateChain(points.data(), count, before, after);
        }
        shape = std::move(chain);
    }
    return true;
}

// The registry keeps ownership. The pointer stays valid while other templates come and go, until
// this one is deleted or the registry is cleared.
CFixtureTemplate* PhysicsFixture_Create() {
    FixtureRegistry& registry = Registry();
    const int32_t id = registry.nextId++;
    auto made = std::make_unique<CFixtureTemplate>(id);
    CFixtureTemplate* raw = made.get();
    registry.templates.emplace(id, std::move(made));
    return raw;
}

CFixtureTemplate* PhysicsFixture_Find(int32_t id) {
    auto found = Registry().templates.find(id);
    return found != Registry().templates.end() ? found->second.get() : nullptr;
}

// Fixtures already made from the template live on, because Box2D clones the shape in
// CreateFixture.
bool PhysicsFixture_Delete(int32_t id) { return Registry().templates.erase(id) != 0; }

void PhysicsFixture_Clear() {
    Registry().templates.clear();
    Registry().nextId = 1;
}

// Damping, body type, awake state and the offset are used just when the instance has no body yet.
// Later fixtures join the existing body and leave those settings as they are.
int32_t PhysicsWorld_CreateBodyFixture(CRoomPhysicsWorld& world, CFixtureTemplate& fixture, CLiveInstance* instance,
                                       float offsetX, float offsetY) {
    const PhysicsInstanceServices& s = g_PhysicsInstanceServices;
    if (!fixture.PrepareShape(instance)) return -1;
    if (fixture.shape == nullptr) {
        const std::string message = "No fixture shape data present for " + ObjectNameOf(instance) + "\n";
        Code_Error_Display(message.c_str(), true);
        return -1;
    }
    const int32_t slot = world.AssignCollisionCategory(s.objectIndex(instance));
    PhysicsFixtureFilter filter{0, 0, fixture.group};
    if (slot >= 0) {
        filter.category = world.CategorySlot(slot).category;
        filter.mask = world.CategorySlot(slot).mask;
    }
    b2FixtureDef definition;
    definition.shape = fixture.shape.get();
    definition.friction = fixture.friction;
    definition.restitution = fixture.restitution;
    definition.density = fixture.density;
    definition.isSensor = fixture.sensor;
    definition.filter.groupIndex = fixture.group;
    definition.userData.pointer = reinterpret_cast<uintptr_t>(world.NewFilter(filter));

    CInstanceBody* owned = s.bodyOf(instance);
    if (owned != nullptr) return owned->AddFixture(owned->body->CreateFixture(&definition));

    b2BodyDef bodyDef;
    // Density wins over the kinematic flag: density 1 with kinematic set still gives a dynamic
    // body.
    bodyDef.type = fixture.density > 0.0f ? b2_dynamicBody : fixture.kinematic ? b2_kinematicBody : b2_staticBody;
    bodyDef.linearDamping = fixture.linearDamping;
    bodyDef.angularDamping = fixture.angularDamping;
    bodyDef.allowSleep = true;
    bodyDef.awake = fixture.awake;
    bodyDef.userData.pointer = reinterpret_cast<uintptr_t>(instance);
    // Degrees become radians with the sign turned round: an image angle of 90 gives about -1.571.
    const float angle = -s.imageAngle(instance) * kPhysicsPi / 180.0f;
    const b2Vec2 offset = Rotated(offsetX, offsetY, angle);
    bodyDef.angle = angle;
    // The offset turns with the image before scaling. At (100, 50) with offset (10, 0), image
    // angle 90 and scale 0.1, the turned offset is (0, -10) and the body lands at (10, 6).
    bodyDef.position.Set((s.x(instance) - offset.x) * world.Scale(), (s.y(instance) - offset.y) * world.Scale());
    b2Body* body = world.world->CreateBody(&bodyDef);
    b2Fixture* made = body->CreateFixture(&definition);
    owned = new CInstanceBody(body, slot, offsetX, offsetY);
    owned->world = &world;
    s.setBody(instance, owned);
    const int32_t id = owned->AddFixture(made);
    world.RefreshCollisionFilters();
    return id;
}
