/*
 * Gives game code its built-in functions for sprites, backgrounds, fonts, scripts, objects and
 * rooms, and for looking up a resource by name. Each handler gets a result slot, two instances and
 * a counted argument array. It reads the arguments through the WorldArg helpers, asks the resource
 * module that owns the data, and writes the answer with SetReal, SetFlag or StringResult_SetText.
 * The row tables tie a script-visible name to a handler and an argument count; many rows point to
 * handlers from the internal headers. Function_Resource_Register enters these tables, and calls
 * the sound, path, time line and room registrations between them.
 */
#include "world/ResourceFunctions.h"

#include <algorithm>

#include "audio/AudioSound.h"
#include "audio/LegacySounds.h"
#include "audio/SoundResourceFunctions.h"
#include "code/ArgReaders.h"
#include "code/ErrorState.h"
#include "code/BuiltinFunctions.h"
#include "code/Constants.h"
#include "code/RuntimeError.h"
#include "code/Script.h"
#include "code/StringResult.h"
#include "core/TaggedValue.h"
#include "resources/Background.h"
#include "resources/Font.h"
#include "resources/Sprite.h"
#include "world/ObjectType.h"
#include "world/Path.h"
#include "world/PathFunctions.h"
#include "world/internal/BackgroundBuiltins.h"
#include "resources/FileFont.h"
#include "world/internal/ObjectRoomBuiltins.h"
#include "world/RoomList.h"
#include "world/internal/SpriteBuiltins.h"
#include "world/TimeLine.h"
#include "world/TimeLineFunctions.h"
#include "world/WorldBuiltinArgs.h"

namespace {

using Args = CTaggedValue*;

// For the handlers that use this, argument 0 is the resource index. Reading it in one place makes
// a fractional index resolve the same way in all of them.
int32_t IndexArg(int32_t argc, const CTaggedValue* args) { return WorldArg_Rounded(argc, args, 0); }
void SetReal(CTaggedValue& result, double value) { TaggedValue_SetReal(&result, value); }
// Flags reach game code as the numbers 1 and 0, so they go through SetReal like other numeric
// answers.
void SetFlag(CTaggedValue& result, bool value) { SetReal(result, value ? 1 : 0); }

// ---- sprites ----
void F_SpriteExists(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    // Tests the index without fetching the record, so a bad index is a normal 0 answer and not an
    // error.
    SetFlag(r, Sprite_IsValid(IndexArg(argc, a)));
}
void F_SpriteName(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    // The index is not checked here. What a bad index gives is decided by Sprite_GetName, and
    // StringResult_SetText has to accept that answer.
    StringResult_SetText(r, Sprite_GetName(IndexArg(argc, a)));
}
// One handler per sprite property: Read is a template argument, so F_SpriteValue<SpriteWidth> is a
// plain function that fits a table row. Adding a property takes a reader with this signature and a
// row.
template <int32_t (*Read)(const CSprite&)>
void F_SpriteValue(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    // The -1 goes in first and is overwritten only when the sprite is found. A bad index therefore
    // reads as -1, without an error report.
    SetReal(r, -1);
    if (const CSprite* sprite = Sprite_Get(IndexArg(argc, a))) SetReal(r, Read(*sprite));
}
int32_t SpriteNumber(const CSprite& s) { return s.frameCount; }
int32_t SpriteWidth(const CSprite& s) { return s.width; }
int32_t SpriteHeight(const CSprite& s) { return s.height; }
int32_t SpriteXOffset(const CSprite& s) { return s.xorigin; }
int32_t SpriteYOffset(const CSprite& s) { return s.yorigin; }
// A sprite that exists answers 1 or 0 here, so game code can tell "not precise" (0) from "no such
// sprite" (-1, from F_SpriteValue).
int32_t SpritePrecise(const CSprite& s) { return s.precise ? 1 : 0; }

// ---- backgrounds ----
void F_BackgroundExists(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SetFlag(r, Background_IsValid(IndexArg(argc, a)));
}
void F_BackgroundName(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    StringResult_SetText(r, Background_GetName(IndexArg(argc, a)));
}
// The same scheme as F_SpriteValue, for backgrounds: the reader is fixed at compile time and sees
// only a record that was found.
template <int32_t (*Read)(const CBackdrop&)>
void F_BackgroundValue(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SetReal(r, -1);
    if (const CBackdrop* background = Background_Get(IndexArg(argc, a))) SetReal(r, Read(*background));
}
int32_t BackgroundWidth(const CBackdrop& b) { return b.width; }
int32_t BackgroundHeight(const CBackdrop& b) { return b.height; }
// The conditional turns the stored flag into exactly 1 or 0, which keeps it apart from the -1 of a
// missing background.
int32_t BackgroundTransparent(const CBackdrop& b) { return b.transparent ? 1 : 0; }
int32_t BackgroundSmooth(const CBackdrop& b) { return b.smooth ? 1 : 0; }
int32_t BackgroundPreload(const CBackdrop& b) { return b.preload ? 1 : 0; }

// ---- fonts ----
void F_FontExists(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SetFlag(r, Font_IsValid(IndexArg(argc, a)));
}
void F_FontName(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    StringResult_SetText(r, Font_GetName(IndexArg(argc, a)));
}
void F_FontFaceName(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    // Writes a result only when the font exists; for another index r stays as the caller set it
    // up. Font_GetName serves the resource name, while this gives the name of the typeface.
    if (const CFontFW* font = Font_Get(IndexArg(argc, a))) StringResult_SetText(r, font->faceName.c_str());
}
// The font version of the reader scheme: -1 for a missing font, otherwise the number Read takes
// from the record.
template <int32_t (*Read)(const CFontFW&)>
void F_FontValue(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SetReal(r, -1);
    if (const CFontFW* font = Font_Get(IndexArg(argc, a))) SetReal(r, Read(*font));
}
int32_t FontSize(const CFontFW& f) { return f.size; }
int32_t FontBold(const CFontFW& f) { return f.bold ? 1 : 0; }
int32_t FontItalic(const CFontFW& f) { return f.italic ? 1 : 0; }
// FontFirst and FontLast answer the stored bounds unchanged, so a caller that wants the count has
// to work out last - first + 1, for example 127 - 32 + 1 = 96.
int32_t FontFirst(const CFontFW& f) { return f.first; }
int32_t FontLast(const CFontFW& f) { return f.last; }
void F_FontDelete(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const int32_t index = IndexArg(argc, a);
    // The index is checked before Font_Delete is called, so a bad one gets a message and the
    // result 0. A valid one passes on whether Font_Delete succeeded.
    if (!Font_IsValid(index)) {
        Code_Error_Report("Trying to delete non-existing font.", false);
        SetReal(r, 0);
        return;
    }
    SetFlag(r, Font_Delete(index));
}
void F_FontAdd(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    // Takes six arguments: a text, a number, two flags and two numbers, in the order Font_Add
    // wants them. The result is the number Font_Add answers, not a flag. The count in the font_add
    // row has to match the highest position read here, 5.
    SetReal(r, Font_Add(WorldArg_Text(argc, a, 0), WorldArg_Rounded(argc, a, 1), WorldArg_FlagFromHalf(argc, a, 2),
                        WorldArg_FlagFromHalf(argc, a, 3), WorldArg_Rounded(argc, a, 4), WorldArg_Rounded(argc, a, 5)));
}
void F_FontReplace(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    // Storing 0 first covers the early return below, so the error path needs only its report.
    SetReal(r, 0);
    const int32_t index = IndexArg(argc, a);
    if (!Font_IsValid(index)) {
        Code_Error_Report("Trying to replace non-existing font.", false);
        return;
    }
    // The same six values as in F_FontAdd, each one position later because argument 0 names the
    // font to replace. That is why the font_replace row says 7 and font_add says 6.
    SetFlag(r, Font_Replace(index, WorldArg_Text(argc, a, 1), WorldArg_Rounded(argc, a, 2),
                            WorldArg_FlagFromHalf(argc, a, 3), WorldArg_FlagFromHalf(argc, a, 4),
                            WorldArg_Rounded(argc, a, 5), WorldArg_Rounded(argc, a, 6)));
}

void F_FontAddSprite(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const int32_t sprite = IndexArg(argc, a);
    // The sprite is checked before the other arguments are read; a missing one is reported and
    // answers 0, and Font_AddSprite is not called.
    if (!Sprite_IsValid(sprite)) {
        Code_Error_Report("Trying to create font from non-existing sprite.", false);
        SetReal(r, 0);
        return;
    }
    // Argument 1 is read as a number here and as text in F_FontAddSpriteExt. Both rows take four
    // arguments, so the two differ only in that argument and in the routine called.
    SetReal(r, Font_AddSprite(sprite, WorldArg_Rounded(argc, a, 1), WorldArg_FlagFromHalf(argc, a, 2),
                              WorldArg_Rounded(argc, a, 3)));
}
void F_FontAddSpriteExt(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    const int32_t sprite = IndexArg(argc, a);
    if (!Sprite_IsValid(sprite)) {
        Code_Error_Report("Trying to create font from non-existing sprite.", false);
        SetReal(r, 0);
        return;
    }
    // Passes the text of argument 1 on as it is. How its characters are matched to the sprite's
    // frames is up to Font_AddSpriteExt.
    SetReal(r, Font_AddSpriteExt(sprite, WorldArg_Text(argc, a, 1), WorldArg_FlagFromHalf(argc, a, 2),
                                 WorldArg_Rounded(argc, a, 3)));
}
// The two checks of the sprite-font replacements; false after a report.
bool CanReplaceFromSprite(int32_t font, int32_t sprite) {
    // The font is tested first, so when both indices are bad only the font message is reported.
    // Both callers have already stored 0 in the result and can simply return on false.
    if (!Font_IsValid(font)) {
        Code_Error_Report("Trying to replace non-existing font.", false);
        return false;
    }
    if (!Sprite_IsValid(sprite)) {
        Code_Error_Report("Trying to replace font from non-existing sprite.", false);
        return false;
    }
    return true;
}
void F_FontReplaceSprite(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SetReal(r, 0);
    // Argument 0 is the font and argument 1 the sprite. In the add functions the sprite is
    // argument 0, so the remaining arguments sit one place later here.
    const int32_t font = IndexArg(argc, a), sprite = WorldArg_Rounded(argc, a, 1);
    if (!CanReplaceFromSprite(font, sprite)) return;
    SetFlag(r, Font_ReplaceSprite(font, sprite, WorldArg_Rounded(argc, a, 2), WorldArg_FlagFromHalf(argc, a, 3),
                                  WorldArg_Rounded(argc, a, 4)));
}
void F_FontReplaceSpriteExt(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SetReal(r, 0);
    const int32_t font = IndexArg(argc, a), sprite = WorldArg_Rounded(argc, a, 1);
    if (!CanReplaceFromSprite(font, sprite)) return;
    // As in F_FontAddSpriteExt, the argument after the sprite is text and not a number; here that
    // is argument 2. The result is the success flag of the replacement.
    SetFlag(r, Font_ReplaceSpriteExt(font, sprite, WorldArg_Text(argc, a, 2), WorldArg_FlagFromHalf(argc, a, 3),
                                     WorldArg_Rounded(argc, a, 4)));
}

// ---- scripts, objects, rooms ----
void F_ScriptExists(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    // Unlike its neighbours this reads the index with WorldArg_Truncated and not through IndexArg,
    // so a fractional value need not pick the same script here as in F_ScriptName.
    SetFlag(r, Script_Exists(WorldArg_Truncated(argc, a, 0)));
}
void F_ScriptName(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    StringResult_SetText(r, Script_GetName(IndexArg(argc, a)));
}
void F_ScriptGetText(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    CScript* script = Script_GetByIndex(IndexArg(argc, a));
    // With no script at the index the result is not written and keeps what the caller put there.
    if (script != nullptr) StringResult_SetText(r, script->GetSourceText());
}

// At most 15 arguments after the index reach the script.
constexpr int32_t kScriptExecuteArgs = 16;

// Runs a script on behalf of game code, with the caller's self and other. The arguments are copied
// and the script's answer is collected in a local value, so neither the caller's arguments nor r
// is handed to the running script.
void F_ScriptExecute(CTaggedValue& r, CLiveInstance* self, CLiveInstance* other, int32_t argc, Args a) {
    // argc is tested before a[0] is touched. With no argument, or one that is not a real number,
    // the index becomes -1 and goes through the same existence check as other bad indices.
    const int32_t index = argc > 0 && a[0].Kind() == KIND_REAL ? DoubleToInt32Round(a[0].real) : -1;
    if (!Script_Exists(index)) {
        Code_Error_Report("Trying to execute non-existing script.", false);
        return;
    }
    // The minus one leaves out the script index itself. With argc 3 the count is 2; with argc 20
    // it is min(20, 16) - 1 = 15, and the later arguments are dropped.
    const int32_t count = std::min(argc, kScriptExecuteArgs) - 1;
    CTaggedValue copies[kScriptExecuteArgs];
    for (int32_t i = 0; i < count; ++i) {
        // Gives the slot a plain number before it is used as a copy target, so TaggedValue_Copy
        // meets a defined value there. a[i + 1] skips the script index.
        copies[i] = TaggedValue_Real(0);
        TaggedValue_Copy(&copies[i], &a[i + 1]);
    }
    // The row hands the count and the copies to the script. The copies have to stay alive until
    // the run is over, so they are released only at the end.
    const CArrayRow row{count, copies};
    // Starts as 0, which is the answer game code gets when the run leaves this value alone.
    CTaggedValue local = TaggedValue_Real(0);
    const bool ran = Script_RunWithArgs(index, self, other, count, &local, &row);
    // A failed run is reported only when an error text is set. The function then goes on, so the
    // result is still handed over and the copies are still released.
    if (!ran && Code_ErrorText != nullptr) Code_Error_Report(Code_ErrorText, false);
    // The order matters: the old content of r is released before it is overwritten, and local is
    // released only after its value has been copied out.
    TaggedValue_Release(&r);
    TaggedValue_Copy(&r, &local);
    TaggedValue_Release(&local);
    // Frees exactly the slots filled above; the slots from count upward were not given a copy.
    for (int32_t i = 0; i < count; ++i) TaggedValue_Release(&copies[i]);
}

void F_ObjectExists(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SetFlag(r, Object_IsValid(IndexArg(argc, a)));
}
void F_ObjectName(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    StringResult_SetText(r, Object_GetName(IndexArg(argc, a)));
}
void F_RoomExists(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SetFlag(r, Room_IsValid(IndexArg(argc, a)));
}
void F_RoomName(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    StringResult_SetText(r, Room_GetName(IndexArg(argc, a)));
}

// ---- lookups ----
void F_AssetGetIndex(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    // Stands for "not found", and is also the answer when the call does not have exactly one
    // argument.
    SetReal(r, -1);
    const char* name = argc == 1 ? WorldArg_Text(argc, a, 0) : nullptr;
    // A name that is neither a resource nor a constant stays -1.
    if (name != nullptr && !Code_Constant_Resolve(name, &r)) SetReal(r, -1);
}

// Pairs a lookup by name with the type code that game code receives. A find routine has to answer
// a negative number when the name is unknown, since F_AssetGetType takes 0 and up as a hit.
struct AssetList {
    int32_t (*find)(const char*);
    int32_t code;
};
// Searched in this order; the first list holding the name gives its code.
constexpr AssetList kAssetLists[] = {
    {&Object_IndexOfName, 0}, {&Sprite_IndexOfName, 1},   {&LegacySound_Find, 2}, {&Audio_FindByName, 2},
    {&Background_IndexOfName, 4}, {&Path_IndexOfName, 5}, {&Font_IndexOfName, 7},
    {&TimeLine_IndexOfName, 8}, {&Script_FindByName, 6},  {&Room_IndexOfName, 3},
};

// Walks kAssetLists and stops at the first hit. A name used by both a script and a room answers 6,
// not 3, because the scripts are searched before the rooms; reordering the table changes such
// answers.
void F_AssetGetType(CTaggedValue& r, CLiveInstance*, CLiveInstance*, int32_t argc, Args a) {
    SetReal(r, -1);
    const char* name = argc == 1 ? WorldArg_Text(argc, a, 0) : nullptr;
    if (name == nullptr) return;
    for (const AssetList& list : kAssetLists) {
        // Index 0 is a real resource, so the test is >= 0 and not > 0.
        if (list.find(name) >= 0) {
            SetReal(r, list.code);
            return;
        }
    }
}

// The sprite and background rows, then the fonts, scripts, objects, rooms and lookups.
constexpr BuiltinRow kSpriteAndBackgroundRows[] = {
    {"sprite_name", &F_SpriteName, 1}, {"sprite_exists", &F_SpriteExists, 1},
    {"sprite_get_name", &F_SpriteName, 1}, {"sprite_get_number", &F_SpriteValue<SpriteNumber>, 1},
    {"sprite_get_width", &F_SpriteValue<SpriteWidth>, 1}, {"sprite_get_height", &F_SpriteValue<SpriteHeight>, 1},
    {"sprite_get_transparent", &F_SpriteGetTransparent, 1}, {"sprite_get_smooth", &F_SpriteGetSmooth, 1}, {"sprite_get_preload", &F_SpriteGetPreload, 1},
    {"sprite_get_xoffset", &F_SpriteValue<SpriteXOffset>, 1}, {"sprite_get_yoffset", &F_SpriteValue<SpriteYOffset>, 1},
    {"sprite_get_bbox_mode", &F_SpriteGetBboxMode, 1}, {"sprite_get_bbox_left", &F_SpriteGetBboxLeft, 1},
    {"sprite_get_bbox_right", &F_SpriteGetBboxRight, 1}, {"sprite_get_bbox_top", &F_SpriteGetBboxTop, 1},
    {"sprite_get_bbox_bottom", &F_SpriteGetBboxBottom, 1}, {"sprite_get_precise", &F_SpriteValue<SpritePrecise>, 1},
    {"sprite_collision_mask", &F_SpriteCollisionMask, 9}, {"sprite_set_cache_size", &F_ZeroResult, 2}, {"sprite_set_cache_size_ext", &F_ZeroResult, 3},
    {"font_set_cache_size", &F_ZeroResult, 2}, {"sprite_get_tpe", &F_ZeroResult, 2}, {"sprite_set_offset", &F_SpriteSetOffset, 3},
    {"sprite_set_bbox_mode", &F_SpriteSetBboxMode, 2}, {"sprite_set_bbox", &F_SpriteSetBbox, 5}, {"sprite_set_precise", &F_SpriteSetPrecise, 2},
    {"sprite_set_alpha_from_sprite", &F_SpriteSetAlphaFromSprite, 2}, {"sprite_add", &F_SpriteAdd, 6}, {"sprite_create_from_screen", &F_SpriteCreateFromScreen, 8},
    {"sprite_add_from_screen", &F_SpriteAddFromScreen, 7}, {"sprite_create_from_surface", &F_SpriteCreateFromSurface, 9},
    {"sprite_add_from_surface", &F_SpriteAddFromSurface, 8}, {"sprite_replace", &F_SpriteReplace, 7}, {"sprite_add_sprite", &F_UnsupportedFunction, 1},
    {"sprite_replace_sprite", &F_UnsupportedFunction, 2}, {"sprite_save_strip", &F_SpriteSaveStrip, 2}, {"sprite_delete", &F_SpriteDelete, 1},
    {"sprite_duplicate", &F_SpriteDuplicate, 1}, {"sprite_assign", &F_SpriteAssign, 2}, {"sprite_merge", &F_SpriteMerge, 2},
    {"sprite_save", &F_SpriteSave, 3},
    {"background_name", &F_BackgroundName, 1}, {"background_exists", &F_BackgroundExists, 1},
    {"background_get_name", &F_BackgroundName, 1},
    {"background_get_width", &F_BackgroundValue<BackgroundWidth>, 1},
    {"background_get_height", &F_BackgroundValue<BackgroundHeight>, 1},
    {"background_get_transparent", &F_BackgroundValue<BackgroundTransparent>, 1},
    {"background_get_smooth", &F_BackgroundValue<BackgroundSmooth>, 1},
    {"background_get_preload", &F_BackgroundValue<BackgroundPreload>, 1},
    {"background_set_alpha_from_background", &F_BackgroundSetAlphaFromBackground, 2}, {"background_create_color", &F_BackgroundCreateColour, 3},
    {"background_create_colour", &F_BackgroundCreateColour, 3}, {"background_replace", &F_BackgroundReplace, 4},
    {"background_create_from_screen", &F_BackgroundCreateFromScreen, 6}, {"background_create_from_surface", &F_BackgroundCreateFromSurface, 7},
    {"background_create_gradient", &F_BackgroundCreateGradient, 5}, {"background_add", &F_BackgroundAdd, 3},
    {"background_add_background", &F_UnsupportedFunction, 1}, {"background_replace_background", &F_UnsupportedFunction, 2},
    {"background_delete", &F_BackgroundDelete, 1}, {"background_duplicate", &F_BackgroundDuplicate, 1}, {"background_assign", &F_BackgroundAssign, 2},
    {"background_save", &F_BackgroundSave, 2},
};

// Each row holds the name, the handler and the argument count. Some names share a handler, such as
// font_name and font_get_name. script_execute has -1 in place of a fixed count, because
// F_ScriptExecute works from the argc it is given.
constexpr BuiltinRow kFontAndScriptRows[] = {
    {"font_name", &F_FontName, 1}, {"font_exists", &F_FontExists, 1}, {"font_get_name", &F_FontName, 1},
    {"font_get_fontname", &F_FontFaceName, 1}, {"font_get_size", &F_FontValue<FontSize>, 1},
    {"font_get_bold", &F_FontValue<FontBold>, 1}, {"font_get_italic", &F_FontValue<FontItalic>, 1},
    {"font_get_first", &F_FontValue<FontFirst>, 1}, {"font_get_last", &F_FontValue<FontLast>, 1},
    {"font_add", &F_FontAdd, 6}, {"font_replace", &F_FontReplace, 7},
    {"font_add_sprite", &F_FontAddSprite, 4}, {"font_add_sprite_ext", &F_FontAddSpriteExt, 4},
    {"font_replace_sprite", &F_FontReplaceSprite, 5}, {"font_replace_sprite_ext", &F_FontReplaceSpriteExt, 5},
    {"font_delete", &F_FontDelete, 1},
    {"script_name", &F_ScriptName, 1}, {"script_exists", &F_ScriptExists, 1}, {"script_get_name", &F_ScriptName, 1},
    {"script_get_text", &F_ScriptGetText, 1}, {"script_execute", &F_ScriptExecute, -1},
};

// Most handlers here come from the object and room header. Both spellings, color and colour, lead
// to one handler, so a change to it affects both names.
constexpr BuiltinRow kObjectRoomAndLookupRows[] = {
    {"object_name", &F_ObjectName, 1}, {"object_exists", &F_ObjectExists, 1}, {"object_get_name", &F_ObjectName, 1},
    {"object_get_sprite", &F_ObjectGetSprite, 1}, {"object_get_solid", &F_ObjectGetSolid, 1}, {"object_get_visible", &F_ObjectGetVisible, 1},
    {"object_get_depth", &F_ObjectGetDepth, 1}, {"object_get_persistent", &F_ObjectGetPersistent, 1}, {"object_get_mask", &F_ObjectGetMask, 1},
    {"object_get_parent", &F_ObjectGetParent, 1}, {"object_get_physics", &F_ObjectGetPhysics, 1}, {"object_is_ancestor", &F_ObjectIsAncestor, 2},
    {"object_set_sprite", &F_ObjectSetSprite, 2}, {"object_set_solid", &F_ObjectSetSolid, 2}, {"object_set_visible", &F_ObjectSetVisible, 2},
    {"object_set_depth", &F_ObjectSetDepth, 2}, {"object_set_persistent", &F_ObjectSetPersistent, 2}, {"object_set_mask", &F_ObjectSetMask, 2},
    {"object_set_parent", &F_ObjectSetParent, 2}, {"object_add", &F_ObjectAdd, 0}, {"object_delete", &F_ObjectDelete, 1},
    {"object_event_clear", &F_ObjectEventClear, 3}, {"object_event_add", &F_ObjectEventAdd, 4},
    {"room_name", &F_RoomName, 1}, {"room_exists", &F_RoomExists, 1}, {"room_get_name", &F_RoomName, 1},
    {"room_set_width", &F_RoomSetWidth, 2}, {"room_set_height", &F_RoomSetHeight, 2}, {"room_set_caption", &F_RoomSetCaption, 2},
    {"room_set_persistent", &F_RoomSetPersistent, 2}, {"room_set_code", &F_RoomSetCode, 2}, {"room_set_background_color", &F_RoomSetBackgroundColour, 3},
    {"room_set_background_colour", &F_RoomSetBackgroundColour, 3}, {"room_set_background", &F_RoomSetBackground, 12}, {"room_set_view", &F_RoomSetView, 16},
    {"room_set_view_enabled", &F_RoomSetViewEnabled, 2},
};

// Kept apart from the other tables so that the lookups can be registered last. Both handlers also
// check for exactly one argument themselves.
constexpr BuiltinRow kLookupRows[] = {
    {"asset_get_index", &F_AssetGetIndex, 1},
    {"asset_get_type", &F_AssetGetType, 1},
};

}  // namespace

// Has to run before game code can find these names. The calls keep the family order: sounds go
// between backgrounds and fonts, paths and time lines between scripts and objects. A new table
// belongs at its family's place.
void Function_Resource_Register() {
    Code_Function_RegisterRows(kSpriteAndBackgroundRows);
    Function_Sound_Register();
    Code_Function_RegisterRows(kFontAndScriptRows);
    Function_Path_Register();
    Function_TimeLine_Register();
    Code_Function_RegisterRows(kObjectRoomAndLookupRows);
    Function_Room_Register();
    Code_Function_RegisterRows(kLookupRows);
}
