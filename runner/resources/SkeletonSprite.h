// Skeleton sprites: the skeleton data and atlas a sprite of the skeleton kind
// owns, and the per-instance animation state posed from the instance's image
// index, with its animations, skins, attachments, bones and collision tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "resources/SkeletonAnimation.h"
#include "resources/SkeletonData.h"
#include "resources/SkeletonPose.h"
#include "resources/Sprite.h"

// What skeletons ask of the world above them, installed from its wiring: the
// room speed (frames per second; 30 while none is installed) and the
// instance's animation-update event. Installing returns the hooks it replaces.
struct SkeletonHooks {
    float (*roomSpeed)() = nullptr;
    void (*animationUpdate)(void* instance) = nullptr;
};
SkeletonHooks Skeleton_InstallHooks(const SkeletonHooks& hooks);

// The container stores a skeleton sprite's JSON and atlas texts scrambled; the
// container's writer scrambles with the first, the loader undoes it with the second.
void Skeleton_ScrambleText(uint8_t* bytes, uint32_t length);
void Skeleton_UnscrambleText(uint8_t* bytes, uint32_t length);

// The words of a container sprite's skeleton data: the lengths of the JSON
// text, the atlas text and the PNG page image, the page's size, then the bytes.
inline constexpr uint32_t kSkeletonEntryWordJsonLength = 18;
inline constexpr uint32_t kSkeletonEntryWordAtlasLength = 19;
inline constexpr uint32_t kSkeletonEntryWordImageSize = 20;
inline constexpr uint32_t kSkeletonEntryWordPageWidth = 21;
inline constexpr uint32_t kSkeletonEntryWordPageHeight = 22;
inline constexpr uint32_t kSkeletonEntryWordBytes = 23;

// The page image a container sprite's atlas draws from while it is built.
struct SkeletonPendingImage {
    const uint8_t* data = nullptr;
    uint32_t size = 0;
    int32_t width = 0, height = 0;
};
const SkeletonPendingImage& Skeleton_PendingImage();

struct CSpriteSkeleton {
    // From a container sprite's skeleton words: the JSON text, then the atlas
    // text, then the PNG page image, back to back in `bytes`.
    CSpriteSkeleton(const uint8_t* bytes, uint32_t jsonLength, uint32_t atlasLength, uint32_t imageSize,
                    int32_t pageWidth, int32_t pageHeight);
    CSpriteSkeleton() = default;
    // Reads directory + name + ".atlas" and ".json" for the .json file at `path`.
    static CSpriteSkeleton* LoadFromPath(const char* path);
    bool LoadFromFiles(const std::string& name, const std::string& directory);
    // From texts in memory (the atlas' page images named relative to `directory`).
    bool LoadFromText(const char* json, size_t jsonLength, const char* atlasText, size_t atlasLength,
                      const std::string& directory);
    bool IsValid() const { return data != nullptr && atlas != nullptr; }

    std::unique_ptr<SkeletonAtlas> atlas;
    // Shared with the instance states made from it, which keep it while they
    // live (a sprite may be replaced or deleted under its instances).
    std::shared_ptr<SkeletonData> data;
    std::string error;  // the reader's error when loading failed
};

void Skeleton_ListAnimations(const CSpriteSkeleton& skeleton, int32_t list);
void Skeleton_ListSkins(const CSpriteSkeleton& skeleton, int32_t list);
void Skeleton_ListSlots(const CSpriteSkeleton& skeleton, int32_t list);

// A region attachment made from a sprite frame, with the one-page atlas it uses.
struct SkeletonSpriteAttachment {
    SkeletonAtlas atlas;
    SkeletonAttachment attachment;
};

// Six values that place a skeleton: frame, x, y, scales and angle in degrees.
struct SkeletonPlacement {
    int32_t frame = 0;
    float x = 0, y = 0, xscale = 1, yscale = 1, angle = 0;
};

struct CInstanceSkeleton {
    int32_t lastFrame = 0;
    bool drawCollision = false;
    float rootSetupScaleX = 1, rootSetupScaleY = 1;
    std::vector<std::unique_ptr<SkeletonSpriteAttachment>> spriteAttachments;
    std::unique_ptr<SkeletonPose> skeleton;
    std::unique_ptr<SkeletonBounds> bounds;
    const SkeletonAnimation* currentAnimation = nullptr;
    std::unique_ptr<SkeletonAnimationState> state;
    const SkeletonData* data = nullptr;
    std::shared_ptr<const SkeletonData> dataOwner;
};

CInstanceSkeleton* Skeleton_NewInstance(const CSpriteSkeleton& sprite);
void Skeleton_Init(CInstanceSkeleton& record, std::shared_ptr<const SkeletonData> data);
void Skeleton_FreeInstance(CInstanceSkeleton* record);
CInstanceSkeleton* Skeleton_CopyInstance(const CInstanceSkeleton& source);

// Frames of the animation at the room speed.
int32_t Skeleton_AnimationFrames(const SkeletonAnimation* animation);
int32_t Skeleton_GetFrameCount(const CInstanceSkeleton& record);
void Skeleton_Pose(CInstanceSkeleton& record, const SkeletonPlacement& at, void* instance);
bool Skeleton_UpdateBBox(CInstanceSkeleton& record, int32_t box[4], const SkeletonPlacement& at);

void Skeleton_SetAnimation(CInstanceSkeleton& record, const char* name);
void Skeleton_SetAnimationOnTrack(CInstanceSkeleton& record, const char* name, int32_t track);
void Skeleton_ClearTrack(CInstanceSkeleton& record, int32_t track);
void Skeleton_SetMix(CInstanceSkeleton& record, const char* from, const char* to, float duration);
std::string Skeleton_GetAnimationName(const CInstanceSkeleton& record, int32_t track);
float Skeleton_GetAnimationDuration(const CInstanceSkeleton& record, const char* name);
void Skeleton_SetSkin(CInstanceSkeleton& record, const char* name);
std::string Skeleton_GetSkinName(const CInstanceSkeleton& record);
void Skeleton_SetAttachment(CInstanceSkeleton& record, const char* slot, const char* name);
std::string Skeleton_GetAttachmentName(const CInstanceSkeleton& record, const char* slot);
// Makes the region attachment `name` over a texture (its id and size) and the
// texture coordinates of a sprite frame, placed on its bone by x, y, scales and angle.
void Skeleton_AddRegionAttachment(CInstanceSkeleton& record, const char* name, const SkeletonAtlasPage& page,
                                  const SkeletonAtlasRegion& region, float x, float y, float xscale, float yscale,
                                  float angle);

bool Skeleton_GetBoneData(CInstanceSkeleton& record, const char* bone, int32_t map);
bool Skeleton_SetBoneData(CInstanceSkeleton& record, const char* bone, int32_t map);
bool Skeleton_GetBoneState(CInstanceSkeleton& record, const char* bone, int32_t map);
bool Skeleton_SetBoneState(CInstanceSkeleton& record, const char* bone, int32_t map);

bool Skeleton_CollidePoint(CInstanceSkeleton& record, const SkeletonPlacement& at, float px, float py);
bool Skeleton_CollideLine(CInstanceSkeleton& record, const SkeletonPlacement& at, float x1, float y1, float x2,
                          float y2);
bool Skeleton_CollideRect(CInstanceSkeleton& record, const SkeletonPlacement& at, float x1, float y1, float x2,
                          float y2);
bool Skeleton_CollideEllipse(CInstanceSkeleton& record, const SkeletonPlacement& at, const int32_t box[4]);
bool Skeleton_CollideSprite(CInstanceSkeleton& record, const SkeletonPlacement& at, const CSprite& sprite,
                            const SpritePlacement& spriteAt);
bool Skeleton_CollideSkeleton(CInstanceSkeleton& record, const SkeletonPlacement& at, CInstanceSkeleton& other,
                              const SkeletonPlacement& otherAt);
