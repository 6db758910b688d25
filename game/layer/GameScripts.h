// The game's scripts (script index = code id), for units that call them
// directly rather than through the runner's script table.
#pragma once

#include "code/CompiledGame.h"

// Every script here has the signature Unit::Run takes. CallScriptDirect passes the storage of a
// fresh Value as result and ignores the returned pointer, so a script's answer reaches the caller
// only if it is written into result. That Value then owns the content and releases it when
// destroyed.
CTaggedValue* fwl_Script_Tween(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv);
// The argv array is local to Unit::Pack and lives only as long as the call. An entry made from a
// number or literal points to a temporary; one made from a Value, Cell or other ValueView points
// to the caller's own value, so a write through it would change that value.
CTaggedValue* fwl_Script_EnPantalla360(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv);
CTaggedValue* fwl_Script_MuereFueraPantallaX(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv);
CTaggedValue* fwl_Script_MantenerEnPantalla(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv);
CTaggedValue* fwl_Script_RebotaAltura(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv);
CTaggedValue* fwl_Script_DesactivaFueraPantalla(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv);
// FollowCraftHeight runs this without arguments: argc is then 0 and argv null, so argv must not be
// read unless argc allows it.
CTaggedValue* fwl_Script_DesfaseY(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv);
CTaggedValue* fwl_Script_SfxVolumen(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv);
CTaggedValue* fwl_Script_cambiaMusica(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv);
CTaggedValue* fwl_Script_setHQ(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv);
CTaggedValue* fwl_Script_PlindoEncrypt_save(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv);
CTaggedValue* fwl_Script_PlindoEncrypt_load(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv);
CTaggedValue* fwl_Script_joyset(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv);
CTaggedValue* fwl_Script_IniciaActor(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv);
CTaggedValue* fwl_Script_UpdateActor(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv);
CTaggedValue* fwl_Script_DrawActor(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                              CTaggedValue** argv);
