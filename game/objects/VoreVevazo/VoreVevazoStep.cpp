// VoreVevazo's Step event: the order of its sections, and the ones that move
// the craft: the forced scrolling, the three input schemes (gamepad, touch
// joystick and buttons, keyboard), the speed law and the bobbing that ties the
// vertical speed and the health to the animation frame.
#include "VoreVevazo.h"

#include "code/MathFunctions.h"

#include <algorithm>

using namespace fwl;
using namespace fwl::craft;

namespace {

// The same amount is added on the sink frame and taken off on the rise frame, so equal numbers of
// steps on both leave vspeed where it was.
constexpr double kBob = 0.4;
// One step on each of the two frames costs 2 and gives back 2.25, a net gain of 0.25. That is the
// craft's slow recovery, until kFullHealth caps it.
constexpr double kBobCost = 2;
constexpr double kBobGain = 2.25;
constexpr int kTouchDevices = 4;
constexpr double kJoystickReach = 200;
constexpr double kTouchSteer = 100;
constexpr double kButtonsTop = 600;
constexpr double kTouchSplitX = 500;
constexpr double kPauseCornerX = 965;
constexpr double kPauseCornerY = 80;
constexpr double kReleasedKey = 120;  // vk_f9

// Both ends are exclusive, so a touch exactly on the border of two areas belongs to neither.
bool Between(double value, double low, double high) { return RealGreater(value, low) && RealLess(value, high); }

// A new touch centres the joystick on itself when it lands on the joystick's side.
void CentreOnNewTouch(const Unit& me, int device) {
    // The new position is written into the slots before it is tested, so the old centre is kept
    // here for the case where the touch turns out to be on the other side.
    const double oldX = me[slot::firstPressX];
    const double oldY = me[slot::firstPressY];
    me[slot::firstPressX] = me.Call(fn::device_mouse_x, device).Real() - ViewX(me);
    me[slot::firstPressY] = me.Call(fn::device_mouse_y, device).Real() - ViewY(me);
    const Cell side = Global(global::switchControles);
    // With switchControles 0, a touch at 300 is accepted and one at 700 is not; with 1 it is the
    // reverse. A touch at exactly 500 is refused in both cases.
    const bool onJoystickSide = (side == 0 && me[slot::firstPressX] < kTouchSplitX) ||
                                (side == 1 && me[slot::firstPressX] > kTouchSplitX);
    if (!onJoystickSide) {
        me[slot::firstPressX] = oldX;
        me[slot::firstPressY] = oldY;
    }
}

// The square follows the current centre: for a centre at (250, 400) it spans 50 to 450 across and
// 200 to 600 down, in view coordinates.
void SetTouchAreas(const Unit& me) {
    SetTouchButtons(me);
    const double centreX = me[slot::firstPressX];
    const double centreY = me[slot::firstPressY];
    me[slot::limiteJoy1] = centreX - kJoystickReach;
    me[slot::limiteJoy2] = centreX + kJoystickReach;
    me[slot::limiteJoy3] = centreY - kJoystickReach;
    me[slot::limiteJoy4] = centreY + kJoystickReach;
}

void SteerWithJoystick(const Unit& me, double tx, double ty) {
    me[slot::joyX] = tx;
    me[slot::joyY] = ty;
    const double centreX = me[slot::firstPressX];
    const double centreY = me[slot::firstPressY];
    me[slot::dirJoy] = point_direction_direct(static_cast<float>(centreX), static_cast<float>(centreY),
                                              static_cast<float>(tx), static_cast<float>(ty));
    const double reach = me[slot::distJoyMax];
    // Past the reach the distance is cut to exactly reach, which is why the equality test below is
    // enough to detect it. The knob is then pulled back onto the circle, in the same direction as
    // the finger.
    me[slot::distJoy] = std::min(reach, me.Call(fn::point_distance, centreX, centreY, tx, ty).Real());
    if (me[slot::distJoy] == reach) {
        const double radians = degtorad_direct(me[slot::dirJoy]);
        me[slot::joyX] = reach * cos_direct(radians) + centreX;
        // Angles run counter-clockwise while y grows downwards, hence the minus. With a centre at
        // y 500, a reach of 80 and a finger straight above, the knob stops at 420.
        me[slot::joyY] = centreY - reach * me.Call(fn::sin, radians).Real();
    }
    // This adds to the present motion instead of replacing it: a distance of 50 adds 0.5 in the
    // finger's direction on each step. ApplySpeedLaw runs later in the same step.
    me.Call(fn::motion_add, me[slot::dirJoy], me[slot::distJoy].Real() / kTouchSteer);
}

void RequestPause(const Unit& me) {
    const double control = Global(global::Kontrol);
    // Kontrol may hold a number that is no live instance, so both tests come before the write to
    // its slot.
    if (control >= kWithFirstInstanceId && Exists(me, control)) SetSlotOf(control, slot::pausame, 1);
}

// A held touch: the pause corner, the joystick, a button, or the gap between the buttons (both).
void ApplyHeldTouch(const Unit& me, int device) {
    const double tx = me.Call(fn::device_mouse_x, device).Real() - ViewX(me);
    const double ty = me.Call(fn::device_mouse_y, device).Real() - ViewY(me);
    // Must come before the limits are read, since an earlier device in the same loop may have
    // moved the centre. The first matching area wins, so the joystick's square takes precedence
    // over a button it overlaps.
    SetTouchAreas(me);
    const double bomba1 = me[slot::limiteBomba1];
    const double bomba2 = me[slot::limiteBomba2];
    const double disparo1 = me[slot::limiteDisparo1];
    const double disparo2 = me[slot::limiteDisparo2];
    const bool onButtonRow = RealGreater(ty, kButtonsTop);
    if (RealGreater(tx, kPauseCornerX) && RealLess(ty, kPauseCornerY)) {
        RequestPause(me);
    } else if (Between(tx, me[slot::limiteJoy1], me[slot::limiteJoy2]) &&
               Between(ty, me[slot::limiteJoy3], me[slot::limiteJoy4])) {
        SteerWithJoystick(me, tx, ty);
    } else if (Between(tx, bomba1, bomba2) && onButtonRow) {
        me[slot::pulsabombas] = 1;
    } else if (Between(tx, disparo1, disparo2) && onButtonRow) {
        me[slot::disparando] = 1;
    } else if ((Between(tx, bomba2, disparo1) || Between(tx, disparo2, bomba1)) && onButtonRow) {
        // The two ranges cover either order of the buttons. With bombs at 700 to 800 and fire at
        // 850 to 950, the first is 800 to 850 and the second, 950 to 700, is empty.
        me[slot::disparando] = 1;
        me[slot::pulsabombas] = 1;
    }
}

void ReadTouch(const Unit& me) {
    me[slot::joyX] = me[slot::firstPressX];
    me[slot::joyY] = me[slot::firstPressY];
    me[slot::dirJoy] = 0;
    me.Call(fn::keyboard_key_release, kReleasedKey);
    bool newTouch = false;
    for (int device = 0; device < kTouchDevices; ++device) {
        // The press is handled before the hold, so a finger that has just landed on the joystick's
        // side is already measured from its own centre.
        if (me.Call(fn::device_mouse_check_button_pressed, device, mb_left) > 0.5) {
            newTouch = true;
            CentreOnNewTouch(me, device);
        }
        if (me.Call(fn::device_mouse_check_button, device, mb_left) > 0.5) ApplyHeldTouch(me, device);
    }
    if (!newTouch) {
        me[slot::firstPressX] = me[slot::joyIniX];
        me[slot::firstPressY] = me[slot::joyIniY];
    }
}

}  // namespace

namespace fwl::craft {

// The view moves on every step; the craft travels with it (with the faster craft in a two-player game).
void Scroll(const Unit& me) {
    const double speed = me[slot::velocidad];
    me.Set(var::view_xview, ViewX(me) + speed, 0);
    double travel = speed;
    if (HasPlayerTwo(me)) travel = std::max(speed, SlotOf(me[slot::deduRodi], slot::velocidad).Real());
    // The scroll goes into the position and not into hspeed, so hspeed stays the craft's own
    // movement, which PaceAnimation reads to choose its pace.
    me.Set(var::x, me.Get(var::x).Real() + travel);
}

void ReadInput(const Unit& me) {
    // A gamepad shuts out the other two schemes, while touch and keyboard are both read when
    // controles is 1.
    if (Global(global::joystick1) > 0) {
        ReadGamepad(me, kPlayer1);
    } else {
        if (Global(global::controles) == 1) ReadTouch(me);
        ReadKeyboard(me, kPlayer1);
    }
}

void Bob(const Unit& me) {
    // Without this, the rise frame would keep giving health back to a dead craft.
    if (!IsAlive(me)) return;
    const int32_t frame = me[slot::frameActual].Int();
    if (frame == kSinkFrame) {
        me.Set(var::vspeed, me.Get(var::vspeed).Real() + kBob);
        me[slot::vida] -= kBobCost;
    } else if (frame == kRiseFrame) {
        me.Set(var::vspeed, me.Get(var::vspeed).Real() - kBob);
        me[slot::vida] = std::min(me[slot::vida].Real() + kBobGain, kFullHealth);
    }
}

}  // namespace fwl::craft

void fwl_Object_VoreVevazo_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    Scroll(me);
    UpdateNoDamageFlag(me);
    if (IsAlive(me)) {
        SmokeWhenDamaged(me, me.Id());
        // Input comes before the weapons so that the fire and bomb flags set by a touch are in
        // place on the same step. PaceAnimation comes last, after the speed has been settled.
        ReadInput(me);
        FireWeapons(me);
        DropMinesAndBombs(me);
        HoldVortex(me);
        ApplySpeedLaw(me);
        PaceAnimation(me);
    }
    PuffExhaustSmoke(me);
    Bob(me);
    // Runs before MoveParallax because towing a dead craft changes its y, from which the layers
    // are placed.
    if (HasPlayerTwo(me)) CoupleWithPlayerTwo(me);
    MoveParallax(me);
    // Life is tested afresh, since Bob may have taken the last of it after the first test.
    if (IsAlive(me)) me.Run(fwl_Script_MantenerEnPantalla);
    else RunDeathSequence(me);
    OrbitDrones(me);
    // Cave walls take health here, after both tests of life, so a death caused by them is acted on
    // at the next step.
    RunLevelEffects(me);
}
