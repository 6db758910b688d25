// The enemy fixture with the drones, mines, bombers, rocket soldiers and
// rockets, airships and parachuters, platforms and walkers: their sprites and
// objects at their game indices, the rest of the craft's particle types, a
// player-2 craft, and the gaps between bounding boxes answered per target.
#pragma once

#include "EnemyFixture.h"

#include <map>

class FlyingEnemyTest : public EnemyTest {
public:
    static constexpr double kChispa3 = 41, kMinaLed = 42, kHumoTrail = 43, kSimpleExplo = 44, kMecha = 45,
                            kChispa2 = 46;

protected:
    void SetUp() override {
        EnemyTest::SetUp();
        DefineSprites({
            {fwl::sprite::drone1_SPR, 96, 64, 4, 25, 32},
            {fwl::sprite::drone2_SPR, 96, 64, 4, 25, 32},
            {fwl::sprite::mina1_SPR, 64, 64, 2, 32, 32},
            {fwl::sprite::bomber_SPR, 256, 160, 1, 128, 80},
            {fwl::sprite::rocketeer_SPR, 192, 160, 4, 96, 80},
            {fwl::sprite::rocket_SPR, 96, 32, 2, 40, 16},
            {fwl::sprite::zeppelin_SPR, 333, 250, 1, 168, 92},
            {fwl::sprite::parachuter_SPR, 59, 140, 5, 29, 55},
            {fwl::sprite::andamier_SPR, 298, 251, 1, 149, 125},
            {fwl::sprite::walker_SPR, 155, 133, 13, 52, 38},
        });
        AddObjects({
            {fwl::object::DeduRodi, "DeduRodi", -1},
            {fwl::object::Drone1, "Drone1", fwl::sprite::drone1_SPR},
            {fwl::object::Drone2, "Drone2", fwl::sprite::drone2_SPR},
            {fwl::object::Mina1, "Mina1", fwl::sprite::mina1_SPR},
            {fwl::object::Bomber, "Bomber", fwl::sprite::bomber_SPR},
            {fwl::object::Rocketeer, "Rocketeer", fwl::sprite::rocketeer_SPR},
            {fwl::object::Rocket, "Rocket", fwl::sprite::rocket_SPR},
            {fwl::object::Zeppelin, "Zeppelin", fwl::sprite::zeppelin_SPR},
            {fwl::object::Parachuter, "Parachuter", fwl::sprite::parachuter_SPR},
            {fwl::object::Andamier, "Andamier", fwl::sprite::andamier_SPR},
            {fwl::object::Walker, "Walker", fwl::sprite::walker_SPR},
        });
        Slot(craft, fwl::slot::chispa3) = kChispa3;
        Slot(craft, fwl::slot::minaLed) = kMinaLed;
        Slot(craft, fwl::slot::humoTrail) = kHumoTrail;
        Slot(craft, fwl::slot::simpleExplo) = kSimpleExplo;
        Slot(craft, fwl::slot::mecha) = kMecha;
        Slot(craft, fwl::slot::chispa2) = kChispa2;
        second = Spawn(200, static_cast<float>(kCraftY + 100), fwl::object::DeduRodi);
        Slot(craft, fwl::slot::deduRodi) = second->id;
        // The gap to each craft as the test sets it; 1000000 for an id with no instance.
        g_StandIns.answers["distance_to_object"] = [this](CTaggedValue& result, const std::vector<double>& numbers) {
            const auto found = gaps.find(numbers.empty() ? -1 : numbers[0]);
            TaggedValue_SetReal(&result, found != gaps.end() ? found->second : 1000000);
        };
        SetGaps(500, 800);
    }

    void SetGaps(double toOne, double toTwo) {
        gaps[craft->id] = toOne;
        gaps[second->id] = toTwo;
    }

    // The sprites drawn: (sprite, frame, x, y, xscale, yscale, angle, colour, alpha) each.
    static std::vector<std::vector<double>> Drawn() {
        std::vector<std::vector<double>> found;
        for (const StandInCall& call : g_StandIns.Named("draw_sprite_ext")) found.push_back(call.numbers);
        return found;
    }
    static size_t Played(int32_t sound) {
        size_t count = 0;
        for (const StandInCall& call : g_StandIns.Named("audio_play_sound")) count += call.numbers.at(0) == sound;
        return count;
    }
    static void ClearCalls() { g_StandIns.calls.clear(); }

    CLiveInstance* second = nullptr;
    std::map<double, double> gaps;
};
