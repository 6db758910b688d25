// Drawing posed skeletons: their slots as textured triangles in the vertex
// batch and their collision outlines, the temporary states the draw built-ins
// pose, and region attachments made from sprite frames. Angles are degrees.
#pragma once

#include <cstdint>

#include "resources/SkeletonSprite.h"

// What a skeleton sprite is drawn with: the drawing instance's own skeleton
// state and the instance (handed to the animation-update hook). Without a
// state the sprite is drawn from a temporary one.
struct SkeletonDrawSource {
    CInstanceSkeleton* record = nullptr;
    void* instance = nullptr;
};

void Skeleton_DrawSlots(const CInstanceSkeleton& record, uint32_t colour, float alpha);
void Skeleton_DrawBounds(const CInstanceSkeleton& record);
// Poses the source's state at the frame and placement and draws it (with its
// collision outline when asked for).
void Skeleton_DrawForInstance(const CSpriteSkeleton& sprite, const SkeletonDrawSource& source, int32_t frame,
                              float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                              float alpha);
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
