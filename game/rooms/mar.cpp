// The sea level: its room creation code names the level;
// its two-player-only enemies remove themselves in a one-player game.
#include "TwoPlayerEnemies.h"

using namespace fwl;

void fwl_Room_mar_Create(CLiveInstance* self, CLiveInstance* other) {
    Global(global::fase) = "mar";
}

// The support drone placed with code: its shooter flag, as its Create event left it.
void fwl_RoomCC_mar_328_Create(CLiveInstance* self, CLiveInstance* other) {
    Unit(self, other)[slot::disparador] = 0;
}

void fwl_RoomCC_mar_329_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_mar_330_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_mar_331_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_mar_332_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_mar_333_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_mar_334_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_mar_335_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_mar_336_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_mar_337_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
