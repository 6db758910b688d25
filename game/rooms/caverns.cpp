// The caverns level: its room creation code names the level;
// its two-player-only enemies remove themselves in a one-player game.
#include "TwoPlayerEnemies.h"

using namespace fwl;

FWL_EVENT(fwl_Room_caverns_Create) {
    Global(global::fase) = "cavernas";
}

FWL_EVENT(fwl_RoomCC_caverns_349_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_caverns_350_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_caverns_351_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_caverns_352_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_caverns_353_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_caverns_354_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_caverns_355_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_caverns_356_Create) { RemoveInOnePlayerGame(self); }
