// The jungle level: its room creation code names the level;
// its two-player-only enemies remove themselves in a one-player game.
#include "TwoPlayerEnemies.h"

using namespace fwl;

// Sets the fase global to "jungla", the spelling that code testing for this level has to match,
// and drops the extra enemies when one player plays.
void fwl_Room_jungle_Create(CLiveInstance* self, CLiveInstance* other) {
    Global(global::fase) = "jungla";
}

// An enemy placed without such a handler appears whatever the player count, so one meant for two
// players needs its own function making this call. The other argument goes unused, as the helper
// needs only the instance to remove.
void fwl_RoomCC_jungle_339_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_jungle_340_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_jungle_341_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_jungle_342_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_jungle_343_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_jungle_344_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_jungle_345_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_jungle_346_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_jungle_347_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
