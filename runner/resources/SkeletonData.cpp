// Reading the skeleton's JSON text. The root object holds "bones" (an array,
// parents before children), "slots" (an array, in draw order), "skins" (skin
// name -> slot name -> attachment name -> attachment) and "animations"
// (animation name -> "bones" and "slots" timelines). Every reference (parent,
// bone, slot, atlas region, mesh index, weighted bone) is checked; the first
// fault is the reader's error.
#include "resources/SkeletonData.h"

#include "files/JsonLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kPi = 3.14159274f;

// Owns the parsed tree through its root. The json_object pointers that Reader passes around are
// borrowed from this tree and must not be released or kept after it goes.
struct JsonText {
    json_object* root = nullptr;
    ~JsonText() {
        if (root != nullptr) JsonC().json_object_put(root);
    }
};

// Walks the parsed tree and fills a SkeletonData. Methods return false once the error text is set,
// and callers pass that false straight up, so the first fault ends the reading and its text is not
// overwritten.
class Reader {
public:
    Reader(const SkeletonAtlas& atlas, std::string& error) : m_atlas(atlas), m_error(error) {}

    bool Read(json_object* root, SkeletonData& data) {
        if (!JsonC().json_object_is_type(root, json_type_object)) return Fail("the skeleton is not a JSON object");
        // The order is needed: slots look up bones, skins look up slots and count bones for
        // weighted vertices, and animations look up both bones and slots by name.
        return ReadBones(root, data) && ReadSlots(root, data) && ReadSkins(root, data) && ReadAnimations(root, data);
    }

private:
    // The result is false in every case, so a check can end in "return Fail(...)" or "test ||
    // Fail(...)".
    bool Fail(std::string text) {
        m_error = std::move(text);
        return false;
    }

    // json-c stores a JSON null as a null pointer, so a key set to null and a missing key both
    // come back as nullptr here.
    static json_object* Member(json_object* object, const char* key) {
        json_object* value = nullptr;
        return JsonC().json_object_object_get_ex(object, key, &value) ? value : nullptr;
    }

    // A number member, `fallback` when absent; false for another type or a non-finite value.
    bool Number(json_object* object, const char* key, float fallback, float& out) {
        json_object* value = Member(object, key);
        if (value == nullptr || JsonC().json_object_is_type(value, json_type_null)) {
            out = fallback;
            return true;
        }
        return NumberOf(value, key, out);
    }

    // Integers and doubles are both accepted; a number written as text, such as "5", is not.
    bool NumberOf(json_object* value, const char* what, float& out) {
        const JsonLibrary& json = JsonC();
        if (!json.json_object_is_type(value, json_type_double) && !json.json_object_is_type(value, json_type_int)) {
            return Fail(std::string("\"") + what + "\" is not a number");
        }
        const double number = JsonC().json_object_get_double(value);
        // The bound lies well under the largest float (about 3.4e38), so the narrowing below
        // cannot give infinity. Later checks on indices and counts rely on getting finite values
        // from here.
        if (!std::isfinite(number) || std::fabs(number) > 1e30) {
            return Fail(std::string("\"") + what + "\" is out of range");
        }
        out = static_cast<float>(number);
        return true;
    }

    // A text member; absent gives `present` false.
    bool Text(json_object* object, const char* key, std::string& out, bool& present) {
        json_object* value = Member(object, key);
        present = value != nullptr && !JsonC().json_object_is_type(value, json_type_null);
        // An absent member leaves `out` as it was, so a caller can put its default there first, as
        // ReadRegion and ReadAttachment do.
        if (!present) return true;
        const JsonLibrary& json = JsonC();
        if (!json.json_object_is_type(value, json_type_string)) return Fail(std::string("\"") + key + "\" is not a text");
        // Copies by length, so a zero byte inside the text does not cut it short, and the copy
        // outlives the JSON tree.
        out.assign(json.json_object_get_string(value), static_cast<size_t>(json.json_object_get_string_len(value)));
        return true;
    }

    // Present is enough: an empty text passes. A wrong type has already been reported by Text, so
    // its message is kept and not replaced by the "without" one.
    bool RequiredText(json_object* object, const char* key, const char* owner, std::string& out) {
        bool present = false;
        if (!Text(object, key, out, present)) return false;
        return present || Fail(std::string(owner) + " without \"" + key + "\"");
    }

    bool Array(json_object* value, const char* what) {
        return JsonC().json_object_is_type(value, json_type_array) ||
               Fail(std::string("\"") + what + "\" is not an array");
    }

    bool Object(json_object* value, const char* what) {
        return JsonC().json_object_is_type(value, json_type_object) ||
               Fail(std::string("\"") + what + "\" is not an object");
    }

    // "RRGGBBAA" into four channels of 0 to 1.
    bool Colour(const std::string& text, float out[4]) {
        if (text.size() != 8) return Fail("colour \"" + text + "\" is not RRGGBBAA");
        for (int channel = 0; channel < 4; ++channel) {
            unsigned value = 0;
            for (int digit = 0; digit < 2; ++digit) {
                const char c = text[static_cast<size_t>(channel * 2 + digit)];
                const int nibble = c >= '0' && c <= '9' ? c - '0'
                                   : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                   : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                          : -1;
                if (nibble < 0) return Fail("colour \"" + text + "\" is not RRGGBBAA");
                value = value * 16 + static_cast<unsigned>(nibble);
            }
            out[channel] = static_cast<float>(value) / 255.0f;
        }
        return true;
    }

    // The array is required but may be empty; callers check the length they need. An element that
    // is not a number, null included, fails the whole array.
    bool Numbers(json_object* object, const char* key, std::vector<float>& out) {
        json_object* array = Member(object, key);
        if (array == nullptr) return Fail(std::string("attachment without \"") + key + "\"");
        if (!Array(array, key)) return false;
        const size_t count = JsonC().json_object_array_length(array);
        out.resize(count);
        for (size_t i = 0; i < count; ++i) {
            if (!NumberOf(JsonC().json_object_array_get_idx(array, i), key, out[i])) return false;
        }
        return true;
    }

    bool ReadBones(json_object* root, SkeletonData& data) {
        json_object* bones = Member(root, "bones");
        if (bones == nullptr) return Fail("the skeleton has no \"bones\"");
        if (!Array(bones, "bones")) return false;
        const size_t count = JsonC().json_object_array_length(bones);
        if (count == 0) return Fail("the skeleton has no bone");
        for (size_t i = 0; i < count; ++i) {
            json_object* bone = JsonC().json_object_array_get_idx(bones, i);
            if (!Object(bone, "bones")) return false;
            SkeletonBoneData read;
            if (!RequiredText(bone, "name", "bone", read.name)) return false;
            // Names are the only way other entries refer to a bone, so a second bone of the same
            // name would never be found by FindBone.
            if (data.FindBone(read.name) >= 0) return Fail("bone \"" + read.name + "\" is defined twice");
            std::string parent;
            bool hasParent = false;
            if (!Text(bone, "parent", parent, hasParent)) return false;
            if (hasParent) {
                // Only bones already pushed can be found, so a parent's index is lower than its
                // child's. A bone naming itself or a later bone fails here, which also rules out
                // cycles and lets a single pass over the list meet parents first.
                read.parent = data.FindBone(parent);
                if (read.parent < 0) return Fail("parent bone not found: " + parent);
            } else if (i != 0) {
                // Only the first bone may go without a parent, and it cannot name one either,
                // since the list is still empty then. The skeleton is therefore one tree rooted at
                // index 0.
                return Fail("bone \"" + read.name + "\" has no parent; only the first bone is the root");
            }
            // Scale falls back to 1, the value that changes nothing; the other numbers fall back
            // to 0.
            if (!Number(bone, "length", 0, read.length) || !Number(bone, "x", 0, read.x) ||
                !Number(bone, "y", 0, read.y) || !Number(bone, "rotation", 0, read.rotation) ||
                !Number(bone, "scaleX", 1, read.scaleX) || !Number(bone, "scaleY", 1, read.scaleY)) {
                return false;
            }
            data.bones.push_back(std::move(read));
        }
        return true;
    }

    bool ReadSlots(json_object* root, SkeletonData& data) {
        json_object* slots = Member(root, "slots");
        // A skeleton without slots is valid. Skins or animations that then name a slot fail when
        // they look it up.
        if (slots == nullptr) return true;
        if (!Array(slots, "slots")) return false;
        const size_t count = JsonC().json_object_array_length(slots);
        for (size_t i = 0; i < count; ++i) {
            json_object* slot = JsonC().json_object_array_get_idx(slots, i);
            if (!Object(slot, "slots")) return false;
            SkeletonSlotData read;
            std::string bone, colour;
            bool hasColour = false, hasAttachment = false;
            if (!RequiredText(slot, "name", "slot", read.name) || !RequiredText(slot, "bone", "slot", bone)) {
                return false;
            }
            if (data.FindSlot(read.name) >= 0) return Fail("slot \"" + read.name + "\" is defined twice");
            read.bone = data.FindBone(bone);
            if (read.bone < 0) return Fail("slot bone not found: " + bone);
            // The attachment's name is only stored. Skins have not been read yet at this point, so
            // it is not checked against them.
            if (!Text(slot, "color", colour, hasColour) || !Text(slot, "attachment", read.attachment, hasAttachment)) {
                return false;
            }
            // Without a "color" the slot keeps the colour that SkeletonSlotData starts with.
            if (hasColour) {
                float rgba[4];
                if (!Colour(colour, rgba)) return false;
                read.r = rgba[0], read.g = rgba[1], read.b = rgba[2], read.a = rgba[3];
            }
            data.slots.push_back(std::move(read));
        }
        return true;
    }

    // The atlas region named by "path" (else by the attachment's name) gives the texture coordinates.
    const SkeletonAtlasRegion* ReadRegion(json_object* object, SkeletonAttachment& attachment) {
        // The attachment's own name is the starting value, and Text replaces it only when "path"
        // is there. ReadAttachment must therefore set the name before it calls any of the readers.
        std::string path = attachment.name;
        bool hasPath = false;
        if (!Text(object, "path", path, hasPath)) return nullptr;
        const SkeletonAtlasRegion* region = m_atlas.FindRegion(path);
        if (region == nullptr) {
            Fail("region not found in atlas: " + path);
            return nullptr;
        }
        // Sets the texture and the four corner coordinates. ReadMeshTexture depends on those
        // corners, so it calls this method before touching the mesh's own coordinates.
        attachment.SetRegion(*region, m_atlas.pages[static_cast<size_t>(region->page)]);
        return region;
    }

    // Without a width or height the region's own size serves.
    bool ReadRegionAttachment(json_object* object, SkeletonAttachment& attachment) {
        const SkeletonAtlasRegion* region = ReadRegion(object, attachment);
        // The null test stands first because the width and height fallbacks read from region.
        // These are the upright sizes from the atlas, so a rotated region needs no swap here.
        if (region == nullptr || !Number(object, "x", 0, attachment.x) || !Number(object, "y", 0, attachment.y) ||
            !Number(object, "rotation", 0, attachment.rotation) || !Number(object, "scaleX", 1, attachment.scaleX) ||
            !Number(object, "scaleY", 1, attachment.scaleY) ||
            !Number(object, "width", static_cast<float>(region->width), attachment.width) ||
            !Number(object, "height", static_cast<float>(region->height), attachment.height)) {
            return false;
        }
        // The corners are worked out from position, rotation, scale and size together, so this
        // comes after all of them are read. Changing one of those fields later needs another call.
        attachment.UpdateOffset();
        return true;
    }

    bool ReadBoundingBox(json_object* object, SkeletonAttachment& attachment) {
        if (!Numbers(object, "vertices", attachment.vertices)) return false;
        // Three corners are the least that enclose an area, hence six numbers.
        if (attachment.vertices.size() < 6 || attachment.vertices.size() % 2 != 0) {
            return Fail("bounding box \"" + attachment.name + "\" needs three or more x, y pairs");
        }
        return true;
    }

    // Mesh texture coordinates are given within the region and kept as page coordinates.
    bool ReadMeshTexture(json_object* object, SkeletonAttachment& attachment, size_t vertexCount) {
        // The count is checked before the loop below indexes two values per vertex. The values are
        // then rewritten in place, so the loop must run once only.
        if (ReadRegion(object, attachment) == nullptr || !Numbers(object, "uvs", attachment.meshUvs)) return false;
        if (attachment.meshUvs.size() != vertexCount * 2) {
            return Fail("mesh \"" + attachment.name + "\" has not one uv pair per vertex");
        }
        const float u = attachment.uvs[0], v = attachment.uvs[1];  // top-left corner
        const float du = attachment.uvs[4] - u, dv = attachment.uvs[5] - v;
        for (size_t i = 0; i < vertexCount; ++i) {
            attachment.meshUvs[2 * i] = u + attachment.meshUvs[2 * i] * du;
            attachment.meshUvs[2 * i + 1] = v + attachment.meshUvs[2 * i + 1] * dv;
        }
        std::vector<float> triangles;
        if (!Numbers(object, "triangles", triangles)) return false;
        if (triangles.size() % 3 != 0) return Fail("mesh \"" + attachment.name + "\" has a broken triangle");
        for (float index : triangles) {
            // The tests come before the cast to an integer, which would turn 1.5 into 1 without a
            // word. With 4 vertices the indices 0 to 3 pass. As each index is checked here, users
            // of the triangles can index the vertices directly.
            if (index < 0 || index >= static_cast<float>(vertexCount) || index != std::floor(index)) {
                return Fail("mesh \"" + attachment.name + "\" names a vertex it does not have");
            }
            attachment.triangles.push_back(static_cast<int32_t>(index));
        }
        return true;
    }

    bool ReadMesh(json_object* object, SkeletonAttachment& attachment) {
        if (!Numbers(object, "vertices", attachment.vertices)) return false;
        // The numbers are x, y pairs, so 8 of them make 4 vertices. An empty array passes as a
        // mesh of no vertices, which must then have empty "uvs" and can have no triangle.
        if (attachment.vertices.size() % 2 != 0) return Fail("mesh \"" + attachment.name + "\" has a broken vertex");
        return ReadMeshTexture(object, attachment, attachment.vertices.size() / 2);
    }

    // Weighted vertices: per vertex a bone count n, then n times bone index, x, y, weight.
    bool ReadSkinnedMesh(json_object* object, SkeletonAttachment& attachment, const SkeletonData& data) {
        if (!Numbers(object, "vertices", attachment.weighted)) return false;
        const std::vector<float>& w = attachment.weighted;
        size_t vertexCount = 0;
        // Vertices vary in length, so the step is found at the end of each round. A vertex on two
        // bones takes 9 numbers: the count at w[0], one bone at w[1] to w[4], the other at w[5] to
        // w[8]; the next vertex starts at w[9].
        for (size_t i = 0; i < w.size();) {
            const float n = w[i];
            // The range of n is tested before it is cast and used in the length sum. As n is at
            // least 1, the loop always moves forward, and the last test keeps the bone reads below
            // inside the array.
            if (n < 1 || n > static_cast<float>(data.bones.size()) || n != std::floor(n) ||
                i + 1 + static_cast<size_t>(n) * 4 > w.size()) {
                return Fail("skinned mesh \"" + attachment.name + "\" has a broken vertex");
            }
            for (size_t b = 0; b < static_cast<size_t>(n); ++b) {
                // Bones are given by index into data.bones here, not by name as elsewhere, so
                // reordering the bones changes what a weighted mesh follows.
                const float bone = w[i + 1 + b * 4];
                if (bone < 0 || bone >= static_cast<float>(data.bones.size()) || bone != std::floor(bone)) {
                    return Fail("skinned mesh \"" + attachment.name + "\" names a bone that does not exist");
                }
            }
            i += 1 + static_cast<size_t>(n) * 4;
            ++vertexCount;
        }
        // The number of vertices cannot be told from the length of the weighted list, so it is
        // kept beside it.
        attachment.weightedVertexCount = static_cast<int32_t>(vertexCount);
        return ReadMeshTexture(object, attachment, vertexCount);
    }

    bool ReadAttachment(json_object* object, const std::string& name, SkeletonAttachment& attachment,
                        const SkeletonData& data) {
        if (!Object(object, name.c_str())) return false;
        attachment.name = name;
        // An attachment without a "type" is read as a region.
        std::string type = "region";
        bool hasType = false;
        if (!Text(object, "type", type, hasType)) return false;
        if (type == "region") {
            attachment.type = SkeletonAttachmentType::Region;
            return ReadRegionAttachment(object, attachment);
        }
        if (type == "boundingbox") {
            attachment.type = SkeletonAttachmentType::BoundingBox;
            return ReadBoundingBox(object, attachment);
        }
        if (type == "mesh") {
            attachment.type = SkeletonAttachmentType::Mesh;
            return ReadMesh(object, attachment);
        }
        if (type == "skinnedmesh") {
            attachment.type = SkeletonAttachmentType::SkinnedMesh;
            return ReadSkinnedMesh(object, attachment, data);
        }
        return Fail("unknown attachment type: " + type);
    }

    bool ReadSkins(json_object* root, SkeletonData& data) {
        json_object* skins = Member(root, "skins");
        if (skins == nullptr) return true;
        if (!Object(skins, "skins")) return false;
        TRV2_JSON_OBJECT_FOREACH(skins, skinName, slots) {
            if (!Object(slots, skinName)) return false;
            auto skin = std::make_unique<SkeletonSkin>();
            skin->name = skinName;
            TRV2_JSON_OBJECT_FOREACH(slots, slotName, attachments) {
                // Attachments are filed under the slot's index, not its name, so the order of
                // data.slots must not change after this.
                const int32_t slot = data.FindSlot(slotName);
                if (slot < 0) return Fail(std::string("skin slot not found: ") + slotName);
                if (!Object(attachments, slotName)) return false;
                TRV2_JSON_OBJECT_FOREACH(attachments, attachmentName, attachmentObject) {
                    auto attachment = std::make_unique<SkeletonAttachment>();
                    if (!ReadAttachment(attachmentObject, attachmentName, *attachment, data)) return false;
                    skin->Add(slot, std::move(attachment));
                }
            }
            // defaultSkin points at the skin itself, not at the unique_ptr, so moving the pointer
            // into the list on the next line, or the list growing, leaves it valid. The list
            // remains the owner.
            if (skin->name == "default") data.defaultSkin = skin.get();
            data.skins.push_back(std::move(skin));
        }
        return true;
    }

    // Keys of one timeline; `read` fills a key's values from its object.
    template <class ReadKey>
    bool ReadKeys(json_object* keys, const char* what, SkeletonTimeline& timeline, ReadKey read) {
        if (!Array(keys, what)) return false;
        const size_t count = JsonC().json_object_array_length(keys);
        for (size_t i = 0; i < count; ++i) {
            json_object* object = JsonC().json_object_array_get_idx(keys, i);
            if (!Object(object, what)) return false;
            SkeletonKey key;
            if (!Number(object, "time", 0, key.time)) return false;
            // Times may repeat but not go back. A key without "time" counts as 0, so it passes at
            // the start but fails after a key at 0.5. ReadAnimations takes the last key as the
            // latest because of this rule.
            if (key.time < 0 || (!timeline.keys.empty() && key.time < timeline.keys.back().time)) {
                return Fail(std::string("\"") + what + "\" keys are not in time order");
            }
            std::string curve;
            bool hasCurve = false;
            if (!Text(object, "curve", curve, hasCurve)) return false;
            if (hasCurve && curve != "stepped" && curve != "linear") return Fail("unknown curve: " + curve);
            // No curve, or "linear", leaves this false. It is set before `read` runs so that a
            // timeline kind can override it, as attachment keys do.
            key.stepped = curve == "stepped";
            if (!read(object, key)) return false;
            timeline.keys.push_back(std::move(key));
        }
        return true;
    }

    bool ReadBoneTimelines(json_object* bones, const SkeletonData& data, SkeletonAnimation& animation) {
        if (!Object(bones, "bones")) return false;
        // Each kind under a bone becomes a timeline of its own. The bone's name is turned into an
        // index here, so playing needs no lookup by name.
        TRV2_JSON_OBJECT_FOREACH(bones, boneName, timelines) {
            const int32_t bone = data.FindBone(boneName);
            if (bone < 0) return Fail(std::string("animation bone not found: ") + boneName);
            if (!Object(timelines, boneName)) return false;
            TRV2_JSON_OBJECT_FOREACH(timelines, kind, keys) {
                SkeletonTimeline timeline;
                timeline.target = bone;
                bool read = false;
                if (std::strcmp(kind, "rotate") == 0) {
                    timeline.type = SkeletonTimelineType::Rotate;
                    read = ReadKeys(keys, kind, timeline, [&](json_object* o, SkeletonKey& k) {
                        return Number(o, "angle", 0, k.values[0]);
                    });
                } else if (std::strcmp(kind, "translate") == 0 || std::strcmp(kind, "scale") == 0) {
                    // Only "translate" and "scale" reach this line, so the first letter tells them
                    // apart. They share the reader and differ in the value of a missing axis: a
                    // scale key with just x 2 reads as 2, 1, and a translate key as 2, 0.
                    const bool scale = kind[0] == 's';
                    timeline.type = scale ? SkeletonTimelineType::Scale : SkeletonTimelineType::Translate;
                    read = ReadKeys(keys, kind, timeline, [&](json_object* o, SkeletonKey& k) {
                        return Number(o, "x", scale ? 1 : 0, k.values[0]) && Number(o, "y", scale ? 1 : 0, k.values[1]);
                    });
                } else {
                    return Fail(std::string("unknown bone timeline: ") + kind);
                }
                if (!read) return false;
                animation.timelines.push_back(std::move(timeline));
            }
        }
        return true;
    }

    bool ReadSlotTimelines(json_object* slots, const SkeletonData& data, SkeletonAnimation& animation) {
        if (!Object(slots, "slots")) return false;
        TRV2_JSON_OBJECT_FOREACH(slots, slotName, timelines) {
            const int32_t slot = data.FindSlot(slotName);
            if (slot < 0) return Fail(std::string("animation slot not found: ") + slotName);
            if (!Object(timelines, slotName)) return false;
            TRV2_JSON_OBJECT_FOREACH(timelines, kind, keys) {
                SkeletonTimeline timeline;
                timeline.target = slot;
                bool read = false;
                if (std::strcmp(kind, "attachment") == 0) {
                    timeline.type = SkeletonTimelineType::Attachment;
                    read = ReadKeys(keys, kind, timeline, [&](json_object* o, SkeletonKey& k) {
                        // There is nothing between two attachment names to blend, so these keys
                        // are stepped whatever their "curve" says.
                        k.stepped = true;
                        // A key whose "name" is null or absent is valid and has hasName false,
                        // which sets it apart from a key with an empty name.
                        return Text(o, "name", k.name, k.hasName);
                    });
                } else if (std::strcmp(kind, "color") == 0) {
                    timeline.type = SkeletonTimelineType::Colour;
                    read = ReadKeys(keys, kind, timeline, [&](json_object* o, SkeletonKey& k) {
                        std::string colour;
                        // Unlike the bone values, a colour has no fallback: a key without "color"
                        // fails.
                        return RequiredText(o, "color", "colour key", colour) && Colour(colour, k.values);
                    });
                } else {
                    return Fail(std::string("unknown slot timeline: ") + kind);
                }
                if (!read) return false;
                animation.timelines.push_back(std::move(timeline));
            }
        }
        return true;
    }

    bool ReadAnimations(json_object* root, SkeletonData& data) {
        json_object* animations = Member(root, "animations");
        if (animations == nullptr) return true;
        if (!Object(animations, "animations")) return false;
        TRV2_JSON_OBJECT_FOREACH(animations, name, object) {
            if (!Object(object, name)) return false;
            SkeletonAnimation animation;
            animation.name = name;
            json_object* bones = Member(object, "bones");
            json_object* slots = Member(object, "slots");
            if ((bones != nullptr && !ReadBoneTimelines(bones, data, animation)) ||
                (slots != nullptr && !ReadSlotTimelines(slots, data, animation))) {
                return false;
            }
            for (const SkeletonTimeline& timeline : animation.timelines) {
                // Keys are in time order, so the last one ends its timeline, and the longest
                // timeline sets the duration: ends at 0.5 and 1.2 give 1.2. A timeline with no
                // keys is kept in the animation but has no last key to read, hence the test.
                if (!timeline.keys.empty()) animation.duration = std::max(animation.duration, timeline.keys.back().time);
            }
            data.animations.push_back(std::move(animation));
        }
        return true;
    }

    const SkeletonAtlas& m_atlas;
    std::string& m_error;
};

}  // namespace

// Each corner is scaled, then turned, then moved to x, y. With width 4, height 2, scale 1, a
// rotation of 90 and x, y at 0, the top-left corner (-2, -1) lands at about (-1, 2), the bottom
// left of the turned quad.
void SkeletonAttachment::UpdateOffset() {
    // Corners of the unplaced quad about its centre, y downward.
    const float hw = width / 2, hh = height / 2;
    // The order is top-left, top-right, bottom-right, bottom-left, the same as in SetRegion, so
    // corner i of offset goes with pair i of uvs. Change both or neither.
    const float corners[8] = {-hw, -hh, hw, -hh, hw, hh, -hw, hh};
    const float radians = rotation * kPi / 180.0f;
    const float c = std::cos(radians), s = std::sin(radians);
    for (int i = 0; i < 4; ++i) {
        const float lx = corners[2 * i] * scaleX, ly = corners[2 * i + 1] * scaleY;
        // Counter-clockwise on screen with y downward.
        offset[2 * i] = x + c * lx + s * ly;
        offset[2 * i + 1] = y - s * lx + c * ly;
    }
}

void SkeletonAttachment::SetRegion(const SkeletonAtlasRegion& region, const SkeletonAtlasPage& page) {
    texture = page.texture;
    const float tl[2] = {region.u, region.v}, tr[2] = {region.u2, region.v};
    const float br[2] = {region.u2, region.v2}, bl[2] = {region.u, region.v2};
    // A rotated region stands turned a quarter clockwise: the image's top-left
    // corner lies at the page's top-right.
    const float* order[4] = {tl, tr, br, bl};
    // For a region from (0.25, 0) to (0.5, 0.75) the first corner becomes (0.5, 0). The
    // assignments take the named corners, not other entries of order, so none reads a value
    // already replaced.
    if (region.rotated) order[0] = tr, order[1] = br, order[2] = bl, order[3] = tl;
    for (int i = 0; i < 4; ++i) {
        uvs[2 * i] = order[i][0];
        uvs[2 * i + 1] = order[i][1];
    }
}

// Both parts must match, since different slots may hold attachments of the same name. The skin
// keeps ownership of what is returned.
SkeletonAttachment* SkeletonSkin::Find(int32_t slot, const std::string& attachmentName) const {
    for (const Entry& entry : entries) {
        if (entry.slot == slot && entry.attachment->name == attachmentName) return entry.attachment.get();
    }
    return nullptr;
}

// Takes ownership and does not look for an entry with the same slot and name; Find would return
// the earlier one.
void SkeletonSkin::Add(int32_t slot, std::unique_ptr<SkeletonAttachment> attachment) {
    entries.push_back(Entry{slot, std::move(attachment)});
}

// A linear search giving the index, or -1 when there is none. ReadBones calls it on the
// half-filled list, and its rule that parents come first rests on that.
int32_t SkeletonData::FindBone(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == name) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t SkeletonData::FindSlot(const std::string& name) const {
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].name == name) return static_cast<int32_t>(i);
    }
    return -1;
}

SkeletonSkin* SkeletonData::FindSkin(const std::string& name) const {
    for (const auto& skin : skins) {
        if (skin->name == name) return skin.get();
    }
    return nullptr;
}

// The pointer leads to the element inside animations, so it should be taken once the list is
// complete and left alone.
const SkeletonAnimation* SkeletonData::FindAnimation(const std::string& name) const {
    for (const SkeletonAnimation& animation : animations) {
        if (animation.name == name) return &animation;
    }
    return nullptr;
}

std::unique_ptr<SkeletonData> SkeletonData_Read(const char* text, size_t length, const SkeletonAtlas& atlas,
                                                std::string& error) {
    // json-c takes the length as an int, so a longer text would be cut or turn negative in the
    // cast below.
    if (length > static_cast<size_t>(INT32_MAX)) {
        error = "the skeleton text is too long";
        return nullptr;
    }
    std::string why;
    // Asked before the first use of JsonC(), so that a library that cannot be had is reported with
    // its reason.
    if (JsonLibrary_Get(&why) == nullptr) {
        error = "JSON: " + why;
        return nullptr;
    }
    json_tokener* tokener = JsonC().json_tokener_new();
    JsonText parsed{JsonC().json_tokener_parse_ex(tokener, text, static_cast<int>(length))};
    const json_tokener_error state = JsonC().json_tokener_get_error(tokener);
    // A text holding just null parses with success but gives a null root, so both conditions are
    // needed.
    const bool complete = parsed.root != nullptr && state == json_tokener_success;
    // Text after the value is a fault too (a second value, stray bytes).
    const size_t used = static_cast<size_t>(JsonC().json_tokener_get_parse_end(tokener));
    // The state and the end position are read from the tokener, so it can go only after them. The
    // tree does not belong to it and stays alive in `parsed` on each way out.
    JsonC().json_tokener_free(tokener);
    if (!complete) {
        // When the state is success but the root is null, its description would say there was no
        // error, so the one for unfinished text is used instead.
        error = std::string("JSON: ") +
                JsonC().json_tokener_error_desc(state == json_tokener_success ? json_tokener_continue : state);
        return nullptr;
    }
    // The parser stops at the end of the first value, so the rest is looked through here: "{} \n"
    // passes and "{} {}" fails at the second brace.
    for (size_t i = used; i < length; ++i) {
        if (text[i] != ' ' && text[i] != '\n' && text[i] != '\r' && text[i] != '\t') {
            error = "JSON: text after the skeleton";
            return nullptr;
        }
    }
    auto data = std::make_unique<SkeletonData>();
    Reader reader(atlas, error);
    // On a fault the half-filled data is dropped with its unique_ptr, so a caller gets a complete
    // skeleton or null with the error set.
    if (!reader.Read(parsed.root, *data)) return nullptr;
    return data;
}
