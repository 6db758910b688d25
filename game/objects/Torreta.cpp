// Torreta: a cannon turret mounted on a carrier. While armed (no damage
// pending, allowed, inside the view horizontally) it turns at once toward the
// nearer craft within its arc of 45 to 150 degrees, shows the aim as one of six
// frames and every 301 armed steps fires a cannon shell with smoke and a flash.
// Its carrier places it, takes its damage, silences and removes it.
#include "common/MountedGuns.h"
#include "code/MathFunctions.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kLowestAim = 45;
constexpr double kHighestAim = 150;
constexpr double kDegreesPerFrame = 20;
constexpr double kFrameShift = 2;
constexpr double kLastFrame = 5;
constexpr double kStepsBetweenShells = 300;  // a shell once the count passes this
constexpr float kMuzzleAcross = 100;
constexpr float kMuzzleUpDown = 60;
constexpr double kSmokeShiftX = 25;
constexpr double kSmokePuffs = 6;
constexpr double kFlashes = 3;
constexpr double kShellTurn = 25;
constexpr double kShellSpeed = 10;

bool Armed(const Unit& me) {
    return me[slot::vida] == 0 && me[slot::permiso] == 1 && mount::InsideViewHorizontally(me);
}

// The direction to the target brought into [0, 360] and clamped to the arc.
double ClampedAim(const Unit& me, const mount::Point& target) {
    double a = point_direction_direct(static_cast<float>(me.Get(var::x).Real()),
                                      static_cast<float>(me.Get(var::y).Real()), static_cast<float>(target.x),
                                      static_cast<float>(target.y));
    while (RealLess(a, 0)) a += 360;
    while (RealGreater(a, 360)) a -= 360;
    if (RealLess(a, kLowestAim)) a = kLowestAim;
    if (RealGreater(a, kHighestAim)) a = kHighestAim;
    return a;
}

double AimFrame(const Unit& me, double aim) {
    const double frame = me.Call(fn::round, aim / kDegreesPerFrame).Real() - kFrameShift;
    if (RealLess(frame, 0)) return 0;
    if (RealGreater(frame, kLastFrame)) return kLastFrame;
    return frame;
}

void FireShell(const Unit& me, double aim) {
    const double sx = me.Get(var::x).Real() + lengthdir_x_direct(kMuzzleAcross, static_cast<float>(aim));
    const double sy = me.Get(var::y).Real() + lengthdir_y_direct(kMuzzleUpDown, static_cast<float>(aim));
    const double shell = instance_create_direct(static_cast<float>(sx), static_cast<float>(sy), object::Canonazo);
    enemy::Burst(me, sx - kSmokeShiftX, sy, slot::simpleHumo, kSmokePuffs);
    enemy::Burst(me, sx - kSmokeShiftX, sy, slot::blendExplo, kFlashes);
    SetVarOf(shell, var::direction, aim - kShellTurn);
    SetVarOf(shell, var::speed, kShellSpeed);
}

void AimAndCount(const Unit& me) {
    const std::optional<mount::Point> target = mount::NearerCraft(me);
    if (!target) return;  // no craft to aim at: nothing turns, nothing counts
    const double aim = ClampedAim(me, *target);
    me[slot::ant_image_index] = AimFrame(me, aim);
    me[slot::contador] += 1;
    if (me[slot::contador] > kStepsBetweenShells) {
        me[slot::contador] = 0;
        FireShell(me, aim);
    }
}

}  // namespace

void fwl_Object_Torreta_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    enemy::StartTintedBody(me, 0);
    me[slot::contador] = 0;
    me[slot::ant_image_index] = 0;
    me[slot::permiso] = 1;
}

void fwl_Object_Torreta_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (Armed(me)) AimAndCount(me);
    me.Set(var::image_index, me[slot::ant_image_index]);
}

void fwl_Object_Torreta_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me.CallNamed("draw_sprite_ext", me.Get(var::sprite_index), me.Get(var::image_index), me.Get(var::x),
                 me.Get(var::y), me.Get(var::image_xscale), me.Get(var::image_yscale), me.Get(var::image_angle),
                 me.Get(var::image_blend), me.Get(var::image_alpha));
}
