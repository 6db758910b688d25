// The final level: its room creation code names the level;
// its two-player-only enemies remove themselves in a one-player game.
#include "TwoPlayerEnemies.h"

using namespace fwl;

// Records "final" in the fase global when the room is created, and lets each listed enemy decide
// for itself whether it stays. The room function does not touch the enemies: their handlers run
// separately, once per placed instance, and share nothing but the jugadores global that the helper
// reads. No order among the handlers matters, since none depends on what another has done.
void fwl_Room_final_Create(CLiveInstance* self, CLiveInstance* other) {
    Global(global::fase) = "final";
}

// Removal happens only when jugadores equals 1; with 2, or any other value, the enemy stays as
// placed. The choice is made at creation and not repeated, so changing the player count later in
// the room neither brings back a removed enemy nor takes away one that stayed.
void fwl_RoomCC_final_358_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_final_359_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_final_360_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_final_361_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_final_362_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_final_363_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_final_364_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_final_365_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_final_366_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_final_367_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_final_368_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_final_369_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_final_370_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_final_371_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_final_372_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_final_373_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_final_374_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_final_375_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_final_376_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
