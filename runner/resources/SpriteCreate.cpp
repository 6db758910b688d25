/*
 * Turns image files, downloads and raw pixels into run-time sprites, and copies, merges and
 * deletes them. Loading goes from a name to bytes to a decoded pixel strip, which is cut into
 * frameBitmaps, one 32-bit word per pixel. Textures and page entries are derived from those
 * bitmaps, so code that changes them must call Sprite_RebuildFrames afterwards. Sprites live in
 * numbered slots, and because loading clears a sprite's identity, the slot-level functions restore
 * it last. A URL takes its slot at once and is filled later by a callback that looks the slot up
 * again by index.
 */
#include "resources/SpriteCreate.h"

#include <algorithm>
#include <cstring>
#include <strings.h>
#include <string>

#include "code/EventNumbers.h"
#include "code/RuntimeError.h"
#include "core/Console.h"
#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "ds/AsyncRequests.h"
#include "files/FileSupport.h"
#include "graphics/GifDecode.h"
#include "graphics/JpegDecode.h"
#include "graphics/PixelReadback.h"
#include "graphics/PngDecode.h"
#include "graphics/Textures.h"
#include "net/HttpRequests.h"
#include "resources/Sprite.h"
#include "resources/SkeletonSprite.h"
#include "resources/internal/ImageDownload.h"

namespace {

constexpr size_t kFullPathBytes = 1024;

bool IsUrl(const char* name) {
    return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

std::string NewSpriteName(int32_t index) { return "__newsprite" + std::to_string(index); }

// The slot's index and name, which loading clears, set again.
void RestoreIdentity(CSprite&, int32_t index) { Sprite_RestoreIdentity(index); }

// Page entries hold 16-bit sizes. Clamping turns 40000 into 32767, where a plain cast would wrap
// it to -25536.
int16_t Edge16(int32_t value) { return static_cast<int16_t>(std::clamp(value, 0, 0x7FFF)); }

// Appends one frame scaled to the sprite's size, so width and height must be set before the call.
// An invalid image becomes a single transparent pixel that is scaled up, which keeps the frame's
// place in the sequence.
void StoreFrame(CSprite& sprite, const CBitmap32& frame) {
    CBitmap32 copy = frame;
    if (!copy.IsValid()) copy = CBitmap32::FromWords(std::vector<uint32_t>(1, 0), 1, 1);
    copy.Resize(sprite.width, sprite.height);
    std::vector<uint32_t> words = copy.Words();
    // Guarantees exactly width * height words, because later readers index y * width + x without
    // checking the vector's length.
    words.resize(static_cast<size_t>(sprite.width) * static_cast<size_t>(sprite.height), 0);
    sprite.frameBitmaps.push_back(std::move(words));
}

// Shared last step after bitmaps were appended. The bounding box and mask come after the rebuild,
// once the frame count and page entries match the bitmaps.
void FinishFrames(CSprite& sprite) {
    sprite.frameCount = static_cast<int32_t>(sprite.frameBitmaps.size());
    Sprite_RebuildFrames(sprite);
    sprite.ComputeBoundingBox();
    sprite.CreateMask();
}

// ---- URLs ----

struct SpriteRequest {
    // An index and not a pointer: the sprite may be deleted or its slot refilled while the
    // download is running.
    int32_t index;
    SpriteLoadOptions options;
};

// Runs when the request has an answer. The slot is looked up afresh, so data for a sprite deleted
// in the meantime is dropped. The same event value is returned on success and on failure.
int32_t SpriteHttpProcess(HTTP_REQ_CONTEXT* record, void* userData, int32_t* outMap) {
    const auto* request = static_cast<SpriteRequest*>(userData);
    const bool arrived = ImageDownload_Answer(record, request->index, outMap);
    CSprite* sprite = Sprite_Get(request->index);
    if (!arrived || sprite == nullptr) return kAsyncImageLoaded;
    if (!Sprite_LoadFromData(*sprite, record->data, static_cast<uint32_t>(record->received), request->options)) {
        g_NormalConsole->Output("Failed to decode data in Sprite_Add %s\n", ImageDownload_Url(record));
    }
    // Also reached after a failed decode, which leaves the sprite's earlier frames in place
    // because Sprite_LoadFromData clears only after decoding.
    RestoreIdentity(*sprite, request->index);
    return kAsyncImageLoaded;
}

// Frees the request allocated in StartDownload; SpriteHttpProcess must therefore not delete it.
void SpriteHttpCleanup(HTTP_REQ_CONTEXT* record) { delete static_cast<SpriteRequest*>(record->userData); }

// The options are copied into the request, since the caller's object may be gone when the answer
// comes.
void StartDownload(const char* url, int32_t index, const SpriteLoadOptions& options) {
    Http_StartGet(url, &SpriteHttpProcess, &SpriteHttpCleanup, new SpriteRequest{index, options});
}

// ---- local files ----

// The whole file from the save area, else from the game's files; null when in neither.
uint8_t* LoadNamedFile(const char* name, int32_t* size) {
    // The caller owns the returned block and releases it with MemoryManager_FreeBlock.
    if (SavePathFileExists(name)) return SavePathLoadFile(name, size);
    if (ReadPathFileExists(name)) return ReadPathLoadFile(name, size);
    return nullptr;
}

bool IsSkeletonFileName(const char* name) {
    const size_t length = std::strlen(name);
    // The length test keeps the pointer inside the string: for a 4-character name, name + length -
    // 5 would point before its start.
    return length >= 5 && strcasecmp(name + length - 5, ".json") == 0;
}

// A ".json" file whose skeleton and atlas read makes a skeleton sprite.
bool LoadSkeleton(CSprite& sprite, const char* name) {
    CSpriteSkeleton* skeleton = CSpriteSkeleton::LoadFromPath(name);
    if (!skeleton->IsValid()) {
        delete skeleton;
        return false;
    }
    // Cleared only once the skeleton is known to be valid, so after a failure the sprite is
    // unchanged and LoadFromFile can still try the file as an image.
    sprite.Clear();
    sprite.skeleton = skeleton;
    sprite.kind = kSpriteKindSkeleton;
    sprite.frameCount = kSpriteSkeletonFrameCount;
    return true;
}

bool IsVectorFile(const char* name) { return strcasecmp(FileName_GetExtension(name).c_str(), ".qls") == 0; }

// A vector sprite file: the stream, with the options' origin.
bool LoadVectorFile(CSprite& sprite, const uint8_t* data, uint32_t size, const SpriteLoadOptions& options) {
    // Here the sprite is cleared before the data is read, so a refused file leaves it without its
    // former content.
    sprite.Clear();
    sprite.vectorFromContainer = false;
    std::string problem;
    if (!sprite.LoadVector({data, size}, options.xorigin, options.yorigin, &problem)) {
        g_NormalConsole->Output("Vector sprite data refused: %s\n", problem.c_str());
        return false;
    }
    sprite.kind = kSpriteKindVector;
    return true;
}

bool LoadFromFile(CSprite& sprite, const char* name, const SpriteLoadOptions& options) {
    // A ".json" file that gives no valid skeleton is not an error yet: it falls through and is
    // tried as image data.
    if (IsSkeletonFileName(name) && LoadSkeleton(sprite, name)) return true;
    int32_t size = 0;
    uint8_t* data = LoadNamedFile(name, &size);
    if (data == nullptr) return false;
    const auto bytes = static_cast<uint32_t>(std::max(size, 0));
    const bool loaded = size > 0 && (IsVectorFile(name) ? LoadVectorFile(sprite, data, bytes, options)
                                                        : Sprite_LoadFromData(sprite, data, bytes, options));
    // Released whether or not loading worked, so a loader has to copy whatever the sprite keeps.
    MemoryManager_FreeBlock(data);
    return loaded;
}

bool FileExists(const char* name) { return SavePathFileExists(name) || ReadPathFileExists(name); }

}  // namespace

int32_t Sprite_CreateEmpty() {
    // The new index is the current slot count: with slots 0 to 6 the sprite gets 7. Slots emptied
    // by Sprite_Delete are not reused.
    const int32_t index = Sprite_Count();
    Sprite_SetSlot(index, new CSprite(), NewSpriteName(index).c_str());
    return index;
}

// The slot is made before the file is looked at, so each failure of a local file has to take it
// away again. For a URL the index is returned while the sprite is still empty.
int32_t Sprite_Add(const char* name, const SpriteLoadOptions& options) {
    if (name == nullptr) return -1;
    const int32_t index = Sprite_CreateEmpty();
    if (IsUrl(name)) {
        StartDownload(name, index, options);
        return index;
    }
    CSprite* sprite = Sprite_Get(index);
    if (!FileExists(name) || !LoadFromFile(*sprite, name, options)) {
        // The slot made above is still the last one here, because loading a file adds no other.
        Sprite_RemoveLastSlot();
        return -1;
    }
    RestoreIdentity(*sprite, index);
    return index;
}

bool Sprite_Replace(int32_t index, const char* name, const SpriteLoadOptions& options) {
    if (name == nullptr || index < 0 || index >= Sprite_Count()) return false;
    // Checked before the slot is touched, so a missing file changes nothing.
    if (!IsUrl(name) && !FileExists(name)) return false;
    // An emptied slot can be filled again; it gets a fresh sprite under the generated name.
    if (Sprite_Get(index) == nullptr) Sprite_SetSlot(index, new CSprite(), NewSpriteName(index).c_str());
    CSprite* sprite = Sprite_Get(index);
    if (IsUrl(name)) {
        StartDownload(name, index, options);
        return false;
    }
    const bool loaded = LoadFromFile(*sprite, name, options);
    // Needed after a failure too, since a loader may have cleared the sprite before it gave up.
    RestoreIdentity(*sprite, index);
    return loaded;
}

// The settings are copied out first because loading clears the sprite they come from. The frame
// count comes from the caller, as the new strip may be cut differently, and ownAlpha keeps its
// default of true.
bool Sprite_ReplaceKeepingOptions(int32_t index, const char* name, int32_t frames) {
    const CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return false;
    SpriteLoadOptions options;
    options.frames = frames;
    options.precise = sprite->precise;
    options.removeBackground = sprite->transparent;
    options.smooth = sprite->smooth;
    options.preload = sprite->preload;
    options.xorigin = sprite->xorigin;
    options.yorigin = sprite->yorigin;
    return Sprite_Replace(index, name, options);
}

bool Sprite_Delete(int32_t index) {
    if (Sprite_Get(index) == nullptr) return false;
    // The slot is emptied, not removed, so the indices of the sprites after it still hold.
    Sprite_SetSlot(index, nullptr, nullptr);
    return true;
}

namespace {

// Everything but the frames, textures, masks and identity.
void CopySettings(CSprite& to, const CSprite& from) {
    to.width = from.width;
    to.height = from.height;
    to.box = from.box;
    to.transparent = from.transparent;
    to.smooth = from.smooth;
    to.preload = from.preload;
    to.boxMode = from.boxMode;
    to.precise = from.precise;
    to.xorigin = from.xorigin;
    to.yorigin = from.yorigin;
    // Matters for a copy that shares container entries, as it has no bitmaps to count. With own
    // bitmaps, Sprite_RebuildFrames sets the count again.
    to.frameCount = from.frameCount;
    to.boundsRadius = from.boundsRadius;
}

// Masks are never copied; a copy of a container sprite shares its page entries.
void AssignSprite(CSprite& to, const CSprite& from) {
    // Only bitmap sprites are copied; for another kind the destination stays as it was.
    if (from.kind != kSpriteKindBitmap) return;
    to.Clear();
    CopySettings(to, from);
    if (!from.HasOwnBitmaps()) {
        // These are pointers, so both sprites now refer to the same region objects.
        to.pageEntries = from.pageEntries;
        to.CreateMask();
        return;
    }
    // The pixels are truly copied, and the rebuild gives the copy its own textures, so later edits
    // to one sprite don't show in the other.
    to.frameBitmaps = from.frameBitmaps;
    Sprite_RebuildFrames(to);
    to.CreateMask();
}

}  // namespace

int32_t Sprite_Duplicate(int32_t index) {
    const CSprite* source = Sprite_Get(index);
    if (source == nullptr) return -1;
    const int32_t copyIndex = Sprite_CreateEmpty();
    CSprite& copy = *Sprite_Get(copyIndex);
    AssignSprite(copy, *source);
    // A copy of a container sprite gets its own frames when its pages can be
    // read back; otherwise it keeps sharing the container's entries.
    if (!copy.HasOwnBitmaps() && copy.frameCount > 0 && Sprite_ReadBackFrames(copy)) Sprite_RebuildFrames(copy);
    RestoreIdentity(copy, copyIndex);
    return copyIndex;
}

bool Sprite_Assign(int32_t destination, int32_t source) {
    if (destination < 0 || destination >= Sprite_Count()) return false;
    const CSprite* from = Sprite_Get(source);
    if (from == nullptr) return false;
    // Must return before AssignSprite, which clears the destination before it reads the source and
    // would wipe a sprite assigned to itself.
    if (destination == source) return true;
    if (Sprite_Get(destination) == nullptr) {
        Sprite_SetSlot(destination, new CSprite(), NewSpriteName(destination).c_str());
    }
    CSprite& to = *Sprite_Get(destination);
    AssignSprite(to, *from);
    RestoreIdentity(to, destination);
    return true;
}

bool Sprite_LoadFromData(CSprite& sprite, const uint8_t* data, uint32_t size, const SpriteLoadOptions& options) {
    DecodedImage image;
    // JPEG and GIF are recognised by content first. PNG is tried last without such a test, and
    // also gets its turn when a recognised JPEG or GIF fails to decode.
    const bool decoded = (Jpeg_Is(data, size) && Jpeg_Decode(data, size, &image)) ||
                         (Gif_Is(data, size) && Gif_Decode(data, size, &image)) || Png_Decode(data, size, &image);
    if (!decoded) return false;
    Sprite_LoadFromPixels(sprite, image.pixels.data(), image.width, image.height, options);
    return true;
}

void Sprite_LoadFromPixels(CSprite& sprite, const uint8_t* bgra, int32_t width, int32_t height,
                           const SpriteLoadOptions& options) {
    sprite.Clear();
    sprite.transparent = options.removeBackground;
    sprite.smooth = options.smooth;
    // A count of zero or less means one frame, which also keeps the division below from dividing
    // by zero.
    const int32_t frames = std::max(options.frames, 1);
    // With ownAlpha the image's alpha is used as it is, and background removal and smoothing are
    // not applied to the pixels.
    const CBitmap32 strip =
        options.ownAlpha ? CBitmap32::FromBgra(bgra, width, height, false, false, true)
                         : CBitmap32::FromBgra(bgra, width, height, options.removeBackground, options.smooth, false);
    // Remainder columns are dropped; a strip narrower than its frame count gives 1-pixel frames.
    sprite.width = std::max(width / frames, 1);
    sprite.height = std::max(height, 1);
    // A 100-pixel strip with 3 frames gives width 33, cut at x = 0, 33 and 66; column 99 is
    // dropped.
    for (int32_t f = 0; f < frames; ++f) {
        StoreFrame(sprite, CBitmap32::SubRectangle(strip, sprite.width * f, 0, sprite.width, sprite.height));
    }
    sprite.xorigin = options.xorigin;
    sprite.yorigin = options.yorigin;
    sprite.boxMode = kBoxModeAutomatic;
    sprite.preload = true;
    sprite.precise = options.precise;
    FinishFrames(sprite);
}

void Sprite_CreateFromPixels(CSprite& sprite, const uint8_t* bgra, int32_t width, int32_t height,
                             const SpriteLoadOptions& options) {
    sprite.Clear();
    sprite.width = std::max(width, 1);
    sprite.height = std::max(height, 1);
    sprite.transparent = options.removeBackground;
    sprite.smooth = options.smooth;
    sprite.preload = options.preload;
    sprite.boxMode = kBoxModeAutomatic;
    sprite.precise = options.precise;
    sprite.xorigin = options.xorigin;
    sprite.yorigin = options.yorigin;
    // Takes the place of FinishFrames, whose steps are written out below in the same order so that
    // a message can precede each.
    StoreFrame(sprite, CBitmap32::FromBgra(bgra, width, height, options.removeBackground, options.smooth,
                                           options.ownAlpha));
    // A capture says each step on the console as it takes it.
    sprite.frameCount = static_cast<int32_t>(sprite.frameBitmaps.size());
    g_NormalConsole->Output("Init Texture\n");
    g_NormalConsole->Output("Init local TPE\n");
    Sprite_RebuildFrames(sprite);
    g_NormalConsole->Output("Compute Bounding Box\n");
    sprite.ComputeBoundingBox();
    g_NormalConsole->Output("Create Mask\n");
    sprite.CreateMask();
}

bool Sprite_AddFrameFromPixels(CSprite& sprite, const uint8_t* bgra, int32_t width, int32_t height,
                               bool removeBackground, bool smooth, bool ownAlpha) {
    if (sprite.kind != kSpriteKindBitmap) return false;
    // A container sprite's frames have no bitmaps yet: read them back so none is lost.
    if (sprite.frameCount > 0 && !sprite.HasOwnBitmaps() && !Sprite_ReadBackFrames(sprite)) return false;
    // The first frame fixes the sprite's size. Later ones are scaled to it: a 64x64 image added to
    // a 32x32 sprite is stored as 32x32.
    if (sprite.frameCount <= 0) {
        sprite.width = std::max(width, 1);
        sprite.height = std::max(height, 1);
    }
    StoreFrame(sprite, CBitmap32::FromBgra(bgra, width, height, removeBackground, smooth, ownAlpha));
    FinishFrames(sprite);
    return true;
}

// Frames are collected in a local list and handed over only when all were read, so a failure
// halfway leaves the sprite unchanged. The page entries still point at the container afterwards;
// the caller switches over with Sprite_RebuildFrames.
bool Sprite_ReadBackFrames(CSprite& sprite) {
    if (sprite.kind != kSpriteKindBitmap) return false;
    std::vector<std::vector<uint32_t>> frames;
    for (int32_t f = 0; f < sprite.frameCount; ++f) {
        const CTextureRegion* entry = static_cast<size_t>(f) < sprite.pageEntries.size() ? sprite.pageEntries[f] : nullptr;
        const DeviceTexture* page = entry != nullptr ? Texture_GetHandle(entry->page) : nullptr;
        if (page == nullptr) return false;
        uint8_t* read = Texture_ReadPixels(page->handle, entry->sourceX, entry->sourceY, entry->sourceWidth,
                                           entry->sourceHeight);
        if (read == nullptr) return false;
        // The trimmed image stands at its target position inside the full frame.
        std::vector<uint32_t> words(static_cast<size_t>(sprite.width) * static_cast<size_t>(sprite.height), 0);
        for (int32_t y = 0; y < entry->sourceHeight; ++y) {
            const int32_t ty = entry->targetY + y;
            // Pixels outside the frame are skipped; an unchecked column would land in a
            // neighbouring row, and an unchecked row outside the vector.
            if (ty < 0 || ty >= sprite.height) continue;
            for (int32_t x = 0; x < entry->sourceWidth; ++x) {
                const int32_t tx = entry->targetX + x;
                if (tx < 0 || tx >= sprite.width) continue;
                const uint8_t* p = read + (static_cast<size_t>(y) * entry->sourceWidth + x) * 4;
                // Bytes B, G, R, A = 10, 20, 30, FF (hex) become the word FF302010. With a target
                // position of (4, 2) in a 16-pixel-wide frame, the first pixel goes to word 2 * 16
                // + 4 = 36.
                words[static_cast<size_t>(ty) * sprite.width + tx] =
                    uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
            }
        }
        MemoryManager_FreeBlock(read);
        frames.push_back(std::move(words));
    }
    sprite.frameBitmaps = std::move(frames);
    return true;
}

void Sprite_Merge(CSprite& sprite, const CSprite& source) {
    if (!sprite.HasOwnBitmaps()) {
        Code_Error_Report("sprite_merge() requires the destination sprite to have been duplicated", false);
        return;
    }
    if (!source.HasOwnBitmaps()) {
        Code_Error_Report("sprite_merge() requires the source sprite to have been duplicated", false);
        return;
    }
    // Without this copy, merging a sprite with itself would append to the very vector being
    // walked, and a reallocation would invalidate the loop. With it, 3 frames become 6.
    const std::vector<std::vector<uint32_t>> added = source.frameBitmaps;  // the source may be this sprite
    for (const std::vector<uint32_t>& frame : added) {
        StoreFrame(sprite, CBitmap32::FromWords(frame, source.width, source.height));
    }
    FinishFrames(sprite);
}

void Sprite_SetAlphaFromSprite(CSprite& sprite, const CSprite& source) {
    if (source.frameCount <= 0) return;
    if (!sprite.HasOwnBitmaps()) {
        Code_Error_Report("sprite_set_alpha_from_sprite() requires the destination sprite to have been duplicated",
                          false);
        return;
    }
    if (!source.HasOwnBitmaps()) {
        Code_Error_Report("sprite_set_alpha_from_sprite() requires the source sprite to have been duplicated", false);
        return;
    }
    const size_t sourceFrames = source.frameBitmaps.size();
    for (size_t f = 0; f < sprite.frameBitmaps.size(); ++f) {
        CBitmap32 frame = CBitmap32::FromWords(sprite.frameBitmaps[f], sprite.width, sprite.height);
        // Source frames repeat when there are fewer of them: 5 frames with 2 masks use masks 0, 1,
        // 0, 1, 0.
        frame.AlphaFromMask(CBitmap32::FromWords(source.frameBitmaps[f % sourceFrames], source.width, source.height));
        if (frame.IsValid()) sprite.frameBitmaps[f] = frame.Words();
    }
    // The textures still hold the old alpha until they are made again from the changed bitmaps.
    Sprite_RebuildFrames(sprite);
}

// Releases the previous textures and entries first, then makes one texture and one entry per
// bitmap. A sprite without bitmaps gets nothing new.
void Sprite_RebuildFrames(CSprite& sprite) {
    Sprite_ReleaseOwnFrames(sprite);
    if (!sprite.HasOwnBitmaps()) return;
    const size_t frames = sprite.frameBitmaps.size();
    sprite.ownTextures.resize(frames, -1);
    // Sized in full before the loop, because pageEntries stores the addresses of these elements;
    // growing the vector inside the loop could move them and leave dangling pointers.
    sprite.ownEntries.resize(frames);
    sprite.pageEntries.resize(frames);
    for (size_t f = 0; f < frames; ++f) {
        // On a little-endian machine a word with alpha in its top byte lies in memory as B, G, R,
        // A.
        const auto* pixels = reinterpret_cast<const uint8_t*>(sprite.frameBitmaps[f].data());
        const int32_t texture = Texture_CreateFromPixels(sprite.width, sprite.height, pixels);
        sprite.ownTextures[f] = texture;
        const int16_t w = Edge16(sprite.width), h = Edge16(sprite.height);
        // Source and target rectangles both cover the whole frame from (0, 0), as these textures
        // are not trimmed.
        sprite.ownEntries[f] = CTextureRegion{0, 0, w, h, 0, 0, w, h, w, h, static_cast<int16_t>(texture)};
        sprite.pageEntries[f] = &sprite.ownEntries[f];
    }
    // Font code reads this flag to tell these untrimmed entries from a container's trimmed ones.
    sprite.ownsPageEntries = true;
    sprite.frameCount = static_cast<int32_t>(frames);
}

CBitmap32 Sprite_FrameImage(const CSprite& sprite, int32_t frame) {
    if (frame < 0 || static_cast<size_t>(frame) >= sprite.frameBitmaps.size()) return {};
    return CBitmap32::FromWords(sprite.frameBitmaps[static_cast<size_t>(frame)], sprite.width, sprite.height);
}
