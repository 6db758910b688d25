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

DRAWING_BUILTIN(F_SkeletonAnimationSet) {
    DrawResult_Real(result, -1);
    CountError("skeleton_animation_set: Illegal argument count", argc, 1);
    TypeError("skeleton_animation_set: Illegal argument type", argc, args, 0, KIND_STRING);
}
DRAWING_BUILTIN(F_SkeletonAnimationSetExt) {
    DrawResult_Real(result, -1);
    CountError("skeleton_animation_set_ext: Illegal argument count", argc, 2);
    TypeError("skeleton_animation_set_ext: Illegal argument type", argc, args, 0, KIND_STRING);
}
DRAWING_BUILTIN(F_SkeletonEmptyText) { TaggedValue_SetString(&result, ""); }
DRAWING_BUILTIN(F_SkeletonZero) { DrawResult_Real(result, 0); }
DRAWING_BUILTIN(F_SkeletonAnimationMix) {
    DrawResult_Real(result, -1);
    CountError("skeleton_animation_mix: Illegal argument count", argc, 3);
}
DRAWING_BUILTIN(F_SkeletonSkinSet) {
    DrawResult_Real(result, -1);
    CountError("skeleton_skin_set: Illegal argument count", argc, 1);
    TypeError("skeleton_skin_set: Illegal argument type", argc, args, 0, KIND_STRING);
}
DRAWING_BUILTIN(F_SkeletonAttachmentSet) {
    DrawResult_Real(result, -1);
    CountError("skeleton_attachment_set: Illegal argument count", argc, 2);
    TypeError("skeleton_attachment_set: Illegal argument type", argc, args, 0, KIND_STRING);
}
DRAWING_BUILTIN(F_SkeletonAttachmentCreate) {
    DrawResult_Real(result, -1);
    CountError("skeleton_attachment_create: Illegal argument count", argc, 8);
}
DRAWING_BUILTIN(F_SkeletonCollisionDrawSet) {
    DrawResult_Real(result, -1);
    CountError("skeleton_collision_draw_set: Illegal argument count", argc, 1);
    TypeError("skeleton_collision_draw_set: Illegal argument type", argc, args, 0, KIND_REAL);
}
DRAWING_BUILTIN(F_SkeletonBoneDataGet) {
    DrawResult_Real(result, -1);
    CountError("skeleton_bone_data_get: Illegal argument count", argc, 2);
}
DRAWING_BUILTIN(F_SkeletonBoneDataSet) {
    DrawResult_Real(result, -1);
    CountError("skeleton_bone_data_set: Illegal argument count", argc, 2);
}
DRAWING_BUILTIN(F_SkeletonBoneStateGet) {
    DrawResult_Real(result, -1);
    CountError("skeleton_bone_state_get: Illegal argument count", argc, 2);
}
DRAWING_BUILTIN(F_SkeletonBoneStateSet) {
    DrawResult_Real(result, -1);
    CountError("skeleton_bone_state_set: Illegal argument count", argc, 2);
}
// No sprite is a skeleton sprite: the drawers draw nothing.
DRAWING_BUILTIN(F_DrawSkeleton) {
    DrawResult_Real(result, -1);
    CountError("draw_skeleton: Illegal argument count", argc, 11);
}
DRAWING_BUILTIN(F_DrawSkeletonCollision) {
    DrawResult_Real(result, -1);
    CountError("draw_skeleton_collision: Illegal argument count", argc, 9);
}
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
    {"skeleton_animation_set", &F_SkeletonAnimationSet, 1},
    {"skeleton_animation_get", &F_SkeletonEmptyText, 0},
    {"skeleton_animation_mix", &F_SkeletonAnimationMix, 3},
    {"skeleton_animation_set_ext", &F_SkeletonAnimationSetExt, 2},
    {"skeleton_animation_get_ext", &F_SkeletonEmptyText, 1},
    {"skeleton_animation_get_duration", &F_SkeletonZero, 1},
    {"skeleton_animation_clear", &F_SkeletonZero, 1},
    {"skeleton_skin_set", &F_SkeletonSkinSet, 1},
    {"skeleton_skin_get", &F_SkeletonEmptyText, 2},
    {"skeleton_attachment_set", &F_SkeletonAttachmentSet, 2},
    {"skeleton_attachment_get", &F_SkeletonEmptyText, 2},
    {"skeleton_attachment_create", &F_SkeletonAttachmentCreate, 8},
    {"skeleton_collision_draw_set", &F_SkeletonCollisionDrawSet, 1},
    {"skeleton_bone_data_get", &F_SkeletonBoneDataGet, 2},
    {"skeleton_bone_data_set", &F_SkeletonBoneDataSet, 2},
    {"skeleton_bone_state_get", &F_SkeletonBoneStateGet, 2},
    {"skeleton_bone_state_set", &F_SkeletonBoneStateSet, 2},
    {"draw_skeleton", &F_DrawSkeleton, 11},
    {"draw_skeleton_time", &F_DrawSkeleton, 11},
    {"draw_skeleton_collision", &F_DrawSkeletonCollision, 9},
    {"skeleton_animation_list", &F_SkeletonAnimationList, 2},
    {"skeleton_skin_list", &F_SkeletonSkinList, 2},
    {"skeleton_slot_data", &F_SkeletonSlotData, 2},
};

}  // namespace

void RegisterSkeletonFunctions() { Code_Function_RegisterRows(kSkeletonRows); }
