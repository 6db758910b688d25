// The shared, read-only description of a skeleton: bones, slots, skins with
// their attachments and animations, read from the skeleton's JSON text, and the
// texture atlas its region and mesh attachments draw from.
//
// Coordinates are room pixels with y growing downward; angles are degrees,
// counter-clockwise on screen, like the built-ins' angles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One texture page of an atlas. `texture` is the texture table's id (-1: none).
struct SkeletonAtlasPage {
    std::string name;
    int32_t texture = -1;
    int32_t width = 0, height = 0;
    // The share of the texture the page's pixels cover (a texture may be larger than its image).
    float uScale = 1, vScale = 1;
};

// One named rectangle of a page: its pixel place and its texture coordinates.
// A rotated region is stored turned a quarter clockwise on its page.
struct SkeletonAtlasRegion {
    std::string name;
    int32_t page = 0;  // index into the atlas' pages
    int32_t x = 0, y = 0, width = 0, height = 0;
    float u = 0, v = 0, u2 = 0, v2 = 0;
    bool rotated = false;
};

struct SkeletonAtlas {
    std::vector<SkeletonAtlasPage> pages;
    std::vector<SkeletonAtlasRegion> regions;

    const SkeletonAtlasRegion* FindRegion(const std::string& name) const;
};

enum class SkeletonAttachmentType : uint8_t { Region, BoundingBox, Mesh, SkinnedMesh };

// One attachment of a skin. Region: an image quad placed on its bone. Bounding
// box: a polygon on its bone, used for collisions. Mesh: textured triangles on
// its bone. Skinned mesh: textured triangles whose vertices are weighted over
// several bones.
struct SkeletonAttachment {
    SkeletonAttachmentType type = SkeletonAttachmentType::Region;
    std::string name;
    // Region placement relative to the bone.
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1, width = 0, height = 0;
    // The four corners relative to the bone (top-left, top-right, bottom-right,
    // bottom-left, x then y), kept by UpdateOffset.
    float offset[8] = {};
    // Texture coordinates of the same four corners.
    float uvs[8] = {};
    // Where the texture comes from: an atlas page's texture id (-1: none).
    int32_t texture = -1;
    // Bounding box and mesh: x, y pairs relative to the bone.
    std::vector<float> vertices;
    // Mesh: texture coordinates per vertex (page coordinates) and the triangle list.
    std::vector<float> meshUvs;
    std::vector<int32_t> triangles;
    // Skinned mesh: per vertex a bone count, then per bone (bone index, x, y, weight).
    std::vector<float> weighted;
    int32_t weightedVertexCount = 0;

    // Recomputes the region's corners from x, y, rotation, scales, width and height.
    void UpdateOffset();
    // Places the region's texture coordinates from an atlas region.
    void SetRegion(const SkeletonAtlasRegion& region, const SkeletonAtlasPage& page);
};

struct SkeletonBoneData {
    std::string name;
    int32_t parent = -1;
    float length = 0, x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
};

struct SkeletonSlotData {
    std::string name;
    int32_t bone = 0;
    float r = 1, g = 1, b = 1, a = 1;
    std::string attachment;  // the setup attachment's name; empty: none
};

// A skin: attachments keyed by slot index and name.
struct SkeletonSkin {
    struct Entry {
        int32_t slot;
        std::unique_ptr<SkeletonAttachment> attachment;
    };
    std::string name;
    std::vector<Entry> entries;

    SkeletonAttachment* Find(int32_t slot, const std::string& name) const;
    void Add(int32_t slot, std::unique_ptr<SkeletonAttachment> attachment);
};

// A key of a timeline; `stepped` holds the value until the next key.
struct SkeletonKey {
    float time = 0;
    float values[4] = {};
    bool stepped = false;
    std::string name;  // attachment keys: the attachment's name (empty: none)
    bool hasName = false;
};

enum class SkeletonTimelineType : uint8_t { Rotate, Translate, Scale, Attachment, Colour };

struct SkeletonTimeline {
    SkeletonTimelineType type = SkeletonTimelineType::Rotate;
    int32_t target = 0;  // bone index, or slot index for attachment and colour
    std::vector<SkeletonKey> keys;
};

struct SkeletonAnimation {
    std::string name;
    float duration = 0;
    std::vector<SkeletonTimeline> timelines;
};

struct SkeletonData {
    std::vector<SkeletonBoneData> bones;
    std::vector<SkeletonSlotData> slots;
    std::vector<std::unique_ptr<SkeletonSkin>> skins;
    SkeletonSkin* defaultSkin = nullptr;
    std::vector<SkeletonAnimation> animations;

    int32_t FindBone(const std::string& name) const;
    int32_t FindSlot(const std::string& name) const;
    SkeletonSkin* FindSkin(const std::string& name) const;
    const SkeletonAnimation* FindAnimation(const std::string& name) const;
};

// Reads the atlas text and gives each page its texture and size from the
// page's image (files under `directory`); the error text names the first fault.
std::unique_ptr<SkeletonAtlas> SkeletonAtlas_Read(const char* text, size_t length, const std::string& directory,
                                                  std::string& error);

// Reads the skeleton's JSON text against the atlas; null with the error text
// naming the first fault.
std::unique_ptr<SkeletonData> SkeletonData_Read(const char* text, size_t length, const SkeletonAtlas& atlas,
                                                std::string& error);
