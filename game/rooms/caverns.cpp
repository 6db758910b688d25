// The caverns level: its room creation code names the level;
// its two-player-only enemies remove themselves in a one-player game.
#include "TwoPlayerEnemies.h"

using namespace fwl;

// Stores the level's name in the fase global and thins out the enemies for a single player. The
// stored text is "cavernas", not the room's own spelling, so any comparison with fase must use
// that form.
void fwl_Room_caverns_Create(CLiveInstance* self, CLiveInstance* other) {
    Global(global::fase) = "cavernas";
}

// Each of these handlers passes its own instance as self, so one call removes one enemy and leaves
// the others alone. The player count must already be set when the instance is created, because the
// test is made once, at that moment.
void fwl_RoomCC_caverns_349_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_caverns_350_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_caverns_351_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_caverns_352_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_caverns_353_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_caverns_354_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_caverns_355_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_caverns_356_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
