// The final level: its room creation code names the level;
// its two-player-only enemies remove themselves in a one-player game.
#include "TwoPlayerEnemies.h"

using namespace fwl;

FWL_EVENT(fwl_Room_final_Create) {
    Global(global::fase) = "final";
}

FWL_EVENT(fwl_RoomCC_final_358_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_final_359_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_final_360_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_final_361_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_final_362_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_final_363_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_final_364_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_final_365_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_final_366_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_final_367_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_final_368_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_final_369_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_final_370_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_final_371_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_final_372_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_final_373_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_final_374_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_final_375_Create) { RemoveInOnePlayerGame(self); }
FWL_EVENT(fwl_RoomCC_final_376_Create) { RemoveInOnePlayerGame(self); }
