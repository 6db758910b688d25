// The mounted guns, their carriers (tank, boat) and the city boss in the small
// level room of the player-weapons fixture: their objects as the packed game
// defines them, with their events bound to the game's units, and the shots, shells
// and fader they make. A second craft can stand in for player 2.
#pragma once

#include "EmptyUnits.h"
#include "PlayerWeaponsFixture.h"

namespace carrier_test {

using namespace fwl;
using namespace weapons_test;

inline const TestSprite kCarrierSprites[] = {
    {sprite::turret_SPR, "turret_SPR", 128, 49, 66, 33, 6, {11, 0, 107, 48}},
    {sprite::machingun_SPR, "machingun_SPR", 96, 12, 5, 6, 3, {0, 1, 94, 10}},
    {sprite::tanque_SPR, "tanque_SPR", 351, 104, 206, 30, 2, {8, 8, 341, 101}},
    {sprite::barco_SPR, "barco_SPR", 320, 204, 141, 180, 1, {0, 13, 319, 197}},
    {sprite::engineCoal_SPR, "engineCoal_SPR", 186, 215, 83, 130, 1, {0, 4, 179, 211}},
    {sprite::noseCoal_SPR, "noseCoal_SPR", 141, 134, 70, 67, 1, {4, 10, 140, 123}},
    {sprite::pinzaUP_SPR, "pinzaUP_SPR", 150, 72, 32, 29, 1, {0, 0, 149, 71}},
    {sprite::pinzaDW_SPR, "pinzaDW_SPR", 150, 72, 32, 42, 1, {0, 0, 149, 71}},
    {sprite::tailCoal_SPR, "tailCoal_SPR", 130, 64, 65, 32, 1, {2, 2, 127, 61}},
    {sprite::canonazo_SPR, "canonazo_SPR", 33, 33, 16, 16, 4, {4, 4, 28, 28}},
    {sprite::disparo1_SP, "disparo1_SP", 32, 32, 16, 16, 1, {6, 11, 25, 20}},
    {sprite::disparo2_SP, "disparo2_SP", 32, 32, 16, 16, 4, {3, 3, 28, 28}},
};

inline constexpr TestObject kCarrierObjects[] = {
    {object::Dummie, "Dummie", -1, -1, -1, 0},
    {object::DeduRodi, "DeduRodi", object::Jugador, -1, -1, -90},
    {object::MaderFader, "MaderFader", object::Dummie, -1, -1, 0},
    {object::Torreta, "Torreta", object::Enemigo, sprite::turret_SPR, -1, 0},
    {object::Machingun, "Machingun", object::Dummie, sprite::machingun_SPR, -1, 0},
    {object::Tanque, "Tanque", object::Objetivos, sprite::tanque_SPR, -1, 0},
    {object::Barca, "Barca", object::Objetivos, sprite::barco_SPR, -1, 0},
    {object::CoaLobster, "CoaLobster", object::Objetivos, sprite::engineCoal_SPR, -1, 0},
    {object::CoalMorro, "CoalMorro", object::Objetivos, sprite::noseCoal_SPR, -1, 0},
    {object::PinzaUP, "PinzaUP", object::Enemigo, sprite::pinzaUP_SPR, -1, 0},
    {object::PinzaDW, "PinzaDW", object::Enemigo, sprite::pinzaDW_SPR, -1, 0},
    {object::CoalCola, "CoalCola", object::Enemigo, sprite::tailCoal_SPR, -1, 0},
    {object::Canonazo, "Canonazo", object::Enemigo, sprite::canonazo_SPR, -1, -110},
    {object::Disparo1, "Disparo1", object::Enemigo, sprite::disparo1_SP, -1, -110},
    {object::Disparo2, "Disparo2", object::Enemigo, sprite::disparo2_SP, -1, -110},
};

inline constexpr int32_t kCarrierObjectsWithUnits[] = {
    object::MaderFader, object::Torreta,  object::Machingun, object::Tanque,   object::Barca,
    object::CoaLobster, object::CoalMorro, object::PinzaUP,  object::PinzaDW,  object::CoalCola,
    object::Canonazo,   object::Disparo1, object::Disparo2,
};

// The craft particle types the carriers use beyond the weapons' ones.
inline constexpr CraftParticle kCarrierParticles[] = {
    {slot::simpleHumo, 21}, {slot::blendExplo, 22}, {slot::splash, 23}, {slot::humaco, 24},
};

inline constexpr double kWhite = 16777215;
inline constexpr double kHitTint = 6579455;  // make_colour_rgb(255, 100, 100)

class CarrierTest : public PlayerWeaponsTest {
protected:
    void SetUp() override {
        PlayerWeaponsTest::SetUp();
        for (const TestSprite& entry : kCarrierSprites) AddSprite(entry);
        for (const TestObject& entry : kCarrierObjects) AddWeaponObject(entry);
        for (int32_t index : kCarrierObjectsWithUnits) BindUnits(Object_FindByIndex(index));
        Object_LinkParents();
        RebuildEventLists();
        for (const CraftParticle& p : kCarrierParticles) Slot(craft, p.slot) = p.type;
        g_StandIns.AnswerReal("audio_play_sound", 55);
        g_StandIns.AnswerReal("tile_layer_find", -1);
    }

    // The players' hit handler as the game has it, for the tests that hit
    // through it; false while it is still empty.
    bool UseTheHitHandler() {
        if (UnitIsStillEmpty("fwl_Object_Jugador_Collision_53")) return false;
        BindUnits(Object_FindByIndex(object::Jugador));
        RebuildEventLists();
        return true;
    }
    // A player shot standing at (x, y), as a craft fires it (a super shot takes 2).
    CLiveInstance* ShotAt(double x, double y, double super) {
        CLiveInstance* shot = Create(object::Disparo, x, y);
        SetSlotOf(shot->id, slot::super, super);
        SetSlotOf(shot->id, slot::vida, 1);
        return shot;
    }

    static double TypeOfCarrier(int32_t particleSlot) {
        for (const CraftParticle& p : kCarrierParticles) {
            if (p.slot == particleSlot) return p.type;
        }
        return TypeOf(particleSlot);
    }

    // A player-2 craft at (x, y), named by the player-1 craft's deduRodi.
    CLiveInstance* PlayerTwoAt(float x, float y) {
        CLiveInstance* two = Spawn(x, y, object::DeduRodi);
        Slot(craft, slot::deduRodi) = two->id;
        return two;
    }

    static double Real(CLiveInstance* instance, int32_t slot) { return Slot(instance, slot).Real(); }
    static CLiveInstance* Held(CLiveInstance* instance, int32_t slot) {
        return Instance_FindById(static_cast<int32_t>(Real(instance, slot)));
    }
    void ScrollViewTo(double x) { room.views[0].xview = static_cast<float>(x); }
    double Score() const { return Unit(craft, craft).Get(var::score).Real(); }
    void SetScore(double value) const { Unit(craft, craft).Set(var::score, value); }

    // Runs one event unit on the instance as its own self and other.
    template <class Event>
    static void Run(Event event, CLiveInstance* instance) {
        event(instance, instance);
    }
};

}  // namespace carrier_test
