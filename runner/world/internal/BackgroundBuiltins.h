// The bodies of the background built-ins that create, change, copy, save and
// delete backgrounds; the resource registration enters them in the table.
#pragma once

#include "code/BuiltinFunctions.h"

#define TRV2_BACKGROUND_BUILTIN(name) \
    void name(CTaggedValue& result, CLiveInstance* self, CLiveInstance* other, int32_t argc, CTaggedValue* args)

TRV2_BACKGROUND_BUILTIN(F_BackgroundSetAlphaFromBackground);
TRV2_BACKGROUND_BUILTIN(F_BackgroundCreateFromScreen);
TRV2_BACKGROUND_BUILTIN(F_BackgroundCreateFromSurface);
TRV2_BACKGROUND_BUILTIN(F_BackgroundCreateColour);
TRV2_BACKGROUND_BUILTIN(F_BackgroundCreateGradient);
TRV2_BACKGROUND_BUILTIN(F_BackgroundAdd);
TRV2_BACKGROUND_BUILTIN(F_BackgroundReplace);
TRV2_BACKGROUND_BUILTIN(F_BackgroundDelete);
TRV2_BACKGROUND_BUILTIN(F_BackgroundDuplicate);
TRV2_BACKGROUND_BUILTIN(F_BackgroundAssign);
TRV2_BACKGROUND_BUILTIN(F_BackgroundSave);

#undef TRV2_BACKGROUND_BUILTIN
