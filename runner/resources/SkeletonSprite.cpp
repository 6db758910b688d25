/*
 * Loads skeleton sprites and runs the per-instance state that plays, poses and collides them. A
 * CSpriteSkeleton reads its atlas first and then its skeleton data, from container bytes or from
 * files. Skeleton_Init gives a record its own pose, animation state and bounds over that shared
 * data. Skeleton_Pose is the centre: it advances the animation by the frame difference, applies
 * the placement, runs the hook, and refreshes world transforms and bounds. The collision tests
 * pose first and then read the bounds. Lookups by name mostly leave the state as it was when the
 * name is unknown.
 */
#include "resources/SkeletonSprite.h"

#include <cmath>
#include <cstring>

#include "code/ArgReaders.h"
#include "core/Console.h"
#include "core/HookCensus.h"
#include "core/MemoryManager.h"
#include "core/NumberConversion.h"
#include "ds/DsList.h"
#include "ds/DsMap.h"
#include "resources/internal/SkeletonFiles.h"

namespace {

SkeletonHooks g_hooks;
HOOK_CENSUS_TABLE(g_hooks, "resources.SkeletonHooks", roomSpeed, animationUpdate);
// Borrowed image bytes, set while a container's texts are read and cleared afterwards.
SkeletonPendingImage g_pending;

constexpr float kPi = 3.14159274f;
constexpr float kDefaultRoomSpeed = 30.0f;

// The container's texts are stored scrambled: each byte less the low byte of a
// running key that starts at a fixed seed and steps by a multiplicative recurrence.
constexpr uint32_t kScrambleSeed = 0x2F6B91C5u;
constexpr uint32_t kScrambleMultiplier = 1103515245u;
constexpr uint32_t kScrambleIncrement = 12345u;

// Adds (direction 1) or takes away (-1) the running key's low byte.
void ApplyScramble(uint8_t* bytes, uint32_t length, int direction) {
    // The key restarts with each call, so a text must be processed from its own first byte and in
    // one piece.
    uint32_t key = kScrambleSeed;
    for (uint32_t i = 0; i < length; ++i) {
        // The sum wraps to a byte, which makes the two directions undo each other: with key byte
        // 197, 100 is stored as 297 - 256 = 41, and 41 - 197 = -156 returns to 100.
        bytes[i] = static_cast<uint8_t>(bytes[i] + direction * static_cast<int>(key & 0xFFu));
        key = key * kScrambleMultiplier + kScrambleIncrement;
    }
}

// Owns a loaded block and frees it on each way out of the loading function. It is passed by
// reference, since a copy would free the same block twice.
struct ManagedFile {
    uint8_t* bytes = nullptr;
    int32_t size = 0;
    ~ManagedFile() {
        if (bytes != nullptr) MemoryManager_FreeBlock(bytes);
    }
};

bool ReadWholeFile(const std::string& path, ManagedFile& file) {
    file.bytes = Skeleton_LoadNamedFile(path.c_str(), &file.size);
    // An empty file counts as read; it is left to the text readers to judge.
    return file.bytes != nullptr && file.size >= 0;
}

// The number of frames per second of animation, asked anew each time, so frame counts follow a
// change of the hook's answer.
float RoomSpeed() { return g_hooks.roomSpeed != nullptr ? g_hooks.roomSpeed() : kDefaultRoomSpeed; }

std::string NameOrEmpty(const char* name) { return name != nullptr ? std::string(name) : std::string(); }

// Track 0 is the one whose animation defines the frame count, so starting it also restarts the
// frame counting at 0. Other tracks leave both alone. The animation is kept by address and has to
// belong to data the record keeps alive.
void PlayOnTrack(CInstanceSkeleton& record, const SkeletonAnimation& animation, int32_t track) {
    if (!record.state->SetAnimation(track, animation, true)) return;
    if (track == 0) {
        record.currentAnimation = &animation;
        record.lastFrame = 0;
    }
}

void PoseWithoutInstance(CInstanceSkeleton& record, const SkeletonPlacement& at) { Skeleton_Pose(record, at, nullptr); }

// Map keys ---------------------------------------------------------------

struct MapWriter {
    CDS_Dictionary& map;
    void Real(const char* key, double value) {
        CTaggedValue k{}, v = TaggedValue_Real(value);
        TaggedValue_SetString(&k, key);
        map.Set(&k, &v);
        TaggedValue_Release(&k);
    }
    void Text(const char* key, const std::string& text) {
        CTaggedValue k{}, v{};
        TaggedValue_SetString(&k, key);
        TaggedValue_SetString(&v, text.c_str());
        map.Set(&k, &v);
        TaggedValue_Release(&k);
        TaggedValue_Release(&v);
    }
};

// A number under the key into `field`; a missing key or a value of another kind leaves it.
void ReadMapReal(const CDS_Dictionary& map, const char* key, float& field) {
    CTaggedValue k{};
    TaggedValue_SetString(&k, key);
    const KeyValuePair* pair = map.Find(&k);
    // Released before the result is looked at, so the early return leaks nothing.
    TaggedValue_Release(&k);
    if (pair == nullptr) return;
    if (const auto number = Arg_NumberOf(pair->value)) field = static_cast<float>(*number);
}

// A root bone has no parent and gives an empty name.
std::string ParentName(const SkeletonData& data, int32_t bone) {
    const int32_t parent = data.bones[static_cast<size_t>(bone)].parent;
    return parent >= 0 ? data.bones[static_cast<size_t>(parent)].name : std::string();
}

CDS_Dictionary* MapOf(int32_t map) { return DsMap_Table().Find(map); }

template <class Access>
bool WithBone(CInstanceSkeleton& record, const char* bone, int32_t map, Access access) {
    // Shared checks of the bone functions: `access` runs with a valid map and bone index, or the
    // result is false and nothing is touched.
    CDS_Dictionary* dictionary = MapOf(map);
    if (dictionary == nullptr || bone == nullptr) return false;
    const int32_t index = record.data->FindBone(bone);
    if (index < 0) return false;
    access(*dictionary, index);
    return true;
}

void AppendText(CDS_List& list, const std::string& text) {
    CTaggedValue value{};
    TaggedValue_SetString(&value, text.c_str());
    list.Add(&value);
    TaggedValue_Release(&value);
}

// Collisions ---------------------------------------------------------------

bool BoundsHit(const SkeletonBounds& bounds, int32_t i, int32_t j) {
    return bounds.ContainsPoint(static_cast<float>(i), static_cast<float>(j)) != nullptr;
}

// Whether any integer point of the bounds' rectangle (truncated) inside the
// box (inclusive) passes `test` and lies in a bounding-box polygon; columns
// left to right, each from top to bottom.
template <class Test>
bool AnyPointHits(const SkeletonBounds& bounds, const int32_t box[4], Test test) {
    // Narrows the search to the overlap of both rectangles: limits from 10.6 truncate to 10, and a
    // box starting at 12 moves the first column to 12. Without overlap the loops do not run.
    const int32_t left = std::max(DoubleToInt32(bounds.minX), box[0]);
    const int32_t top = std::max(DoubleToInt32(bounds.minY), box[1]);
    const int32_t right = std::min(DoubleToInt32(bounds.maxX), box[2]);
    const int32_t bottom = std::min(DoubleToInt32(bounds.maxY), box[3]);
    for (int32_t i = left; i <= right; ++i) {
        for (int32_t j = top; j <= bottom; ++j) {
            // The caller's test comes first, so the polygons are walked just for points that pass
            // it.
            if (test(i, j) && BoundsHit(bounds, i, j)) return true;
        }
    }
    return false;
}

}  // namespace

// Hands back the former table so that the caller can put it again.
SkeletonHooks Skeleton_InstallHooks(const SkeletonHooks& hooks) {
    const SkeletonHooks replaced = g_hooks;
    g_hooks = hooks;
    return replaced;
}
void Skeleton_ScrambleText(uint8_t* bytes, uint32_t length) { ApplyScramble(bytes, length, 1); }
void Skeleton_UnscrambleText(uint8_t* bytes, uint32_t length) { ApplyScramble(bytes, length, -1); }
const SkeletonPendingImage& Skeleton_PendingImage() { return g_pending; }

// Loading ------------------------------------------------------------------

CSpriteSkeleton::CSpriteSkeleton(const uint8_t* bytes, uint32_t jsonLength, uint32_t atlasLength, uint32_t imageSize,
                                 int32_t pageWidth, int32_t pageHeight) {
    // Unscrambled in a copy: the container's bytes stay as stored, so a reload reads them again.
    std::vector<uint8_t> texts(bytes, bytes + jsonLength + atlasLength);
    // The image follows the two texts. It must be announced before the atlas is read, because
    // Skeleton_MakePageTexture looks for it there.
    g_pending = {bytes + jsonLength + atlasLength, imageSize, pageWidth, pageHeight};
    Skeleton_UnscrambleText(texts.data(), jsonLength);
    // A separate call, since the atlas text has its own run of the key.
    Skeleton_UnscrambleText(texts.data() + jsonLength, atlasLength);
    LoadFromText(reinterpret_cast<const char*>(texts.data()), jsonLength,
                 reinterpret_cast<const char*>(texts.data()) + jsonLength, atlasLength, std::string());
    // The bytes belong to the caller, and a pending image left behind would be taken for the pages
    // of a later load.
    g_pending = {};
}

// The atlas must be read first because the skeleton data takes its attachments' textures from it.
// On failure `data` stays unset, and the other functions test for that.
bool CSpriteSkeleton::LoadFromText(const char* json, size_t jsonLength, const char* atlasText, size_t atlasLength,
                                   const std::string& directory) {
    atlas = SkeletonAtlas_Read(atlasText, atlasLength, directory, error);
    if (atlas == nullptr) return false;
    data = SkeletonData_Read(json, jsonLength, *atlas, error);
    return data != nullptr;
}

CSpriteSkeleton* CSpriteSkeleton::LoadFromPath(const char* path) {
    const std::string text = NameOrEmpty(path);
    const size_t separator = text.find_last_of("\\/");
    // Splits the path into directory, bare name and extension: "a.b/hero.v2.json" gives "a.b/" and
    // "hero.v2".
    const size_t nameStart = separator == std::string::npos ? 0 : separator + 1;
    size_t dot = text.find_last_of('.');
    // A dot inside the directory part is no extension: for "a.b/hero" the name stays "hero".
    if (dot == std::string::npos || dot < nameStart) dot = text.size();
    auto* skeleton = new CSpriteSkeleton();
    // The result is not passed on: the caller gets an object either way, owns it, and tells a
    // failed load by its missing data.
    skeleton->LoadFromFiles(text.substr(nameStart, dot - nameStart), text.substr(0, nameStart));
    return skeleton;
}

bool CSpriteSkeleton::LoadFromFiles(const std::string& name, const std::string& directory) {
    // With no pending image, page textures come from files in the directory.
    g_pending = {};
    ManagedFile atlasFile, jsonFile;
    const std::string atlasPath = directory + name + ".atlas";
    if (!ReadWholeFile(atlasPath, atlasFile)) {
        error = "cannot read " + atlasPath;
        g_NormalConsole->Output("Error: %s\n", error.c_str());
        return false;
    }
    atlas = SkeletonAtlas_Read(reinterpret_cast<const char*>(atlasFile.bytes), static_cast<size_t>(atlasFile.size),
                               directory, error);
    if (atlas == nullptr) {
        g_NormalConsole->Output("Error: %s\n", error.c_str());
        return false;
    }
    if (!atlas->regions.empty()) {
        const SkeletonAtlasRegion& region = atlas->regions.front();
        g_NormalConsole->Output("First region name: %s, x: %d, y: %d\n", region.name.c_str(), region.x, region.y);
    }
    const SkeletonAtlasPage& page = atlas->pages.front();
    g_NormalConsole->Output("First page name: %s, size: %d, %d\n", page.name.c_str(), page.width, page.height);
    const std::string jsonPath = directory + name + ".json";
    // A missing file leaves `data` unset, so the check below reports it together with a failed
    // parse.
    if (!ReadWholeFile(jsonPath, jsonFile)) {
        error = "cannot read " + jsonPath;
    } else {
        data = SkeletonData_Read(reinterpret_cast<const char*>(jsonFile.bytes), static_cast<size_t>(jsonFile.size),
                                 *atlas, error);
    }
    if (data == nullptr) {
        g_NormalConsole->Output("Error: %s\n", error.c_str());
        return false;
    }
    if (data->defaultSkin != nullptr) {
        g_NormalConsole->Output("Default skin name: %s\n", data->defaultSkin->name.c_str());
    }
    return true;
}

void Skeleton_ListAnimations(const CSpriteSkeleton& skeleton, int32_t list) {
    CDS_List* target = DsList_Table().Find(list);
    if (target == nullptr || skeleton.data == nullptr) return;
    for (const SkeletonAnimation& animation : skeleton.data->animations) AppendText(*target, animation.name);
}

void Skeleton_ListSkins(const CSpriteSkeleton& skeleton, int32_t list) {
    CDS_List* target = DsList_Table().Find(list);
    if (target == nullptr || skeleton.data == nullptr) return;
    for (const auto& skin : skeleton.data->skins) AppendText(*target, skin->name);
}

// Adds one new map per slot. The map goes into the map table and the list receives its index, so
// the maps are looked up through that table afterwards.
void Skeleton_ListSlots(const CSpriteSkeleton& skeleton, int32_t list) {
    CDS_List* target = DsList_Table().Find(list);
    if (target == nullptr || skeleton.data == nullptr) return;
    const SkeletonData& data = *skeleton.data;
    for (const SkeletonSlotData& slot : data.slots) {
        auto* map = new CDS_Dictionary();
        MapWriter writer{*map};
        writer.Text("name", slot.name);
        writer.Text("bone", data.bones[static_cast<size_t>(slot.bone)].name);
        writer.Text("attachment", slot.attachment.empty() ? std::string("(none)") : slot.attachment);
        const CTaggedValue index = TaggedValue_Real(DsMap_Table().Add(map));
        target->Add(&index);
    }
}

// Instance state ------------------------------------------------------------

CInstanceSkeleton* Skeleton_NewInstance(const CSpriteSkeleton& sprite) {
    // Skeleton_Init dereferences the data, so a sprite that failed to load gets no state.
    if (sprite.data == nullptr) return nullptr;
    auto* record = new CInstanceSkeleton();
    Skeleton_Init(*record, sprite.data);
    return record;
}

void Skeleton_Init(CInstanceSkeleton& record, std::shared_ptr<const SkeletonData> owner) {
    // Taken before the move below empties `owner`; the object itself lives on in record.dataOwner.
    const SkeletonData& data = *owner;
    record.dataOwner = std::move(owner);
    record.data = &data;
    // The pose, the tracks and the slots keep plain pointers into the data, and dataOwner is what
    // keeps them valid.
    record.skeleton = std::make_unique<SkeletonPose>(data);
    // Skeleton_Pose overwrites the root's scale, so the setup scale is kept here to multiply each
    // placement by. The first bone is taken as the root, and the skeleton needs at least one.
    record.rootSetupScaleX = record.skeleton->bones.front().scaleX;
    record.rootSetupScaleY = record.skeleton->bones.front().scaleY;
    record.state = std::make_unique<SkeletonAnimationState>();
    record.currentAnimation = nullptr;
    // PlayOnTrack works on record.state, which therefore has to exist by now.
    if (!data.animations.empty()) PlayOnTrack(record, data.animations.front(), 0);
    record.skeleton->SetSkin(data.defaultSkin);
    // Follows SetSkin, because the setup attachments are looked up in the current skin.
    record.skeleton->SetSlotsToSetupPose();
    // Holds no polygons until the first pose, so Skeleton_UpdateBBox reports false until then.
    record.bounds = std::make_unique<SkeletonBounds>();
}

void Skeleton_FreeInstance(CInstanceSkeleton* record) { delete record; }

// Rebuilds the state through the normal setters instead of copying members, so that the copy owns
// its pose, tracks and sprite attachments and shares only the data. The caller owns the result.
CInstanceSkeleton* Skeleton_CopyInstance(const CInstanceSkeleton& source) {
    auto* copy = new CInstanceSkeleton();
    Skeleton_Init(*copy, source.dataOwner);
    // Each animation starts afresh on its track; the pose at the end moves it on to the source's
    // frame.
    for (int32_t track = 0; track < source.state->TrackCount(); ++track) {
        const SkeletonTrack* entry = source.state->Track(track);
        if (entry != nullptr && entry->animation != nullptr) PlayOnTrack(*copy, *entry->animation, track);
    }
    if (source.skeleton->Skin() != nullptr) copy->skeleton->SetSkin(source.skeleton->Skin());
    copy->skeleton->SetSlotsToSetupPose();
    // Attachments made from sprites are made again, since the copy's slots must not point into the
    // source's record. This comes before the slot loop, which finds them by name.
    for (const auto& made : source.spriteAttachments) {
        const SkeletonAttachment& a = made->attachment;
        Skeleton_AddRegionAttachment(*copy, a.name.c_str(), made->atlas.pages.front(), made->atlas.regions.front(),
                                     a.x, a.y, a.scaleX, a.scaleY, a.rotation);
    }
    const auto& slots = source.skeleton->slots;
    for (size_t i = 0; i < slots.size(); ++i) {
        if (slots[i].attachment == nullptr) continue;
        Skeleton_SetAttachment(*copy, source.data->slots[i].name.c_str(), slots[i].attachment->name.c_str());
    }
    for (const SkeletonMixTable::Mix& mix : source.state->mixes.Mixes()) copy->state->mixes.Set(mix.from, mix.to, mix.duration);
    copy->drawCollision = source.drawCollision;
    // Negated so that the pose below always differs and is applied.
    copy->skeleton->x = -source.skeleton->x;
    const SkeletonBone& root = source.skeleton->bones.front();
    Skeleton_Pose(*copy, {source.lastFrame, source.skeleton->x, source.skeleton->y, root.scaleX, root.scaleY, root.rotation},
                  nullptr);
    return copy;
}

// Posing --------------------------------------------------------------------

int32_t Skeleton_AnimationFrames(const SkeletonAnimation* animation) {
    if (animation == nullptr) return 0;
    // Rounds to the nearest frame: 0.49 seconds at 30 frames per second is 14.7, so 15 frames. A
    // very short animation can give 0, which callers must not divide by.
    return DoubleToInt32(animation->duration * RoomSpeed() + 0.5f);
}

int32_t Skeleton_GetFrameCount(const CInstanceSkeleton& record) {
    return Skeleton_AnimationFrames(record.currentAnimation);
}

// Advances and places the skeleton, leaving world transforms and bounds ready for drawing and
// collision tests. An unchanged placement returns early when there is no instance.
void Skeleton_Pose(CInstanceSkeleton& record, const SkeletonPlacement& at, void* instance) {
    SkeletonPose& pose = *record.skeleton;
    SkeletonBone& root = pose.bones.front();
    // The root receives the size of the scale, and its sign goes into the flips: xscale -2 with a
    // setup scale of 0.5 gives a root scale of 1 and flipX.
    const float sx = std::fabs(at.xscale * record.rootSetupScaleX);
    const float sy = std::fabs(at.yscale * record.rootSetupScaleY);
    // Exact comparison works because the values compared are the very ones stored by the last
    // pose.
    const bool unchanged = at.frame == record.lastFrame && pose.x == at.x && pose.y == at.y && root.scaleX == sx &&
                           root.scaleY == sy && root.rotation == at.angle;
    // With an instance the hook still has to run, and it may move bones, so the steps below are
    // needed even without a change.
    if (unchanged && instance == nullptr) return;
    if (!unchanged) {
        const int32_t n = Skeleton_AnimationFrames(record.currentAnimation);
        if (n > 0) {
            int32_t f = at.frame % n;
            const int32_t l = record.lastFrame % n;
            // A lower frame means the animation wrapped, so time still runs forward: with 30
            // frames, going from 28 to 2 becomes 32 - 28 = 4 frames. Over a duration of 1.5
            // seconds that is a step of 0.2.
            if (l > f) f += n;
            record.state->Update(static_cast<float>(f - l) / static_cast<float>(n) * record.currentAnimation->duration);
            record.state->Apply(pose);
        }
        // Kept outside the branch so that a skeleton without frames can also be recognised as
        // unchanged.
        record.lastFrame = at.frame;
        pose.x = at.x;
        pose.y = at.y;
        pose.flipX = at.xscale * record.rootSetupScaleX < 0;
        pose.flipY = at.yscale * record.rootSetupScaleY < 0;
        // Written after Apply, so the placement wins over root scale or rotation keys of the
        // animation.
        root.scaleX = sx;
        root.scaleY = sy;
        root.rotation = at.angle;
    }
    // Runs after the animation and before the world transform: bone values set by the hook replace
    // the animated ones and still show in this pose.
    if (instance != nullptr && g_hooks.animationUpdate != nullptr) g_hooks.animationUpdate(instance);
    pose.UpdateWorldTransform();
    // The polygons are placed by the bones' world transforms, which must be current.
    record.bounds->Update(pose);
}

bool Skeleton_UpdateBBox(CInstanceSkeleton& record, int32_t box[4], const SkeletonPlacement& at) {
    // Judges by the bounds of the last pose, and on false leaves `box` untouched.
    if (record.bounds->Empty()) return false;
    PoseWithoutInstance(record, at);
    const SkeletonBounds& b = *record.bounds;
    // Adding a half rounds to the nearest pixel: 12.7 becomes 13.
    box[0] = DoubleToInt32(b.minX + 0.5f);
    box[1] = DoubleToInt32(b.minY + 0.5f);
    box[2] = DoubleToInt32(b.maxX + 0.5f);
    box[3] = DoubleToInt32(b.maxY + 0.5f);
    return true;
}

// Animations ----------------------------------------------------------------

void Skeleton_SetAnimation(CInstanceSkeleton& record, const char* name) {
    Skeleton_SetAnimationOnTrack(record, name, 0);
}

void Skeleton_SetAnimationOnTrack(CInstanceSkeleton& record, const char* name, int32_t track) {
    const SkeletonAnimation* animation = nullptr;
    if (name != nullptr) {
        animation = record.data->FindAnimation(name);
    } else if (track == 0 && !record.data->animations.empty()) {
        animation = &record.data->animations.front();
    }
    // An unknown name leaves the current animation playing.
    if (animation != nullptr) PlayOnTrack(record, *animation, track);
}

void Skeleton_ClearTrack(CInstanceSkeleton& record, int32_t track) { record.state->ClearTrack(track); }

void Skeleton_SetMix(CInstanceSkeleton& record, const char* from, const char* to, float duration) {
    const SkeletonAnimation* a = from != nullptr ? record.data->FindAnimation(from) : nullptr;
    const SkeletonAnimation* b = to != nullptr ? record.data->FindAnimation(to) : nullptr;
    // The mix is stored for this direction, and both animations must exist.
    if (a != nullptr && b != nullptr) record.state->mixes.Set(a, b, duration);
}

std::string Skeleton_GetAnimationName(const CInstanceSkeleton& record, int32_t track) {
    const SkeletonTrack* entry = record.state->Track(track);
    return entry != nullptr && entry->animation != nullptr ? entry->animation->name : std::string();
}

float Skeleton_GetAnimationDuration(const CInstanceSkeleton& record, const char* name) {
    const SkeletonAnimation* animation = name != nullptr ? record.data->FindAnimation(name) : nullptr;
    // An unknown name gives 0 and a warning; a known one gives its length in seconds.
    if (animation == nullptr) {
        g_NormalConsole->Output("WARNING: Could not find animation \"%s\"\n", name != nullptr ? name : "");
        return 0;
    }
    return animation->duration;
}

// Skins and attachments -----------------------------------------------------

void Skeleton_SetSkin(CInstanceSkeleton& record, const char* name) {
    if (name != nullptr) {
        // The result is ignored: with an unknown name the former skin stays, but the slots below
        // are still reset.
        record.skeleton->SetSkinByName(name);
    } else if (record.data->defaultSkin != nullptr) {
        record.skeleton->SetSkin(record.data->defaultSkin);
    }
    // Takes the new skin's attachments into the slots and with that replaces attachments and
    // colours set since the last reset.
    record.skeleton->SetSlotsToSetupPose();
}

std::string Skeleton_GetSkinName(const CInstanceSkeleton& record) {
    const SkeletonSkin* skin = record.skeleton->Skin();
    return skin != nullptr ? skin->name : std::string();
}

void Skeleton_SetAttachment(CInstanceSkeleton& record, const char* slotName, const char* name) {
    const int32_t slot = slotName != nullptr ? record.data->FindSlot(slotName) : -1;
    if (slot < 0) return;
    SkeletonSlot& target = record.skeleton->slots[static_cast<size_t>(slot)];
    // A null name empties the slot, whereas an unknown name falls through both searches and
    // changes nothing.
    if (name == nullptr) {
        target.attachment = nullptr;
        return;
    }
    // Searches the whole data, not just the current skin; the first skin holding the name for this
    // slot wins.
    for (const auto& skin : record.data->skins) {
        if (const SkeletonAttachment* found = skin->Find(slot, name)) {
            target.attachment = found;
            return;
        }
    }
    // Sprite attachments come second, so a skin's attachment of the same name hides them. They are
    // tied to no slot and can go into whichever is named.
    for (const auto& made : record.spriteAttachments) {
        if (made->attachment.name == name) {
            target.attachment = &made->attachment;
            return;
        }
    }
}

std::string Skeleton_GetAttachmentName(const CInstanceSkeleton& record, const char* slotName) {
    const int32_t slot = slotName != nullptr ? record.data->FindSlot(slotName) : -1;
    if (slot < 0) return std::string();
    const SkeletonAttachment* attachment = record.skeleton->slots[static_cast<size_t>(slot)].attachment;
    return attachment != nullptr ? attachment->name : std::string();
}

void Skeleton_AddRegionAttachment(CInstanceSkeleton& record, const char* name, const SkeletonAtlasPage& page,
                                  const SkeletonAtlasRegion& region, float x, float y, float xscale, float yscale,
                                  float angle) {
    // Allocated on its own so that its address survives growth of the list: slots point directly
    // at made->attachment.
    auto made = std::make_unique<SkeletonSpriteAttachment>();
    made->atlas.pages.push_back(page);
    made->atlas.regions.push_back(region);
    made->atlas.regions.back().name = NameOrEmpty(name);
    // The private atlas has a single page, so an index carried over from elsewhere would not fit.
    made->atlas.regions.back().page = 0;
    SkeletonAttachment& attachment = made->attachment;
    attachment.type = SkeletonAttachmentType::Region;
    attachment.name = NameOrEmpty(name);
    attachment.SetRegion(made->atlas.regions.back(), made->atlas.pages.back());
    attachment.width = static_cast<float>(region.width);
    attachment.height = static_cast<float>(region.height);
    attachment.x = x, attachment.y = y, attachment.scaleX = xscale, attachment.scaleY = yscale;
    attachment.rotation = angle;
    // Comes last because the corners are computed from the size, place, scales and rotation set
    // above.
    attachment.UpdateOffset();
    // Adding does not replace: of two attachments with the same name, Skeleton_SetAttachment finds
    // the earlier.
    record.spriteAttachments.push_back(std::move(made));
}

// Bones -----------------------------------------------------------------------

namespace {

// The map keys of a bone's local values, for its setup data and its current state alike.
template <class Bone>
struct LocalKey {
    const char* key;
    // A pointer to the member lets one table serve both writing and reading, which keeps the keys
    // of the get and set functions alike.
    float Bone::*field;
};
template <class Bone>
constexpr LocalKey<Bone> kLocalKeys[] = {
    {"x", &Bone::x}, {"y", &Bone::y}, {"angle", &Bone::rotation}, {"xscale", &Bone::scaleX}, {"yscale", &Bone::scaleY}};

template <class Bone>
void WriteLocalValues(MapWriter& writer, const Bone& bone) {
    for (const LocalKey<Bone>& local : kLocalKeys<Bone>) writer.Real(local.key, bone.*local.field);
}

template <class Bone>
void ReadLocalValues(const CDS_Dictionary& dictionary, Bone& bone) {
    for (const LocalKey<Bone>& local : kLocalKeys<Bone>) ReadMapReal(dictionary, local.key, bone.*local.field);
}

}  // namespace

// Writes the setup values, which do not move with the animation; Skeleton_GetBoneState gives the
// current ones.
bool Skeleton_GetBoneData(CInstanceSkeleton& record, const char* bone, int32_t map) {
    return WithBone(record, bone, map, [&](CDS_Dictionary& dictionary, int32_t index) {
        const SkeletonBoneData& setup = record.data->bones[static_cast<size_t>(index)];
        MapWriter writer{dictionary};
        writer.Real("length", setup.length);
        WriteLocalValues(writer, setup);
        writer.Text("parent", ParentName(*record.data, index));
    });
}

bool Skeleton_SetBoneData(CInstanceSkeleton& record, const char* bone, int32_t map) {
    return WithBone(record, bone, map, [&](CDS_Dictionary& dictionary, int32_t index) {
        // The setup pose is the sprite's shared data: every instance sees the change.
        auto& setup = const_cast<SkeletonBoneData&>(record.data->bones[static_cast<size_t>(index)]);
        ReadMapReal(dictionary, "length", setup.length);
        // Keys absent from the map leave their fields alone, so a map with just "angle" changes
        // only the rotation.
        ReadLocalValues(dictionary, setup);
    });
}

bool Skeleton_GetBoneState(CInstanceSkeleton& record, const char* bone, int32_t map) {
    return WithBone(record, bone, map, [&](CDS_Dictionary& dictionary, int32_t index) {
        const SkeletonBone& state = record.skeleton->bones[static_cast<size_t>(index)];
        MapWriter writer{dictionary};
        WriteLocalValues(writer, state);
        // World values are those of the last world transform update and do not yet reflect local
        // values set since.
        writer.Real("worldX", state.worldX);
        writer.Real("worldY", state.worldY);
        writer.Real("worldAngle", state.WorldAngle());
        writer.Real("worldScaleX", state.WorldScaleX());
        writer.Real("worldScaleY", state.WorldScaleY());
        writer.Text("parent", ParentName(*record.data, index));
    });
}

bool Skeleton_SetBoneState(CInstanceSkeleton& record, const char* bone, int32_t map) {
    return WithBone(record, bone, map, [&](CDS_Dictionary& dictionary, int32_t index) {
        // Takes local values only and ignores the world keys, so a map filled by
        // Skeleton_GetBoneState can be edited and handed back. Within the animation-update hook
        // the change counts at once, as Skeleton_Pose rebuilds the world transform after it.
        ReadLocalValues(dictionary, record.skeleton->bones[static_cast<size_t>(index)]);
    });
}

// Collisions ------------------------------------------------------------------

bool Skeleton_CollidePoint(CInstanceSkeleton& record, const SkeletonPlacement& at, float px, float py) {
    // Refreshes the bounds for this placement; a repeated test at the same placement costs little,
    // since the pose returns early.
    PoseWithoutInstance(record, at);
    return record.bounds->ContainsPoint(px, py) != nullptr;
}

bool Skeleton_CollideLine(CInstanceSkeleton& record, const SkeletonPlacement& at, float x1, float y1, float x2,
                          float y2) {
    PoseWithoutInstance(record, at);
    // A hit means crossing a polygon's edge; a line wholly inside a polygon gives false.
    return record.bounds->IntersectsSegment(x1, y1, x2, y2) != nullptr;
}

bool Skeleton_CollideRect(CInstanceSkeleton& record, const SkeletonPlacement& at, float x1, float y1, float x2,
                          float y2) {
    PoseWithoutInstance(record, at);
    const SkeletonBounds& b = *record.bounds;
    // The diagonal and the four sides. The diagonal finds a polygon that lies across it inside the
    // rectangle without touching a side.
    const float segments[5][4] = {
        {x1, y1, x2, y2}, {x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}};
    for (const auto& s : segments) {
        if (b.IntersectsSegment(s[0], s[1], s[2], s[3]) != nullptr) return true;
    }
    return false;
}

bool Skeleton_CollideEllipse(CInstanceSkeleton& record, const SkeletonPlacement& at, const int32_t box[4]) {
    PoseWithoutInstance(record, at);
    // Whole-number centre and radii: a box from 10 to 21 gives centre 15 and radius 5, so column
    // 20 can still count and column 21 cannot.
    const int32_t cx = (box[0] + box[2]) / 2, cy = (box[1] + box[3]) / 2;
    const int32_t rx = (box[2] - box[0]) / 2, ry = (box[3] - box[1]) / 2;
    // A flat ellipse holds no point (and would divide by zero).
    if (rx == 0 || ry == 0) return false;
    return AnyPointHits(*record.bounds, box, [&](int32_t i, int32_t j) {
        // Converted before dividing, as a whole-number division would cut most offsets to 0.
        const double u = static_cast<double>(i - cx) / rx, v = static_cast<double>(j - cy) / ry;
        return u * u + v * v <= 1.0;
    });
}

bool Skeleton_CollideSprite(CInstanceSkeleton& record, const SkeletonPlacement& at, const CSprite& sprite,
                            const SpritePlacement& spriteAt) {
    PoseWithoutInstance(record, at);
    // A sprite without frames has no mask to ask for.
    if (sprite.frameCount <= 0) return false;
    const int32_t box[4] = {spriteAt.box.left, spriteAt.box.top, spriteAt.box.right, spriteAt.box.bottom};
    const uint8_t* mask = sprite.MaskForFrame(spriteAt.frame);
    // The negated angle undoes the sprite's rotation. With angle 90, a point 10 above the sprite's
    // position maps to the mask column 10 right of the origin.
    const float a = -spriteAt.angle * kPi / 180.0f;
    const float s = std::sin(a), c = std::cos(a);
    return AnyPointHits(*record.bounds, box, [&](int32_t i, int32_t j) {
        const float dx = static_cast<float>(i - spriteAt.x), dy = static_cast<float>(j - spriteAt.y);
        // Rotates the offset back, then removes the scale, then adds the origin: the reverse of
        // how the sprite is placed.
        const int32_t mx = DoubleToInt32((s * dy + c * dx) / spriteAt.xscale + sprite.xorigin);
        const int32_t my = DoubleToInt32((c * dy - s * dx) / spriteAt.yscale + sprite.yorigin);
        // Keeps the mask index below within the sprite's rows and columns.
        if (mx < 0 || mx >= sprite.width || my < 0 || my >= sprite.height) return false;
        // A sprite that is not precise, or has no mask, counts as solid over its whole area. The
        // mask holds one byte per pixel, row after row.
        return !sprite.precise || mask == nullptr ||
               mask[static_cast<size_t>(my) * static_cast<size_t>(sprite.width) + static_cast<size_t>(mx)] != 0;
    });
}

bool Skeleton_CollideSkeleton(CInstanceSkeleton& record, const SkeletonPlacement& at, CInstanceSkeleton& other,
                              const SkeletonPlacement& otherAt) {
    PoseWithoutInstance(record, at);
    PoseWithoutInstance(other, otherAt);
    // Tries each edge of the other skeleton against the polygons of this one; the first crossing
    // decides, and without polygons on either side the result is false.
    for (const std::vector<float>& polygon : other.bounds->Polygons()) {
        const size_t n = polygon.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            const size_t k = (i + 1) % n;
            if (record.bounds->IntersectsSegment(polygon[2 * i], polygon[2 * i + 1], polygon[2 * k],
                                                 polygon[2 * k + 1]) != nullptr) {
                return true;
            }
        }
    }
    return false;
}
