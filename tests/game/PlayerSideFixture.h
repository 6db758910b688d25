// The unit fixture with a player-1 craft standing by as the hub of a level:
// its particle systems and types under fixed numbers, its id in
// global.JugadorId, the objects the player-side units create, and readers of
// the particles and sounds the stand-ins recorded.
#pragma once

#include "FrontEndFixture.h"

#include <cmath>

#include "core/Random.h"
#include "world/GameGlobals.h"

namespace playerside {

// The craft's particle systems and types, as its Create event would have made them.
inline constexpr double kFrontSystem = 11;
inline constexpr double kRearSystem = 12;
inline constexpr double kChispa2 = 21;
inline constexpr double kChispa = 22;
inline constexpr double kChispazo = 23;
inline constexpr double kPlasmaDrone = 24;
inline constexpr double kMecha = 25;
inline constexpr double kPowerup = 26;
inline constexpr double kSimpleExplo = 27;
inline constexpr double kBlendExplo = 28;
inline constexpr double kSimpleHumo = 29;
inline constexpr double kHumoTrail = 30;

// One part_particles_create call.
struct Particles {
    double system, x, y, type, count;
};

}  // namespace playerside

class PlayerSideTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        using namespace fwl;
        using namespace playerside;
        for (const auto& [index, name] : std::initializer_list<std::pair<int32_t, const char*>>{
                 {object::Escombro, "Escombro"}, {object::PowerUps, "PowerUps"}, {object::Cobete, "Cobete"},
                 {object::Explosion, "Explosion"}}) {
            AddGameObject(index, name);
        }
        m_savedScore = g_Score;
        g_Score = 0;
        Random_SetSeed(1);
        craft = Spawn(200, 360, object::VoreVevazo);
        const std::pair<int32_t, double> particleSlots[] = {
            {slot::ParticulasSobre, kFrontSystem}, {slot::ParticulasBajo, kRearSystem}, {slot::chispa2, kChispa2},
            {slot::chispa, kChispa},          {slot::chispazo, kChispazo},      {slot::plasmaDrone, kPlasmaDrone},
            {slot::mecha, kMecha},            {slot::powerup, kPowerup},        {slot::simpleExplo, kSimpleExplo},
            {slot::blendExplo, kBlendExplo},  {slot::simpleHumo, kSimpleHumo},  {slot::humoTrail, kHumoTrail},
        };
        for (const auto& [variable, value] : particleSlots) Slot(craft, variable) = value;
        Slot(craft, slot::nombre) = "VoreVevazo";
        Global(global::JugadorId) = craft->id;
        Global(global::volSonido) = 0.5;
        Global(global::jugadores) = 1;
        Global(global::Velocidad) = 6;
        Global(global::fase) = "city";
        for (int32_t weapon = global::superDisparo1; weapon <= global::teslaDrone22; ++weapon) Global(weapon) = 0;
        g_StandIns.AnswerReal("audio_play_sound", 77);
    }
    void TearDown() override {
        g_Score = m_savedScore;
        FrontEndTest::TearDown();
    }

    // The same, its Create event run.
    using CreateEvent = void (*)(CLiveInstance*, CLiveInstance*);
    CLiveInstance* SpawnSizedAndCreated(float x, float y, int32_t objectIndex, CreateEvent create, int32_t width,
                                        int32_t height, int32_t ox, int32_t oy) {
        CLiveInstance* made = SpawnSized(x, y, objectIndex, width, height, ox, oy);
        create(made, made);
        return made;
    }
    static void SetView(double x) { Run_Room->views[0].xview = static_cast<float>(x); }

    static std::vector<playerside::Particles> ParticlesMade() {
        std::vector<playerside::Particles> made;
        for (const StandInCall& call : g_StandIns.Named("part_particles_create")) {
            const std::vector<double>& n = call.numbers;
            made.push_back({n.at(0), n.at(1), n.at(2), n.at(3), n.at(4)});
        }
        return made;
    }
    // Exactly one burst was made: of `type` into `system` at (x, y).
    static void ExpectOneBurst(double system, double type, double x, double y) {
        const std::vector<playerside::Particles> made = ParticlesMade();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0].system, system);
        EXPECT_EQ(made[0].type, type);
        EXPECT_EQ(made[0].x, x);
        EXPECT_EQ(made[0].y, y);
    }
    // The sounds started, by sound index.
    static std::vector<double> SoundsPlayed() {
        std::vector<double> sounds;
        for (const StandInCall& call : g_StandIns.Named("audio_play_sound")) sounds.push_back(call.numbers.at(0));
        return sounds;
    }
    // A seed after which the pickup's first draw is the given weapon kind.
    static uint32_t SeedDrawingKind(int kind) {
        for (uint32_t seed = 1;; ++seed) {
            Random_SetSeed(seed);
            if (static_cast<int>(std::floor(Random_RandomRange(1, 9))) == kind) return seed;
        }
    }

    CLiveInstance* craft = nullptr;

private:
    int32_t m_savedScore = 0;
};
