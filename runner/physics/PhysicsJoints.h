// Joints between instance bodies, known to game code by ids that count from 1
// for the whole run; one registry keeps ids and library joints in step.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>

struct CRoomPhysicsWorld;
struct CInstanceBody;

enum class JointKind : uint8_t { Revolute, Prismatic, Distance, Pulley, Gear, Wheel, Weld, Friction, Rope };

struct JointRecord {
    CRoomPhysicsWorld* world = nullptr;
    b2Joint* joint = nullptr;
    int32_t id = 0;
    JointKind kind = JointKind::Distance;
    float frequency = 0;     // springs: the library takes stiffness and damping
    float dampingRatio = 0;
};

JointRecord* JointRegistry_Find(int32_t id);
JointRecord* JointRegistry_FindByJoint(const b2Joint* joint);
bool JointRegistry_Delete(CRoomPhysicsWorld* world, int32_t id);
// The library destroyed the joint itself: only the record goes.
void JointRegistry_Forget(const b2Joint* joint);
// Empties the registry and restarts the ids (program exit, tests).
void JointRegistry_Reset();

struct DistanceJointArgs { b2Vec2 anchorA, anchorB; bool collide; };
struct RopeJointArgs { b2Vec2 anchorA, anchorB; float maxLength; bool collide; };
struct RevoluteJointArgs {
    b2Vec2 anchor; float lower, upper; bool enableLimit; float maxMotorTorque, motorSpeed; bool enableMotor, collide;
};
struct PrismaticJointArgs {
    b2Vec2 anchor, axis; float lower, upper; bool enableLimit; float maxMotorForce, motorSpeed; bool enableMotor, collide;
};
struct PulleyJointArgs { b2Vec2 groundA, groundB, localA, localB; float ratio; bool collide; };
struct WheelJointArgs {
    b2Vec2 anchor, axis; bool enableMotor; float maxMotorTorque, motorSpeed, frequency, dampingRatio; bool collide;
};
struct WeldJointArgs { b2Vec2 anchor; float referenceAngle, frequency, dampingRatio; bool collide; };
struct FrictionJointArgs { b2Vec2 anchor; float maxForce, maxTorque; bool collide; };

// Positions in metres, angles in radians; each returns the new id.
int32_t PhysicsJoint_CreateDistance(CRoomPhysicsWorld& w, CInstanceBody& a, CInstanceBody& b, const DistanceJointArgs& args);
int32_t PhysicsJoint_CreateRope(CRoomPhysicsWorld& w, CInstanceBody& a, CInstanceBody& b, const RopeJointArgs& args);
int32_t PhysicsJoint_CreateRevolute(CRoomPhysicsWorld& w, CInstanceBody& a, CInstanceBody& b, const RevoluteJointArgs& args);
int32_t PhysicsJoint_CreatePrismatic(CRoomPhysicsWorld& w, CInstanceBody& a, CInstanceBody& b,
                                     const PrismaticJointArgs& args);
int32_t PhysicsJoint_CreatePulley(CRoomPhysicsWorld& w, CInstanceBody& a, CInstanceBody& b, const PulleyJointArgs& args);
int32_t PhysicsJoint_CreateWheel(CRoomPhysicsWorld& w, CInstanceBody& a, CInstanceBody& b, const WheelJointArgs& args);
int32_t PhysicsJoint_CreateWeld(CRoomPhysicsWorld& w, CInstanceBody& a, CInstanceBody& b, const WeldJointArgs& args);
int32_t PhysicsJoint_CreateFriction(CRoomPhysicsWorld& w, CInstanceBody& a, CInstanceBody& b,
                                    const FrictionJointArgs& args);
// -1 when either joint is not revolute or prismatic.
int32_t PhysicsJoint_CreateGear(CRoomPhysicsWorld& w, CInstanceBody& a, CInstanceBody& b, JointRecord& first,
                                JointRecord& second, float ratio);

void Joint_EnableMotor(JointRecord& record, bool on);
double Joint_GetValue(const JointRecord& record, int32_t field);
void Joint_SetValue(JointRecord& record, int32_t field, float value);
