// The physics built-ins: thin wrappers that find the current room's world, the
// self instance's body, a fixture template or a joint, turn pixels and degrees
// into metres and radians, and report what is missing.
#include "world/PhysicsFunctions.h"

#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "core/TaggedValue.h"
#include "ds/Buffer.h"
#include "ds/BufferHandles.h"
#include "ds/DsList.h"
#include "physics/InstanceBody.h"
#include "physics/PhysicsFixture.h"
#include "physics/PhysicsJoints.h"
#include "physics/PhysicsParticles.h"
#include "physics/PhysicsWorld.h"
#include "world/LiveInstance.h"
#include "world/ObjectType.h"
#include "world/Room.h"
#include "world/WorldBuiltinArgs.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using Args = CTaggedValue*;
using F = void (*)(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, Args);

// Targets below zero are keywords, not object indexes. Targets understands self and all, while
// JointInstance understands self and other.
constexpr int32_t kSelf = -1;
constexpr int32_t kOther = -2;
constexpr int32_t kAll = -3;
// Splits one number range in two: 100000 and up is an instance id, and a smaller value that is no
// keyword is looked up as an object index. So 100005 names one instance and 12 names an object.
constexpr int32_t kFirstInstanceId = 100000;
// Box2D works in radians: 90 degrees times this is about 1.5708.
constexpr float kDegToRad = kPhysicsPi / 180.0f;

constexpr const char* kNoWorld = "The current room does not have a physics world representation";
constexpr const char* kNoRoom = "No room is available to create a physics world for";
constexpr const char* kNoFixture = "The physics fixture does not exist";
constexpr const char* kNoBody = "The instance does not have an associated physics representation";
constexpr const char* kNoJoint = "A joint does not exist";
constexpr const char* kNoBindWorld = "Cannot bind a fixture if no physics world exists for the current room";
constexpr const char* kBadInstance = "  is not valid.";

void Report(const char* message) { Code_Error_Report(message, false); }
void SetReal(CTaggedValue& r, double value) { TaggedValue_SetReal(&r, value); }
int32_t Int(int32_t argc, Args a, int32_t at) { return WorldArg_Rounded(argc, a, at); }
float Num(int32_t argc, Args a, int32_t at) { return WorldArg_Float(argc, a, at); }
// True only above one half, so 0.5, 0 and negative numbers are all false.
bool Flag(int32_t argc, Args a, int32_t at) { return WorldArg_Number(argc, a, at) > 0.5; }
// Rounds first and then asks for more than zero. The joint makers read their switches this way,
// while the other built-ins here use Flag.
bool RoundedFlag(int32_t argc, Args a, int32_t at) { return Int(argc, a, at) > 0; }
uint32_t Bits(int32_t argc, Args a, int32_t at) {
    // Rounds to a whole number, halves going to the even one in the default rounding mode (2.5
    // gives 2). The step through int64_t keeps the conversion defined for negative input: -1
    // becomes 0xFFFFFFFF, all bits set.
    return static_cast<uint32_t>(static_cast<int64_t>(std::nearbyint(WorldArg_Number(argc, a, at))));
}

// Null stands for both "no room" and "a room without a world"; callers that want to tell them
// apart test Run_Room first.
CRoomPhysicsWorld* World() { return Run_Room != nullptr ? Run_Room->physicsWorld : nullptr; }

// The message can be replaced by built-ins that word the missing world differently.
CRoomPhysicsWorld* WorldOrReport(const char* message = kNoWorld) {
    CRoomPhysicsWorld* world = World();
    if (world == nullptr) Report(message);
    return world;
}

CInstanceBody* BodyOrReport(CLiveInstance* self) {
    CInstanceBody* body = self != nullptr ? self->physics_body : nullptr;
    // Both the record and the Box2D body inside it must exist. A non-null result therefore lets
    // callers use `body->body` without testing it again.
    if (body == nullptr || body->body == nullptr) {
        Report(kNoBody);
        return nullptr;
    }
    return body;
}

// The world's scale is metres per pixel. At 0.1, the pixel position (320, 240) becomes (32, 24)
// metres.
b2Vec2 Metres(CRoomPhysicsWorld& w, float x, float y) { return {x * w.Scale(), y * w.Scale()}; }

// Leaves out instances that are marked or deactivated when a target stands for a group.
bool Usable(const CLiveInstance* instance) { return instance->marked == 0 && instance->deactivated == 0; }

// The instances a target names: self, all, an id or an object's instances.
// False when an id names no instance.
bool Targets(int32_t target, CLiveInstance* self, std::vector<CLiveInstance*>& out) {
    if (target == kSelf) {
        // With no self the list stays empty and the call still succeeds, so nothing is reported as
        // invalid.
        if (self != nullptr) out.push_back(self);
    } else if (target == kAll) {
        // The walk only collects. Callers act on the copied pointers once it is over, so their
        // work does not run inside the walk of the active list.
        if (Run_Room != nullptr) Run_Room->active.ForEach([&out](CLiveInstance* i) {
            if (Usable(i)) out.push_back(i);
        });
    } else if (target >= kFirstInstanceId) {
        // A single id is the one target whose absence counts as a failure; the group targets may
        // come out empty.
        CLiveInstance* found = Instance_FindById(target);
        if (found == nullptr) return false;
        out.push_back(found);
    } else if (CObjectType* object = Object_FindByIndex(target)) {
        for (auto* node = object->tree_instances.First(); node != nullptr; node = node->next) {
            if (Usable(node->item)) out.push_back(node->item);
        }
    }
    // An object index that finds nothing also ends here with an empty list. Bind then returns -1
    // without a message.
    return true;
}

// ---- world ----

void F_WorldCreate(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (Run_Room == nullptr) return Report(kNoRoom);
    const float scale = Num(argc, a, 0);
    // A second call keeps the existing world and what is in it. Only the scale and the update
    // speed change.
    if (Run_Room->physicsWorld != nullptr) {
        Run_Room->physicsWorld->SetScale(scale);
        Run_Room->physicsWorld->updateSpeed = Run_Room->speed;
        return;
    }
    // The room's pointer is the only hold on the new world, and World() finds it there from now
    // on.
    Run_Room->physicsWorld = new CRoomPhysicsWorld(scale, Run_Room->speed);
}

void F_WorldGravity(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    // WorldOrReport would also catch a missing room, but with the message about the world. Testing
    // the room first gives the more exact one; the update speed and iteration setters do the same.
    if (Run_Room == nullptr) return Report(kNoRoom);
    if (CRoomPhysicsWorld* w = WorldOrReport()) w->SetGravity(Num(argc, a, 0), Num(argc, a, 1));
}

void F_WorldUpdateSpeed(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (Run_Room == nullptr) return Report(kNoRoom);
    if (CRoomPhysicsWorld* w = WorldOrReport()) w->updateSpeed = Int(argc, a, 0);
}

void F_WorldUpdateIterations(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (Run_Room == nullptr) return Report(kNoRoom);
    if (CRoomPhysicsWorld* w = WorldOrReport()) w->iterations = Int(argc, a, 0);
}

void F_WorldDrawDebug(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    // The argument is a set of bits, so it is read with Bits and not as a signed number.
    if (CRoomPhysicsWorld* w = WorldOrReport()) w->DrawDebug(Bits(argc, a, 0));
}

void F_PauseEnable(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (CRoomPhysicsWorld* w = WorldOrReport("physics_pause_enable() The current room does not have a physics world representation"))
        w->paused = Flag(argc, a, 0);
}

// ---- fixtures ----

CFixtureTemplate* FixtureOrReport(int32_t argc, Args a) {
    // Argument 0 is the fixture's id in each built-in that comes through here, which is why the
    // setters below read their own values from argument 1 on.
    CFixtureTemplate* fixture = PhysicsFixture_Find(Int(argc, a, 0));
    if (fixture == nullptr) Report(kNoFixture);
    return fixture;
}

void F_FixtureCreate(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t, Args) {
    // Game code receives the id and not a pointer; later calls find the template again through
    // PhysicsFixture_Find.
    SetReal(r, PhysicsFixture_Create()->id);
}

template <void (*Apply)(CFixtureTemplate&, int32_t, Args)>
void F_FixtureEdit(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    // Apply is a template argument, so each setter yields a separate function with the signature
    // the table needs, while the lookup and its error message are written once. A setter runs only
    // with a fixture that exists.
    if (CFixtureTemplate* fixture = FixtureOrReport(argc, a)) Apply(*fixture, argc, a);
}

// This takes no value and only switches the property on; its row accordingly asks for the fixture
// id alone.
void SetKinematic(CFixtureTemplate& f, int32_t, Args) { f.kinematic = true; }
void SetAwake(CFixtureTemplate& f, int32_t n, Args a) { f.awake = Flag(n, a, 1); }
void SetDensity(CFixtureTemplate& f, int32_t n, Args a) { f.density = Num(n, a, 1); }
void SetRestitution(CFixtureTemplate& f, int32_t n, Args a) { f.restitution = Num(n, a, 1); }
void SetFriction(CFixtureTemplate& f, int32_t n, Args a) { f.friction = Num(n, a, 1); }
// The group is kept in 16 bits, so values should stay within -32768 to 32767. A larger one wraps:
// 40000 would become -25536.
void SetGroup(CFixtureTemplate& f, int32_t n, Args a) { f.group = static_cast<int16_t>(Int(n, a, 1)); }
void SetSensor(CFixtureTemplate& f, int32_t n, Args a) { f.sensor = Flag(n, a, 1); }
void SetLinearDamping(CFixtureTemplate& f, int32_t n, Args a) { f.linearDamping = Num(n, a, 1); }
void SetAngularDamping(CFixtureTemplate& f, int32_t n, Args a) { f.angularDamping = Num(n, a, 1); }

// Shapes need the world's scale.
template <void (*Apply)(CFixtureTemplate&, CRoomPhysicsWorld&, int32_t, Args)>
void F_FixtureShape(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    // The fixture is looked up before the world, so when both are missing only the fixture is
    // reported.
    CFixtureTemplate* fixture = FixtureOrReport(argc, a);
    if (fixture == nullptr) return;
    // Sizes are converted with the scale the world has at this moment, and the template then holds
    // metres. A world must therefore exist before a shape is set, even though the template does
    // not belong to one.
    if (CRoomPhysicsWorld* w = WorldOrReport()) Apply(*fixture, *w, argc, a);
}

// A radius of 16 pixels at 0.1 metres per pixel is stored as 1.6.
void Circle(CFixtureTemplate& f, CRoomPhysicsWorld& w, int32_t n, Args a) { f.SetCircleShape(Num(n, a, 1) * w.Scale()); }
void Box(CFixtureTemplate& f, CRoomPhysicsWorld& w, int32_t n, Args a) {
    f.SetBoxShape(Num(n, a, 1) * w.Scale(), Num(n, a, 2) * w.Scale());
}
void Edge(CFixtureTemplate& f, CRoomPhysicsWorld& w, int32_t n, Args a) {
    // The four numbers are two end points, x before y, each scaled separately.
    f.SetEdgeShape(Num(n, a, 1) * w.Scale(), Num(n, a, 2) * w.Scale(), Num(n, a, 3) * w.Scale(), Num(n, a, 4) * w.Scale());
}
// Only selects the kind of shape. The corners follow one at a time through Point, so this has to
// be called before them.
void Polygon(CFixtureTemplate& f, CRoomPhysicsWorld&, int32_t, Args) { f.SetPolygonShape(); }
void Chain(CFixtureTemplate& f, CRoomPhysicsWorld&, int32_t n, Args a) { f.SetChainShape(Flag(n, a, 1)); }
void Point(CFixtureTemplate& f, CRoomPhysicsWorld& w, int32_t n, Args a) {
    // AddPoint gives a plain yes or no, so one message has to cover each of the listed reasons for
    // a refusal.
    if (!f.AddPoint(Num(n, a, 1) * w.Scale(), Num(n, a, 2) * w.Scale()))
        Report("The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points");
}

void Bind(CTaggedValue& r, CLiveInstance* self, int32_t argc, Args a, float ox, float oy) {
    // Set before the checks, so that each early return leaves -1 as the result.
    SetReal(r, -1);
    CFixtureTemplate* fixture = FixtureOrReport(argc, a);
    if (fixture == nullptr) return;
    CRoomPhysicsWorld* w = WorldOrReport(kNoBindWorld);
    if (w == nullptr) return;
    std::vector<CLiveInstance*> chosen;
    // Argument 1 is the target. It is resolved only after the fixture and the world have been
    // found.
    if (!Targets(Int(argc, a, 1), self, chosen)) return Report(kBadInstance);
    int32_t last = -1;
    // The same template is applied to each chosen instance. Only the value from the last one is
    // returned: for an object with three usable instances, that is the third one's. An empty
    // choice leaves -1.
    for (CLiveInstance* instance : chosen) last = PhysicsWorld_CreateBodyFixture(*w, *fixture, instance, ox, oy);
    SetReal(r, last);
}

void F_FixtureBind(CTaggedValue& r, CLiveInstance* self, CLiveInstance*, int32_t argc, Args a) { Bind(r, self, argc, a, 0, 0); }
void F_FixtureBindExt(CTaggedValue& r, CLiveInstance* self, CLiveInstance*, int32_t argc, Args a) {
    // The two offsets are handed on in the unit game code gave them; unlike shape sizes, they are
    // not scaled here.
    Bind(r, self, argc, a, Num(argc, a, 2), Num(argc, a, 3));
}

void F_FixtureDelete(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (!PhysicsFixture_Delete(Int(argc, a, 0))) Report(kNoFixture);
}

// ---- bodies ----

template <void (*Apply)(CInstanceBody&, CRoomPhysicsWorld&, int32_t, Args)>
void F_BodyWithWorld(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args a) {
    // The body is checked before the world, so Apply gets two references that are known to exist,
    // and at most one message is reported.
    CInstanceBody* body = BodyOrReport(self);
    if (body == nullptr) return;
    if (CRoomPhysicsWorld* w = WorldOrReport()) Apply(*body, *w, argc, a);
}

void Force(CInstanceBody& b, CRoomPhysicsWorld& w, int32_t n, Args a) {
    // Only the point of attack is a position and gets scaled; the force itself is passed as given.
    // At scale 0.1 the arguments (320, 240, 0, 50) put a force of (0, 50) at (32, 24) metres.
    PhysicsObject_ApplyForce(b, Metres(w, Num(n, a, 0), Num(n, a, 1)), {Num(n, a, 2), Num(n, a, 3)});
}
void Impulse(CInstanceBody& b, CRoomPhysicsWorld& w, int32_t n, Args a) {
    PhysicsObject_ApplyImpulse(b, Metres(w, Num(n, a, 0), Num(n, a, 1)), {Num(n, a, 2), Num(n, a, 3)});
}
void LocalForce(CInstanceBody& b, CRoomPhysicsWorld& w, int32_t n, Args a) {
    // The point is scaled just as for the world versions. The two local built-ins differ from them
    // only in the function they call.
    PhysicsObject_ApplyLocalForce(b, Metres(w, Num(n, a, 0), Num(n, a, 1)), {Num(n, a, 2), Num(n, a, 3)});
}
void LocalImpulse(CInstanceBody& b, CRoomPhysicsWorld& w, int32_t n, Args a) {
    PhysicsObject_ApplyLocalImpulse(b, Metres(w, Num(n, a, 0), Num(n, a, 1)), {Num(n, a, 2), Num(n, a, 3)});
}
// The world goes unused, but coming through F_BodyWithWorld means that a room without one gets a
// report and no impulse.
void AngularImpulse(CInstanceBody& b, CRoomPhysicsWorld&, int32_t n, Args a) { PhysicsObject_ApplyAngularImpulse(b, Num(n, a, 0)); }
void MassProperties(CInstanceBody& b, CRoomPhysicsWorld& w, int32_t n, Args a) {
    // Arguments 1 and 2 are the centre of mass in pixels and are scaled. The mass (0) and the
    // inertia (3) are not lengths and go through unchanged.
    PhysicsObject_SetMassData(b, Num(n, a, 0), Num(n, a, 1) * w.Scale(), Num(n, a, 2) * w.Scale(), Num(n, a, 3));
}
// Drawing goes the other way, from metres back to pixels, hence the inverse scale.
void DrawDebug(CInstanceBody& b, CRoomPhysicsWorld& w, int32_t, Args) { PhysicsObject_DrawDebug(b, w.InverseScale()); }

void F_ApplyTorque(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args a) {
    // A torque has no position to convert, so no world is asked for.
    if (CInstanceBody* body = BodyOrReport(self)) PhysicsObject_ApplyTorque(*body, Num(argc, a, 0));
}

void F_DrawDebug(CTaggedValue&, CLiveInstance* self, CLiveInstance*, int32_t argc, Args a) {
    // An instance without a body draws nothing and says nothing.
    if (self == nullptr || self->physics_body == nullptr) return;
    // F_BodyWithWorld has the signature of a built-in and wants a result to write to; this one is
    // thrown away.
    CTaggedValue unused = TaggedValue_Real(0);
    F_BodyWithWorld<&DrawDebug>(unused, self, nullptr, argc, a);
}

template <FixtureMaterial Which>
void F_GetMaterial(CTaggedValue& r, CLiveInstance* self, CLiveInstance*, int32_t argc, Args a) {
    // Stays the answer when self has no body.
    SetReal(r, -1);
    if (CInstanceBody* body = BodyOrReport(self)) SetReal(r, PhysicsObject_GetMaterial(*body, Int(argc, a, 0), Which));
}

template <FixtureMaterial Which>
void F_SetMaterial(CTaggedValue& r, CLiveInstance* self, CLiveInstance*, int32_t argc, Args a) {
    SetReal(r, 0);
    // Argument 0 selects the fixture and argument 1 is the new value. The result is 0 whether or
    // not the value could be set.
    if (CInstanceBody* body = BodyOrReport(self)) PhysicsObject_SetMaterial(*body, Int(argc, a, 0), Which, Num(argc, a, 1));
}

void F_TestOverlap(CTaggedValue& r, CLiveInstance* self, CLiveInstance*, int32_t argc, Args a) {
    SetReal(r, 0);
    CInstanceBody* body = BodyOrReport(self);
    if (body == nullptr) return;
    CRoomPhysicsWorld* w = WorldOrReport();
    if (w == nullptr) return;
    const b2Vec2 at = Metres(*w, Num(argc, a, 0), Num(argc, a, 1));
    // The test position and angle are converted once, before the loop, as they are the same for
    // each candidate. An angle of 180 becomes about 3.1416.
    const float angle = Num(argc, a, 2) * kDegToRad;
    std::vector<CLiveInstance*> chosen;
    if (!Targets(Int(argc, a, 3), self, chosen)) return Report("physics_test_overlap:   is not valid.");
    for (CLiveInstance* other : chosen) {
        // One overlap is enough, so the search stops at the first hit. If none is found, the 0 set
        // at the top remains.
        if (PhysicsWorld_TestOverlap(body, other->physics_body, at.x, at.y, angle)) return SetReal(r, 1);
    }
}

void F_RemoveFixture(CTaggedValue& r, CLiveInstance* self, CLiveInstance*, int32_t argc, Args a) {
    SetReal(r, -1);
    // The world itself is not used below; only its presence is required.
    if (WorldOrReport(kNoBindWorld) == nullptr) return;
    std::vector<CLiveInstance*> chosen;
    if (!Targets(Int(argc, a, 0), self, chosen)) return Report(kBadInstance);
    for (CLiveInstance* instance : chosen) {
        // Instances without a body are passed over and do not touch the result, so -1 at the end
        // means that no chosen instance had one.
        if (instance->physics_body == nullptr) continue;
        // Each instance overwrites the result of the one before. If the first removes its fixture
        // and the second has none to remove, the answer is 0.
        SetReal(r, instance->physics_body->RemoveFixture(Int(argc, a, 1)) ? 1 : 0);
    }
}

// ---- joints ----

// The instance an argument names: self, other, an id, or an object's first instance.
CLiveInstance* JointInstance(int32_t value, CLiveInstance* self, CLiveInstance* other) {
    // Unlike Targets this has to settle on one instance, because a joint has exactly two ends.
    // Null means that nothing was found, and FindParties turns that into the error.
    if (value == kSelf) return self;
    if (value == kOther) return other;
    if (value >= kFirstInstanceId) return Instance_FindById(value);
    CObjectType* object = Object_FindByIndex(value);
    if (object == nullptr) return nullptr;
    auto* node = object->tree_instances.First();
    return node != nullptr ? node->item : nullptr;
}

// What a joint maker works on. Once FindParties has returned true no member is null, and the
// makers use all three without testing them.
struct JointParties {
    CRoomPhysicsWorld* world;
    CInstanceBody* a;
    CInstanceBody* b;
};

bool FindParties(const char* name, CLiveInstance* self, CLiveInstance* other, int32_t argc, Args a, JointParties& out) {
    CLiveInstance* parties[2] = {};
    // Arguments 0 and 1 name the two ends. The first that cannot be found ends the call with its
    // number in the message, as in "Unable to find instance: 12".
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t value = Int(argc, a, i);
        parties[i] = JointInstance(value, self, other);
        if (parties[i] == nullptr) {
            Report(("Unable to find instance: " + std::to_string(value)).c_str());
            return false;
        }
    }
    out = {World(), parties[0]->physics_body, parties[1]->physics_body};
    if (out.a == nullptr || out.b == nullptr) {
        // When a body is missing, the world decides the message: without a world that is what gets
        // reported, and otherwise the text names the built-in.
        if (out.world != nullptr) Report((std::string(name) + ": An instance does not have an associated physics representation").c_str());
        else Report(kNoWorld);
        return false;
    }
    if (out.world == nullptr) {
        Report(kNoWorld);
        return false;
    }
    return true;
}

template <int32_t (*Make)(JointParties&, int32_t, Args)>
void F_JointCreate(CTaggedValue& r, CLiveInstance* self, CLiveInstance* other, int32_t argc, Args a, const char* name) {
    // Stays the result when an end cannot be found, so game code can tell a failed call from a
    // joint id.
    SetReal(r, -1);
    JointParties p{};
    if (FindParties(name, self, other, argc, a, p)) SetReal(r, Make(p, argc, a));
}

// F_JointCreate takes the built-in's name as an extra parameter and so does not fit the function
// table. This wraps it in a function that does, using the parameter names that RUNNER_BUILTIN
// supplies.
#define PHYSICS_JOINT_BUILTIN(fn, make, name) \
    RUNNER_BUILTIN(fn) { F_JointCreate<&make>(result, self, other, argc, args, name); }

// Reads a pair of arguments as a point: `at` is x and `at + 1` is y, so M(p, n, a, 4) uses
// arguments 4 and 5.
b2Vec2 M(JointParties& p, int32_t n, Args a, int32_t at) { return Metres(*p.world, Num(n, a, at), Num(n, a, at + 1)); }

int32_t MakeDistance(JointParties& p, int32_t n, Args a) {
    // Arguments 0 and 1 were used by FindParties, so the makers start at 2. Here two points take 2
    // to 5 and the switch is 6, seven arguments in all.
    return PhysicsJoint_CreateDistance(*p.world, *p.a, *p.b, {M(p, n, a, 2), M(p, n, a, 4), RoundedFlag(n, a, 6)});
}
int32_t MakeRope(JointParties& p, int32_t n, Args a) {
    // Argument 6 is a length in pixels and is scaled like the points.
    return PhysicsJoint_CreateRope(*p.world, *p.a, *p.b,
                                   {M(p, n, a, 2), M(p, n, a, 4), Num(n, a, 6) * p.world->Scale(), RoundedFlag(n, a, 7)});
}
int32_t MakeRevolute(JointParties& p, int32_t n, Args a) {
    // Arguments 4 and 5 are angles in degrees, so -45 and 45 become about -0.785 and 0.785.
    // Arguments 7 and 8 are passed on unchanged.
    return PhysicsJoint_CreateRevolute(*p.world, *p.a, *p.b,
                                       {M(p, n, a, 2), Num(n, a, 4) * kDegToRad, Num(n, a, 5) * kDegToRad,
                                        RoundedFlag(n, a, 6), Num(n, a, 7), Num(n, a, 8), RoundedFlag(n, a, 9),
                                        RoundedFlag(n, a, 10)});
}
int32_t MakePrismatic(JointParties& p, int32_t n, Args a) {
    // Arguments 6 and 7 are distances here, not angles as in the revolute joint, so they take the
    // world's scale.
    const float s = p.world->Scale();
    return PhysicsJoint_CreatePrismatic(*p.world, *p.a, *p.b,
                                        {M(p, n, a, 2), M(p, n, a, 4), Num(n, a, 6) * s, Num(n, a, 7) * s,
                                         RoundedFlag(n, a, 8), Num(n, a, 9), Num(n, a, 10), RoundedFlag(n, a, 11),
                                         RoundedFlag(n, a, 12)});
}
int32_t MakePulley(JointParties& p, int32_t n, Args a) {
    return PhysicsJoint_CreatePulley(*p.world, *p.a, *p.b,
                                     {M(p, n, a, 2), M(p, n, a, 4), {Num(n, a, 6), Num(n, a, 7)},
                                      {Num(n, a, 8), Num(n, a, 9)}, Num(n, a, 10), RoundedFlag(n, a, 11)});
}
int32_t MakeWheel(JointParties& p, int32_t n, Args a) {
    // Only the two points are scaled; the numbers in 7 to 10 go through as given.
    return PhysicsJoint_CreateWheel(*p.world, *p.a, *p.b,
                                    {M(p, n, a, 2), M(p, n, a, 4), RoundedFlag(n, a, 6), Num(n, a, 7), Num(n, a, 8),
                                     Num(n, a, 9), Num(n, a, 10), RoundedFlag(n, a, 11)});
}
int32_t MakeWeld(JointParties& p, int32_t n, Args a) {
    // The angle is negated as well as converted: 90 degrees becomes about -1.5708. The revolute
    // joint's angles keep their sign, so the two cannot share a conversion.
    return PhysicsJoint_CreateWeld(*p.world, *p.a, *p.b,
                                   {M(p, n, a, 2), -Num(n, a, 4) * kDegToRad, Num(n, a, 5), Num(n, a, 6), RoundedFlag(n, a, 7)});
}
int32_t MakeFriction(JointParties& p, int32_t n, Args a) {
    return PhysicsJoint_CreateFriction(*p.world, *p.a, *p.b, {M(p, n, a, 2), Num(n, a, 4), Num(n, a, 5), RoundedFlag(n, a, 6)});
}
int32_t MakeGear(JointParties& p, int32_t n, Args a) {
    // A gear ties together two joints that exist already, named by their ids in arguments 2 and 3.
    // Both are looked up before anything is made, so a bad id creates nothing and gives -1.
    JointRecord* first = JointRegistry_Find(Int(n, a, 2));
    JointRecord* second = JointRegistry_Find(Int(n, a, 3));
    if (first == nullptr || second == nullptr) {
        Report(kNoJoint);
        return -1;
    }
    return PhysicsJoint_CreateGear(*p.world, *p.a, *p.b, *first, *second, Num(n, a, 4));
}

PHYSICS_JOINT_BUILTIN(F_JointDistance, MakeDistance, "physics_joint_distance_create")
PHYSICS_JOINT_BUILTIN(F_JointRope, MakeRope, "physics_rope_distance_create")
PHYSICS_JOINT_BUILTIN(F_JointRevolute, MakeRevolute, "physics_joint_revolute_create")
PHYSICS_JOINT_BUILTIN(F_JointPrismatic, MakePrismatic, "physics_joint_prismatic_create")
PHYSICS_JOINT_BUILTIN(F_JointPulley, MakePulley, "physics_joint_pulley_create")
PHYSICS_JOINT_BUILTIN(F_JointWheel, MakeWheel, "physics_joint_wheel_create")
PHYSICS_JOINT_BUILTIN(F_JointGear, MakeGear, "physics_joint_gear_create")
PHYSICS_JOINT_BUILTIN(F_JointWeld, MakeWeld, "physics_joint_weld_create")
PHYSICS_JOINT_BUILTIN(F_JointFriction, MakeFriction, "physics_joint_friction_create")
#undef PHYSICS_JOINT_BUILTIN

JointRecord* JointOrReport(int32_t argc, Args a) {
    // Argument 0 is the joint's id for the built-ins that use this.
    JointRecord* record = JointRegistry_Find(Int(argc, a, 0));
    if (record == nullptr) Report(kNoJoint);
    return record;
}

void F_JointEnableMotor(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (JointRecord* j = JointOrReport(argc, a)) Joint_EnableMotor(*j, Flag(argc, a, 1));
}
void F_JointGetValue(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    if (JointRecord* j = JointOrReport(argc, a)) SetReal(r, Joint_GetValue(*j, Int(argc, a, 1)));
}
void F_JointSetValue(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    // The number is passed on without scaling or a change from degrees, whichever value argument 1
    // selects.
    if (JointRecord* j = JointOrReport(argc, a)) Joint_SetValue(*j, Int(argc, a, 1), Num(argc, a, 2));
}
void F_JointDelete(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    // The registry needs the world to take the joint out of, so a missing world is reported here.
    // An unknown id gets no message from this wrapper.
    if (CRoomPhysicsWorld* w = WorldOrReport()) JointRegistry_Delete(w, Int(argc, a, 0));
}

}  // namespace

void RegisterPhysicsFunctions() {
    // Each row holds the name, the function and the number of arguments. The number must cover the
    // highest argument the function reads: the revolute maker reads up to 10, so its row says 11.
    // Static storage keeps the rows alive after this call.
    static constexpr BuiltinRow kRows[] = {
        {"physics_world_create", F_WorldCreate, 1},
        {"physics_world_gravity", F_WorldGravity, 2},
        {"physics_world_update_speed", F_WorldUpdateSpeed, 1},
        {"physics_world_update_iterations", F_WorldUpdateIterations, 1},
        {"physics_world_draw_debug", F_WorldDrawDebug, 1},
        {"physics_pause_enable", F_PauseEnable, 1},
        {"physics_fixture_create", F_FixtureCreate, 0},
        {"physics_fixture_set_kinematic", F_FixtureEdit<&SetKinematic>, 1},
        {"physics_fixture_set_awake", F_FixtureEdit<&SetAwake>, 2},
        {"physics_fixture_set_density", F_FixtureEdit<&SetDensity>, 2},
        {"physics_fixture_set_restitution", F_FixtureEdit<&SetRestitution>, 2},
        {"physics_fixture_set_friction", F_FixtureEdit<&SetFriction>, 2},
        {"physics_fixture_set_collision_group", F_FixtureEdit<&SetGroup>, 2},
        {"physics_fixture_set_sensor", F_FixtureEdit<&SetSensor>, 2},
        {"physics_fixture_set_linear_damping", F_FixtureEdit<&SetLinearDamping>, 2},
        {"physics_fixture_set_angular_damping", F_FixtureEdit<&SetAngularDamping>, 2},
        {"physics_fixture_set_circle_shape", F_FixtureShape<&Circle>, 2},
        {"physics_fixture_set_box_shape", F_FixtureShape<&Box>, 3},
        {"physics_fixture_set_edge_shape", F_FixtureShape<&Edge>, 5},
        {"physics_fixture_set_polygon_shape", F_FixtureShape<&Polygon>, 1},
        {"physics_fixture_set_chain_shape", F_FixtureShape<&Chain>, 2},
        {"physics_fixture_add_point", F_FixtureShape<&Point>, 3},
        {"physics_fixture_bind", F_FixtureBind, 2},
        {"physics_fixture_bind_ext", F_FixtureBindExt, 4},
        {"physics_fixture_delete", F_FixtureDelete, 1},
        {"physics_apply_force", F_BodyWithWorld<&Force>, 4},
        {"physics_apply_impulse", F_BodyWithWorld<&Impulse>, 4},
        {"physics_apply_angular_impulse", F_BodyWithWorld<&AngularImpulse>, 1},
        {"physics_apply_local_force", F_BodyWithWorld<&LocalForce>, 4},
        {"physics_apply_local_impulse", F_BodyWithWorld<&LocalImpulse>, 4},
        {"physics_apply_torque", F_ApplyTorque, 1},
        {"physics_mass_properties", F_BodyWithWorld<&MassProperties>, 4},
        {"physics_draw_debug", F_DrawDebug, 0},
        {"physics_test_overlap", F_TestOverlap, 4},
        {"physics_remove_fixture", F_RemoveFixture, 2},
        {"physics_get_friction", F_GetMaterial<FixtureMaterial::Friction>, 1},
        {"physics_get_density", F_GetMaterial<FixtureMaterial::Density>, 1},
        {"physics_get_restitution", F_GetMaterial<FixtureMaterial::Restitution>, 1},
        {"physics_set_friction", F_SetMaterial<FixtureMaterial::Friction>, 2},
        {"physics_set_density", F_SetMaterial<FixtureMaterial::Density>, 2},
        {"physics_set_restitution", F_SetMaterial<FixtureMaterial::Restitution>, 2},
        {"physics_joint_distance_create", F_JointDistance, 7},
        {"physics_joint_rope_create", F_JointRope, 8},
        {"physics_joint_revolute_create", F_JointRevolute, 11},
        {"physics_joint_prismatic_create", F_JointPrismatic, 13},
        {"physics_joint_pulley_create", F_JointPulley, 12},
        {"physics_joint_wheel_create", F_JointWheel, 12},
        {"physics_joint_gear_create", F_JointGear, 5},
        {"physics_joint_weld_create", F_JointWeld, 8},
        {"physics_joint_friction_create", F_JointFriction, 7},
        {"physics_joint_enable_motor", F_JointEnableMotor, 2},
        {"physics_joint_get_value", F_JointGetValue, 2},
        {"physics_joint_set_value", F_JointSetValue, 3},
        {"physics_joint_delete", F_JointDelete, 1},
    };
    Code_Function_RegisterRows(kRows);
    RegisterPhysicsParticleFunctions();
}
