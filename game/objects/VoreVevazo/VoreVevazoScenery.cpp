// VoreVevazo and the scenery, in its Step event: the pace of its own part
// animation, the exhaust puffs, the parallax of the five background layers and
// the tile layers (with the main layer re-based as the view advances), and the
// effects of each level: splashes in the water, bouncing off the cave walls
// with damage and sparks, fog in the city and smoke in the caverns.
#include "VoreVevazo.h"

#include "code/MathFunctions.h"
#include "code/RandomFunctions.h"

using namespace fwl;
using namespace fwl::craft;

namespace {

constexpr int32_t kLayers = 5;
constexpr double kPaceForwards[] = {5, 3, 2, 5, 3, 2};
constexpr double kPaceBackwards[] = {7, 5, 4, 7, 5, 4};
constexpr double kPaceStill[] = {6, 4, 3, 6, 4, 3};
constexpr double kVerticalFactor[kLayers] = {0.05, 0.1, 0.2, 0.3, 0.4};
constexpr double kHorizontalFactor[kLayers] = {0.8, 0.6, 0.4, 0.2, 0.1};
constexpr double kParallaxFloor = 640;
constexpr double kTileParallax = 0.4;
constexpr double kForegroundParallax = 0.5;
constexpr double kRebaseEvery = 15000;
constexpr double kMainTilesRebase = 15008;
constexpr double kForegroundRebase = 17500;
constexpr double kPuffSpeed = 3;
constexpr double kWaterLine = 600;
constexpr double kWallReach = 44;
constexpr double kBounce = 4;
constexpr double kWallDamage = 2;
constexpr double kWallFlash = 10;
constexpr double kSparkReach = 40;
constexpr double kNoTile = -1;
constexpr double kAmbientAhead = 350;
constexpr double kAmbientHeight = 800;

bool LevelIs(const Unit& me, const char* name) { return me[slot::fase] == name; }

void ShiftTiles(const Unit& me, double depth, double dx, double dy) { me.Call(fn::tile_layer_shift, depth, dx, dy); }

double FindTile(const Unit& me, double dy) {
    return me.Call(fn::tile_layer_find, kMainTiles, me.Get(var::x), me.Get(var::y).Real() + dy);
}

// A wall tile touched: the hit flash, the damage, and sparks towards the tile.
void ScrapeWall(const Unit& me, double tile) {
    me[slot::tocado] = 1;
    me.Set(var::alarm, kWallFlash, 3);
    me[slot::vida] -= kWallDamage;
    const double x = me.Get(var::x);
    const double y = me.Get(var::y);
    const double radians = degtorad_direct(point_direction_direct(
        static_cast<float>(x), static_cast<float>(y), static_cast<float>(me.Call(fn::tile_get_x, tile).Real()),
        static_cast<float>(me.Call(fn::tile_get_y, tile).Real())));
    const double sparkX = x + cos_direct(radians) * kSparkReach + random_range_direct(-6, 6);
    const double sparkY = y - me.Call(fn::sin, radians).Real() * kSparkReach + random_range_direct(-6, 6);
    EmitParticles(me, slot::ParticulasSobre, sparkX, sparkY, me[slot::chispa2], 4);
}

// The floor is looked at first; the ceiling only when no floor tile is near.
void BounceOffCaveWalls(const Unit& me) {
    double tile = FindTile(me, kWallReach);
    if (tile != kNoTile) {
        me.Set(var::vspeed, -kBounce);
    } else {
        tile = FindTile(me, -kWallReach);
        if (tile != kNoTile) me.Set(var::vspeed, kBounce);
    }
    if (tile != kNoTile) ScrapeWall(me, tile);
}

// Fog or smoke drifting in from beyond the right edge of the view, now and then.
void EmitAmbient(const Unit& me, const ValueView& type) {
    const double x = ViewX(me) + ViewW(me) + kAmbientAhead;
    EmitParticles(me, slot::ParticulasBajo, x, random_direct(kAmbientHeight), type, 1);
}

}  // namespace

namespace fwl::craft {

// The rig's cycle runs faster while the craft moves forwards and slower while it moves back.
void PaceAnimation(const Unit& me) {
    const double hspeed = me.Get(var::hspeed);
    const double* pace = kPaceStill;
    if (RealGreater(hspeed, 0)) pace = kPaceForwards;
    else if (RealLess(hspeed, 0)) pace = kPaceBackwards;
    for (int32_t frame = 0; frame < 6; ++frame) me[slot::animacion].Element(frame) = pace[frame];
}

// Once per animation cycle the next puff of the pool leaves the chimney.
void PuffExhaustSmoke(const Unit& me) {
    if (!(me[slot::contaFrame] == 1 && me[slot::frameActual] == 1)) return;
    const double puff = me[slot::humos].At(me[slot::contaTabHum].Int());
    SetVarOf(puff, var::x, PartX(me, kPartChimney));
    SetVarOf(puff, var::y, PartY(me, kPartChimney));
    SetVarOf(puff, var::direction, random_range_direct(130, 150));
    SetVarOf(puff, var::speed, kPuffSpeed);
    AdvancePoolIndex(me, slot::contaTabHum, slot::maxHumo);
}

void MoveParallax(const Unit& me) {
    const double y = me.Get(var::y);
    if (RealLess(y, kParallaxFloor)) {
        const double viewY = ViewY(me);
        for (int32_t layer = 0; layer < kLayers; ++layer) {
            me.Set(var::background_y, viewY + me[slot::bkg_y].At(layer).Real() - y * kVerticalFactor[layer], layer);
        }
        const double climb = me[slot::tilesY].Real() - y;
        ShiftTiles(me, kMainTiles, 0, climb * kTileParallax);
        if (LevelIs(me, "mar")) ShiftTiles(me, kSeaTiles, 0, climb * kTileParallax);
        if (LevelIs(me, "final")) {
            ShiftTiles(me, kFinalForeground, 0, climb * kForegroundParallax);
            ShiftTiles(me, kFinalForeground, -1, 0);
        }
    }
    const double viewX = ViewX(me);
    for (int32_t layer = 0; layer < kLayers; ++layer) {
        me.Set(var::background_x, viewX * kHorizontalFactor[layer], layer);
    }
    me[slot::tilesY] = y;
    if (RealGreater(viewX, me[slot::tilesX])) {
        me[slot::tilesX] += kRebaseEvery;
        ShiftTiles(me, kMainTiles, kMainTilesRebase, 0);
        if (LevelIs(me, "final")) ShiftTiles(me, kFinalForeground, kForegroundRebase, 0);
    }
}

void RunLevelEffects(const Unit& me) {
    if (RealGreater(me.Get(var::y), kWaterLine) && (LevelIs(me, "mar") || LevelIs(me, "jungla"))) {
        EmitParticles(me, slot::ParticulasSobre, me.Get(var::x).Real() + random_direct(40), me.Get(var::y).Real() + 30,
                      me[slot::splash], 10);
    }
    if (LevelIs(me, "cavernas")) BounceOffCaveWalls(me);
    if (LevelIs(me, "city")) {
        if (RealGreater(random_direct(1), 0.98)) EmitAmbient(me, me[slot::niebla]);
    } else if (LevelIs(me, "cavernas")) {
        if (RealGreater(random_direct(1), 0.98)) {
            EmitAmbient(me, Value(ChooseOf({me[slot::humaco1].Real(), me[slot::humaco2].Real()})));
        }
    }
}

}  // namespace fwl::craft
