// The instance side of physics: the fixture built from the object's physics
// shape and properties, and the requests to the room's world to make or
// replace the instance's body.
#include "world/LiveInstance.h"

#include "code/RuntimeError.h"
#include "resources/SpriteQueries.h"
#include "world/ObjectType.h"
#include "world/PhysicsLink.h"
#include "world/internal/PhysicsFixtureDef.h"
#include "world/Room.h"

#include <cmath>
#include <span>
#include <string>

namespace {

constexpr int32_t kShapeCircle = 0;
constexpr float kCircleScaleTolerance = 0.0001f;

struct FixtureOffset {
    float x = 0;
    float y = 0;
};

const char* NameOf(const CObjectType* object) { return object->name != nullptr ? object->name : ""; }

// The object's name ends the message.
void ShowMessage(const char* text, const CObjectType* object) {
    const std::string message = std::string(text) + NameOf(object) + "\n";
    Code_Error_Display(message.c_str(), false);
}

std::span<const CPhysicsPoint> PointsOf(const CObjectType* object) {
    if (object->points == nullptr || object->point_count <= 0) return {};
    return {object->points, static_cast<size_t>(object->point_count)};
}

bool CanMakeBody(const CLiveInstance* instance, const CRoomData* room) {
    const CObjectType* object = instance->object;
    return object != nullptr && object->uses_physics != 0 && Sprite_Exists(instance->sprite_index) &&
           room != nullptr && room->physicsWorld != nullptr;
}

// A circle's size follows one scale only; an image stretched unevenly keeps
// the circle at its own size.
float CircleScaleOf(const CLiveInstance* instance) {
    if (std::fabs(instance->image_xscale - instance->image_yscale) >= kCircleScaleTolerance) {
        ShowMessage("Image scale for physics object using circle collision should not vary across axes: ",
                    instance->object);
        return 1.0f;
    }
    return instance->image_xscale;
}

// Point 0 is the centre, point 1 gives the radius. False when the shape lacks
// them: no radius can be read, so no body is made.
bool FillCircle(CPhysicsFixtureDef& fixture, FixtureOffset& offset, const CLiveInstance* instance, float metresPerPixel) {
    const std::span<const CPhysicsPoint> points = PointsOf(instance->object);
    if (points.size() < 2) {
        ShowMessage("Corrupt shape data for ", instance->object);
        return false;
    }
    const float scale = CircleScaleOf(instance);
    fixture.shape = PhysicsShapeKind::Circle;
    fixture.circleRadius = points[1].x * metresPerPixel * scale;
    offset = {-points[0].x * scale, -points[0].y * scale};
    return true;
}

// A mirrored image (one negative scale) turns the winding over; taking the
// points backwards turns it back.
void FillPolygon(CPhysicsFixtureDef& fixture, const CLiveInstance* instance, float metresPerPixel) {
    const std::span<const CPhysicsPoint> points = PointsOf(instance->object);
    const float xFactor = metresPerPixel * instance->image_xscale;
    const float yFactor = metresPerPixel * instance->image_yscale;
    const bool mirrored = instance->image_xscale * instance->image_yscale < 0.0f;
    fixture.shape = PhysicsShapeKind::Polygon;
    fixture.points.reserve(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        const CPhysicsPoint& point = mirrored ? points[points.size() - 1 - i] : points[i];
        fixture.points.push_back({point.x * xFactor, point.y * yFactor});
    }
}

void CopyMaterial(CPhysicsFixtureDef& fixture, const CObjectType* object) {
    fixture.density = object->density;
    fixture.restitution = object->restitution;
    fixture.collisionGroup = object->collision_group;
    fixture.linearDamping = object->linear_damping;
    fixture.angularDamping = object->angular_damping;
    fixture.friction = object->friction;
    fixture.sensor = object->sensor != 0;
    fixture.awake = object->awake != 0;
    fixture.kinematic = object->kinematic != 0;
}

}  // namespace

void CLiveInstance::CreatePhysicsBody(CRoomData* room) {
    if (!CanMakeBody(this, room)) return;
    const float metresPerPixel = PhysicsLink_MetresPerPixel(*room->physicsWorld);
    CPhysicsFixtureDef fixture;
    FixtureOffset offset;
    if (object->shape_kind == kShapeCircle) {
        if (!FillCircle(fixture, offset, this, metresPerPixel)) return;
    } else {
        FillPolygon(fixture, this, metresPerPixel);
    }
    CopyMaterial(fixture, object);
    physics_body = PhysicsLink_CreateBody(room->physicsWorld, this, fixture, offset.x, offset.y);
}

void CLiveInstance::RebuildPhysicsBody(CRoomData* room) {
    if (physics_body != nullptr) {
        PhysicsLink_DestroyBody(physics_body);
        physics_body = nullptr;
    }
    if (object != nullptr && object->uses_physics != 0) CreatePhysicsBody(room);
}
