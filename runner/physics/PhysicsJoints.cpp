// The joint registry and the nine kinds of joints, with their numbered value
// fields. The library takes spring stiffness and damping; frequency and
// damping ratio are kept in the record and turned into those.
#include "physics/PhysicsJoints.h"

#include "physics/InstanceBody.h"
#include "physics/PhysicsWorld.h"

#include <cfloat>
#include <map>
#include <memory>
#include <vector>

namespace {

// Owns the records but not the library joints they point to, which belong to their Box2D world. An
// id is not reused before JointRegistry_Reset.
struct JointRegistryState {
    std::map<int32_t, std::unique_ptr<JointRecord>> records;
    int32_t nextId = 1;
};

JointRegistryState& Registry() {
    static JointRegistryState state;
    return state;
}

// Box2D does not wake bodies when a joint is created, so a sleeping pair would ignore the new
// joint until something else disturbed it.
void WakeBoth(CInstanceBody& a, CInstanceBody& b) {
    PhysicsObject_Wake(a);
    PhysicsObject_Wake(b);
}

// The single way a joint gets its id. Box2D picks the concrete joint from the definition's type
// field and copies what it needs, so callers may pass a local definition. Frequency and damping
// ratio are just stored here; a spring joint needs ApplyLinearSpring afterwards.
int32_t Register(CRoomPhysicsWorld& w, const b2JointDef& definition, JointKind kind, float frequency = 0,
                 float dampingRatio = 0) {
    auto record = std::make_unique<JointRecord>();
    record->world = &w;
    // Box2D does not create joints while the world is locked in a step, so this must not run from
    // its contact callbacks.
    record->joint = w.world->CreateJoint(&definition);
    record->kind = kind;
    record->frequency = frequency;
    record->dampingRatio = dampingRatio;
    record->id = Registry().nextId++;
    // Copied out before the record is moved into the map.
    const int32_t id = record->id;
    Registry().records.emplace(id, std::move(record));
    return id;
}

// Springs: frequency and damping ratio as the library's stiffness and damping.
void ApplyLinearSpring(JointRecord& r) {
    // Both stay 0 when the frequency is not positive, which for a weld means a rigid joint.
    float stiffness = 0, damping = 0;
    b2Joint* j = r.joint;
    // The result depends on the bodies' masses at this moment. With masses 2 and 2 the reduced
    // mass is 1; at frequency 1 and damping ratio 0.5 the stiffness is about 39.5 and the damping
    // about 6.28. A later change of mass does not reach the joint until this runs again.
    if (r.frequency > 0) b2LinearStiffness(stiffness, damping, r.frequency, r.dampingRatio, j->GetBodyA(), j->GetBodyB());
    if (r.kind == JointKind::Distance) {
        auto* d = static_cast<b2DistanceJoint*>(j);
        d->SetStiffness(stiffness);
        d->SetDamping(damping);
        // Without a spring the length is held rigidly.
        d->SetMinLength(r.frequency > 0 ? 0.0f : d->GetLength());
        // Box2D applies a distance spring only while the minimum length is below the maximum, so a
        // spring needs the range opened wide.
        d->SetMaxLength(r.frequency > 0 ? FLT_MAX : d->GetLength());
    } else if (r.kind == JointKind::Wheel) {
        auto* w = static_cast<b2WheelJoint*>(j);
        w->SetStiffness(stiffness);
        w->SetDamping(damping);
    } else if (r.kind == JointKind::Weld) {
        // A weld's spring works on rotation, so the linear figures are replaced by ones taken from
        // the bodies' rotational inertia.
        if (r.frequency > 0) b2AngularStiffness(stiffness, damping, r.frequency, r.dampingRatio, j->GetBodyA(), j->GetBodyB());
        auto* w = static_cast<b2WeldJoint*>(j);
        w->SetStiffness(stiffness);
        w->SetDamping(damping);
    }
}

}  // namespace

// The pointer stays valid until the joint is deleted, forgotten or the registry is reset; an
// unknown id gives null.
JointRecord* JointRegistry_Find(int32_t id) {
    auto found = Registry().records.find(id);
    return found != Registry().records.end() ? found->second.get() : nullptr;
}

// The map is ordered by id, so finding a library joint means walking through the records.
JointRecord* JointRegistry_FindByJoint(const b2Joint* joint) {
    for (auto& [id, record] : Registry().records) {
        if (record->joint == joint) return record.get();
    }
    return nullptr;
}

namespace {

// Gear joints over the given joint: the library keeps a pointer to it in them.
std::vector<int32_t> GearsOver(const b2Joint* joint) {
    std::vector<int32_t> gears;
    for (const auto& [id, record] : Registry().records) {
        // The recorded kind is what makes the cast below valid.
        if (record->kind != JointKind::Gear) continue;
        const auto* gear = static_cast<const b2GearJoint*>(record->joint);
        // Box2D's GetJoint1 and GetJoint2 are not const, hence the casts; nothing is changed
        // through them.
        if (const_cast<b2GearJoint*>(gear)->GetJoint1() == joint || const_cast<b2GearJoint*>(gear)->GetJoint2() == joint)
            gears.push_back(id);
    }
    return gears;
}

}  // namespace

// Deleting revolute joint 1 while gear 3 turns on it removes 3 first and then 1. The recursion
// goes no deeper, because PhysicsJoint_CreateGear accepts just revolute and prismatic joints. The
// world passed in must be the one that made the joint.
bool JointRegistry_Delete(CRoomPhysicsWorld* world, int32_t id) {
    auto found = Registry().records.find(id);
    if (found == Registry().records.end()) return false;
    // A gear must not outlive a joint it turns.
    for (const int32_t gear : GearsOver(found->second->joint)) JointRegistry_Delete(world, gear);
    // GearsOver returns a list of ids, so the nested deletes may erase records while the loop
    // above runs; the joint itself is then looked up afresh.
    found = Registry().records.find(id);
    // The record leaves the map first but lives to the end of the function, as DestroyJoint still
    // needs its pointer.
    std::unique_ptr<JointRecord> record = std::move(found->second);
    Registry().records.erase(found);
    // Without a world just the record goes and the library joint is left alone.
    if (world != nullptr && world->world != nullptr) world->world->DestroyJoint(record->joint);
    return true;
}

void JointRegistry_Forget(const b2Joint* joint) {
    for (auto it = Registry().records.begin(); it != Registry().records.end(); ++it) {
        if (it->second->joint != joint) continue;
        // The erased iterator can't be advanced, and a joint has one record, so the search ends
        // here.
        Registry().records.erase(it);
        return;
    }
}

// Drops the records without destroying library joints, so any that remain are no longer reachable
// by id.
void JointRegistry_Reset() {
    Registry().records.clear();
    Registry().nextId = 1;
}

// Box2D calls this when destroying a body takes its joints along. Without it the record would keep
// a pointer to freed memory.
void CRunnerDestructionListener::SayGoodbye(b2Joint* joint) { JointRegistry_Forget(joint); }
// The registry knows nothing of fixtures, so their destruction needs no bookkeeping here.
void CRunnerDestructionListener::SayGoodbye(b2Fixture*) {}

// Initialize takes world anchors and measures the length between them: (0,0) and (3,4) give 5.
// Equal minimum and maximum hold that length, and the record starts with frequency 0; setting
// field 18 later makes the joint a spring.
int32_t PhysicsJoint_CreateDistance(CRoomPhysicsWorld& w, CInstanceBody& a, CInstanceBody& b,
                                    const DistanceJointArgs& args) {
    WakeBoth(a, b);
    b2DistanceJointDef d;
    d.Initialize(a.body, b.body, args.anchorA, args.anchorB);
    d.minLength = d.length;
    d.maxLength = d.length;
    d.collideConnected = args.collide;
    return Register(w, d, JointKind::Distance);
}

int32_t PhysicsJoint_CreateRope(CRoomPhysicsWorld& w, CInstanceBody& a, CInstanceBody& b, const RopeJointArgs& args) {
    WakeBoth(a, b);
    // A rope: a distance joint that only stops the bodies from parting further.
    b2DistanceJointDef d;
    d.bodyA = a.body;
    d.bodyB = b.body;
    // Stored in each body's own coordinates, so the anchors move and turn with the bodies.
    d.localAnchorA = a.body->GetLocalPoint(args.anchorA);
    d.localAnchorB = b.body->GetLocalPoint(args.anchorB);
    d.length = args.maxLength;
    d.minLength = 0.0f;
    d.maxLength = args.maxLength;
    d.collideConnected = args.collide;
    // Registered as a rope although the library joint is a distance joint. The kind makes the
    // value functions use field 22 rather than 15, and keeps ApplyLinearSpring from touching its
    // limits.
    return Register(w, d, JointKind::Rope);
}

// The limits count from the bodies' relative angle at creation, which Initialize records as the
// reference.
int32_t PhysicsJoint_CreateRevolute(CRoomPhysicsWorld& w, CInstanceBody& a, CInstanceBody& b,
                                    const RevoluteJointArgs& args) {
    WakeBoth(a, b);
    b2RevoluteJointDef d;
    d.Initialize(a.body, b.body, args.anchor);
    d.lowerAngle = args.lower;
    d.upperAngle = args.upper;
    d.enableLimit = args.enableLimit;
    d.maxMotorTorque = args.maxMotorTorque;
    d.motorSpeed = args.motorSpeed;
    d.enableMotor = args.enableMotor;
    d.collideConnected = args.collide;
    return Register(w, d, JointKind::Revolute);
}

int32_t PhysicsJoint_CreatePrismatic(CRoomPhysicsWorld& w, CInstanceBody& a, CInstanceBody& b,
                                     const PrismaticJointArgs& args) {
    WakeBoth(a, b);
    b2PrismaticJointDef d;
    b2Vec2 axis = args.axis;
    // Normalize returns the old length: (3,4) becomes (0.6,0.8). A zero axis has no direction and
    // falls back to x.
    if (axis.Normalize() == 0.0f) axis.Set(1.0f, 0.0f);
    d.Initialize(a.body, b.body, args.anchor, axis);
    d.lowerTranslation = args.lower;
    d.upperTranslation = args.upper;
    d.enableLimit = args.enableLimit;
    d.maxMotorForce = args.maxMotorForce;
    d.motorSpeed = args.motorSpeed;
    d.enableMotor = args.enableMotor;
    d.collideConnected = args.collide;
    return Register(w, d, JointKind::Prismatic);
}

int32_t PhysicsJoint_CreatePulley(CRoomPhysicsWorld& w, CInstanceBody& a, CInstanceBody& b,
                                  const PulleyJointArgs& args) {
    WakeBoth(a, b);
    b2PulleyJointDef d;
    // Box2D requires a ratio above its epsilon, so zero and negative ratios become 1.
    const float ratio = args.ratio > b2_epsilon ? args.ratio : 1.0f;
    // The body anchors arrive in body coordinates while Initialize expects world points, hence the
    // conversion; the ground anchors are passed on as they are.
    d.Initialize(a.body, b.body, args.groundA, args.groundB, a.body->GetWorldPoint(args.localA),
                 b.body->GetWorldPoint(args.localB), ratio);
    d.collideConnected = args.collide;
    return Register(w, d, JointKind::Pulley);
}

int32_t PhysicsJoint_CreateWheel(CRoomPhysicsWorld& w, CInstanceBody& a, CInstanceBody& b, const WheelJointArgs& args) {
    WakeBoth(a, b);
    b2WheelJointDef d;
    b2Vec2 axis = args.axis;
    if (axis.Normalize() == 0.0f) axis.Set(1.0f, 0.0f);
    d.Initialize(a.body, b.body, args.anchor, axis);
    d.enableMotor = args.enableMotor;
    d.maxMotorTorque = args.maxMotorTorque;
    d.motorSpeed = args.motorSpeed;
    d.collideConnected = args.collide;
    const int32_t id = Register(w, d, JointKind::Wheel, args.frequency, args.dampingRatio);
    // Runs after Register because the stiffness is worked out from the finished joint's two
    // bodies. The id was just issued, so the lookup finds it.
    ApplyLinearSpring(*JointRegistry_Find(id));
    return id;
}

int32_t PhysicsJoint_CreateWeld(CRoomPhysicsWorld& w, CInstanceBody& a, CInstanceBody& b, const WeldJointArgs& args) {
    WakeBoth(a, b);
    b2WeldJointDef d;
    d.Initialize(a.body, b.body, args.anchor);
    // Must follow Initialize, which sets the reference angle from the bodies' current angles.
    d.referenceAngle = args.referenceAngle;
    d.collideConnected = args.collide;
    const int32_t id = Register(w, d, JointKind::Weld, args.frequency, args.dampingRatio);
    ApplyLinearSpring(*JointRegistry_Find(id));
    return id;
}

int32_t PhysicsJoint_CreateFriction(CRoomPhysicsWorld& w, CInstanceBody& a, CInstanceBody& b,
                                    const FrictionJointArgs& args) {
    WakeBoth(a, b);
    b2FrictionJointDef d;
    d.Initialize(a.body, b.body, args.anchor);
    d.maxForce = args.maxForce;
    d.maxTorque = args.maxTorque;
    d.collideConnected = args.collide;
    return Register(w, d, JointKind::Friction);
}

// Box2D keeps the first joint's coordinate plus ratio times the second's constant: at ratio 2, one
// radian on the second goes with minus two on the first. The new joint keeps pointers to both,
// which is why JointRegistry_Delete removes gears first.
int32_t PhysicsJoint_CreateGear(CRoomPhysicsWorld& w, CInstanceBody& a, CInstanceBody& b, JointRecord& first,
                                JointRecord& second, float ratio) {
    const auto geared = [](const JointRecord& r) { return r.kind == JointKind::Revolute || r.kind == JointKind::Prismatic; };
    if (!geared(first) || !geared(second)) return -1;
    WakeBoth(a, b);
    b2GearJointDef d;
    d.bodyA = a.body;
    d.bodyB = b.body;
    d.joint1 = first.joint;
    d.joint2 = second.joint;
    d.ratio = ratio;
    d.collideConnected = false;
    return Register(w, d, JointKind::Gear);
}

// Kinds without a motor have their bodies woken and are otherwise unchanged.
void Joint_EnableMotor(JointRecord& r, bool on) {
    b2Joint* j = r.joint;
    j->GetBodyA()->SetAwake(true);
    j->GetBodyB()->SetAwake(true);
    switch (r.kind) {
        case JointKind::Revolute: static_cast<b2RevoluteJoint*>(j)->EnableMotor(on); break;
        case JointKind::Prismatic: static_cast<b2PrismaticJoint*>(j)->EnableMotor(on); break;
        case JointKind::Wheel: static_cast<b2WheelJoint*>(j)->EnableMotor(on); break;
        default: break;
    }
}

namespace {

// Degrees in a radian, about 57.3: multiply to get degrees, divide to get radians.
constexpr float kDegrees = 180.0f / kPhysicsPi;

float InverseStep(const JointRecord& r) {
    return r.world != nullptr && r.world->updateSpeed > 0 ? 1.0f / static_cast<float>(r.world->updateSpeed) : 0.0f;
}

// Field numbers are shared between the kinds, and one that a kind lacks reads as 0. The limits
// come back in degrees, so pi/2 reads as 90, while the joint angle stays in radians.
double RevoluteValue(const b2RevoluteJoint* j, int32_t field, float invDt) {
    switch (field) {
        case 7: return j->GetMotorSpeed();
        case 8: return j->GetJointAngle();
        case 9: return j->GetMotorTorque(invDt);
        case 10: return j->GetMaxMotorTorque();
        case 19: return j->GetLowerLimit() * kDegrees;
        case 20: return j->GetUpperLimit() * kDegrees;
        case 21: return j->IsLimitEnabled() ? 1.0 : 0.0;
        default: return 0.0;
    }
}

double PrismaticValue(const b2PrismaticJoint* j, int32_t field, float invDt) {
    switch (field) {
        case 7: return j->GetMotorSpeed();
        case 11: return j->GetJointTranslation();
        case 12: return j->GetJointSpeed();
        case 13: return j->GetMotorForce(invDt);
        case 14: return j->GetMaxMotorForce();
        default: return 0.0;
    }
}

double WheelValue(const JointRecord& r, const b2WheelJoint* j, int32_t field, float invDt) {
    switch (field) {
        case 7: return j->GetMotorSpeed();
        case 9: return j->GetMotorTorque(invDt);
        case 10: return j->GetMaxMotorTorque();
        case 11: return j->GetJointTranslation();
        case 12: return j->GetJointLinearSpeed();
        // Read from the record, since the library joint holds just the stiffness and damping
        // worked out from these two.
        case 17: return r.dampingRatio;
        case 18: return r.frequency;
        default: return 0.0;
    }
}

// The casts rely on the kind given to Register matching the library joint; a rope is therefore
// read as a distance joint.
double KindValue(const JointRecord& r, int32_t field, float invDt) {
    const b2Joint* j = r.joint;
    switch (r.kind) {
        case JointKind::Revolute: return RevoluteValue(static_cast<const b2RevoluteJoint*>(j), field, invDt);
        case JointKind::Prismatic: return PrismaticValue(static_cast<const b2PrismaticJoint*>(j), field, invDt);
        case JointKind::Wheel: return WheelValue(r, static_cast<const b2WheelJoint*>(j), field, invDt);
        case JointKind::Distance:
            // This is the length the joint is set to, not the present distance between the
            // anchors.
            if (field == 15) return static_cast<const b2DistanceJoint*>(j)->GetLength();
            if (field == 17) return r.dampingRatio;
            if (field == 18) return r.frequency;
            return 0.0;
        case JointKind::Pulley:
            // The pulley lengths are those measured at creation.
            if (field == 15) return static_cast<const b2PulleyJoint*>(j)->GetLengthA();
            if (field == 16) return static_cast<const b2PulleyJoint*>(j)->GetLengthB();
            return 0.0;
        case JointKind::Weld:
            if (field == 8) return static_cast<const b2WeldJoint*>(j)->GetReferenceAngle();
            if (field == 17) return r.dampingRatio;
            if (field == 18) return r.frequency;
            return 0.0;
        case JointKind::Rope:
            return field == 22 ? static_cast<const b2DistanceJoint*>(j)->GetMaxLength() : 0.0;
        case JointKind::Friction:
            if (field == 23) return static_cast<const b2FrictionJoint*>(j)->GetMaxTorque();
            if (field == 24) return static_cast<const b2FrictionJoint*>(j)->GetMaxForce();
            return 0.0;
        case JointKind::Gear: return 0.0;
    }
    return 0.0;
}

}  // namespace

double Joint_GetValue(const JointRecord& r, int32_t field) {
    const b2Joint* j = r.joint;
    const float invDt = InverseStep(r);
    switch (field) {
        case 0: return j->GetAnchorA().x;
        case 1: return j->GetAnchorA().y;
        case 2: return j->GetAnchorB().x;
        case 3: return j->GetAnchorB().y;
        case 4: return j->GetReactionForce(invDt).x;
        case 5: return j->GetReactionForce(invDt).y;
        case 6: return j->GetReactionTorque(invDt);
        // Fields 0 to 6 mean the same for all kinds; 7 to 24 depend on the kind, and other numbers
        // read as 0.
        default: return field >= 7 && field <= 24 ? KindValue(r, field, invDt) : 0.0;
    }
}

namespace {

void SetRevolute(b2RevoluteJoint* j, int32_t field, float value) {
    switch (field) {
        case 7: j->SetMotorSpeed(value); break;
        case 10: j->SetMaxMotorTorque(value); break;
        // SetLimits takes both limits at once, so the other is read back and passed again. The
        // value comes in degrees: 90 is stored as about 1.571.
        case 19: j->SetLimits(value / kDegrees, j->GetUpperLimit()); break;
        case 20: j->SetLimits(j->GetLowerLimit(), value / kDegrees); break;
        // The flag travels as a number, so 1 switches the limit on and 0 switches it off.
        case 21: j->EnableLimit(value > 0.5f); break;
        default: break;
    }
}

// Frequency and damping ratio together give the library's damping, so the record is updated first
// and both figures are worked out again from it.
void SetSpring(JointRecord& r, int32_t field, float value) {
    if (field == 17) r.dampingRatio = value;
    if (field == 18) r.frequency = value;
    ApplyLinearSpring(r);
}

}  // namespace

void Joint_SetValue(JointRecord& r, int32_t field, float value) {
    // Fields 0 to 6 are anchors and reactions, which can be read but not set.
    if (field < 7 || field > 24) return;
    b2Joint* j = r.joint;
    // A sleeping body would not respond to the new motor speed.
    if (field == 7 && (r.kind == JointKind::Revolute || r.kind == JointKind::Prismatic || r.kind == JointKind::Wheel)) {
        j->GetBodyA()->SetAwake(true);
        j->GetBodyB()->SetAwake(true);
    }
    switch (r.kind) {
        case JointKind::Revolute: SetRevolute(static_cast<b2RevoluteJoint*>(j), field, value); break;
        case JointKind::Prismatic:
            if (field == 7) static_cast<b2PrismaticJoint*>(j)->SetMotorSpeed(value);
            if (field == 14) static_cast<b2PrismaticJoint*>(j)->SetMaxMotorForce(value);
            break;
        case JointKind::Wheel:
            if (field == 7) static_cast<b2WheelJoint*>(j)->SetMotorSpeed(value);
            if (field == 10) static_cast<b2WheelJoint*>(j)->SetMaxMotorTorque(value);
            if (field == 17 || field == 18) SetSpring(r, field, value);
            break;
        case JointKind::Distance:
            if (field == 15) {
                auto* d = static_cast<b2DistanceJoint*>(j);
                d->SetLength(value);
                ApplyLinearSpring(r);
            }
            if (field == 17 || field == 18) SetSpring(r, field, value);
            break;
        case JointKind::Weld:
            if (field == 17 || field == 18) SetSpring(r, field, value);
            break;
        case JointKind::Rope:
            if (field == 22) {
                auto* d = static_cast<b2DistanceJoint*>(j);
                // Length and maximum change together; the minimum is left alone, so the bodies may
                // still come closer.
                d->SetLength(value);
                d->SetMaxLength(value);
            }
            break;
        case JointKind::Friction:
            if (field == 23) static_cast<b2FrictionJoint*>(j)->SetMaxTorque(value);
            if (field == 24) static_cast<b2FrictionJoint*>(j)->SetMaxForce(value);
            break;
        // Pulleys and gears have no field that can be set.
        default: break;
    }
}
