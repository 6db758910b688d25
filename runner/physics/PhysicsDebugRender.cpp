// The debug views: the library's whole-world drawing through our drawer, and
// one body's fixtures and joints drawn directly.
#include "physics/internal/PhysicsDebugRender.h"

#include "physics/InstanceBody.h"
#include "graphics/Primitives.h"
#include "physics/PhysicsWorld.h"

#include <cmath>

namespace {

// Red sits in the lowest byte and blue in the third, the same layout PhysicsDebug_Colour builds.
constexpr uint32_t kRed = 255;
constexpr uint32_t kBlue = 16711680;
constexpr float kAxisLength = 0.4f;  // metres
constexpr float kCrossHalf = 2.0f;   // pixels

// 0.5 gives 127.5, which rounds to 128. The mask keeps a value above 1 from spilling into the next
// channel.
uint32_t Component(float value) { return static_cast<uint32_t>(std::lround(value * 255.0f)) & 0xFFu; }

void SetColour(const b2Color& colour) { Draw_SetColour(PhysicsDebug_Colour(colour)); }

// Points come in metres, and k is the number of pixels per metre.
void Line(b2Vec2 a, b2Vec2 b, float k) { Draw_Line(a.x * k, a.y * k, b.x * k, b.y * k); }

// Passes the corners of the enclosing box: centre (2, 3), radius 1 and k 10 give (10, 20) to (30,
// 40).
void Ellipse(b2Vec2 centre, float radius, float k, bool outline) {
    Draw_Ellipse((centre.x - radius) * k, (centre.y - radius) * k, (centre.x + radius) * k, (centre.y + radius) * k,
                 outline);
}

}  // namespace

// Red 1, green 0.5 and blue 0 give 255 + 128 * 256 = 33023.
uint32_t PhysicsDebug_Colour(const b2Color& c) { return Component(c.r) | Component(c.g) << 8 | Component(c.b) << 16; }

// Translates bit by bit, so the runner's flag values need not match the library's; bits not listed
// here are dropped.
uint32_t PhysicsDebug_LibraryFlags(uint32_t runner) {
    uint32_t flags = 0;
    if ((runner & kDebugRenderShapes) != 0) flags |= b2Draw::e_shapeBit;
    if ((runner & kDebugRenderJoints) != 0) flags |= b2Draw::e_jointBit;
    if ((runner & kDebugRenderComs) != 0) flags |= b2Draw::e_centerOfMassBit;
    if ((runner & kDebugRenderAabb) != 0) flags |= b2Draw::e_aabbBit;
    if ((runner & kDebugRenderCollisionPairs) != 0) flags |= b2Draw::e_pairBit;
    return flags;
}

void CRoomPhysicsWorld::DrawDebug(uint32_t runnerFlags) {
    debugDraw->SetFlags(PhysicsDebug_LibraryFlags(runnerFlags));
    world->DebugDraw();
    // With no flags set the library draws nothing, so this view's choice does not carry over to a
    // later DebugDraw.
    debugDraw->SetFlags(0);
}

// Asked of the world on each use, so no copy of the scale can go stale.
float CPhysicsDebugRender::K() const { return m_world->InverseScale(); }

void CPhysicsDebugRender::DrawPolygon(const b2Vec2* v, int32 count, const b2Color& colour) {
    SetColour(colour);
    // The remainder closes the outline: with 4 corners, the last line runs from 3 back to 0.
    for (int32 i = 0; i < count; ++i) Line(v[i], v[(i + 1) % count], K());
}

void CPhysicsDebugRender::DrawSolidPolygon(const b2Vec2* v, int32 count, const b2Color& colour) {
    SetColour(colour);
    const float k = K();
    // A fan around corner 0: five corners give triangles 0-1-2, 0-2-3 and 0-3-4. This fills the
    // shape properly because Box2D polygons are convex. Fewer than three corners draw nothing.
    for (int32 i = 1; i + 1 < count; ++i) {
        Draw_Triangle(v[0].x * k, v[0].y * k, v[i].x * k, v[i].y * k, v[i + 1].x * k, v[i + 1].y * k, false);
    }
}

void CPhysicsDebugRender::DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) {
    SetColour(colour);
    Ellipse(centre, radius, K(), true);
}

// The axis argument is ignored, so a filled circle does not show its rotation.
void CPhysicsDebugRender::DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2&, const b2Color& colour) {
    SetColour(colour);
    Ellipse(centre, radius, K(), false);
}

void CPhysicsDebugRender::DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) {
    SetColour(colour);
    Line(p1, p2, K());
}

// The x axis is red and the y axis blue, each 0.4 metres long, so they grow with the view's scale.
void CPhysicsDebugRender::DrawTransform(const b2Transform& xf) {
    const b2Vec2 p = xf.p;
    Draw_SetColour(kRed);
    Line(p, p + kAxisLength * xf.q.GetXAxis(), K());
    Draw_SetColour(kBlue);
    Line(p, p + kAxisLength * xf.q.GetYAxis(), K());
}

// The library draws points only for its own test views; a small outline stands in.
void CPhysicsDebugRender::DrawPoint(const b2Vec2& p, float size, const b2Color& colour) {
    SetColour(colour);
    // The size is in pixels, so it is turned into metres before Ellipse multiplies it back. With a
    // scale of 0.1 and its inverse 10, size 6 becomes 0.3 metres and then a radius of 3 pixels.
    Ellipse(p, size * 0.5f * m_world->Scale(), K(), true);
}

namespace {

// Only polygons and circles are drawn; edge and chain fixtures are passed over.
void DrawFixtures(const b2Body* body, float k) {
    const b2Transform& xf = body->GetTransform();
    for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext()) {
        const b2Shape* shape = f->GetShape();
        if (shape->GetType() == b2Shape::e_polygon) {
            const auto* polygon = static_cast<const b2PolygonShape*>(shape);
            const int32 n = polygon->m_count;
            // Vertices are stored relative to the body, so b2Mul turns and moves them into the
            // world first.
            for (int32 i = 0; i < n; ++i) Line(b2Mul(xf, polygon->m_vertices[i]), b2Mul(xf, polygon->m_vertices[(i + 1) % n]), k);
        } else if (shape->GetType() == b2Shape::e_circle) {
            // At the body origin, whatever the circle's own centre.
            Ellipse(body->GetPosition(), shape->m_radius, k, true);
        }
    }
}

void Cross(b2Vec2 at, float k) {
    // Converted to pixels before the arms are added, so the cross spans 4 pixels at any scale.
    const float x = at.x * k, y = at.y * k;
    Draw_Line(x - kCrossHalf, y - kCrossHalf, x + kCrossHalf, y + kCrossHalf);
    Draw_Line(x - kCrossHalf, y + kCrossHalf, x + kCrossHalf, y - kCrossHalf);
}

// Box2D lists a joint at both of its bodies, so drawing both bodies draws it twice.
void DrawJoints(const b2Body* body, float k) {
    for (const b2JointEdge* edge = body->GetJointList(); edge != nullptr; edge = edge->next) {
        b2Joint* joint = edge->joint;
        switch (joint->GetType()) {
            case e_revoluteJoint: Cross(joint->GetAnchorA(), k); break;
            case e_prismaticJoint: Line(joint->GetAnchorA(), body->GetPosition(), k); break;
            case e_distanceJoint: Line(joint->GetAnchorA(), joint->GetAnchorB(), k); break;
            case e_pulleyJoint: {
                const auto* pulley = static_cast<const b2PulleyJoint*>(joint);
                // Shows only this body's own rope, from its anchor to its ground anchor, then the
                // line between the two ground anchors.
                const bool isA = joint->GetBodyA() == body;
                Line(isA ? pulley->GetAnchorA() : pulley->GetAnchorB(),
                     isA ? pulley->GetGroundAnchorA() : pulley->GetGroundAnchorB(), k);
                Line(pulley->GetGroundAnchorA(), pulley->GetGroundAnchorB(), k);
                break;
            }
            // Other joint kinds have no picture here.
            default: break;
        }
    }
}

}  // namespace

void PhysicsObject_DrawDebug(const CInstanceBody& body, float pixelsPerMetre) {
    // The library body is null after PhysicsObject_Destroy, while the record itself may still
    // exist.
    if (body.body == nullptr) return;
    DrawFixtures(body.body, pixelsPerMetre);
    DrawJoints(body.body, pixelsPerMetre);
}
