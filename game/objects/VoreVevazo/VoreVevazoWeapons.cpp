// VoreVevazo's weapons in its Step event: while fire is held the tesla ray,
// the rockets, the drones' rays and the main gun; then the air mines and
// bombs, the vortex shield, and the drones' orbit. The weapons themselves are
// the crafts' shared ones (PlayerCraftWeapons.cpp) with player 1's levels;
// this craft fires from the parts of its rig.
#include "VoreVevazo.h"

using namespace fwl;
using namespace fwl::craft;

namespace {

// The bomb leaves the bay a little behind and below the part's point.
constexpr double kBombBayDx = 10;
constexpr double kBombBayDy = 5;

}  // namespace

namespace fwl::craft {

void FireWeapons(const Unit& me) {
    me[slot::objetivoX] = -1;
    if (!FireHeld(me, kPlayer1)) return;
    me[slot::disparando] = 1;
    DischargeTeslaRay(me, kPlayer1);
    LaunchRocket(me, kPlayer1, me.Get(var::x), me.Get(var::y));
    FireDroneRays(me, kPlayer1, me.Id());
    FireMainGun(me, kPlayer1, PartX(me, kPartMuzzle), PartY(me, kPartMuzzle), 0);
}

void DropMinesAndBombs(const Unit& me) {
    const double x = me.Get(var::x), y = me.Get(var::y);
    DropMinesAndBombs(me, kPlayer1,
                      {x, y, PartX(me, kPartBombBay) + kBombBayDx, PartY(me, kPartBombBay) + kBombBayDy});
}

void HoldVortex(const Unit& me) { HoldVortex(me, kPlayer1, PartX(me, kPartRayMuzzle), PartY(me, kPartRayMuzzle)); }

void OrbitDrones(const Unit& me) { OrbitDrones(me, kPlayer1); }

}  // namespace fwl::craft
