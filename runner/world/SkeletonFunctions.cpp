// The skeleton built-ins. No skeleton runtime is built into this runner (no
// game it runs holds skeleton sprites): every instance is one without a
// skeleton, and each built-in checks its arguments and answers as for such an
// instance.
#include "code/RuntimeError.h"
#include "graphics/DrawingArgs.h"
#include "world/DrawingFunctionGroups.h"

namespace {

void CountError(const char* message, int32_t argc, int32_t expected) {
    if (argc != expected) Code_Error_Report(message, false);
}

void TypeError(const char* message, int32_t argc, const CTaggedValue* args, int32_t index, ValueKind kind) {
    if (index < argc && args[index].Kind() != kind) Code_Error_Report(message, false);
}

// What a checked skeleton built-in reports: a wrong argument count, and with a
// type message, a first argument not of `kind`. Either way it answers -1.
struct SkeletonCheck {
    const char* countMessage;
    int32_t count;
    const char* typeMessage = nullptr;
    ValueKind kind = KIND_REAL;
};

template <const SkeletonCheck& Check>
DRAWING_BUILTIN(F_SkeletonChecked) {
    DrawResult_Real(result, -1);
    CountError(Check.countMessage, argc, Check.count);
    if (Check.typeMessage != nullptr) TypeError(Check.typeMessage, argc, args, 0, Check.kind);
}

constexpr SkeletonCheck kAnimationSet{"skeleton_animation_set: Illegal argument count", 1,
                                      "skeleton_animation_set: Illegal argument type", KIND_STRING};
constexpr SkeletonCheck kAnimationSetExt{"skeleton_animation_set_ext: Illegal argument count", 2,
                                         "skeleton_animation_set_ext: Illegal argument type", KIND_STRING};
constexpr SkeletonCheck kAnimationMix{"skeleton_animation_mix: Illegal argument count", 3};
constexpr SkeletonCheck kSkinSet{"skeleton_skin_set: Illegal argument count", 1,
                                 "skeleton_skin_set: Illegal argument type", KIND_STRING};
constexpr SkeletonCheck kAttachmentSet{"skeleton_attachment_set: Illegal argument count", 2,
                                       "skeleton_attachment_set: Illegal argument type", KIND_STRING};
constexpr SkeletonCheck kAttachmentCreate{"skeleton_attachment_create: Illegal argument count", 8};
constexpr SkeletonCheck kCollisionDrawSet{"skeleton_collision_draw_set: Illegal argument count", 1,
                                          "skeleton_collision_draw_set: Illegal argument type", KIND_REAL};
constexpr SkeletonCheck kBoneDataGet{"skeleton_bone_data_get: Illegal argument count", 2};
constexpr SkeletonCheck kBoneDataSet{"skeleton_bone_data_set: Illegal argument count", 2};
constexpr SkeletonCheck kBoneStateGet{"skeleton_bone_state_get: Illegal argument count", 2};
constexpr SkeletonCheck kBoneStateSet{"skeleton_bone_state_set: Illegal argument count", 2};
// No sprite is a skeleton sprite: the drawers draw nothing.
constexpr SkeletonCheck kDrawSkeleton{"draw_skeleton: Illegal argument count", 11};
constexpr SkeletonCheck kDrawSkeletonCollision{"draw_skeleton_collision: Illegal argument count", 9};

DRAWING_BUILTIN(F_SkeletonEmptyText) { TaggedValue_SetString(&result, ""); }
DRAWING_BUILTIN(F_SkeletonZero) { DrawResult_Real(result, 0); }

void ListOfSkeleton(CTaggedValue& result, int32_t argc, const char* countMessage, const char* kindMessage) {
    DrawResult_Real(result, -1);
    if (argc != 2) {
        Code_Error_Report(countMessage, false);
        return;
    }
    Code_Error_Report(kindMessage, false);
}
DRAWING_BUILTIN(F_SkeletonAnimationList) {
    ListOfSkeleton(result, argc, "skeleton_animation_list: Illegal argument count",
                   "skeleton_animation_list: Sprite is not a Skeleton");
}
DRAWING_BUILTIN(F_SkeletonSkinList) {
    ListOfSkeleton(result, argc, "skeleton_skin_list: Illegal argument count",
                   "skeleton_skin_list: Sprite is not a Skeleton");
}
DRAWING_BUILTIN(F_SkeletonSlotData) {
    ListOfSkeleton(result, argc, "skeleton_slot_map: Illegal argument count", "skeleton_slot_map: Sprite is not a Skeleton");
}

constexpr BuiltinRow kSkeletonRows[] = {
    {"skeleton_animation_set", &F_SkeletonChecked<kAnimationSet>, 1},
    {"skeleton_animation_get", &F_SkeletonEmptyText, 0},
    {"skeleton_animation_mix", &F_SkeletonChecked<kAnimationMix>, 3},
    {"skeleton_animation_set_ext", &F_SkeletonChecked<kAnimationSetExt>, 2},
    {"skeleton_animation_get_ext", &F_SkeletonEmptyText, 1},
    {"skeleton_animation_get_duration", &F_SkeletonZero, 1},
    {"skeleton_animation_clear", &F_SkeletonZero, 1},
    {"skeleton_skin_set", &F_SkeletonChecked<kSkinSet>, 1},
    {"skeleton_skin_get", &F_SkeletonEmptyText, 2},
    {"skeleton_attachment_set", &F_SkeletonChecked<kAttachmentSet>, 2},
    {"skeleton_attachment_get", &F_SkeletonEmptyText, 2},
    {"skeleton_attachment_create", &F_SkeletonChecked<kAttachmentCreate>, 8},
    {"skeleton_collision_draw_set", &F_SkeletonChecked<kCollisionDrawSet>, 1},
    {"skeleton_bone_data_get", &F_SkeletonChecked<kBoneDataGet>, 2},
    {"skeleton_bone_data_set", &F_SkeletonChecked<kBoneDataSet>, 2},
    {"skeleton_bone_state_get", &F_SkeletonChecked<kBoneStateGet>, 2},
    {"skeleton_bone_state_set", &F_SkeletonChecked<kBoneStateSet>, 2},
    {"draw_skeleton", &F_SkeletonChecked<kDrawSkeleton>, 11},
    {"draw_skeleton_time", &F_SkeletonChecked<kDrawSkeleton>, 11},
    {"draw_skeleton_collision", &F_SkeletonChecked<kDrawSkeletonCollision>, 9},
    {"skeleton_animation_list", &F_SkeletonAnimationList, 2},
    {"skeleton_skin_list", &F_SkeletonSkinList, 2},
    {"skeleton_slot_data", &F_SkeletonSlotData, 2},
};

}  // namespace

void RegisterSkeletonFunctions() { Code_Function_RegisterRows(kSkeletonRows); }
