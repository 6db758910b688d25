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
bool GetFloat(Instance* instance, int32_t, CTaggedValue* out) {
    return ReturnReal(out, instance->*Field);
}
template <float Instance::*Field>
bool SetFloat(Instance* instance, int32_t, const CTaggedValue* value) {
    instance->*Field = AsFloat(value);
    return true;
}
template <int32_t Instance::*Field>
bool GetInt(Instance* instance, int32_t, CTaggedValue* out) {
    return ReturnReal(out, instance->*Field);
}
template <int32_t Instance::*Field>
bool SetIntFloatFirst(Instance* instance, int32_t, const CTaggedValue* value) {
    instance->*Field = FloatFirstInt(value);
    return true;
}
template <uint8_t Instance::*Field>
bool GetFlag(Instance* instance, int32_t, CTaggedValue* out) {
    return ReturnReal(out, instance->*Field != 0 ? 1.0 : 0.0);
}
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
template <void (Instance::*Setter)(float)>
bool SetThroughFloat(Instance* instance, int32_t, const CTaggedValue* value) {
    (instance->*Setter)(AsFloat(value));
    return true;
}
template <void (Instance::*Setter)(int32_t)>
bool SetThroughIntFloatFirst(Instance* instance, int32_t, const CTaggedValue* value) {
    (instance->*Setter)(FloatFirstInt(value));
    return true;
}

bool SetX(Instance* instance, int32_t, const CTaggedValue* value) {
    instance->SetPosition(AsFloat(value), instance->y);
    return true;
}
bool SetY(Instance* instance, int32_t, const CTaggedValue* value) {
    instance->SetPosition(instance->x, AsFloat(value));
    return true;
}

bool GetAlarm(Instance* instance, int32_t flatIndex, CTaggedValue* out) {
    return ReturnReal(out, instance->GetAlarm(SlotOf(flatIndex, kAlarmCount)));
}
bool SetAlarm(Instance* instance, int32_t flatIndex, const CTaggedValue* value) {
    instance->SetAlarm(SlotOf(flatIndex, kAlarmCount), FloatFirstInt(value));
    return true;
}

// A new depth is applied to the chain order after the stage; an equal depth
// changes nothing.
bool SetDepth(Instance* instance, int32_t, const CTaggedValue* value) {
    const float depth = AsFloat(value);
    if (depth == instance->depth) return true;
    instance->depth = depth;
    DepthChangeList.Add(instance);
    return true;
}

template <int32_t Instance::*Edge>
bool GetBoundingBoxEdge(Instance* instance, int32_t, CTaggedValue* out) {
    Instance_UpdateBoundingBox(instance);
    return ReturnReal(out, instance->*Edge);
}

bool GetImageSingle(Instance* instance, int32_t, CTaggedValue* out) {
    return ReturnReal(out, instance->image_speed != 0 ? -1.0 : static_cast<double>(instance->image_index));
}
bool SetImageSingle(Instance* instance, int32_t, const CTaggedValue* value) {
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
    const CSprite* sprite = Sprite_Get(instance->sprite_index);
    if (sprite == nullptr) return ReturnReal(out, 0.0);
    float measure = 0;
    switch (Measure) {
        case SpriteMeasure::Width: measure = static_cast<float>(sprite->width) * instance->image_xscale; break;
        case SpriteMeasure::Height: measure = static_cast<float>(sprite->height) * instance->image_yscale; break;
        case SpriteMeasure::XOffset: measure = static_cast<float>(sprite->xorigin) * instance->image_xscale; break;
        case SpriteMeasure::YOffset: measure = static_cast<float>(sprite->yorigin) * instance->image_yscale; break;
    }
    return ReturnReal(out, measure);
}

bool GetImageBlend(Instance* instance, int32_t, CTaggedValue* out) { return ReturnReal(out, instance->image_blend); }
bool SetImageBlend(Instance* instance, int32_t, const CTaggedValue* value) {
    instance->image_blend = static_cast<uint32_t>(FloatFirstInt(value));
    return true;
}

bool GetAsyncLoad(Instance*, int32_t, CTaggedValue* out) { return ReturnReal(out, g_AsyncLoad); }

// Physics variables go to the instance's body; without a body a read fails and
// a write changes nothing.
template <PhysicsVariable Variable>
bool GetPhysics(Instance* instance, int32_t flatIndex, CTaggedValue* out) {
    if (instance->physics_body == nullptr) return false;
    return PhysicsLink_GetVariable(instance, Variable, flatIndex, out);
}
template <PhysicsVariable Variable>
bool SetPhysics(Instance* instance, int32_t, const CTaggedValue* value) {
    if (instance->physics_body == nullptr) return true;
    return PhysicsLink_SetVariable(instance, Variable, value);
}

bool GetDisplayAntialiasing(Instance*, int32_t, CTaggedValue* out) {
    return ReturnReal(out, g_GraphicsVariables.multisampleLevels);
}
bool GetDeltaTime(Instance*, int32_t, CTaggedValue* out) {
    return ReturnReal(out, static_cast<double>(g_FrameStatistics.deltaTimeMicroseconds));
}
bool GetWebGlEnabled(Instance*, int32_t, CTaggedValue* out) { return ReturnReal(out, 1.0); }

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

void BuiltinVariables_RegisterInstance() {
    Variable_RegisterBuiltIn("x", GetFloat<&Instance::x>, SetX);
    Variable_RegisterBuiltIn("y", GetFloat<&Instance::y>, SetY);
    Variable_RegisterBuiltIn("xprevious", GetFloat<&Instance::xprevious>, SetFloat<&Instance::xprevious>);
    Variable_RegisterBuiltIn("yprevious", GetFloat<&Instance::yprevious>, SetFloat<&Instance::yprevious>);
    Variable_RegisterBuiltIn("xstart", GetFloat<&Instance::xstart>, SetFloat<&Instance::xstart>);
    Variable_RegisterBuiltIn("ystart", GetFloat<&Instance::ystart>, SetFloat<&Instance::ystart>);
    Variable_RegisterBuiltIn("hspeed", GetFloat<&Instance::hspeed>, SetThroughFloat<&Instance::SetHSpeed>);
    Variable_RegisterBuiltIn("vspeed", GetFloat<&Instance::vspeed>, SetThroughFloat<&Instance::SetVSpeed>);
    Variable_RegisterBuiltIn("direction", GetFloat<&Instance::direction>, SetThroughFloat<&Instance::SetDirection>);
    Variable_RegisterBuiltIn("speed", GetFloat<&Instance::speed>, SetThroughFloat<&Instance::SetSpeed>);
    Variable_RegisterBuiltIn("friction", GetFloat<&Instance::friction>, SetFloat<&Instance::friction>);
    Variable_RegisterBuiltIn("gravity", GetFloat<&Instance::gravity>, SetFloat<&Instance::gravity>);
    Variable_RegisterBuiltIn("gravity_direction", GetFloat<&Instance::gravity_direction>,
                             SetFloat<&Instance::gravity_direction>);
    Variable_RegisterBuiltIn("object_index", GetInt<&Instance::object_index>, nullptr);
    Variable_RegisterBuiltIn("id", GetInt<&Instance::id>, nullptr);
    Variable_RegisterBuiltIn("alarm", GetAlarm, SetAlarm);
    Variable_RegisterBuiltIn("solid", GetFlag<&Instance::solid>, SetNonZeroFlag<&Instance::solid>);
    Variable_RegisterBuiltIn("visible", GetFlag<&Instance::visible>, SetNonZeroFlag<&Instance::visible>);
    Variable_RegisterBuiltIn("persistent", GetFlag<&Instance::persistent>, SetNonZeroFlag<&Instance::persistent>);
    Variable_RegisterBuiltIn("depth", GetFloat<&Instance::depth>, SetDepth);
    Variable_RegisterBuiltIn("bbox_left", GetBoundingBoxEdge<&Instance::bbox_left>, nullptr);
    Variable_RegisterBuiltIn("bbox_right", GetBoundingBoxEdge<&Instance::bbox_right>, nullptr);
    Variable_RegisterBuiltIn("bbox_top", GetBoundingBoxEdge<&Instance::bbox_top>, nullptr);
    Variable_RegisterBuiltIn("bbox_bottom", GetBoundingBoxEdge<&Instance::bbox_bottom>, nullptr);
    Variable_RegisterBuiltIn("sprite_index", GetInt<&Instance::sprite_index>,
                             SetThroughIntFloatFirst<&Instance::SetSpriteIndex>);
    Variable_RegisterBuiltIn("image_index", GetFloat<&Instance::image_index>, SetFloat<&Instance::image_index>);
    Variable_RegisterBuiltIn("image_single", GetImageSingle, SetImageSingle);
    Variable_RegisterBuiltIn("image_number", GetImageNumber, nullptr);
    Variable_RegisterBuiltIn("sprite_width", GetSpriteMeasure<SpriteMeasure::Width>, nullptr);
    Variable_RegisterBuiltIn("sprite_height", GetSpriteMeasure<SpriteMeasure::Height>, nullptr);
    Variable_RegisterBuiltIn("sprite_xoffset", GetSpriteMeasure<SpriteMeasure::XOffset>, nullptr);
    Variable_RegisterBuiltIn("sprite_yoffset", GetSpriteMeasure<SpriteMeasure::YOffset>, nullptr);
    Variable_RegisterBuiltIn("image_xscale", GetFloat<&Instance::image_xscale>,
                             SetThroughFloat<&Instance::SetImageXScale>);
    Variable_RegisterBuiltIn("image_yscale", GetFloat<&Instance::image_yscale>,
                             SetThroughFloat<&Instance::SetImageYScale>);
    Variable_RegisterBuiltIn("image_angle", GetFloat<&Instance::image_angle>,
                             SetThroughFloat<&Instance::SetImageAngle>);
    Variable_RegisterBuiltIn("image_alpha", GetFloat<&Instance::image_alpha>, SetFloat<&Instance::image_alpha>);
    Variable_RegisterBuiltIn("image_blend", GetImageBlend, SetImageBlend);
    Variable_RegisterBuiltIn("image_speed", GetFloat<&Instance::image_speed>, SetFloat<&Instance::image_speed>);
    Variable_RegisterBuiltIn("mask_index", GetInt<&Instance::mask_index>,
                             SetThroughIntFloatFirst<&Instance::SetMaskIndex>);
    Variable_RegisterBuiltIn("path_index", GetInt<&Instance::path_index>, nullptr);
    Variable_RegisterBuiltIn("path_position", GetFloat<&Instance::path_position>,
                             SetThroughFloat<&Instance::SetPathPosition>);
    Variable_RegisterBuiltIn("path_positionprevious", GetFloat<&Instance::path_positionprevious>,
                             SetThroughFloat<&Instance::SetPathPositionPrevious>);
    Variable_RegisterBuiltIn("path_speed", GetFloat<&Instance::path_speed>, SetThroughFloat<&Instance::SetPathSpeed>);
    Variable_RegisterBuiltIn("path_scale", GetFloat<&Instance::path_scale>, SetFloat<&Instance::path_scale>);
    Variable_RegisterBuiltIn("path_orientation", GetFloat<&Instance::path_orientation>,
                             SetFloat<&Instance::path_orientation>);
    Variable_RegisterBuiltIn("path_endaction", GetInt<&Instance::path_endaction>,
                             SetIntFloatFirst<&Instance::path_endaction>);
    Variable_RegisterBuiltIn("timeline_index", GetInt<&Instance::timeline_index>,
                             SetIntFloatFirst<&Instance::timeline_index>);
    Variable_RegisterBuiltIn("timeline_position", GetFloat<&Instance::timeline_position>,
                             SetFloat<&Instance::timeline_position>);
    Variable_RegisterBuiltIn("timeline_speed", GetFloat<&Instance::timeline_speed>,
                             SetFloat<&Instance::timeline_speed>);
    Variable_RegisterBuiltIn("timeline_running", GetFlag<&Instance::timeline_running>,
                             SetRoundedFlag<&Instance::timeline_running>);
    Variable_RegisterBuiltIn("timeline_loop", GetFlag<&Instance::timeline_loop>,
                             SetRoundedFlag<&Instance::timeline_loop>);
    Variable_RegisterBuiltIn("async_load", GetAsyncLoad, nullptr);
    RegisterPhysics();
    Variable_RegisterBuiltIn("display_aa", GetDisplayAntialiasing, nullptr);
    Variable_RegisterBuiltIn("delta_time", GetDeltaTime, nullptr);
    Variable_RegisterBuiltIn("webgl_enabled", GetWebGlEnabled, nullptr);
}
