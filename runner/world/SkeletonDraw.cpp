#include "world/SkeletonDraw.h"

#include <algorithm>

#include "code/EventNumbers.h"
#include "core/Console.h"
#include "core/GameFiles.h"
#include "core/NumberConversion.h"
#include "graphics/DrawState.h"
#include "graphics/PngDecode.h"
#include "graphics/Primitives.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/Textures.h"
#include "graphics/VertexBatch.h"
#include "resources/Sprite.h"
#include "world/EventDispatch.h"
#include "world/LiveInstance.h"
#include "world/Room.h"

namespace {

CLiveInstance* g_drawingInstance = nullptr;

// Triangles per reservation stay whole.
constexpr int32_t kVerticesPerReserve = kMaxVerticesPerReserve - kMaxVerticesPerReserve % 3;

uint32_t Channel(float value) { return static_cast<uint32_t>(DoubleToInt32(value * 255.0f)) & 0xFFu; }

uint32_t SlotColour(const SkeletonPose& pose, const SkeletonSlot& slot, uint32_t colour, float alpha) {
    const float red = static_cast<float>(colour & 0xFF) / 255.0f;
    const float green = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    const float blue = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    return Channel(slot.a * pose.a * alpha) << 24 | Channel(slot.r * pose.r * red) << 16 |
           Channel(slot.g * pose.g * green) << 8 | Channel(slot.b * pose.b * blue);
}

void DrawRegion(const SkeletonPose& pose, const SkeletonSlot& slot, const SkeletonAttachment& region, uint32_t packed) {
    float corners[8];
    pose.RegionWorldVertices(region, pose.bones[static_cast<size_t>(slot.bone)], corners);
    auto* v = static_cast<Vertex24*>(
        ReserveVertices(PrimitiveKind::TriangleList, Texture_GetHandle(region.texture), 24, 6));
    if (v == nullptr) return;
    const float z = Draw_State().depth;
    static constexpr int kOrder[6] = {0, 1, 2, 2, 3, 0};  // top-left, top-right, bottom-right, bottom-left
    for (int i = 0; i < 6; ++i) {
        const int c = kOrder[i];
        v[i] = Vertex24{corners[2 * c], corners[2 * c + 1], z, packed, region.uvs[2 * c], region.uvs[2 * c + 1]};
    }
}

void DrawMesh(const SkeletonPose& pose, const SkeletonSlot& slot, const SkeletonAttachment& mesh, uint32_t packed) {
    // Scratch for the world vertices, kept between draws (drawing is on the game thread only).
    static std::vector<float> world;
    pose.AttachmentWorldVertices(mesh, pose.bones[static_cast<size_t>(slot.bone)], world);
    const float z = Draw_State().depth;
    DeviceTexture* texture = Texture_GetHandle(mesh.texture);
    const int32_t total = static_cast<int32_t>(mesh.triangles.size());
    for (int32_t start = 0; start < total; start += kVerticesPerReserve) {
        const int32_t count = std::min(kVerticesPerReserve, total - start);
        auto* v = static_cast<Vertex24*>(ReserveVertices(PrimitiveKind::TriangleList, texture, 24, count));
        if (v == nullptr) return;
        for (int32_t i = 0; i < count; ++i) {
            const size_t at = static_cast<size_t>(mesh.triangles[static_cast<size_t>(start + i)]) * 2;
            v[i] = Vertex24{world[at], world[at + 1], z, packed, mesh.meshUvs[at], mesh.meshUvs[at + 1]};
        }
    }
}

// Skin, slots and pose of a temporary state for the draw built-ins.
void PrepareTemporary(CInstanceSkeleton& record, const CSpriteSkeleton& sprite, const char* animation,
                      const char* skin, bool setSkin) {
    Skeleton_Init(record, sprite.data);
    if (animation != nullptr) Skeleton_SetAnimation(record, animation);
    if (setSkin) {
        if (skin != nullptr) {
            record.skeleton->SetSkinByName(skin);
        } else {
            record.skeleton->SetSkin(sprite.data->defaultSkin);
        }
    }
    record.skeleton->SetSlotsToSetupPose();
}

// A fresh state posed where it already stands skips the pose; its world
// transform is made here so it is drawn in its setup pose.
void PoseTemporary(CInstanceSkeleton& record, const SkeletonPlacement& at) {
    Skeleton_Pose(record, at, nullptr);
    record.skeleton->UpdateWorldTransform();
    record.bounds->Update(*record.skeleton);
}

float RoomSpeed() { return Run_Room != nullptr ? static_cast<float>(Run_Room->speed) : 30.0f; }

void RunAnimationUpdate(void* instance) {
    auto* live = static_cast<CLiveInstance*>(instance);
    Event_RunOnInstance(live, live, ev_other, kOtherAnimationUpdate);
}

uint8_t* LoadNamedFile(const char* name, int32_t* size) {
    if (SavePathFileExists(name)) return SavePathLoadFile(name, size);
    if (ReadPathFileExists(name)) return ReadPathLoadFile(name, size);
    return nullptr;
}

// The page's texture from a decoded image; texture coordinates are scaled to
// the part of the (power-of-two) texture the image covers.
void GiveTexture(SkeletonAtlasPage& page, const DecodedImage& image) {
    page.texture = Texture_CreateFromPixels(image.width, image.height, image.pixels.data());
    if (page.texture < 0) return;
    page.uScale = Texture_GetUVWidth(page.texture);
    page.vScale = Texture_GetUVHeight(page.texture);
}

// The page's texture: from the pending image of a container sprite, else from
// the page's file beside the atlas. An unreadable image leaves no texture.
void MakePageTexture(SkeletonAtlasPage& page, const std::string& directory) {
    const SkeletonPendingImage& pending = Skeleton_PendingImage();
    DecodedImage image;
    if (pending.data != nullptr) {
        if (Png_Decode(pending.data, pending.size, &image)) GiveTexture(page, image);
        page.width = pending.width;
        page.height = pending.height;
        return;
    }
    int32_t size = 0;
    uint8_t* bytes = LoadNamedFile((directory + page.name).c_str(), &size);
    if (bytes == nullptr) return;
    if (size > 0 && Png_Decode(bytes, static_cast<uint32_t>(size), &image)) {
        GiveTexture(page, image);
        page.width = image.width;
        page.height = image.height;
    }
    MemoryManager_FreeBlock(bytes);
}

}  // namespace

CInstanceSkeleton* Instance_GetSkeletonInstance(const CLiveInstance* instance) {
    if (instance == nullptr) return nullptr;
    const CSprite* sprite = Sprite_Get(instance->sprite_index);
    const bool skeletal = sprite != nullptr && sprite->kind == kSpriteKindSkeleton && sprite->skeleton != nullptr &&
                          sprite->skeleton->data != nullptr;
    // A state made from data the sprite no longer holds (replaced or deleted) is dropped.
    if (instance->skeleton != nullptr && (!skeletal || instance->skeleton->data != sprite->skeleton->data.get())) {
        Instance_FreeSkeleton(instance);
    }
    if (!skeletal) return nullptr;
    if (instance->skeleton == nullptr) instance->skeleton = Skeleton_NewInstance(*sprite->skeleton);
    return instance->skeleton;
}

void Instance_FreeSkeleton(const CLiveInstance* instance) {
    Skeleton_FreeInstance(instance->skeleton);
    instance->skeleton = nullptr;
}

SkeletonPlacement Instance_SkeletonPlacement(const CLiveInstance* instance) {
    return {DoubleToInt32(instance->image_index), instance->x, instance->y, instance->image_xscale,
            instance->image_yscale, instance->image_angle};
}

SkeletonDrawingInstance::SkeletonDrawingInstance(CLiveInstance* instance) : m_previous(g_drawingInstance) {
    g_drawingInstance = instance;
}
SkeletonDrawingInstance::~SkeletonDrawingInstance() { g_drawingInstance = m_previous; }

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

void Skeleton_DrawBounds(const CInstanceSkeleton& record) {
    const SkeletonBounds& b = *record.bounds;
    Draw_Line(b.minX, b.minY, b.minX, b.maxY);
    Draw_Line(b.minX, b.maxY, b.maxX, b.maxY);
    Draw_Line(b.maxX, b.maxY, b.maxX, b.minY);
    Draw_Line(b.maxX, b.minY, b.minX, b.minY);
    for (const std::vector<float>& polygon : b.Polygons()) {
        const size_t n = polygon.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            const size_t k = (i + 1) % n;
            Draw_Line(polygon[2 * i], polygon[2 * i + 1], polygon[2 * k], polygon[2 * k + 1]);
        }
    }
}

void Skeleton_DrawForInstance(const CSpriteSkeleton& sprite, int32_t frame, float x, float y, float xscale,
                              float yscale, float angle, uint32_t colour, float alpha) {
    CInstanceSkeleton* record = Instance_GetSkeletonInstance(g_drawingInstance);
    if (record == nullptr) {
        Skeleton_Draw(sprite, nullptr, nullptr, frame, x, y, xscale, yscale, angle, colour, alpha);
        return;
    }
    Skeleton_Pose(*record, {frame, x, y, xscale, yscale, angle}, g_drawingInstance);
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
        frame = DoubleToInt32(static_cast<float>(Skeleton_AnimationFrames(current)) * (time / current->duration) + 0.5f);
    }
    PoseTemporary(record, {frame, x, y, xscale, yscale, angle});
    Skeleton_DrawSlots(record, colour, alpha);
}

void Skeleton_DrawCollision(const CSpriteSkeleton& sprite, const char* animation, int32_t frame, float x, float y,
                            float xscale, float yscale, float angle) {
    if (sprite.data == nullptr) return;
    CInstanceSkeleton record;
    PrepareTemporary(record, sprite, animation, nullptr, false);
    PoseTemporary(record, {frame, x, y, xscale, yscale, angle});
    Skeleton_DrawBounds(record);
}

void Skeleton_CreateAttachment(CInstanceSkeleton& record, const char* name, const CSprite& sprite, int32_t frame,
                               float x, float y, float xscale, float yscale, float angle) {
    if (sprite.pageEntries.empty() || sprite.frameCount <= 0) {
        g_ErrorConsole->Output("ERROR: Sprite '%s' is not valid for use as an attachment\n",
                               sprite.name != nullptr ? sprite.name : "");
        return;
    }
    const CTextureRegion* entry = sprite.pageEntries[static_cast<size_t>(frame % sprite.frameCount) %
                                                     sprite.pageEntries.size()];
    const CTexture* texture = entry != nullptr ? Texture_Get(entry->page) : nullptr;
    if (texture == nullptr) return;
    SkeletonAtlasPage page{sprite.name != nullptr ? sprite.name : "", entry->page, texture->width, texture->height};
    SkeletonAtlasRegion region;
    region.name = name != nullptr ? name : "";
    region.width = sprite.width;
    region.height = sprite.height;
    region.u = entry->sourceX * texture->reciprocalWidth;
    region.v = entry->sourceY * texture->reciprocalHeight;
    region.u2 = (entry->sourceX + entry->sourceWidth) * texture->reciprocalWidth;
    region.v2 = (entry->sourceY + entry->sourceHeight) * texture->reciprocalHeight;
    Skeleton_AddRegionAttachment(record, name, page, region, x, y, xscale, yscale, angle);
}

void SkeletonDraw_InstallServices() {
    SkeletonServices services;
    services.roomSpeed = &RoomSpeed;
    services.animationUpdate = &RunAnimationUpdate;
    services.loadFile = &LoadNamedFile;
    services.makePage = &MakePageTexture;
    Skeleton_InstallServices(services);
}
