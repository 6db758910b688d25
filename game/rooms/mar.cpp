// The sea level: its room creation code names the level;
// its two-player-only enemies remove themselves in a one-player game.
#include "TwoPlayerEnemies.h"

using namespace fwl;

FWL_EVENT(fwl_Room_mar_Create) {
    Global(global::fase) = "mar";
}

// The support drone placed with code: its shooter flag, as its Create event left it.
FWL_EVENT(fwl_RoomCC_mar_328_Create) {
    Unit(self, other)[slot::disparador] = 0;
}

FWL_EVENT(fwl_RoomCC_mar_329_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_mar_330_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_mar_331_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_mar_332_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_mar_333_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_mar_334_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_mar_335_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_mar_336_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_mar_337_Create) { RemoveInOnePlayerGame(self); }
