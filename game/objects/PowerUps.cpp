// PowerUps: a weapon pickup and, once a craft took it (or a craft made it for
// a weapon carried into the level), that weapon's icon in the status bar. A
// floating pickup drifts right, sparkling, against the craft's vertical
// motion; a taken one flies to its slot, stays while the player still holds
// the weapon, and removes itself when the weapon is used up.
#include "common/WeaponHoldings.h"
#include "layer/GameLayer.h"
#include "world/InstanceFunctions.h"

using namespace fwl;

namespace {

constexpr double kDriftSpeed = 4;
constexpr double kFloatingAnimation = 0.5;
constexpr double kBarLeft = 592;     // the slots' origin from the view's left edge
constexpr double kSlotWidth = 40;
constexpr double kFlySpeed = 5;      // pixels per step, towards the slot and up to the row
constexpr double kPlayer1Row = 30;
constexpr double kPlayer2Row = 91;

double SlotX(int kind) { return kBarLeft + kSlotWidth * kind; }

void Sparkle(const Unit& me) {
    const double player1 = Global(global::JugadorId);
    me.Call(fn::part_particles_create, SlotOf(player1, slot::ParticulasBajo), me.Get(var::x), me.Get(var::y),
            SlotOf(player1, slot::powerup), 1);
}

// Horizontally the icon follows the view at posXrel, which grows until the slot.
void FlyToSlot(const Unit& me, int kind) {
    me.Set(var::x, me.Get(var::view_xview, 0).Real() + me[slot::posXrel].Real());
    if (me[slot::posXrel] >= SlotX(kind)) {
        me[slot::posXrel] = SlotX(kind);
        return;
    }
    me[slot::posXrel] += kFlySpeed;
    Sparkle(me);
}

// Vertically it rises to its player's row; one that starts above the row snaps to it.
void RiseToRow(const Unit& me) {
    const double y = me.Get(var::y);
    if (me[slot::tipo] >= holdings::kPlayer2KindOffset + 1) {
        me.Set(var::y, RealLessOrEqual(y, kPlayer2Row) ? kPlayer2Row : y - kFlySpeed);
    } else {
        me.Set(var::y, RealGreater(y, kPlayer1Row) ? y - kFlySpeed : kPlayer1Row);
    }
}

// Whether the player still holds the weapon of this icon; icons of no kind stay.
bool WeaponStillHeld(int32_t tipo) {
    if (tipo < 1 || tipo > holdings::kKinds + holdings::kPlayer2KindOffset) return true;
    const bool player2 = tipo > holdings::kKinds;
    const holdings::Holdings& player = player2 ? holdings::kPlayer2 : holdings::kPlayer1;
    const int kind = player2 ? tipo - holdings::kPlayer2KindOffset : tipo;
    const int32_t holding = player[holdings::HoldingOfKind(kind)];
    if (kind == holdings::kVortexKind) return Global(holding) != 0;
    if (kind == holdings::kDroneKind) return Global(holding) != 0 || Global(holding + 1) != 0;
    return Global(holding) >= 1;
}

void StepTaken(const Unit& me) {
    const Value taken = me[slot::tipo];
    if (me[slot::tipo] > holdings::kKinds) me[slot::tipo] -= holdings::kPlayer2KindOffset;
    FlyToSlot(me, me[slot::tipo].Int());
    me[slot::tipo] = taken;
    RiseToRow(me);
    if (!WeaponStillHeld(me[slot::tipo].Int())) instance_destroy_direct(me.self);
}

}  // namespace

void fwl_Object_PowerUps_Create_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    me[slot::nombre] = "PowerUp";
    me[slot::desfaseY] = VarOf(Global(global::JugadorId), var::y);
    me[slot::tipo] = -1;
    me[slot::vida] = 0;
    me.Set(var::speed, kDriftSpeed);
    me[slot::posXrel] = me.Get(var::x).Real() - me.Get(var::view_xview, 0).Real();
    me.Set(var::image_speed, kFloatingAnimation);
    me[slot::inicial] = 0;
}

void fwl_Object_PowerUps_Step_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (me[slot::tipo] < 0) {
        me.Run(fwl_Script_DesfaseY);
        Sparkle(me);
        return;
    }
    StepTaken(me);
}

void fwl_Object_PowerUps_Draw_0(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    if (SlotOf(Global(global::Kontrol), slot::pausa) != 0) return;
    // A floating pickup's negative frame shows its own animation frame.
    me.CallNamed("draw_sprite_ext", sprite::powerups_SPR, me[slot::tipo].Real() - 1,
                 me.Get(var::x).Real() + me[slot::inicial].Real(), me.Get(var::y), 1, 1, 0, c_white, 1);
}
