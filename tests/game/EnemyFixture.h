// The unit fixture with what the enemies and their shots meet in a level: the
// player-1 craft with its particle systems and types, the objects and sprites
// of the enemies (at their game indices), and the runner's motion stage done
// by hand between a Step and the next.
#pragma once

#include <initializer_list>

#include "GameUnitFixture.h"
#include "world/InstanceFunctions.h"

using EventUnit = void (*)(CLiveInstance*, CLiveInstance*);

class EnemyTest : public GameUnitTest {
public:
    // The particle system and types the craft answers (arbitrary handles).
    static constexpr double kFrontSystem = 7;
    static constexpr double kBalazo = 31, kPlasmaDrone = 32, kBlendExplo = 33, kSimpleHumo = 34, kRoce = 35;
    static constexpr double kCraftY = 360;
    static constexpr double kWhite = 16777215;
    static constexpr double kHitTint = 6579455;  // make_colour_rgb(255, 100, 100)

protected:

    void SetUp() override {
        GameUnitTest::SetUp();
        DefineSprites({
            {fwl::sprite::helikop_SP, 128, 96, 2, 65, 57},
            {fwl::sprite::helikopDis_SP, 64, 64, 3, 0, 0},
            {fwl::sprite::disparo1_SP, 32, 32, 1, 16, 16},
            {fwl::sprite::disparo2_SP, 32, 32, 4, 16, 16},
            {fwl::sprite::miniBala_SPR, 32, 32, 2, 16, 16},
            {fwl::sprite::canonazo_SPR, 33, 33, 4, 16, 16},
            {fwl::sprite::dragon_SPR, 128, 160, 1, 40, 35},
            {fwl::sprite::dragonDisp_SPR, 64, 128, 2, 0, 0},
            {fwl::sprite::llama_SPR, 32, 32, 2, 18, 18},
            {fwl::sprite::marca_0, 20, 20, 1, 0, 0},
        });
        AddObjects({
            {fwl::object::Explosion, "Explosion", -1},
            {fwl::object::VoreVevazo, "VoreVevazo", -1},
            {fwl::object::M_0, "M_0", fwl::sprite::marca_0},
            {fwl::object::HeliKop, "HeliKop", fwl::sprite::helikop_SP},
            {fwl::object::Disparo1, "Disparo1", fwl::sprite::disparo1_SP},
            {fwl::object::Disparo2, "Disparo2", fwl::sprite::disparo2_SP},
            {fwl::object::Disparo3, "Disparo3", fwl::sprite::miniBala_SPR},
            {fwl::object::Canonazo, "Canonazo", fwl::sprite::canonazo_SPR},
            {fwl::object::Dragon, "Dragon", fwl::sprite::dragon_SPR},
            {fwl::object::Llama, "Llama", fwl::sprite::llama_SPR},
        });
        craft = Spawn(200, static_cast<float>(kCraftY), fwl::object::VoreVevazo);
        Global(fwl::global::JugadorId) = craft->id;
        Slot(craft, fwl::slot::ParticulasSobre) = kFrontSystem;
        Slot(craft, fwl::slot::balazo) = kBalazo;
        Slot(craft, fwl::slot::plasmaDrone) = kPlasmaDrone;
        Slot(craft, fwl::slot::blendExplo) = kBlendExplo;
        Slot(craft, fwl::slot::simpleHumo) = kSimpleHumo;
        Slot(craft, fwl::slot::roce) = kRoce;
        Global(fwl::global::volSonido) = 0.7;
        Global(fwl::global::fase) = "city";
        g_StandIns.AnswerReal("audio_play_sound", 12);
        g_StandIns.AnswerReal("tile_layer_find", -1);
    }

    // Sprites by game index: their size, frame count and origin, which must be
    // the shipped ones; the shipped sprite (with its masks) goes in the slot.
    struct SpriteSize {
        int32_t index, width, height, frames, ox, oy;
    };
    static void DefineSprites(std::initializer_list<SpriteSize> sizes) {
        for (const SpriteSize& s : sizes) DefineSprite(s.index, s.width, s.height, s.frames, s.ox, s.oy);
    }
    // The objects by game index and name, each with its sprite (-1 for none),
    // which must be the shipped object's; they are the shipped objects (with
    // their parents), but for the crafts, which stand in without a sprite.
    struct ObjectSprite {
        int32_t object;
        const char* name;
        int32_t sprite;
    };
    void AddObjects(std::initializer_list<ObjectSprite> objects) {
        for (const ObjectSprite& o : objects) {
            const shipped::ObjectRecord* shippedObject = shipped::ShippedGame().Object(o.object);
            EXPECT_NE(shippedObject, nullptr) << o.name;
            if (shippedObject != nullptr) {
                EXPECT_EQ(shippedObject->name, o.name) << "object " << o.object;
                const bool craft = o.object == fwl::object::VoreVevazo || o.object == fwl::object::DeduRodi;
                if (!craft) { EXPECT_EQ(shippedObject->sprite, o.sprite) << o.name << " sprite"; }
            }
            if (shippedObject != nullptr && o.object != fwl::object::VoreVevazo && o.object != fwl::object::DeduRodi) {
                AddShippedObject(o.object);
            } else {
                AddObject(o.object, o.name)->sprite_index = o.sprite;
            }
        }
        // Their parents, as the packed game defines them (no events).
        for (const ObjectSprite& o : objects) {
            for (int32_t parent = Object_FindByIndex(o.object)->parent_index;
                 parent >= 0 && Object_FindByIndex(parent) == nullptr;
                 parent = Object_FindByIndex(parent)->parent_index) {
                AddShippedObject(parent);
            }
        }
        Object_LinkParents();
    }

    static void DefineSprite(int32_t index, int32_t width, int32_t height, int32_t frames, int32_t ox, int32_t oy) {
        ExpectShippedSprite(index, nullptr, width, height, frames, ox, oy);
        UseShippedSprite(index);
    }

    // An instance of the object with the object's sprite, its Create run.
    CLiveInstance* Make(int32_t objectIndex, float x, float y, EventUnit create = nullptr) {
        CLiveInstance* instance = Spawn(x, y, objectIndex);
        if (const CObjectType* object = Object_FindByIndex(objectIndex); object != nullptr && object->sprite_index >= 0) {
            instance->SetSpriteIndex(object->sprite_index);
        }
        if (create != nullptr) create(instance, instance);
        return instance;
    }

    // The runner's motion stage: the instance moves by its speed.
    static void Move(CLiveInstance* instance) {
        instance->SetPosition(instance->x + instance->hspeed, instance->y + instance->vspeed);
    }
    void MoveCraftTo(double y) { craft->SetPosition(craft->x, static_cast<float>(y)); }
    void ScrollViewTo(double x) { room.views[0].xview = static_cast<float>(x); }

    double Score() const { return fwl::Unit(craft, craft).Get(fwl::var::score).Real(); }
    void SetScore(double value) const { fwl::Unit(craft, craft).Set(fwl::var::score, value); }

    static bool Gone(CLiveInstance* instance) { return instance->marked; }
    static double Real(CLiveInstance* instance, int32_t slot) { return Slot(instance, slot).Real(); }

    // The particle bursts asked for: (x, y, type, count) each.
    std::vector<std::vector<double>> Bursts() const {
        std::vector<std::vector<double>> found;
        for (const StandInCall& call : g_StandIns.Named("part_particles_create")) {
            EXPECT_EQ(call.numbers.at(0), kFrontSystem);
            found.push_back({call.numbers.at(1), call.numbers.at(2), call.numbers.at(3), call.numbers.at(4)});
        }
        return found;
    }

    CLiveInstance* craft = nullptr;
};
