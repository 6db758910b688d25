/*
 * Holds the steps that enemies and their shots call from their Create, Step and Draw events.
 * Creation sets the tag, the life and the parallax base; later steps follow the craft, test the
 * life and remove the instance, and drawing consumes the hit flag. The player-1 craft is looked up
 * afresh on each use, so its absence turns parallax and particles into no-ops. State passes
 * between these calls through the instance's own slots, chiefly `vida`, `desfaseY`, `tocado` and
 * `color`.
 */
#include "common/EnemyPattern.h"

#include "world/InstanceFunctions.h"
#include "world/InstanceLifecycle.h"
#include "world/VariableAccess.h"

namespace fwl::enemy {

namespace {

// The craft's id when the global holds a live instance's id (not an object index).
std::optional<double> PlayerOne() {
    const Cell held = Global(global::JugadorId);
    if (!held.IsNumber()) return std::nullopt;
    const double id = held.Real();
    // Written as a negated range so that a NaN is refused too. The upper bound keeps the cast to
    // int32_t below within range.
    if (!(id >= kFirstInstanceId && id < 2147483647.0)) return std::nullopt;
    Value probe;
    // Reading the instance's own id serves only as a test that it exists; the value read is
    // dropped.
    if (!Variable_GetByInstanceId(static_cast<int32_t>(id), VariableId(var::id), kPlain, probe.Raw())) {
        return std::nullopt;
    }
    return id;
}

}  // namespace

std::optional<double> PlayerOneY() {
    const std::optional<double> craft = PlayerOne();
    if (!craft) return std::nullopt;
    return VarOf(*craft, var::y).Real();
}

// Without a craft the base is left undefined, so that the first step with a
// craft takes it rather than jumping from a zero.
void TakeParallaxBase(const Unit& me) {
    const std::optional<double> y = PlayerOneY();
    if (y) me[slot::desfaseY] = *y;
    else me[slot::desfaseY] = Value();
}

void FollowParallax(const Unit& me) {
    const std::optional<double> y = PlayerOneY();
    if (!y) return;
    // An undefined base means no craft was there at creation. Taking it now and returning leaves
    // the instance where it is for this step.
    if (!me[slot::desfaseY].IsNumber()) {
        me[slot::desfaseY] = *y;
        return;
    }
    me.Run(fwl_Script_DesfaseY);
}

void StartEnemyBody(const Unit& me, double life) {
    TakeParallaxBase(me);
    me[slot::vida] = life;
    me[slot::nombre] = "enemigo";
}

void StartTintedBody(const Unit& me, double life) {
    me[slot::tocado] = 0;
    me[slot::color] = kWhite;
    me[slot::color_tocado] = MakeColourRgb(255, 100, 100);
    me[slot::nombre] = "enemigo";
    me[slot::vida] = life;
}

// The limit is 1, not 0, so a life worn down to 0.5 already counts as used up.
bool LifeUsedUp(const Unit& me) { return me[slot::vida] < 1; }

void AddScore(const Unit& me, double points) { me.Set(var::score, me.Get(var::score).Real() + points); }

void DieWithPoints(const Unit& me, double points) {
    AddScore(me, points);
    // The position is read for the explosion before the instance is destroyed.
    instance_create_direct(static_cast<float>(me.Get(var::x).Real()), static_cast<float>(me.Get(var::y).Real()),
                           object::Explosion);
    instance_destroy_direct(me.self);
}

void LeaveAtLeftEdge(const Unit& me) { me.Run(fwl_Script_MuereFueraPantallaX); }

// The flag is read before it is cleared, so a second call in the same frame would answer white.
// Call it once per drawing and share the result, as RigPen does.
double TakeHitTint(const Unit& me) {
    me[slot::color] = me[slot::tocado] == 1 ? me[slot::color_tocado].Real() : kWhite;
    me[slot::tocado] = 0;
    return me[slot::color].Real();
}

// Columns 4 and 5 of a rig row hold the room position, while SetPartOffset fills columns 0 and 1.
// After that call these read 0 until the rig is placed again.
double PartX(const Unit& me, int row) { return me[slot::capa].At(row, 4).Real(); }
double PartY(const Unit& me, int row) { return me[slot::capa].At(row, 5).Real(); }

RigPen RigPen::Scaled(const Unit& me) {
    // Taking the tint clears the contact flag, so build one pen per frame and draw the body and
    // parts with it.
    const double colour = TakeHitTint(me);
    return {me, colour, me.Get(var::image_xscale), me.Get(var::image_yscale), me.Get(var::image_alpha)};
}

RigPen RigPen::Unscaled(const Unit& me) {
    const double colour = TakeHitTint(me);
    return {me, colour, 1, 1, me.Get(var::image_alpha)};
}

void RigPen::Body(const Value& frame) const {
    me.CallNamed("draw_sprite_ext", me.Get(var::sprite_index), frame, me.Get(var::x), me.Get(var::y), xscale, yscale,
                 me[slot::anguloDeg], colour, alpha);
}

void RigPen::Part(int32_t sprite, const Value& frame, int row) const {
    me.CallNamed("draw_sprite_ext", sprite, frame, PartX(me, row), PartY(me, row), xscale, yscale, me[slot::anguloDeg],
                 colour, alpha);
}

void SetPartOffset(const Unit& me, int row, double offsetX, double offsetY) {
    me[slot::capa].SetRow(row, {offsetX, offsetY, 0, 0, 0, 0});
}

void PlayEffect(const Unit& me, int32_t sound) {
    const Value voice = me.Call(fn::audio_play_sound, sound, kEffectPriority, false);
    me.Call(fn::audio_sound_gain, voice, Global(global::volSonido), 0);
}

// `particleTypeSlot` names a slot of the craft, not a particle type itself; the type is looked up
// there at the moment of the burst.
void Burst(const Unit& me, double x, double y, int32_t particleTypeSlot, double count) {
    const std::optional<double> craft = PlayerOne();
    if (!craft) return;
    me.Call(fn::part_particles_create, SlotOf(*craft, slot::ParticulasSobre), x, y, SlotOf(*craft, particleTypeSlot),
            count);
}

void StopAtCaveWall(const Unit& me) {
    if (me[slot::fase] != "cavernas") return;
    me[slot::tile] = me.Call(fn::tile_layer_find, kCaveWallDepth, me.Get(var::x), me.Get(var::y));
    // A result of -1 means no tile at this point. Otherwise the life of -1 makes LifeUsedUp true,
    // and a shot at x 500 goes back to 468, so its spark is drawn there.
    if (me[slot::tile] != -1) {
        me[slot::vida] = -1;
        me.Set(var::x, me.Get(var::x).Real() - 32);
    }
}

}  // namespace fwl::enemy
