// The game's scripts (script index = code id), for units that call them
// directly rather than through the runner's script table.
#pragma once

#include "code/CompiledGame.h"

#define FWL_SCRIPT(name)                                                                                   \
    CTaggedValue* fwl_Script_##name([[maybe_unused]] CLiveInstance* self, [[maybe_unused]] CLiveInstance* other, \
                                    CTaggedValue* result, [[maybe_unused]] int argc,                             \
                                    [[maybe_unused]] CTaggedValue** argv)

FWL_SCRIPT(Tween);
FWL_SCRIPT(EnPantalla360);
FWL_SCRIPT(MuereFueraPantallaX);
FWL_SCRIPT(MantenerEnPantalla);
FWL_SCRIPT(RebotaAltura);
FWL_SCRIPT(DesactivaFueraPantalla);
FWL_SCRIPT(DesfaseY);
FWL_SCRIPT(SfxVolumen);
FWL_SCRIPT(cambiaMusica);
FWL_SCRIPT(setHQ);
FWL_SCRIPT(PlindoEncrypt_save);
FWL_SCRIPT(PlindoEncrypt_load);
FWL_SCRIPT(joyset);
FWL_SCRIPT(IniciaActor);
FWL_SCRIPT(UpdateActor);
FWL_SCRIPT(DrawActor);

// An object event, room or instance creation code.
#define FWL_EVENT(name) void name([[maybe_unused]] CLiveInstance* self, [[maybe_unused]] CLiveInstance* other)
