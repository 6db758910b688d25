/*
 * Turns a skeleton's slots into triangles in the vertex batch and its bounds into lines.
 * Skeleton_DrawForInstance poses and draws the instance's own record, which keeps its frame
 * between calls. The other draw entry points build a CInstanceSkeleton on the stack, fill it with
 * PrepareTemporary, place it with PoseTemporary and drop it after drawing. Slot and bounds drawing
 * read the world transforms and polygons of the last pose, so posing has to come first.
 * Skeleton_CreateAttachment draws nothing: it describes a sprite frame as an atlas region and
 * stores it in the record.
 */
#include "resources/SkeletonDraw.h"

#include <algorithm>
#include <vector>

#include "core/Console.h"
#include "core/NumberConversion.h"
#include "graphics/DrawState.h"
#include "graphics/Primitives.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/Textures.h"
#include "graphics/VertexBatch.h"
#include "resources/Sprite.h"

namespace {

// Triangles per reservation stay whole.
constexpr int32_t kVerticesPerReserve = kMaxVerticesPerReserve - kMaxVerticesPerReserve % 3;

uint32_t Channel(float value) { return static_cast<uint32_t>(DoubleToInt32(value * 255.0f)) & 0xFFu; }

// The incoming colour has red in its low byte, while the packed vertex colour has alpha on top,
// then red, green and blue. With every factor at 1, colour 0x0000FF therefore becomes 0xFFFF0000.
uint32_t SlotColour(const SkeletonPose& pose, const SkeletonSlot& slot, uint32_t colour, float alpha) {
    const float red = static_cast<float>(colour & 0xFF) / 255.0f;
    const float green = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    const float blue = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    return Channel(slot.a * pose.a * alpha) << 24 | Channel(slot.r * pose.r * red) << 16 |
           Channel(slot.g * pose.g * green) << 8 | Channel(slot.b * pose.b * blue);
}

void DrawRegion(const SkeletonPose& pose, const SkeletonSlot& slot, const SkeletonAttachment& region, uint32_t packed) {
    float corners[8];
    // The corners come out in the same order as region.uvs, which lets one index pick both the
    // place and the texture coordinate.
    pose.RegionWorldVertices(region, pose.bones[static_cast<size_t>(slot.bone)], corners);
    auto* v = static_cast<Vertex24*>(
        ReserveVertices(PrimitiveKind::TriangleList, Texture_GetHandle(region.texture), 24, 6));
    // Without room in the batch this region is skipped; later slots still try.
    if (v == nullptr) return;
    const float z = Draw_State().depth;
    // Two triangles, 0-1-2 and 2-3-0, share the diagonal from top-left to bottom-right.
    static constexpr int kOrder[6] = {0, 1, 2, 2, 3, 0};  // top-left, top-right, bottom-right, bottom-left
    for (int i = 0; i < 6; ++i) {
        const int c = kOrder[i];
        v[i] = Vertex24{corners[2 * c], corners[2 * c + 1], z, packed, region.uvs[2 * c], region.uvs[2 * c + 1]};
    }
}

void DrawMesh(const SkeletonPose& pose, const SkeletonSlot& slot, const SkeletonAttachment& mesh, uint32_t packed) {
    // Scratch for the world vertices, kept between draws (drawing is on the game thread only).
    static std::vector<float> world;
    // Resizes the scratch to one x, y pair per vertex, so nothing of a previously drawn mesh is
    // left in it.
    pose.AttachmentWorldVertices(mesh, pose.bones[static_cast<size_t>(slot.bone)], world);
    const float z = Draw_State().depth;
    DeviceTexture* texture = Texture_GetHandle(mesh.texture);
    const int32_t total = static_cast<int32_t>(mesh.triangles.size());
    // Splits a long triangle list over several reservations. If a reservation held 99 vertices,
    // 240 indices would go out as 99, 99 and 42, and no triangle would be cut in two.
    for (int32_t start = 0; start < total; start += kVerticesPerReserve) {
        const int32_t count = std::min(kVerticesPerReserve, total - start);
        auto* v = static_cast<Vertex24*>(ReserveVertices(PrimitiveKind::TriangleList, texture, 24, count));
        if (v == nullptr) return;
        for (int32_t i = 0; i < count; ++i) {
            // Vertex numbers become float positions: vertex 5 has its pair at 10 and 11, in the
            // world vertices and in meshUvs alike.
            const size_t at = static_cast<size_t>(mesh.triangles[static_cast<size_t>(start + i)]) * 2;
            v[i] = Vertex24{world[at], world[at + 1], z, packed, mesh.meshUvs[at], mesh.meshUvs[at + 1]};
        }
    }
}

// Skin, slots and pose of a temporary state for the draw built-ins.
void PrepareTemporary(CInstanceSkeleton& record, const CSpriteSkeleton& sprite, const char* animation,
                      const char* skin, bool setSkin) {
    // Starts the first animation and selects the default skin; the steps below replace these
    // choices. It dereferences the data, so callers test sprite.data beforehand.
    Skeleton_Init(record, sprite.data);
    if (animation != nullptr) Skeleton_SetAnimation(record, animation);
    if (setSkin) {
        if (skin != nullptr) {
            // An unknown name changes nothing, which leaves the default skin chosen by
            // Skeleton_Init.
            record.skeleton->SetSkinByName(skin);
        } else {
            record.skeleton->SetSkin(sprite.data->defaultSkin);
        }
    }
    // Attachments are looked up through the current skin, so this has to follow the skin change.
    record.skeleton->SetSlotsToSetupPose();
}

// A fresh state posed where it already stands skips the pose; its world
// transform is made here so it is drawn in its setup pose.
void PoseTemporary(CInstanceSkeleton& record, const SkeletonPlacement& at) {
    // The null instance keeps the animation-update hook from running for a temporary state.
    Skeleton_Pose(record, at, nullptr);
    record.skeleton->UpdateWorldTransform();
    // The polygons are computed from the bones' world transforms, so they come after them.
    record.bounds->Update(*record.skeleton);
}

}  // namespace

// Slots are drawn in the order they are stored, later ones over earlier ones. Empty slots and
// bounding boxes put nothing in the batch.
void Skeleton_DrawSlots(const CInstanceSkeleton& record, uint32_t colour, float alpha) {
    const SkeletonPose& pose = *record.skeleton;
    for (const SkeletonSlot& slot : pose.slots) {
        if (slot.attachment == nullptr) continue;
        const uint32_t packed = SlotColour(pose, slot, colour, alpha);
        switch (slot.attachment->type) {
            case SkeletonAttachmentType::Region: DrawRegion(pose, slot, *slot.attachment, packed); break;
            case SkeletonAttachmentType::Mesh:
            case SkeletonAttachmentType::SkinnedMesh: DrawMesh(pose, slot, *slot.attachment, packed); break;
            case SkeletonAttachmentType::BoundingBox: break;
        }
    }
}

// Draws the surrounding rectangle, then the outline of each polygon. Bounds without polygons have
// all four limits at 0, so the rectangle shrinks to the room's origin.
void Skeleton_DrawBounds(const CInstanceSkeleton& record) {
    const SkeletonBounds& b = *record.bounds;
    Draw_Line(b.minX, b.minY, b.minX, b.maxY);
    Draw_Line(b.minX, b.maxY, b.maxX, b.maxY);
    Draw_Line(b.maxX, b.maxY, b.maxX, b.minY);
    Draw_Line(b.maxX, b.minY, b.minX, b.minY);
    for (const std::vector<float>& polygon : b.Polygons()) {
        const size_t n = polygon.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            // The last point connects back to the first, which closes the outline.
            const size_t k = (i + 1) % n;
            Draw_Line(polygon[2 * i], polygon[2 * i + 1], polygon[2 * k], polygon[2 * k + 1]);
        }
    }
}

void Skeleton_DrawForInstance(const CSpriteSkeleton& sprite, const SkeletonDrawSource& source, int32_t frame,
                              float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                              float alpha) {
    CInstanceSkeleton* record = source.record;
    if (record == nullptr) {
        // Null names select the first animation and the default skin.
        Skeleton_Draw(sprite, nullptr, nullptr, frame, x, y, xscale, yscale, angle, colour, alpha);
        return;
    }
    // Passing the instance lets the hook run even when the placement has not changed, and the
    // world transform is then rebuilt before drawing.
    Skeleton_Pose(*record, {frame, x, y, xscale, yscale, angle}, source.instance);
    Skeleton_DrawSlots(*record, colour, alpha);
    if (record->drawCollision) Skeleton_DrawBounds(*record);
}

void Skeleton_Draw(const CSpriteSkeleton& sprite, const char* animation, const char* skin, int32_t frame, float x,
                   float y, float xscale, float yscale, float angle, uint32_t colour, float alpha) {
    if (sprite.data == nullptr) return;
    CInstanceSkeleton record;
    PrepareTemporary(record, sprite, animation, skin, true);
    PoseTemporary(record, {frame, x, y, xscale, yscale, angle});
    Skeleton_DrawSlots(record, colour, alpha);
}

void Skeleton_DrawTime(const CSpriteSkeleton& sprite, const char* animation, const char* skin, float time, float x,
                       float y, float xscale, float yscale, float angle, uint32_t colour, float alpha) {
    if (sprite.data == nullptr) return;
    CInstanceSkeleton record;
    PrepareTemporary(record, sprite, animation, skin, true);
    const SkeletonAnimation* current = record.currentAnimation;
    // An animation without length (or none) stays at its start.
    int32_t frame = 0;
    if (current != nullptr && current->duration > 0) {
        // Converts seconds to the nearest frame. With a duration of 2 and 60 frames, time 0.49
        // gives 14.7 + 0.5 = 15.2, so frame 15. A time equal to the duration gives frame 60, which
        // Skeleton_Pose wraps to the start.
        frame = DoubleToInt32(static_cast<float>(Skeleton_AnimationFrames(current)) * (time / current->duration) + 0.5f);
    }
    PoseTemporary(record, {frame, x, y, xscale, yscale, angle});
    Skeleton_DrawSlots(record, colour, alpha);
}

void Skeleton_DrawCollision(const CSpriteSkeleton& sprite, const char* animation, int32_t frame, float x, float y,
                            float xscale, float yscale, float angle) {
    if (sprite.data == nullptr) return;
    CInstanceSkeleton record;
    // Leaves the skin alone, so the bounding boxes are those found through the default skin.
    PrepareTemporary(record, sprite, animation, nullptr, false);
    PoseTemporary(record, {frame, x, y, xscale, yscale, angle});
    Skeleton_DrawBounds(record);
}

void Skeleton_CreateAttachment(CInstanceSkeleton& record, const char* name, const CSprite& sprite, int32_t frame,
                               float x, float y, float xscale, float yscale, float angle) {
    // Both counts are divisors below and must not be zero.
    if (sprite.pageEntries.empty() || sprite.frameCount <= 0) {
        g_ErrorConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n",
                               sprite.name != nullptr ? sprite.name : "");
        return;
    }
    // Wraps the frame twice: with 4 frames and 3 entries, frame 7 becomes 3 and then entry 0.
    const CTextureRegion* entry = sprite.pageEntries[static_cast<size_t>(frame % sprite.frameCount) %
                                                     sprite.pageEntries.size()];
    const CTexture* texture = entry != nullptr ? Texture_Get(entry->page) : nullptr;
    if (texture == nullptr) return;
    SkeletonAtlasPage page{sprite.name != nullptr ? sprite.name : "", entry->page, texture->width, texture->height};
    SkeletonAtlasRegion region;
    region.name = name != nullptr ? name : "";
    // The quad takes the sprite's whole size, while the texture coordinates span the entry's
    // source rectangle.
    region.width = sprite.width;
    region.height = sprite.height;
    // Pixels become fractions of the texture: on a page 256 wide, a source from 64 to 96 gives
    // 0.25 to 0.375.
    region.u = entry->sourceX * texture->reciprocalWidth;
    region.v = entry->sourceY * texture->reciprocalHeight;
    region.u2 = (entry->sourceX + entry->sourceWidth) * texture->reciprocalWidth;
    region.v2 = (entry->sourceY + entry->sourceHeight) * texture->reciprocalHeight;
    // The attachment is only stored under its name; it shows once Skeleton_SetAttachment puts it
    // in a slot.
    Skeleton_AddRegionAttachment(record, name, page, region, x, y, xscale, yscale, angle);
}
