// The drawer the library calls for the world's debug view: metres and library
// colours become room pixels and runner colours.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

struct CRoomPhysicsWorld;

inline constexpr uint32_t kDebugRenderShapes = 1;
inline constexpr uint32_t kDebugRenderJoints = 2;
inline constexpr uint32_t kDebugRenderComs = 4;
inline constexpr uint32_t kDebugRenderAabb = 8;
inline constexpr uint32_t kDebugRenderObb = 16;
inline constexpr uint32_t kDebugRenderCoreShapes = 32;
inline constexpr uint32_t kDebugRenderCollisionPairs = 64;

// The runner colour of a library colour (components 0..1, nearest).
uint32_t PhysicsDebug_Colour(const b2Color& colour);
// The library's drawing flags for the runner's.
uint32_t PhysicsDebug_LibraryFlags(uint32_t runnerFlags);

class CPhysicsDebugRender : public b2Draw {
public:
    explicit CPhysicsDebugRender(CRoomPhysicsWorld* world) : m_world(world) {}
    void DrawPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawSolidPolygon(const b2Vec2* vertices, int32 count, const b2Color& colour) override;
    void DrawCircle(const b2Vec2& centre, float radius, const b2Color& colour) override;
    void DrawSolidCircle(const b2Vec2& centre, float radius, const b2Vec2& axis, const b2Color& colour) override;
    void DrawSegment(const b2Vec2& p1, const b2Vec2& p2, const b2Color& colour) override;
    void DrawTransform(const b2Transform& transform) override;
    void DrawPoint(const b2Vec2& p, float size, const b2Color& colour) override;

private:
    float K() const;
    CRoomPhysicsWorld* m_world;
};
