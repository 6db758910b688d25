// cambiaMusica(room): a level room asks for its level's music; any other room
// leaves the request as it is.
#include "layer/GameLayer.h"

using namespace fwl;

namespace {

// The level rooms and their tracks.
struct LevelMusic {
    int room;
    int track;
};
constexpr LevelMusic kLevelMusic[] = {
    {room::city, sound::city_SND},     {room::mar, sound::sea_SND},     {room::jungle, sound::selva_SND},
    {room::caverns, sound::cuevas_SND}, {room::final, sound::final_SND},
};

}  // namespace

CTaggedValue* fwl_Script_cambiaMusica(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv) {
    const int room = argc > 0 ? Cell(argv[0]).Int() : -1;
    for (const LevelMusic& level : kLevelMusic) {
        if (level.room == room) Global(global::musicaSiguiente) = level.track;
    }
    return result;
}
