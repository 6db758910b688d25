// The bodies of the sprite built-ins that create, change, copy, save and
// delete sprites; the resource registration enters them in the table.
#pragma once

#include "code/BuiltinFunctions.h"

// Declares bodies that share one parameter list, from simple sprite queries to captures, merging
// and saving, so the table can call any of them the same way. The return type is void: an answer,
// where there is one, is written to result, and args must hold argc values. The last two names are
// not tied to sprites but have the same form. The macro ends with the list, which keeps its name
// out of the files that include this one.
#define TRV2_SPRITE_BUILTIN(name) \
    void name(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args)

TRV2_SPRITE_BUILTIN(F_SpriteGetTransparent);
TRV2_SPRITE_BUILTIN(F_SpriteGetSmooth);
TRV2_SPRITE_BUILTIN(F_SpriteGetPreload);
TRV2_SPRITE_BUILTIN(F_SpriteGetBboxMode);
TRV2_SPRITE_BUILTIN(F_SpriteGetBboxLeft);
TRV2_SPRITE_BUILTIN(F_SpriteGetBboxRight);
TRV2_SPRITE_BUILTIN(F_SpriteGetBboxTop);
TRV2_SPRITE_BUILTIN(F_SpriteGetBboxBottom);
TRV2_SPRITE_BUILTIN(F_SpriteSetOffset);
TRV2_SPRITE_BUILTIN(F_SpriteSetBboxMode);
TRV2_SPRITE_BUILTIN(F_SpriteSetBbox);
TRV2_SPRITE_BUILTIN(F_SpriteSetPrecise);
TRV2_SPRITE_BUILTIN(F_SpriteSetAlphaFromSprite);
TRV2_SPRITE_BUILTIN(F_SpriteCollisionMask);
TRV2_SPRITE_BUILTIN(F_SpriteAdd);
TRV2_SPRITE_BUILTIN(F_SpriteReplace);
TRV2_SPRITE_BUILTIN(F_SpriteCreateFromScreen);
TRV2_SPRITE_BUILTIN(F_SpriteCreateFromSurface);
TRV2_SPRITE_BUILTIN(F_SpriteAddFromScreen);
TRV2_SPRITE_BUILTIN(F_SpriteAddFromSurface);
TRV2_SPRITE_BUILTIN(F_SpriteDuplicate);
TRV2_SPRITE_BUILTIN(F_SpriteAssign);
TRV2_SPRITE_BUILTIN(F_SpriteMerge);
TRV2_SPRITE_BUILTIN(F_SpriteDelete);
TRV2_SPRITE_BUILTIN(F_SpriteSave);
TRV2_SPRITE_BUILTIN(F_SpriteSaveStrip);
TRV2_SPRITE_BUILTIN(F_UnsupportedFunction);
TRV2_SPRITE_BUILTIN(F_ZeroResult);

#undef TRV2_SPRITE_BUILTIN
