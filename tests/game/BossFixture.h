// The jungle and sea bosses in the carriers' small level room: the bosses as
// the packed game defines them (parents, sprites with their sizes, origins and
// masks, their events bound to the game's units), the shots and rockets they
// make, and the guns the sea boss carries.
#pragma once

#include "CarrierFixture.h"

#include <cmath>

namespace boss_test {

using namespace fwl;
using namespace carrier_test;

inline const TestSprite kBossSprites[] = {
    {sprite::warBody_SPR, "warBody_SPR", 224, 194, 112, 97, 1, {5, 12, 220, 183}},
    {sprite::juggerBase_SPR, "juggerBase_SPR", 888, 375, 444, 187, 1, {140, 70, 800, 374}},
    {sprite::miniBala_SPR, "miniBala_SPR", 32, 32, 16, 16, 2, {6, 7, 25, 24}},
    {sprite::rocket_SPR, "rocket_SPR", 96, 32, 40, 16, 2, {0, 1, 95, 30}},
};

inline constexpr TestObject kBossObjects[] = {
    {object::Warakant, "Warakant", object::Objetivos, sprite::warBody_SPR, -1, 0},
    {object::Disparo3, "Disparo3", object::Enemigo, sprite::miniBala_SPR, -1, -110},
    {object::Rocket, "Rocket", object::Objetivos, sprite::rocket_SPR, -1, -100},
};

// The stand-in craft's types of the particles only the bosses use.
inline constexpr double kSimpleHumo = 21, kBlendExplo = 22, kSplash = 23;

class BossTest : public CarrierTest {
protected:
    void SetUp() override {
        CarrierTest::SetUp();
        for (const TestSprite& entry : kBossSprites) AddSprite(entry);
        for (const TestObject& entry : kBossObjects) AddWeaponObject(entry);
        // The weapons' fixture keeps the sea boss as a bare target: it becomes the boss.
        CObjectType* jugger = Object_FindByIndex(object::Jugger);
        jugger->sprite_index = sprite::juggerBase_SPR;
        for (int32_t index : {object::Warakant, object::Jugger, object::Disparo3, object::Rocket}) {
            BindUnits(Object_FindByIndex(index));
        }
        Object_LinkParents();
        RebuildEventLists();
    }

    // The bursts of one particle type, as {system, x, y, type, count}.
    static size_t CountOf(double type, double count) {
        size_t found = 0;
        for (const std::vector<double>& burst : BurstsOfType(type)) found += burst[4] == count ? 1 : 0;
        return found;
    }
    // Bursts of single particles of any type but the splash.
    static std::vector<std::vector<double>> SingleSmoke() {
        std::vector<std::vector<double>> found;
        for (const std::vector<double>& burst : Bursts()) {
            if (burst[3] != kSplash && burst[4] == 1) found.push_back(burst);
        }
        return found;
    }
    static std::vector<std::vector<double>> DrawsOf(double sprite) {
        std::vector<std::vector<double>> found;
        for (const StandInCall& call : CallsOf("draw_sprite_ext")) {
            if (call.numbers[0] == sprite) found.push_back(call.numbers);
        }
        return found;
    }

    // The fader the level's end makes, or none.
    CLiveInstance* Fader() const {
        const std::vector<CLiveInstance*> faders = InstancesOf(object::MaderFader);
        return faders.size() == 1 ? faders[0] : nullptr;
    }
    // Checks the level's end: 2000 points, the story screen's music, a fader
    // to the next room; the boss is gone.
    // `boss` null: it is already freed.
    void ExpectTheLevelsEnd(const CLiveInstance* boss, double scoreBefore) const {
        if (boss != nullptr) { EXPECT_TRUE(boss->marked); }
        EXPECT_EQ(Score(), scoreBefore + 2000);
        EXPECT_EQ(Global(global::musicaSiguiente).Real(), sound::intermedio_SND);
        EXPECT_STREQ(Global(global::fadeMusicaOUT).Text(), "rapido");
        EXPECT_STREQ(Global(global::fadeMusicaIN).Text(), "rapido");
        CLiveInstance* fader = Fader();
        ASSERT_NE(fader, nullptr);
        EXPECT_EQ(fader->x, room.views[0].xview);
        EXPECT_EQ(fader->y, room.views[0].yview);
        EXPECT_STREQ(Slot(fader, slot::fade).Text(), "in");
        EXPECT_EQ(Real(fader, slot::nextroom), Unit(craft, craft).Get(var::room).Real() + 1);
    }

    static double Wrapped(double degrees) {
        const double a = std::fmod(degrees, 360);
        return a < 0 ? a + 360 : a;
    }
};

}  // namespace boss_test
