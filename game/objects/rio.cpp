// rio: the jungle river. After the room is drawn it copies a band of the
// finished frame upside down onto the bottom of the screen through the wave
// shader, and twenty small glints stream leftwards over it, the higher (the
// farther) ones slower.
#include "common/SceneryLayers.h"

using namespace fwl;

namespace {

constexpr double kRiverLine = 830;
constexpr int kGlints = 20;
constexpr int kGlintX = 0;
constexpr int kGlintHeight = 1;
constexpr double kGlintSpawnRange = 1000;
constexpr double kGlintMaxHeight = 100;
constexpr double kGlintGone = -30;    // a glint further left than this is recycled
constexpr double kGlintEntry = 30;    // past the view's right edge
constexpr double kTimePerFrame = 0.25;

// The band of the 1080 x 720 game picture that the river reflects.
constexpr double kBandTop = 480;
constexpr double kBandHeight = 150;
constexpr double kReflectionWidthScale = 1.01;
constexpr double kReflectionHeightScale = -0.75;

struct Uniform {
    int32_t handleSlot;
    int32_t valueSlot;
    const char* name;
    double value;
};

// The value of "time" starts at 0 and grows while drawing; the others stay.
constexpr Uniform kUniforms[] = {
    {slot::uni_time, slot::var_time_var, "time", 0},
    {slot::uni_wave_amount, slot::var_wave_amount, "wave_amount", 40},
    {slot::uni_wave_distortion, slot::var_wave_distortion, "wave_distortion", 100},
    {slot::uni_wave_speed, slot::var_wave_speed, "wave_speed", 1},
    {slot::wave_alpha, slot::var_alpha, "alpha", 0.8},
};

double RandomWhole(const Unit& me, double low, double high) {
    return me.Call(fn::round, me.CallNamed("random_range", low, high));
}

void ReflectBand(const Unit& me) {
    const double scaleX = Global(global::escalaX);
    const double scaleY = Global(global::escalaY);
    const Value application = me.Get(var::application_surface);
    me.CallNamed("draw_surface_part_ext", application, 0, kBandTop / scaleY, me.Call(fn::surface_get_width, application),
                 kBandHeight / scaleY, 0, me.Get(var::y), scaleX * kReflectionWidthScale,
                 kReflectionHeightScale * scaleY, c_white, 1);
}

}  // namespace

void fwl_Object_rio_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Set(var::y, kRiverLine);
    me[slot::desfaseY] = CraftYOrViewMiddle(me);
    for (const Uniform& uniform : kUniforms) {
        me[uniform.handleSlot] = me.Call(fn::shader_get_uniform, shader::shd_wave, uniform.name);
        me[uniform.valueSlot] = uniform.value;
    }
    Cell glints = me[slot::brillo];
    for (int i = 0; i < kGlints; ++i) {
        glints.Element(i, kGlintX) = RandomWhole(me, 0, kGlintSpawnRange);
        glints.Element(i, kGlintHeight) = RandomWhole(me, 0, kGlintMaxHeight);
    }
}

void fwl_Object_rio_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.Set(var::x, me.Get(var::view_xview, 0));
    const double scroll = Global(global::Velocidad);
    Cell glints = me[slot::brillo];
    for (int i = 0; i < kGlints; ++i) {
        const double height = glints.At(i, kGlintHeight);
        const double x = glints.At(i, kGlintX).Real() - ((10 - height / 10) + (scroll + 3));
        glints.Element(i, kGlintX) = x;
        if (x < kGlintGone) {
            glints.Element(i, kGlintX) = me.Get(var::view_wview, 0).Real() + kGlintEntry;
            glints.Element(i, kGlintHeight) = RandomWhole(me, 0, kGlintMaxHeight);
        }
    }
    FollowCraftHeight(me);
}

void fwl_Object_rio_Draw_74(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me[slot::var_time_var] += kTimePerFrame;
    me.Call(fn::shader_set, shader::shd_wave);
    for (const Uniform& uniform : kUniforms) {
        me.Call(fn::shader_set_uniform_f, me[uniform.handleSlot], me[uniform.valueSlot]);
    }
    ReflectBand(me);
    me.Call(fn::shader_reset);
    const Cell glints = me[slot::brillo];
    const double river = me.Get(var::y);
    for (int i = 0; i < kGlints; ++i) {
        me.CallNamed("draw_sprite_ext", sprite::brillo_SPR, -1, glints.At(i, kGlintX), river - glints.At(i, kGlintHeight).Real(),
                     1, 1, 0, c_white, me.CallNamed("random", 0.8));
    }
}
