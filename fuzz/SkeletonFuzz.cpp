// The skeleton reader on arbitrary input: two bytes give the atlas text's
// length, the atlas text follows, the rest is the skeleton's JSON text. Each
// text lies in a block of its exact size, so a read past its end is caught.
// What reads is then posed, animated, re-skinned and tested for collisions.
#include "FuzzConsoles.h"
#include "resources/SkeletonSprite.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void Exercise(const CSpriteSkeleton& sprite) {
    CInstanceSkeleton* record = Skeleton_NewInstance(sprite);
    if (record == nullptr) return;
    const SkeletonData& data = *sprite.data;
    for (const SkeletonAnimation& animation : data.animations) {
        Skeleton_SetAnimationOnTrack(*record, animation.name.c_str(), 1);
        Skeleton_SetMix(*record, data.animations.front().name.c_str(), animation.name.c_str(), 0.25f);
        Skeleton_SetAnimation(*record, animation.name.c_str());
        for (int32_t frame : {3, 1, 40, 7}) Skeleton_Pose(*record, {frame, 10, 20, -1.5f, 2, 30}, nullptr);
    }
    for (const auto& skin : data.skins) Skeleton_SetSkin(*record, skin->name.c_str());
    int32_t box[4];
    Skeleton_UpdateBBox(*record, box, {2, 0, 0, 1, 1, 0});
    Skeleton_CollidePoint(*record, {2, 0, 0, 1, 1, 0}, 1, 1);
    Skeleton_CollideRect(*record, {2, 0, 0, 1, 1, 0}, -5, -5, 5, 5);
    const int32_t ellipse[4] = {-8, -8, 8, 8};
    Skeleton_CollideEllipse(*record, {2, 0, 0, 1, 1, 0}, ellipse);
    CInstanceSkeleton* copy = Skeleton_CopyInstance(*record);
    Skeleton_FreeInstance(copy);
    Skeleton_FreeInstance(record);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_SilenceConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const size_t atlasLength = std::min<size_t>(size - 2, data[0] | static_cast<size_t>(data[1]) << 8);
    const std::vector<char> atlas(data + 2, data + 2 + atlasLength);
    const std::vector<char> json(data + 2 + atlasLength, data + size);
    CSpriteSkeleton sprite;
    if (sprite.LoadFromText(json.data(), json.size(), atlas.data(), atlas.size(), "")) Exercise(sprite);
    return 0;
}
