// The skeleton built-ins: animations, skins, attachments, bones and the
// collision-outline switch of the calling instance's skeleton, drawing a
// skeleton sprite in a given pose, and listing a skeleton sprite's animations,
// skins and slots. Each checks its arguments, sets its default result, and
// does nothing more for an instance without a skeleton.
#include <string>

#include "code/RuntimeError.h"
#include "ds/DsHandles.h"
#include "ds/DsList.h"
#include "graphics/DrawingArgs.h"
#include "resources/Sprite.h"
#include "world/DrawingFunctionGroups.h"
#include "world/LiveInstance.h"
#include "world/SkeletonDraw.h"

namespace {

// A checked call: the argument count, and with a type message the first
// argument's kind. False (after the report) when either is wrong.
struct SkeletonCheck {
    // Reported when argc differs from count; the match must be exact, so extra arguments fail as
    // well as missing ones.
    const char* countMessage;
    int32_t count;
    // Null means the first argument's kind is not tested, and kind below is then ignored.
    const char* typeMessage = nullptr;
    ValueKind kind = KIND_REAL;
};

// The count is tested before the kind, so at most one report is made for a call. Only the first
// argument's kind is ever looked at; later arguments are left to the code that reads them.
bool Passes(const SkeletonCheck& check, int32_t argc, const CTaggedValue* args) {
    if (argc != check.count) {
        Code_Error_Report(check.countMessage, false);
        return false;
    }
    // Reading args[0] relies on the count test above: each check that has a type message also asks
    // for at least one argument.
    if (check.typeMessage != nullptr && args[0].Kind() != check.kind) {
        Code_Error_Report(check.typeMessage, false);
        return false;
    }
    return true;
}

// A name argument: a string's text, any other value no name.
const char* NameArg(const CTaggedValue* args, int32_t index) {
    // There is no bounds test here, so the caller must already know that the index is below argc,
    // either through Passes, through its own count test, or through TextArg.
    const CTaggedValue& value = args[index];
    return value.Kind() == KIND_STRING && value.str != nullptr ? value.str : nullptr;
}

// A text argument that names a thing; any other value gives an empty name.
const char* TextArg(int32_t argc, const CTaggedValue* args, int32_t index) {
    // The getters do not insist on an argument count, so a missing argument is handled here,
    // before args is indexed, and reads as an empty name.
    if (index >= argc) return "";
    const char* name = NameArg(args, index);
    return name != nullptr ? name : "";
}

// The text is handed over as a C string, so it ends at the first zero character.
void TextResult(CTaggedValue& result, const std::string& text) { TaggedValue_SetString(&result, text.c_str()); }

// Null covers a missing sprite, another kind of sprite and a skeleton sprite without its skeleton
// record, so callers may dereference sprite->skeleton after testing the returned pointer alone.
CSprite* SkeletonSprite(int32_t index) {
    CSprite* sprite = Sprite_Get(index);
    return sprite != nullptr && sprite->kind == kSpriteKindSkeleton && sprite->skeleton != nullptr ? sprite : nullptr;
}

// An instance-skeleton built-in that answers 1 with a skeleton and -1 without.
template <const SkeletonCheck& Check, void (*Act)(CInstanceSkeleton&, CLiveInstance*, const CTaggedValue*)>
RUNNER_BUILTIN(F_SkeletonAction) {
    // The failure answer is stored first, so every early return below leaves -1 behind. The check
    // and the action are template arguments, which gives each script function its own instance
    // with the plain built-in signature the table needs.
    DrawResult_Real(result, -1);
    if (!Passes(Check, argc, args)) return;
    // The lookup makes the state on first use, so even the first skeleton call on an instance
    // finds one. It returns null for a null self, which is why an action may use its instance
    // without testing it.
    CInstanceSkeleton* record = Instance_GetSkeletonInstance(self);
    if (record == nullptr) return;
    Act(*record, self, args);
    // The 1 says that a skeleton was there, not that the action changed it: CreateAttachment can
    // return early and the answer is still 1.
    DrawResult_Real(result, 1);
}

// The image index doubles as the frame in the instance's skeleton placement, so it goes back to 0;
// otherwise the new animation would be posed at the frame the old one had reached.
void SetAnimation(CInstanceSkeleton& record, CLiveInstance* self, const CTaggedValue* args) {
    Skeleton_SetAnimation(record, NameArg(args, 0));
    self->image_index = 0;
}
// Unlike SetAnimation this leaves the image index alone; the track number is the second argument,
// rounded.
void SetAnimationOnTrack(CInstanceSkeleton& record, CLiveInstance*, const CTaggedValue* args) {
    Skeleton_SetAnimationOnTrack(record, NameArg(args, 0), DrawArg_Rounded(args, 1));
}
// Its check has no type message, so a name that is not a string gets past Passes and arrives at
// Skeleton_SetMix as null.
void SetMix(CInstanceSkeleton& record, CLiveInstance*, const CTaggedValue* args) {
    Skeleton_SetMix(record, NameArg(args, 0), NameArg(args, 1), DrawArg_Float(args, 2));
}
void SetSkin(CInstanceSkeleton& record, CLiveInstance*, const CTaggedValue* args) {
    Skeleton_SetSkin(record, NameArg(args, 0));
}
// A sprite index names the attachment by the sprite's name; one that names no sprite empties the slot.
void SetAttachment(CInstanceSkeleton& record, CLiveInstance*, const CTaggedValue* args) {
    // The check for this built-in tests only argument 0, the slot, which leaves argument 1 free to
    // be either a string or a sprite index. A string is used as it stands and no sprite is looked
    // up for it.
    const char* name = NameArg(args, 1);
    if (args[1].Kind() != KIND_STRING) {
        const CSprite* sprite = Sprite_Get(DrawArg_Rounded(args, 1));
        name = sprite != nullptr ? sprite->name : nullptr;
    }
    Skeleton_SetAttachment(record, NameArg(args, 0), name);
}
void CreateAttachment(CInstanceSkeleton& record, CLiveInstance*, const CTaggedValue* args) {
    const CSprite* sprite = Sprite_Get(DrawArg_Rounded(args, 1));
    const int32_t frame = DrawArg_Rounded(args, 2);
    // A missing sprite or a negative frame is ignored without a report. Only the lower end is
    // tested here; the frame is not compared with the sprite's frame count.
    if (sprite == nullptr || frame < 0) return;
    Skeleton_CreateAttachment(record, NameArg(args, 0), *sprite, frame, DrawArg_Float(args, 3), DrawArg_Float(args, 4),
                              DrawArg_Float(args, 5), DrawArg_Float(args, 6), DrawArg_Float(args, 7));
}
void SetCollisionDraw(CInstanceSkeleton& record, CLiveInstance*, const CTaggedValue* args) {
    // The comparison is strict: 1 turns the outline on, while 0.5 and anything below turn it off.
    record.drawCollision = DrawArg_Float(args, 0) > 0.5f;
}

// Each check holds its count message and count, then optionally a type message and the kind wanted
// of argument 0. The count has to agree with the one in the function's row in kSkeletonRows.
constexpr SkeletonCheck kAnimationSet{"skeleton_animation_set: Illegal argument count", 1,
                                      "skeleton_animation_set: Illegal argument type", KIND_STRING};
constexpr SkeletonCheck kAnimationSetExt{"skeleton_animation_set_ext: Illegal argument count", 2,
                                         "skeleton_animation_set_ext: Illegal argument type", KIND_STRING};
// No type message, so only the count of three is enforced.
constexpr SkeletonCheck kAnimationMix{"skeleton_animation_mix: Illegal argument count", 3};
constexpr SkeletonCheck kSkinSet{"skeleton_skin_set: Illegal argument count", 1,
                                 "skeleton_skin_set: Illegal argument type", KIND_STRING};
constexpr SkeletonCheck kAttachmentSet{"skeleton_attachment_set: Illegal argument count", 2,
                                       "skeleton_attachment_set: Illegal argument type", KIND_STRING};
constexpr SkeletonCheck kAttachmentCreate{"skeleton_attachment_create: Illegal argument count", 8};
// The only check here that wants a number first; the others that test a kind want a string.
constexpr SkeletonCheck kCollisionDrawSet{"skeleton_collision_draw_set: Illegal argument count", 1,
                                          "skeleton_collision_draw_set: Illegal argument type", KIND_REAL};

// Bone maps: 1 when the bone and map exist, 0 when not, -1 without a skeleton.
using BoneAccess = bool (*)(CInstanceSkeleton&, const char*, int32_t);
// The four bone built-ins differ only in their check and in the function that moves data between
// the bone and the map, so both are template arguments.
template <const SkeletonCheck& Check, BoneAccess Access>
RUNNER_BUILTIN(F_SkeletonBone) {
    DrawResult_Real(result, -1);
    if (!Passes(Check, argc, args)) return;
    CInstanceSkeleton* record = Instance_GetSkeletonInstance(self);
    if (record == nullptr) return;
    // The second argument, rounded, is the map's handle. From here on the answer is 1 or 0, so a
    // script can tell a failed access from the -1 of an instance without a skeleton.
    DrawResult_Real(result, Access(*record, NameArg(args, 0), DrawArg_Rounded(args, 1)) ? 1 : 0);
}

// None of the four bone checks tests a kind, so a bone name that is not a string reaches the
// access function as null.
constexpr SkeletonCheck kBoneDataGet{"skeleton_bone_data_get: Illegal argument count", 2};
constexpr SkeletonCheck kBoneDataSet{"skeleton_bone_data_set: Illegal argument count", 2};
constexpr SkeletonCheck kBoneStateGet{"skeleton_bone_state_get: Illegal argument count", 2};
constexpr SkeletonCheck kBoneStateSet{"skeleton_bone_state_set: Illegal argument count", 2};

// Serves two rows: skeleton_animation_get passes no argument and gets track 0, and
// skeleton_animation_get_ext passes the track. The empty text stored first is what an instance
// without a skeleton answers.
RUNNER_BUILTIN(F_SkeletonAnimationGet) {
    TextResult(result, "");
    const int32_t track = argc >= 1 ? DrawArg_Rounded(args, 0) : 0;
    if (CInstanceSkeleton* record = Instance_GetSkeletonInstance(self)) {
        TextResult(result, Skeleton_GetAnimationName(*record, track));
    }
}

// Without a skeleton the answer stays 0. A missing or non-string animation name is asked for as an
// empty name rather than refused.
RUNNER_BUILTIN(F_SkeletonAnimationGetDuration) {
    DrawResult_Real(result, 0);
    if (CInstanceSkeleton* record = Instance_GetSkeletonInstance(self)) {
        DrawResult_Real(result, Skeleton_GetAnimationDuration(*record, TextArg(argc, args, 0)));
    }
}

// The answer is 0 whether or not a track was cleared. The argc test comes before args is read,
// since no count check has run.
RUNNER_BUILTIN(F_SkeletonAnimationClear) {
    DrawResult_Real(result, 0);
    CInstanceSkeleton* record = Instance_GetSkeletonInstance(self);
    if (record != nullptr && argc >= 1) Skeleton_ClearTrack(*record, DrawArg_Rounded(args, 0));
}

// Reads none of its arguments; the answer depends only on the calling instance and is empty
// without a skeleton.
RUNNER_BUILTIN(F_SkeletonSkinGet) {
    TextResult(result, "");
    if (CInstanceSkeleton* record = Instance_GetSkeletonInstance(self)) TextResult(result, Skeleton_GetSkinName(*record));
}

RUNNER_BUILTIN(F_SkeletonAttachmentGet) {
    TextResult(result, "");
    if (CInstanceSkeleton* record = Instance_GetSkeletonInstance(self)) {
        TextResult(result, Skeleton_GetAttachmentName(*record, TextArg(argc, args, 0)));
    }
}

// Drawing ---------------------------------------------------------------------

// draw_skeleton (a frame, truncated) and draw_skeleton_time (a time in seconds).
template <bool Timed>
RUNNER_BUILTIN(F_DrawSkeletonPosed) {
    // Stored once and not overwritten, so the answer is -1 even after a successful draw.
    DrawResult_Real(result, -1);
    if (argc != 11) {
        Code_Error_Report("draw_skeleton: Illegal argument count", false);
        return;
    }
    // An index that is no skeleton sprite ends the call quietly, with no report. The drawing uses
    // this sprite and not the calling instance, so no instance state is looked up or made.
    const CSprite* sprite = SkeletonSprite(DrawArg_Rounded(args, 0));
    if (sprite == nullptr) return;
    const float x = DrawArg_Float(args, 4), y = DrawArg_Float(args, 5), xscale = DrawArg_Float(args, 6);
    const float yscale = DrawArg_Float(args, 7), angle = DrawArg_Float(args, 8), alpha = DrawArg_Float(args, 10);
    const uint32_t colour = DrawArg_Colour(args, 9);
    // Only the branch for this instantiation is compiled. The two read argument 3 differently: 2.9
    // becomes frame 2 for draw_skeleton, while draw_skeleton_time keeps the fraction as a time.
    if constexpr (Timed) {
        Skeleton_DrawTime(*sprite->skeleton, NameArg(args, 1), NameArg(args, 2), DrawArg_Float(args, 3), x, y, xscale,
                          yscale, angle, colour, alpha);
    } else {
        Skeleton_Draw(*sprite->skeleton, NameArg(args, 1), NameArg(args, 2), DrawArg_Truncated(args, 3), x, y, xscale,
                      yscale, angle, colour, alpha);
    }
}

// Takes one name where the posed drawing takes two, so the frame is argument 2 and the placement
// runs from 3 to 7. As there, the answer is -1 in every case.
RUNNER_BUILTIN(F_DrawSkeletonCollision) {
    DrawResult_Real(result, -1);
    if (argc != 9) {
        Code_Error_Report("draw_skeleton_collision: Illegal argument count", false);
        return;
    }
    const CSprite* sprite = SkeletonSprite(DrawArg_Rounded(args, 0));
    if (sprite == nullptr) return;
    // The outline takes the current draw colour; the colour argument is not used.
    Skeleton_DrawCollision(*sprite->skeleton, NameArg(args, 1), DrawArg_Truncated(args, 2), DrawArg_Float(args, 3),
                           DrawArg_Float(args, 4), DrawArg_Float(args, 5), DrawArg_Float(args, 6),
                           DrawArg_Float(args, 7));
}

// Listing -----------------------------------------------------------------------

struct ListMessages {
    // This family has its own messages because it tests what the sprite index refers to, not the
    // kind of the argument.
    const char* count;
    const char* kind;
};

// The tests run from count to sprite to list, and the first that fails makes the only report. The
// answer is -1 on every path, a filled list included, so a script has to look at the list itself.
template <const ListMessages& Messages, void (*List)(const CSpriteSkeleton&, int32_t)>
RUNNER_BUILTIN(F_SkeletonList) {
    DrawResult_Real(result, -1);
    if (argc != 2) {
        Code_Error_Report(Messages.count, false);
        return;
    }
    const CSprite* sprite = SkeletonSprite(DrawArg_Rounded(args, 0));
    if (sprite == nullptr) {
        Code_Error_Report(Messages.kind, false);
        return;
    }
    const int32_t list = DrawArg_Rounded(args, 1);
    // The handle is tested here so that the listing function is not called with a list that does
    // not exist.
    if (!DsList_Exists(list)) {
        DsHandle_ReportMissing();
        return;
    }
    List(*sprite->skeleton, list);
}

constexpr ListMessages kAnimationList{"skeleton_animation_list: Illegal argument count",
                                      "skeleton_animation_list: Sprite is not a Skeleton"};
constexpr ListMessages kSkinList{"skeleton_skin_list: Illegal argument count",
                                 "skeleton_skin_list: Sprite is not a Skeleton"};
constexpr ListMessages kSlotList{"skeleton_slot_map: Illegal argument count", "skeleton_slot_map: Sprite is not a Skeleton"};

// Most rows name a template instance, pairing a check with its action; a new instance action needs
// a check, an action and a row. Where a function tests its own count, the row's number is the same
// one, so the two must be changed together.
constexpr BuiltinRow kSkeletonRows[] = {
    {"skeleton_animation_set", &F_SkeletonAction<kAnimationSet, &SetAnimation>, 1},
    {"skeleton_animation_get", &F_SkeletonAnimationGet, 0},
    {"skeleton_animation_mix", &F_SkeletonAction<kAnimationMix, &SetMix>, 3},
    {"skeleton_animation_set_ext", &F_SkeletonAction<kAnimationSetExt, &SetAnimationOnTrack>, 2},
    {"skeleton_animation_get_ext", &F_SkeletonAnimationGet, 1},
    {"skeleton_animation_get_duration", &F_SkeletonAnimationGetDuration, 1},
    {"skeleton_animation_clear", &F_SkeletonAnimationClear, 1},
    {"skeleton_skin_set", &F_SkeletonAction<kSkinSet, &SetSkin>, 1},
    {"skeleton_skin_get", &F_SkeletonSkinGet, 2},
    {"skeleton_attachment_set", &F_SkeletonAction<kAttachmentSet, &SetAttachment>, 2},
    {"skeleton_attachment_get", &F_SkeletonAttachmentGet, 2},
    {"skeleton_attachment_create", &F_SkeletonAction<kAttachmentCreate, &CreateAttachment>, 8},
    {"skeleton_collision_draw_set", &F_SkeletonAction<kCollisionDrawSet, &SetCollisionDraw>, 1},
    {"skeleton_bone_data_get", &F_SkeletonBone<kBoneDataGet, &Skeleton_GetBoneData>, 2},
    {"skeleton_bone_data_set", &F_SkeletonBone<kBoneDataSet, &Skeleton_SetBoneData>, 2},
    {"skeleton_bone_state_get", &F_SkeletonBone<kBoneStateGet, &Skeleton_GetBoneState>, 2},
    {"skeleton_bone_state_set", &F_SkeletonBone<kBoneStateSet, &Skeleton_SetBoneState>, 2},
    {"draw_skeleton", &F_DrawSkeletonPosed<false>, 11},
    {"draw_skeleton_time", &F_DrawSkeletonPosed<true>, 11},
    {"draw_skeleton_collision", &F_DrawSkeletonCollision, 9},
    {"skeleton_animation_list", &F_SkeletonList<kAnimationList, &Skeleton_ListAnimations>, 2},
    {"skeleton_skin_list", &F_SkeletonList<kSkinList, &Skeleton_ListSkins>, 2},
    {"skeleton_slot_data", &F_SkeletonList<kSlotList, &Skeleton_ListSlots>, 2},
};

}  // namespace

// The functions and the table are private to this file; this call is their only way out to the
// scripts.
void RegisterSkeletonFunctions() { Code_Function_RegisterRows(kSkeletonRows); }
