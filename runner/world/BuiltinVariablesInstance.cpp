// The instance variables: the own fields of the instance the code runs for.
#include "code/BuiltinVariableRules.h"
#include "code/BuiltinVariableTable.h"
#include "resources/Sprite.h"
#include "world/BuiltinVariableServices.h"
#include "world/Collision.h"
#include "world/GameGlobals.h"
#include "world/LiveInstance.h"
#include "world/PendingLists.h"
#include "world/PhysicsLink.h"

using namespace builtin_variable_rules;

namespace {

using Instance = CLiveInstance;

// Plain fields.
template <float Instance::*Field>
double ReadFloat(const Instance* instance) {
    return instance->*Field;
}
template <float Instance::*Field>
bool GetFloat(Instance* instance, int32_t, CTaggedValue* out) {
    // Goes through ReadFloat, the same function the interpreter is given for its direct read, so
    // the two ways of reading cannot drift apart.
    return ReturnReal(out, ReadFloat<Field>(instance));
}
template <float Instance::*Field>
void WriteFloat(Instance* instance, double value) {
    // The field has only float precision: a script that stores 0.1 reads back about 0.1000000015,
    // and comparing the variable with 0.1 then fails.
    instance->*Field = static_cast<float>(value);
}
template <int32_t Instance::*Field>
bool GetInt(Instance* instance, int32_t, CTaggedValue* out) {
    return ReturnReal(out, instance->*Field);
}
// A bare store for integers that nothing else depends on. Fields with dependent state use
// SetThroughIntFloatFirst, which converts the value in the same way and then calls a member
// function.
template <int32_t Instance::*Field>
bool SetIntFloatFirst(Instance* instance, int32_t, const CTaggedValue* value) {
    instance->*Field = FloatFirstInt(value);
    return true;
}
template <uint8_t Instance::*Field>
bool GetFlag(Instance* instance, int32_t, CTaggedValue* out) {
    // Any non-zero byte reads as exactly 1, so scripts never see another number in a flag.
    return ReturnReal(out, instance->*Field != 0 ? 1.0 : 0.0);
}
// Flags come with two conversions. solid, visible and persistent use NonZeroFlag, while
// timeline_running and timeline_loop use RoundedFlag through the next setter. Each row has to keep
// its own, because scripts may store numbers other than 0 and 1.
template <uint8_t Instance::*Field>
bool SetNonZeroFlag(Instance* instance, int32_t, const CTaggedValue* value) {
    instance->*Field = NonZeroFlag(value) ? 1 : 0;
    return true;
}
template <uint8_t Instance::*Field>
bool SetRoundedFlag(Instance* instance, int32_t, const CTaggedValue* value) {
    instance->*Field = RoundedFlag(value) ? 1 : 0;
    return true;
}

// Fields whose setter keeps other state consistent.
template <void (Instance::*Setter)(int32_t)>
bool SetThroughIntFloatFirst(Instance* instance, int32_t, const CTaggedValue* value) {
    (instance->*Setter)(FloatFirstInt(value));
    return true;
}

// Has the same shape as WriteFloat, so RegisterFloat can take either one; the row decides whether
// a write is a bare store or a call of the instance's setter.
template <void (Instance::*Setter)(float)>
void WriteThroughFloat(Instance* instance, double value) {
    (instance->*Setter)(static_cast<float>(value));
}

// SetPosition wants both coordinates, so the one that does not change is passed back as it stands.
// Storing x or y directly would bypass whatever SetPosition does besides the store.
void WriteX(Instance* instance, double value) { instance->SetPosition(static_cast<float>(value), instance->y); }
void WriteY(Instance* instance, double value) { instance->SetPosition(instance->x, static_cast<float>(value)); }

// The setter of a field written from a real: the value's real, as AsFloat takes it.
template <void (*Write)(Instance*, double)>
bool SetFromReal(Instance* instance, int32_t, const CTaggedValue* value) {
    // Calls the very function the interpreter uses for direct writes, so a field's side effects
    // are the same on both ways in.
    Write(instance, value->real);
    return true;
}

// A float field: read and written through its row, and by the interpreter as a
// real straight from the field (the same value the getter gives, the same store
// the setter makes of a real).
template <float Instance::*Field, void (*Write)(Instance*, double)>
void RegisterFloat(const char* name) {
    // Field and Write are chosen separately because reading can be direct where writing is not:
    // hspeed is read from its field but written through SetHSpeed. When a field gains dependent
    // state, changing its Write argument covers both the table's setter and the interpreter's
    // store.
    Variable_RegisterBuiltInReal(name, GetFloat<Field>, SetFromReal<Write>, ReadFloat<Field>, Write);
}

bool GetAlarm(Instance* instance, int32_t flatIndex, CTaggedValue* out) {
    // The read and the write map the index with the same SlotOf call, so an index finds the same
    // alarm both ways.
    return ReturnReal(out, instance->GetAlarm(SlotOf(flatIndex, kAlarmCount)));
}
bool SetAlarm(Instance* instance, int32_t flatIndex, const CTaggedValue* value) {
    instance->SetAlarm(SlotOf(flatIndex, kAlarmCount), FloatFirstInt(value));
    return true;
}

// A new depth is applied to the chain order after the stage; an equal depth
// changes nothing.
bool SetDepth(Instance* instance, int32_t, const CTaggedValue* value) {
    // The comparison is made after narrowing to float. Writing 0.1 twice finds an equal depth the
    // second time; compared as a double, 0.1 would differ from the stored float and queue the
    // instance on each write.
    const float depth = AsFloat(value);
    if (depth == instance->depth) return true;
    instance->depth = depth;
    // The field already holds the new depth while the chain keeps its old order, so a script reads
    // the new value before the reordering has happened.
    DepthChangeList.Add(instance);
    return true;
}

template <int32_t Instance::*Edge>
bool GetBoundingBoxEdge(Instance* instance, int32_t, CTaggedValue* out) {
    // The edges are refreshed on each read, because they may lag behind the instance's position,
    // sprite or scale. Without this call, code that moves an instance and then reads bbox_left
    // could get the edge from before the move.
    Instance_UpdateBoundingBox(instance);
    return ReturnReal(out, instance->*Edge);
}

// One variable stands for two fields: -1 means the animation runs, and any other result is the
// frame it is stopped on. A moving animation never shows its frame here, and one with speed 0
// gives image_index.
bool GetImageSingle(Instance* instance, int32_t, CTaggedValue* out) {
    return ReturnReal(out, instance->image_speed != 0 ? -1.0 : static_cast<double>(instance->image_index));
}
bool SetImageSingle(Instance* instance, int32_t, const CTaggedValue* value) {
    // Any negative value starts the animation at speed 1 and leaves image_index where it is; an
    // earlier speed such as 0.5 is not brought back. Zero counts as a frame: writing 0 stops on
    // frame 0, and writing 3 stops on frame 3 and reads back as 3.
    if (PayloadReal(value) < 0) {
        instance->image_speed = 1;
        return true;
    }
    instance->image_index = AsFloat(value);
    instance->image_speed = 0;
    return true;
}

bool GetImageNumber(Instance* instance, int32_t, CTaggedValue* out) {
    return ReturnReal(out, instance->GetImageNumber());
}

// The current sprite's size or origin, scaled by the instance; 0 without a sprite.
enum class SpriteMeasure { Width, Height, XOffset, YOffset };

template <SpriteMeasure Measure>
bool GetSpriteMeasure(Instance* instance, int32_t, CTaggedValue* out) {
    // The sprite is looked up on each read, so the result follows a change of sprite_index or
    // scale at once.
    const CSprite* sprite = Sprite_Get(instance->sprite_index);
    if (sprite == nullptr) return ReturnReal(out, 0.0);
    float measure = 0;
    switch (Measure) {
        // The scale keeps its sign, so a mirrored instance reports negative sizes: a width of 32
        // at image_xscale -2 gives -64. The offsets follow the scale of their own axis, so an
        // xorigin of 16 at 1.5 gives 24. Rotation has no part in any of the four.
        case SpriteMeasure::Width: measure = static_cast<float>(sprite->width) * instance->image_xscale; break;
        case SpriteMeasure::Height: measure = static_cast<float>(sprite->height) * instance->image_yscale; break;
        case SpriteMeasure::XOffset: measure = static_cast<float>(sprite->xorigin) * instance->image_xscale; break;
        case SpriteMeasure::YOffset: measure = static_cast<float>(sprite->yorigin) * instance->image_yscale; break;
    }
    return ReturnReal(out, measure);
}

bool GetImageBlend(Instance* instance, int32_t, CTaggedValue* out) { return ReturnReal(out, instance->image_blend); }
bool SetImageBlend(Instance* instance, int32_t, const CTaggedValue* value) {
    // The cast wraps negative values round modulo 2 to the 32nd, so -1 is converted to 4294967295.
    instance->image_blend = static_cast<uint32_t>(FloatFirstInt(value));
    return true;
}

// The instance is ignored: the value is one global shared by all, though its row stands among the
// instance variables. display_aa, delta_time and webgl_enabled work the same way.
bool GetAsyncLoad(Instance*, int32_t, CTaggedValue* out) { return ReturnReal(out, g_AsyncLoad); }

// Physics variables go to the instance's body; without a body a read fails and
// a write changes nothing.
template <PhysicsVariable Variable>
bool GetPhysics(Instance* instance, int32_t flatIndex, CTaggedValue* out) {
    if (instance->physics_body == nullptr) return false;
    // Only reads hand the array index on; the setter below has no use for it. When the body is
    // missing, out has not been touched by the time false is returned.
    return PhysicsLink_GetVariable(instance, Variable, flatIndex, out);
}
template <PhysicsVariable Variable>
bool SetPhysics(Instance* instance, int32_t, const CTaggedValue* value) {
    // Reporting success lets scripts shared by instances with and without a body assign these
    // variables without a check.
    if (instance->physics_body == nullptr) return true;
    return PhysicsLink_SetVariable(instance, Variable, value);
}

bool GetDisplayAntialiasing(Instance*, int32_t, CTaggedValue* out) {
    return ReturnReal(out, g_GraphicsVariables.multisampleLevels);
}
bool GetDeltaTime(Instance*, int32_t, CTaggedValue* out) {
    // Left in microseconds, unlike current_time, which gives milliseconds: a frame at 60 per
    // second reads as about 16667.
    return ReturnReal(out, static_cast<double>(g_FrameStatistics.deltaTimeMicroseconds));
}
bool GetWebGlEnabled(Instance*, int32_t, CTaggedValue* out) { return ReturnReal(out, 1.0); }

// Adds 28 rows, the first 13 with a setter and the other 15 without. They are registered from the
// middle of the instance list, so a row added here also moves display_aa and the others behind it.
void RegisterPhysics() {
    using P = PhysicsVariable;
    Variable_RegisterBuiltIn("phy_rotation", GetPhysics<P::Rotation>, SetPhysics<P::Rotation>);
    Variable_RegisterBuiltIn("phy_position_x", GetPhysics<P::PositionX>, SetPhysics<P::PositionX>);
    Variable_RegisterBuiltIn("phy_position_y", GetPhysics<P::PositionY>, SetPhysics<P::PositionY>);
    Variable_RegisterBuiltIn("phy_angular_velocity", GetPhysics<P::AngularVelocity>, SetPhysics<P::AngularVelocity>);
    Variable_RegisterBuiltIn("phy_linear_velocity_x", GetPhysics<P::LinearVelocityX>, SetPhysics<P::LinearVelocityX>);
    Variable_RegisterBuiltIn("phy_linear_velocity_y", GetPhysics<P::LinearVelocityY>, SetPhysics<P::LinearVelocityY>);
    Variable_RegisterBuiltIn("phy_speed_x", GetPhysics<P::SpeedX>, SetPhysics<P::SpeedX>);
    Variable_RegisterBuiltIn("phy_speed_y", GetPhysics<P::SpeedY>, SetPhysics<P::SpeedY>);
    Variable_RegisterBuiltIn("phy_angular_damping", GetPhysics<P::AngularDamping>, SetPhysics<P::AngularDamping>);
    Variable_RegisterBuiltIn("phy_linear_damping", GetPhysics<P::LinearDamping>, SetPhysics<P::LinearDamping>);
    Variable_RegisterBuiltIn("phy_bullet", GetPhysics<P::Bullet>, SetPhysics<P::Bullet>);
    Variable_RegisterBuiltIn("phy_fixed_rotation", GetPhysics<P::FixedRotation>, SetPhysics<P::FixedRotation>);
    Variable_RegisterBuiltIn("phy_active", GetPhysics<P::Active>, SetPhysics<P::Active>);
    // The rows from here on can only be read. phy_speed is among them although its parts
    // phy_speed_x and phy_speed_y can be written.
    Variable_RegisterBuiltIn("phy_mass", GetPhysics<P::Mass>, nullptr);
    Variable_RegisterBuiltIn("phy_inertia", GetPhysics<P::Inertia>, nullptr);
    Variable_RegisterBuiltIn("phy_com_x", GetPhysics<P::ComX>, nullptr);
    Variable_RegisterBuiltIn("phy_com_y", GetPhysics<P::ComY>, nullptr);
    Variable_RegisterBuiltIn("phy_speed", GetPhysics<P::Speed>, nullptr);
    Variable_RegisterBuiltIn("phy_dynamic", GetPhysics<P::Dynamic>, nullptr);
    Variable_RegisterBuiltIn("phy_kinematic", GetPhysics<P::Kinematic>, nullptr);
    Variable_RegisterBuiltIn("phy_sleeping", GetPhysics<P::Sleeping>, nullptr);
    Variable_RegisterBuiltIn("phy_position_xprevious", GetPhysics<P::PositionXPrevious>, nullptr);
    Variable_RegisterBuiltIn("phy_position_yprevious", GetPhysics<P::PositionYPrevious>, nullptr);
    Variable_RegisterBuiltIn("phy_collision_points", GetPhysics<P::CollisionPoints>, nullptr);
    Variable_RegisterBuiltIn("phy_collision_x", GetPhysics<P::CollisionX>, nullptr);
    Variable_RegisterBuiltIn("phy_collision_y", GetPhysics<P::CollisionY>, nullptr);
    Variable_RegisterBuiltIn("phy_col_normal_x", GetPhysics<P::ColNormalX>, nullptr);
    Variable_RegisterBuiltIn("phy_col_normal_y", GetPhysics<P::ColNormalY>, nullptr);
}

}  // namespace

// These calls make up the first 83 rows of the table, so kInstanceBuiltinVariableCount has to
// change with them. Even a row added at the very end moves the ids of the runner-wide variables
// that follow.
void BuiltinVariables_RegisterInstance() {
    RegisterFloat<&Instance::x, WriteX>("x");
    RegisterFloat<&Instance::y, WriteY>("y");
    RegisterFloat<&Instance::xprevious, WriteFloat<&Instance::xprevious>>("xprevious");
    RegisterFloat<&Instance::yprevious, WriteFloat<&Instance::yprevious>>("yprevious");
    RegisterFloat<&Instance::xstart, WriteFloat<&Instance::xstart>>("xstart");
    RegisterFloat<&Instance::ystart, WriteFloat<&Instance::ystart>>("ystart");
    // The next four describe one motion in two forms, as components and as angle with length. Each
    // is written through its own setter, since a bare store would leave the other form out of
    // date.
    RegisterFloat<&Instance::hspeed, WriteThroughFloat<&Instance::SetHSpeed>>("hspeed");
    RegisterFloat<&Instance::vspeed, WriteThroughFloat<&Instance::SetVSpeed>>("vspeed");
    RegisterFloat<&Instance::direction, WriteThroughFloat<&Instance::SetDirection>>("direction");
    RegisterFloat<&Instance::speed, WriteThroughFloat<&Instance::SetSpeed>>("speed");
    RegisterFloat<&Instance::friction, WriteFloat<&Instance::friction>>("friction");
    RegisterFloat<&Instance::gravity, WriteFloat<&Instance::gravity>>("gravity");
    RegisterFloat<&Instance::gravity_direction, WriteFloat<&Instance::gravity_direction>>("gravity_direction");
    Variable_RegisterBuiltIn("object_index", GetInt<&Instance::object_index>, nullptr);
    Variable_RegisterBuiltIn("id", GetInt<&Instance::id>, nullptr);
    Variable_RegisterBuiltIn("alarm", GetAlarm, SetAlarm);
    Variable_RegisterBuiltIn("solid", GetFlag<&Instance::solid>, SetNonZeroFlag<&Instance::solid>);
    Variable_RegisterBuiltIn("visible", GetFlag<&Instance::visible>, SetNonZeroFlag<&Instance::visible>);
    Variable_RegisterBuiltIn("persistent", GetFlag<&Instance::persistent>, SetNonZeroFlag<&Instance::persistent>);
    // A float field, but not registered through RegisterFloat: the row offers no direct real
    // access, so each write reaches SetDepth and its queueing.
    Variable_RegisterBuiltIn("depth", GetFloat<&Instance::depth>, SetDepth);
    Variable_RegisterBuiltIn("bbox_left", GetBoundingBoxEdge<&Instance::bbox_left>, nullptr);
    Variable_RegisterBuiltIn("bbox_right", GetBoundingBoxEdge<&Instance::bbox_right>, nullptr);
    Variable_RegisterBuiltIn("bbox_top", GetBoundingBoxEdge<&Instance::bbox_top>, nullptr);
    Variable_RegisterBuiltIn("bbox_bottom", GetBoundingBoxEdge<&Instance::bbox_bottom>, nullptr);
    Variable_RegisterBuiltIn("sprite_index", GetInt<&Instance::sprite_index>,
                             SetThroughIntFloatFirst<&Instance::SetSpriteIndex>);
    // Stored as given; no wrapping to the number of frames happens on this write.
    RegisterFloat<&Instance::image_index, WriteFloat<&Instance::image_index>>("image_index");
    Variable_RegisterBuiltIn("image_single", GetImageSingle, SetImageSingle);
    Variable_RegisterBuiltIn("image_number", GetImageNumber, nullptr);
    Variable_RegisterBuiltIn("sprite_width", GetSpriteMeasure<SpriteMeasure::Width>, nullptr);
    Variable_RegisterBuiltIn("sprite_height", GetSpriteMeasure<SpriteMeasure::Height>, nullptr);
    Variable_RegisterBuiltIn("sprite_xoffset", GetSpriteMeasure<SpriteMeasure::XOffset>, nullptr);
    Variable_RegisterBuiltIn("sprite_yoffset", GetSpriteMeasure<SpriteMeasure::YOffset>, nullptr);
    // Both scales and the angle go through setters, while image_alpha below is a bare store. Keep
    // that difference when adding similar fields: a setter is for values that other state is
    // derived from.
    RegisterFloat<&Instance::image_xscale, WriteThroughFloat<&Instance::SetImageXScale>>("image_xscale");
    RegisterFloat<&Instance::image_yscale, WriteThroughFloat<&Instance::SetImageYScale>>("image_yscale");
    RegisterFloat<&Instance::image_angle, WriteThroughFloat<&Instance::SetImageAngle>>("image_angle");
    RegisterFloat<&Instance::image_alpha, WriteFloat<&Instance::image_alpha>>("image_alpha");
    Variable_RegisterBuiltIn("image_blend", GetImageBlend, SetImageBlend);
    RegisterFloat<&Instance::image_speed, WriteFloat<&Instance::image_speed>>("image_speed");
    Variable_RegisterBuiltIn("mask_index", GetInt<&Instance::mask_index>,
                             SetThroughIntFloatFirst<&Instance::SetMaskIndex>);
    // Has no setter, unlike timeline_index, so a plain assignment in a script cannot switch the
    // path.
    Variable_RegisterBuiltIn("path_index", GetInt<&Instance::path_index>, nullptr);
    RegisterFloat<&Instance::path_position, WriteThroughFloat<&Instance::SetPathPosition>>("path_position");
    RegisterFloat<&Instance::path_positionprevious, WriteThroughFloat<&Instance::SetPathPositionPrevious>>(
        "path_positionprevious");
    RegisterFloat<&Instance::path_speed, WriteThroughFloat<&Instance::SetPathSpeed>>("path_speed");
    RegisterFloat<&Instance::path_scale, WriteFloat<&Instance::path_scale>>("path_scale");
    RegisterFloat<&Instance::path_orientation, WriteFloat<&Instance::path_orientation>>("path_orientation");
    Variable_RegisterBuiltIn("path_endaction", GetInt<&Instance::path_endaction>,
                             SetIntFloatFirst<&Instance::path_endaction>);
    Variable_RegisterBuiltIn("timeline_index", GetInt<&Instance::timeline_index>,
                             SetIntFloatFirst<&Instance::timeline_index>);
    RegisterFloat<&Instance::timeline_position, WriteFloat<&Instance::timeline_position>>("timeline_position");
    RegisterFloat<&Instance::timeline_speed, WriteFloat<&Instance::timeline_speed>>("timeline_speed");
    Variable_RegisterBuiltIn("timeline_running", GetFlag<&Instance::timeline_running>,
                             SetRoundedFlag<&Instance::timeline_running>);
    Variable_RegisterBuiltIn("timeline_loop", GetFlag<&Instance::timeline_loop>,
                             SetRoundedFlag<&Instance::timeline_loop>);
    Variable_RegisterBuiltIn("async_load", GetAsyncLoad, nullptr);
    // The place of this call matters as much as its content: the physics rows lie between
    // async_load and display_aa.
    RegisterPhysics();
    Variable_RegisterBuiltIn("display_aa", GetDisplayAntialiasing, nullptr);
    Variable_RegisterBuiltIn("delta_time", GetDeltaTime, nullptr);
    Variable_RegisterBuiltIn("webgl_enabled", GetWebGlEnabled, nullptr);
}
