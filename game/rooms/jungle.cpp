// The jungle level: its room creation code names the level;
// its two-player-only enemies remove themselves in a one-player game.
#include "TwoPlayerEnemies.h"

using namespace fwl;

FWL_EVENT(fwl_Room_jungle_Create) {
    Global(global::fase) = "jungla";
}

FWL_EVENT(fwl_RoomCC_jungle_339_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_jungle_340_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_jungle_341_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_jungle_342_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_jungle_343_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_jungle_344_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_jungle_345_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_jungle_346_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_jungle_347_Create) { RemoveInOnePlayerGame(self); }
