// The caverns trains in the small level room of the carriers' fixture: the
// boss Molestenaut, the escort train MoleTemp and their cars as the packed game
// defines them (parents, sprites with their sizes, origins and masks), with their
// events bound to the game's units. Mines stand in without events. The floor
// is the real tile layer at depth 1000000.
#pragma once

#include "CarrierFixture.h"

namespace train_test {

using namespace carrier_test;

inline const TestSprite kTrainSprites[] = {
    {sprite::cabeza_SPR, "cabeza_SPR", 247, 122, 123, 61, 1, {4, 2, 245, 101}},
    {sprite::carga_SPR, "carga_SPR", 110, 101, 55, 50, 1, {2, 8, 107, 95}},
    {sprite::vagon1_SPR, "vagon1_SPR", 110, 122, 55, 61, 1, {3, 10, 106, 111}},
    {sprite::cola_SPR, "cola_SPR", 139, 122, 69, 61, 1, {6, 2, 133, 113}},
};

inline constexpr TestObject kTrainObjects[] = {
    {object::Molestenaut, "Molestenaut", object::Objetivos, sprite::cabeza_SPR, -1, 0},
    {object::MoleTemp, "MoleTemp", object::Objetivos, sprite::cabeza_SPR, -1, 0},
    {object::Carga, "Carga", object::Enemigo, sprite::carga_SPR, -1, 0},
    {object::Vagon, "Vagon", object::Enemigo, sprite::vagon1_SPR, -1, 0},
    {object::Cola, "Cola", object::Enemigo, sprite::cola_SPR, -1, 0},
    {object::Mina1, "Mina1", object::Enemigo, -1, -1, 0},
};

inline constexpr int32_t kTrainObjectsWithUnits[] = {object::Molestenaut, object::MoleTemp, object::Carga,
                                                     object::Vagon, object::Cola};

// The cars in train order and how far behind the locomotive each runs.
inline constexpr int32_t kCarSlots[] = {slot::vagon1, slot::vagon2, slot::vagon3, slot::vagon4};
inline constexpr int32_t kCarObjects[] = {object::Carga, object::Vagon, object::Vagon, object::Cola};
inline constexpr double kCarsBehind[] = {100, 160, 220, 295};

inline constexpr double kBossTint = 6579455;    // make_colour_rgb(255, 100, 100)
inline constexpr double kEscortTint = 10526975;  // make_colour_rgb(255, 160, 160)

class CavernsTrainTest : public CarrierTest {
protected:
    void SetUp() override {
        CarrierTest::SetUp();
        for (const TestSprite& entry : kTrainSprites) AddSprite(entry);
        for (const TestObject& entry : kTrainObjects) AddWeaponObject(entry);
        for (int32_t index : kTrainObjectsWithUnits) BindUnits(Object_FindByIndex(index));
        Object_LinkParents();
        RebuildEventLists();
    }

    static std::vector<CLiveInstance*> Cars(CLiveInstance* locomotive) {
        std::vector<CLiveInstance*> cars;
        for (int32_t car : kCarSlots) cars.push_back(Held(locomotive, car));
        return cars;
    }
    size_t Mines() const { return InstancesOf(object::Mina1).size(); }
    // A floor tile under the given x range, its top at y.
    void FloorUnder(float left, float right, float top) {
        AddWallTile(left, top, static_cast<int32_t>(right - left), 64);
    }
};

}  // namespace train_test
