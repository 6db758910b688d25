/*
 * Computes where a skeleton's bones, slots and attachments stand in the room, and tests its
 * bounding boxes. A SkeletonPose starts from the setup values of its data. Callers or animations
 * change the local values, and UpdateWorldTransform then combines them from the root outward. The
 * vertex methods read those world transforms, and SkeletonBounds::Update uses them to place its
 * polygons. After a change of local values the order is therefore world transform, bounds, then
 * hit tests.
 */
#include "resources/SkeletonPose.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159274f;
constexpr float kDegrees = 180.0f / kPi;

// The 2 x 2 part of a local transform: rotation counter-clockwise on screen
// (y downward), then scale.
void LocalMatrix(const SkeletonBone& bone, float& a, float& b, float& c, float& d) {
    // Example: rotation 90 with both scales 1 gives a = 0, b = 1, c = -1, d = 0. The local point
    // (1, 0) then lands at (0, -1), which is up on screen.
    const float radians = bone.rotation * kPi / 180.0f;
    const float cosine = std::cos(radians), sine = std::sin(radians);
    a = cosine * bone.scaleX;
    b = sine * bone.scaleY;
    c = -sine * bone.scaleX;
    d = cosine * bone.scaleY;
}

void ToWorld(const SkeletonBone& bone, float lx, float ly, float* out) {
    out[0] = bone.a * lx + bone.b * ly + bone.worldX;
    out[1] = bone.c * lx + bone.d * ly + bone.worldY;
}

// Whether segment (x1, y1)-(x2, y2) meets segment (x3, y3)-(x4, y4).
bool SegmentsMeet(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4) {
    const double dx1 = x2 - x1, dy1 = y2 - y1, dx2 = x4 - x3, dy2 = y4 - y3;
    const double denominator = dx1 * dy2 - dy1 * dx2;
    // The denominator is also 0 for a segment of no length and for segments on one line, so these
    // count as not meeting.
    if (denominator == 0) return false;  // parallel
    // t is the crossing's share of the first segment and u of the second; both must lie in 0 to 1,
    // ends included. For (0, 0)-(4, 0) and (1, -1)-(1, 1) the denominator is 8, t is 0.25 and u is
    // 0.5, so they meet.
    const double t = ((x3 - x1) * dy2 - (y3 - y1) * dx2) / denominator;
    const double u = ((x3 - x1) * dy1 - (y3 - y1) * dx1) / denominator;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

// Even-odd test: each edge crossed by a ray going right from the point flips the answer. A polygon
// without points contains nothing.
bool PolygonContains(const std::vector<float>& polygon, float px, float py) {
    bool inside = false;
    const size_t n = polygon.size() / 2;
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const float xi = polygon[2 * i], yi = polygon[2 * i + 1], xj = polygon[2 * j], yj = polygon[2 * j + 1];
        // The edge's ends must lie on different sides of py, which skips level edges and so keeps
        // yj - yi from being zero. Comparing with > at both ends counts a corner shared by two
        // edges once.
        if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

// Tests the outline alone: a segment lying wholly inside the polygon meets no edge and gives
// false.
bool PolygonMeetsSegment(const std::vector<float>& polygon, float x1, float y1, float x2, float y2) {
    const size_t n = polygon.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        if (SegmentsMeet(x1, y1, x2, y2, polygon[2 * i], polygon[2 * i + 1], polygon[2 * j], polygon[2 * j + 1])) {
            return true;
        }
    }
    return false;
}

}  // namespace

// c is negated because y grows downward: a bone turned 90 degrees has c = -1 and a = 0, which
// gives 90 again.
float SkeletonBone::WorldAngle() const { return std::atan2(-c, a) * kDegrees; }
// The length of the transformed x axis. It is never negative, so a flip does not show here.
float SkeletonBone::WorldScaleX() const { return std::sqrt(a * a + c * c); }
float SkeletonBone::WorldScaleY() const { return std::sqrt(b * b + d * d); }

// Keeps a pointer to the data, which must outlive the pose. Bones and slots take the data's sizes,
// because the setup methods walk both in step by index.
SkeletonPose::SkeletonPose(const SkeletonData& data) : m_data(&data) {
    bones.resize(data.bones.size());
    slots.resize(data.slots.size());
    for (size_t i = 0; i < bones.size(); ++i) bones[i].parent = data.bones[i].parent;
    SetBonesToSetupPose();
    // No skin is set yet, so the attachments come from the default skin.
    SetSlotsToSetupPose();
}

// Resets local values; the world transforms stay as they were until UpdateWorldTransform runs.
void SkeletonPose::SetBonesToSetupPose() {
    for (size_t i = 0; i < bones.size(); ++i) {
        const SkeletonBoneData& setup = m_data->bones[i];
        SkeletonBone& bone = bones[i];
        bone.x = setup.x, bone.y = setup.y, bone.rotation = setup.rotation;
        bone.scaleX = setup.scaleX, bone.scaleY = setup.scaleY;
    }
}

void SkeletonPose::SetSlotsToSetupPose() {
    for (size_t i = 0; i < slots.size(); ++i) {
        const SkeletonSlotData& setup = m_data->slots[i];
        SkeletonSlot& slot = slots[i];
        slot.bone = setup.bone;
        slot.r = setup.r, slot.g = setup.g, slot.b = setup.b, slot.a = setup.a;
        // The lookup goes through the current skin, so a skin change reaches the slots when this
        // runs again. A name found in no skin leaves the slot empty.
        slot.attachment =
            setup.attachment.empty() ? nullptr : FindAttachment(static_cast<int32_t>(i), setup.attachment);
    }
}

void SkeletonPose::UpdateWorldTransform() {
    // Parents come before their children in the data.
    const float fx = flipX ? -1.0f : 1.0f, fy = flipY ? -1.0f : 1.0f;
    for (SkeletonBone& bone : bones) {
        float la, lb, lc, ld;
        LocalMatrix(bone, la, lb, lc, ld);
        if (bone.parent < 0) {
            // The flips and the pose's position enter at root bones and reach children through the
            // parent's matrix. With flipX and an unrotated root of scale 1, a is -1, so a child at
            // local x 10 lands 10 to the left.
            bone.a = fx * la, bone.b = fx * lb, bone.c = fy * lc, bone.d = fy * ld;
            bone.worldX = x + fx * bone.x;
            bone.worldY = y + fy * bone.y;
            continue;
        }
        const SkeletonBone& parent = bones[static_cast<size_t>(bone.parent)];
        float world[2];
        ToWorld(parent, bone.x, bone.y, world);
        bone.worldX = world[0], bone.worldY = world[1];
        // The parent's matrix times the local one; the reverse order would turn the parent's axes
        // by the child's rotation.
        bone.a = parent.a * la + parent.b * lc;
        bone.b = parent.a * lb + parent.b * ld;
        bone.c = parent.c * la + parent.d * lc;
        bone.d = parent.c * lb + parent.d * ld;
    }
}

// An unknown name keeps the former skin. Slots hold their old attachments until they are set up
// again.
bool SkeletonPose::SetSkinByName(const std::string& name) {
    const SkeletonSkin* skin = m_data->FindSkin(name);
    if (skin == nullptr) return false;
    skin_ = skin;
    return true;
}

const SkeletonAttachment* SkeletonPose::FindAttachment(int32_t slot, const std::string& name) const {
    if (skin_ != nullptr) {
        if (const SkeletonAttachment* found = skin_->Find(slot, name)) return found;
    }
    return m_data->defaultSkin != nullptr ? m_data->defaultSkin->Find(slot, name) : nullptr;
}

void SkeletonPose::RegionWorldVertices(const SkeletonAttachment& region, const SkeletonBone& bone, float out[8]) const {
    // Works from the stored corners, so a change to the region's placement shows only after
    // UpdateOffset.
    for (int i = 0; i < 4; ++i) ToWorld(bone, region.offset[2 * i], region.offset[2 * i + 1], out + 2 * i);
}

void SkeletonPose::AttachmentWorldVertices(const SkeletonAttachment& attachment, const SkeletonBone& bone,
                                           std::vector<float>& out) const {
    if (attachment.type != SkeletonAttachmentType::SkinnedMesh) {
        out.resize(attachment.vertices.size());
        for (size_t i = 0; i + 1 < attachment.vertices.size(); i += 2) {
            ToWorld(bone, attachment.vertices[i], attachment.vertices[i + 1], &out[i]);
        }
        return;
    }
    // Each vertex is the weighted sum of its places on several bones (checked when read).
    out.assign(static_cast<size_t>(attachment.weightedVertexCount) * 2, 0.0f);
    const std::vector<float>& w = attachment.weighted;
    size_t at = 0;
    for (int32_t v = 0; v < attachment.weightedVertexCount; ++v) {
        // A vertex takes one float for its bone count and four per bone, so a vertex on two bones
        // takes 9. The position runs on from vertex to vertex, and a wrong count would shift those
        // after it.
        const size_t count = static_cast<size_t>(w[at++]);
        for (size_t k = 0; k < count; ++k, at += 4) {
            float world[2];
            ToWorld(bones[static_cast<size_t>(w[at])], w[at + 1], w[at + 2], world);
            // The weights are used as they stand, without normalising: places 10 and 20 with
            // weights 0.25 and 0.75 give 17.5.
            out[2 * static_cast<size_t>(v)] += world[0] * w[at + 3];
            out[2 * static_cast<size_t>(v) + 1] += world[1] * w[at + 3];
        }
    }
}

void SkeletonBounds::Update(const SkeletonPose& pose) {
    // The polygons' storage is kept from pose to pose: posing allocates nothing once warm.
    size_t count = 0;
    // Entry i names the attachment behind polygon i; the hit tests rely on both lists growing
    // together.
    m_attachments.clear();
    for (const SkeletonSlot& slot : pose.slots) {
        if (slot.attachment == nullptr || slot.attachment->type != SkeletonAttachmentType::BoundingBox) continue;
        if (count == m_polygons.size()) m_polygons.emplace_back();
        pose.AttachmentWorldVertices(*slot.attachment, pose.bones[static_cast<size_t>(slot.bone)], m_polygons[count++]);
        m_attachments.push_back(slot.attachment);
    }
    // Drops polygons left from a pose that had more bounding boxes, which would otherwise still be
    // hit.
    m_polygons.resize(count);
    minX = minY = maxX = maxY = 0;
    bool first = true;
    for (const std::vector<float>& polygon : m_polygons) {
        for (size_t i = 0; i + 1 < polygon.size(); i += 2) {
            // The first point seeds the limits; starting from 0 would stretch the rectangle to the
            // room's origin.
            if (first) {
                minX = maxX = polygon[i];
                minY = maxY = polygon[i + 1];
                first = false;
            }
            minX = std::min(minX, polygon[i]), maxX = std::max(maxX, polygon[i]);
            minY = std::min(minY, polygon[i + 1]), maxY = std::max(maxY, polygon[i + 1]);
        }
    }
}

const SkeletonAttachment* SkeletonBounds::ContainsPoint(float px, float py) const {
    // The rectangle rejects most distant points before any polygon is walked. Where polygons
    // overlap, the one from the earlier slot is returned.
    if (Empty() || px < minX || px > maxX || py < minY || py > maxY) return nullptr;
    for (size_t i = 0; i < m_polygons.size(); ++i) {
        if (PolygonContains(m_polygons[i], px, py)) return m_attachments[i];
    }
    return nullptr;
}

const SkeletonAttachment* SkeletonBounds::IntersectsSegment(float x1, float y1, float x2, float y2) const {
    for (size_t i = 0; i < m_polygons.size(); ++i) {
        if (PolygonMeetsSegment(m_polygons[i], x1, y1, x2, y2)) return m_attachments[i];
    }
    return nullptr;
}
