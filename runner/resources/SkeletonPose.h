// A posable skeleton made from shared skeleton data: each bone's local values
// and world transform, each slot's colour and attachment, the skin, and the
// polygons of the bounding-box attachments for collisions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resources/SkeletonData.h"

struct SkeletonBone {
    int32_t parent = -1;
    float x = 0, y = 0, rotation = 0, scaleX = 1, scaleY = 1;
    // World transform: local (lx, ly) lands at (a lx + b ly + worldX, c lx + d ly + worldY).
    float a = 1, b = 0, c = 0, d = 1, worldX = 0, worldY = 0;

    float WorldAngle() const;
    float WorldScaleX() const;
    float WorldScaleY() const;
};

struct SkeletonSlot {
    int32_t bone = 0;
    float r = 1, g = 1, b = 1, a = 1;
    const SkeletonAttachment* attachment = nullptr;
};

class SkeletonPose {
public:
    explicit SkeletonPose(const SkeletonData& data);

    const SkeletonData& Data() const { return *m_data; }

    void SetBonesToSetupPose();
    void SetSlotsToSetupPose();
    void UpdateWorldTransform();
    // The skin of that name (false when there is none); null: no skin.
    bool SetSkinByName(const std::string& name);
    void SetSkin(const SkeletonSkin* skin) { skin_ = skin; }
    const SkeletonSkin* Skin() const { return skin_; }
    // The slot's attachment of that name in the skin, else in the default skin.
    const SkeletonAttachment* FindAttachment(int32_t slot, const std::string& name) const;

    // Region corners in world space: top-left, top-right, bottom-right, bottom-left (x, y pairs).
    void RegionWorldVertices(const SkeletonAttachment& region, const SkeletonBone& bone, float out[8]) const;
    // Mesh, skinned mesh and bounding box vertices in world space: one x, y pair per vertex.
    void AttachmentWorldVertices(const SkeletonAttachment& attachment, const SkeletonBone& bone,
                                 std::vector<float>& out) const;

    std::vector<SkeletonBone> bones;
    std::vector<SkeletonSlot> slots;  // in draw order
    float x = 0, y = 0;
    bool flipX = false, flipY = false;
    float r = 1, g = 1, b = 1, a = 1;

private:
    const SkeletonData* m_data;
    const SkeletonSkin* skin_ = nullptr;
};

// The bounding-box polygons of a posed skeleton and the rectangle around them.
class SkeletonBounds {
public:
    void Update(const SkeletonPose& pose);
    bool Empty() const { return m_polygons.empty(); }
    // The bounding box hit, or null.
    const SkeletonAttachment* ContainsPoint(float px, float py) const;
    const SkeletonAttachment* IntersectsSegment(float x1, float y1, float x2, float y2) const;

    const std::vector<std::vector<float>>& Polygons() const { return m_polygons; }
    float minX = 0, minY = 0, maxX = 0, maxY = 0;

private:
    std::vector<std::vector<float>> m_polygons;
    std::vector<const SkeletonAttachment*> m_attachments;
};
