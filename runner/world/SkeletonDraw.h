// Skeleton sprites in the world: each instance's skeleton state, drawing posed
// skeletons as textured triangles into the vertex batch, their collision
// outlines, and the services the skeleton layer asks of the world.
#pragma once

#include <cstdint>

#include "resources/SkeletonSprite.h"

struct CLiveInstance;

// The instance's skeleton state, made on first use when its sprite is a
// skeleton sprite; null otherwise.
CInstanceSkeleton* Instance_GetSkeletonInstance(const CLiveInstance* instance);
void Instance_FreeSkeleton(const CLiveInstance* instance);
// The skeleton placement of an instance: its image index, position, scales, angle.
SkeletonPlacement Instance_SkeletonPlacement(const CLiveInstance* instance);

// The instance whose own drawing is in progress (room drawing, draw_self).
class SkeletonDrawingInstance {
public:
    explicit SkeletonDrawingInstance(CLiveInstance* instance);
    ~SkeletonDrawingInstance();
    SkeletonDrawingInstance(const SkeletonDrawingInstance&) = delete;
    SkeletonDrawingInstance& operator=(const SkeletonDrawingInstance&) = delete;

private:
    CLiveInstance* m_previous;
};

void Skeleton_DrawSlots(const CInstanceSkeleton& record, uint32_t colour, float alpha);
void Skeleton_DrawBounds(const CInstanceSkeleton& record);
void Skeleton_DrawForInstance(const CSpriteSkeleton& sprite, int32_t frame, float x, float y, float xscale,
                              float yscale, float angle, uint32_t colour, float alpha);
void Skeleton_Draw(const CSpriteSkeleton& sprite, const char* animation, const char* skin, int32_t frame, float x,
                   float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
void Skeleton_DrawTime(const CSpriteSkeleton& sprite, const char* animation, const char* skin, float time, float x,
                       float y, float xscale, float yscale, float angle, uint32_t colour, float alpha);
void Skeleton_DrawCollision(const CSpriteSkeleton& sprite, const char* animation, int32_t frame, float x, float y,
                            float xscale, float yscale, float angle);
// A region attachment made from the sprite's frame (logs an error for a sprite
// without texture-page entries).
void Skeleton_CreateAttachment(CInstanceSkeleton& record, const char* name, const CSprite& sprite, int32_t frame,
                               float x, float y, float xscale, float yscale, float angle);

// Installs the room speed, the animation-update event, file reading and page textures.
void SkeletonDraw_InstallServices();
