// The levels' scenery layers under test: a player-1 craft whose height the
// layers follow, the layers' sprites at the game's indices with their sizes,
// recorded blend-mode and surface-part drawing, and random picks that answer
// a chosen fraction of their range.
#pragma once

#include "GameUnitFixture.h"

#include <string>
#include <vector>

namespace scenery {

using EventUnit = void (*)(CLiveInstance*, CLiveInstance*);

inline constexpr char kBlendMode[] = "draw_set_blend_mode";
inline constexpr char kSurfacePart[] = "draw_surface_part_ext";
inline constexpr char kRandomRange[] = "random_range";
inline constexpr char kRandom[] = "random";

// The fraction of its range that every random pick answers.
inline double g_RandomFraction = 0.5;

template <const char* Name>
void Recorded(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    RecordStandInCall(Name, result, argc, args);
}

inline void RandomRangeAnswer(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    RecordStandInCall(kRandomRange, result, argc, args);
    const double low = fwl::Cell(&args[0]).Real();
    TaggedValue_SetReal(&result, low + (fwl::Cell(&args[1]).Real() - low) * g_RandomFraction);
}

inline void RandomAnswer(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    RecordStandInCall(kRandom, result, argc, args);
    TaggedValue_SetReal(&result, fwl::Cell(&args[0]).Real() * g_RandomFraction);
}

struct SpriteSize {
    int32_t index;
    int32_t width;
    int32_t height;
    int32_t frames;
    int32_t xorigin;
    int32_t yorigin;
};

inline constexpr SpriteSize kSprites[] = {
    {fwl::sprite::waves1_SPR, 545, 100, 10, 0, 0}, {fwl::sprite::waves2_SPR, 545, 100, 10, 0, 0},
    {fwl::sprite::waves3_SPR, 545, 100, 10, 0, 0}, {fwl::sprite::waves4_SPR, 545, 100, 10, 0, 0},
    {fwl::sprite::nubesMar_SPR, 1080, 300, 1, 0, 0}, {fwl::sprite::luzWave_SPR, 480, 75, 1, 240, 10},
    {fwl::sprite::sol_SPR, 949, 613, 1, 474, 306},    {fwl::sprite::brillo_SPR, 60, 5, 1, 30, 2},
    {fwl::sprite::godray_SPR, 350, 512, 1, 0, 0},
};

class SceneryTest : public GameUnitTest {
protected:
    void SetUp() override {
        GameUnitTest::SetUp();
        Code_Function_Register(kBlendMode, &Recorded<kBlendMode>, -1);
        Code_Function_Register(kSurfacePart, &Recorded<kSurfacePart>, -1);
        Code_Function_Replace(kRandomRange, &RandomRangeAnswer);
        Code_Function_Replace(kRandom, &RandomAnswer);
        ASSERT_TRUE(CompiledGame_BindNames());
        g_RandomFraction = 0.5;
        for (const SpriteSize& size : kSprites) AddSprite(size);
        craft = Spawn(200, 360, fwl::object::VoreVevazo);
        Global(fwl::global::JugadorId) = craft->id;
        Global(fwl::global::Velocidad) = 6;
    }

    // The shipped sprite at the entry's index; the entry's size, frames and
    // origin must be the container's.
    static void AddSprite(const SpriteSize& size) {
        ExpectShippedSprite(size.index, nullptr, size.width, size.height, size.frames, size.xorigin, size.yorigin);
        UseShippedSprite(size.index);
    }

    // A layer placed at (x, y) with its sprite, created.
    CLiveInstance* Place(int32_t object, int32_t sprite, float x, float y, EventUnit create) {
        CLiveInstance* layer = Spawn(x, y, object);
        if (sprite >= 0) layer->SetSpriteIndex(sprite);
        create(layer, layer);
        return layer;
    }

    static std::vector<StandInCall> Drawn(EventUnit draw, CLiveInstance* layer) {
        g_StandIns.calls.clear();
        draw(layer, layer);
        return g_StandIns.calls;
    }
    static std::vector<StandInCall> Only(const std::vector<StandInCall>& calls, const std::string& name) {
        std::vector<StandInCall> found;
        for (const StandInCall& call : calls) {
            if (call.name == name) found.push_back(call);
        }
        return found;
    }
    static std::vector<std::string> Names(const std::vector<StandInCall>& calls) {
        std::vector<std::string> names;
        for (const StandInCall& call : calls) names.push_back(call.name);
        return names;
    }

    void ScrollTo(float viewLeft) { room.views[0].xview = viewLeft; }

    CLiveInstance* craft = nullptr;
};

}  // namespace scenery
