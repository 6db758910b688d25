// The city level: its room creation code names the level, resets the per-game
// flags and counts a started game in the Dedov stat "partidas";
// its two-player-only enemies remove themselves in a one-player game.
#include "TwoPlayerEnemies.h"

using namespace fwl;

void fwl_Room_city_Create(CLiveInstance* self, CLiveInstance* other) {
    const Unit me(self, other);
    Global(global::fase) = "city";
    Global(global::continua1P) = 0;
    Global(global::muerte2P) = 0;
    Global(global::powerUp) = 0;
    if (me.Call(fn::dedov_stats_ready) > 0.5) {
        me.Call(fn::dedov_set_stat_int, "partidas", me.Call(fn::dedov_get_stat_int, "partidas").Real() + 1);
    }
}

void fwl_RoomCC_city_320_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_city_321_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_city_322_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_city_323_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_city_324_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_city_325_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
void fwl_RoomCC_city_326_Create(CLiveInstance* self, CLiveInstance* other) { RemoveInOnePlayerGame(self); }
