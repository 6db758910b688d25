// The sprite record, the SPRT entry reader and the sprite list.
#include "resources/Sprite.h"

#include "core/ContainerFormat.h"
#include "core/LittleEndian.h"
#include "core/Console.h"
#include "core/NumberConversion.h"
#include "graphics/Textures.h"
#include "resources/SkeletonSprite.h"
#include "resources/VectorSprite.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace {

// Turns SPRT entries of the loaded container into sprite objects and owns them in one global list,
// addressed by slot number. Loading follows the chunk's entry offsets and leaves pointers into the
// container for texture regions and packed masks, so that memory must stay in place while the
// sprites live. Sprite_EntryBytes makes the range checks that LoadFromEntry mostly leaves out, so
// an entry has to pass it first. Objects and names lie in two parallel arrays, and each removal
// goes through DeleteSlot, which keeps them in step.
struct SpriteList {
    std::vector<CSprite*> sprites;
    std::vector<std::unique_ptr<std::string>> names;  // null: no name
};

// Made before any code runs (a constant initialisation), so a lookup, made for
// every instance drawn and animated, needs no check of a first use.
constinit SpriteList g_SpriteList;

SpriteList& List() { return g_SpriteList; }

// Does no range check: the caller has tested the offset with Fits, or relies on an entry that was
// checked before loading.
uint32_t WordAt(std::span<const uint8_t> container, uint64_t offset) {
    return static_cast<uint32_t>(LoadLittleEndian(container.data() + offset, kWordBytes));
}

// Both operands are widened first, so a high entry offset plus a large word number cannot wrap
// round to a low address.
int32_t EntryInt(std::span<const uint8_t> container, uint32_t entry, uint32_t word) {
    return static_cast<int32_t>(WordAt(container, uint64_t{entry} + uint64_t{word} * kWordBytes));
}

// Compares by subtraction because offset + length could overflow. With 100 bytes, offset 90 allows
// a length up to 10, and offset 100 only a length of 0. The first test keeps the subtraction from
// wrapping.
bool Fits(std::span<const uint8_t> container, uint64_t offset, uint64_t length) {
    return offset <= container.size() && length <= container.size() - offset;
}

// Bytes of one stored mask, for sizes already known to be positive.
uint64_t StoredMaskBytes(int32_t width, int32_t height) {
    // Rows are padded to whole bytes: a mask 10 pixels wide and 3 high takes 2 bytes a row, 6 in
    // all. The multiplication runs in 64 bits.
    return uint64_t{SpriteMaskRowBytes(static_cast<uint32_t>(width))} * static_cast<uint32_t>(height);
}

// The eight pixels (0 or 1, leftmost first) of each stored mask byte, highest
// bit leftmost: a mask of the container is unpacked at its first read, a byte
// at a time through this table.
using MaskPixels = std::array<uint8_t, 8>;
constexpr std::array<MaskPixels, 256> MakeMaskByteTable() {
    std::array<MaskPixels, 256> table{};
    for (int32_t bits = 0; bits < 256; ++bits) {
        // Bit 0 of the inner loop is the leftmost pixel, hence the shift by 7 - bit: 0xA0 becomes
        // 1, 0, 1, 0, 0, 0, 0, 0.
        for (int32_t bit = 0; bit < 8; ++bit) table[bits][bit] = static_cast<uint8_t>((bits >> (7 - bit)) & 1);
    }
    return table;
}
constexpr std::array<MaskPixels, 256> kMaskByteTable = MakeMaskByteTable();

}  // namespace

void Sprite_UnpackMask(const uint8_t* stored, int32_t width, int32_t height, SpriteMask& mask) {
    const uint32_t rowBytes = SpriteMaskRowBytes(static_cast<uint32_t>(width));
    // The unpacked rows have no padding, so the row stride is `width` here and `rowBytes` in the
    // stored data.
    mask.bytes.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* row = stored + static_cast<size_t>(y) * rowBytes;
        uint8_t* out = mask.bytes.data() + static_cast<size_t>(y) * width;
        int32_t x = 0;
        // Whole stored bytes first (eight pixels each).
        for (; x + 8 <= width; x += 8) std::memcpy(out + x, kMaskByteTable[row[x / 8]].data(), 8);
        // The last width % 8 pixels go one by one, since copying eight would run past the row, and
        // past the buffer in the last row. At width 10, pixels 8 and 9 are the two highest bits of
        // the second byte.
        for (; x < width; ++x) out[x] = (row[x / 8] >> (7 - x % 8)) & 1;
    }
    // A null pointer marks the mask as unpacked; from here on `bytes` is its only source.
    mask.stored = nullptr;
}

namespace {

// The slot must exist in both arrays. The sprite goes before its name because its `name` field
// points into that string; an empty slot passes through unchanged.
void DeleteSlot(size_t slot) {
    SpriteList& list = List();
    delete list.sprites[slot];
    list.sprites[slot] = nullptr;
    list.names[slot].reset();
}

}  // namespace

CSprite::CSprite() { ResetFields(); }

CSprite::~CSprite() { Clear(); }

// Sets plain values and releases nothing, so whatever the sprite owns must be freed first, as
// Clear does. It also drops `name` and `index`, which only the list can give back.
void CSprite::ResetFields() {
    boxMode = kBoxModeAutomatic;
    box = {};
    frameCount = 0;
    width = 1;
    height = 1;
    xorigin = 0;
    yorigin = 0;
    boundsRadius = 0;
    precise = true;
    hasMasks = false;
    transparent = true;
    smooth = false;
    preload = true;
    name = nullptr;
    index = 0;
    kind = kSpriteKindBitmap;
}

void Sprite_ReleaseTexture(int32_t texture) {
    if (texture >= 0) Texture_Free(texture);
}

void Sprite_ReleaseOwnFrames(CSprite& sprite) {
    for (int32_t texture : sprite.ownTextures) Sprite_ReleaseTexture(texture);
    sprite.ownTextures.clear();
    // Page entries that point into ownEntries must go before those are cleared, or they would
    // dangle. Entries that point into the container are left alone here.
    if (sprite.ownsPageEntries) sprite.pageEntries.clear();
    sprite.ownEntries.clear();
    sprite.ownsPageEntries = false;
}

// The defaults come last, after the release steps have used the old state. Clearing a vector keeps
// its capacity, so shrink_to_fit follows to ask for the memory back.
void CSprite::Clear() {
    delete skeleton;
    skeleton = nullptr;
    FreeVectorData();
    Sprite_ReleaseOwnFrames(*this);
    pageEntries.clear();
    pageEntries.shrink_to_fit();
    ownEntries.shrink_to_fit();
    frameBitmaps.clear();
    frameBitmaps.shrink_to_fit();
    FreeMasks();
    ResetFields();
}

void CSprite::AddFrameBitmap(std::span<const uint32_t> pixels) {
    frameBitmaps.emplace_back(pixels.begin(), pixels.end());
    // The sprite's size must be set before the first frame is added. Too few pixels are filled up
    // with zero, which is fully transparent, and surplus ones are cut: a 4 x 4 sprite given 10
    // pixels gets 6 clear ones.
    frameBitmaps.back().resize(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    frameCount = static_cast<int32_t>(frameBitmaps.size());
}

// Takes the distance from the origin to the farthest corner. A 32 x 32 sprite with origin (16, 16)
// has every corner at the square root of 512, about 22.6, which gives 23.
void CSprite::ComputeBoundsRadius() {
    // In 64 bits: a stored origin may lie anywhere, and the differences must not overflow.
    const int64_t right = int64_t{width} - xorigin;
    const int64_t bottom = int64_t{height} - yorigin;
    // Signs do not matter because the values are squared, so the origin itself serves as the
    // distance to the left and top edges.
    const int64_t corners[4][2] = {{xorigin, yorigin}, {right, yorigin}, {xorigin, bottom}, {right, bottom}};
    int32_t radius = 0;
    for (const auto& corner : corners) {
        const float dx2 = static_cast<float>(static_cast<double>(corner[0]) * static_cast<double>(corner[0]));
        const float dy2 = static_cast<float>(static_cast<double>(corner[1]) * static_cast<double>(corner[1]));
        const float length = static_cast<float>(std::sqrt(static_cast<double>(dx2 + dy2)));
        // Rounded up, so the circle does not stop short of the corner by a fraction of a pixel.
        radius = std::max(radius, DoubleToInt32(std::ceil(length)));
    }
    boundsRadius = radius;
}

// A skeleton entry's bytes: its words up to the data, then the JSON text,
// atlas text and page image whose lengths they give; 0 when they overrun.
uint64_t SkeletonEntryBytes(std::span<const uint8_t> container, uint32_t entry) {
    const uint64_t head = uint64_t{kSkeletonEntryWordBytes} * kWordBytes;
    // The length words lie in the head, so the head has to fit before they can be read.
    if (!Fits(container, entry, head)) return 0;
    // The sum is 64-bit from its first term, so three huge 32-bit lengths cannot wrap to a small
    // total that would seem to fit.
    const uint64_t total = head + uint64_t{WordAt(container, uint64_t{entry} + kSkeletonEntryWordJsonLength * kWordBytes)} +
                           WordAt(container, uint64_t{entry} + kSkeletonEntryWordAtlasLength * kWordBytes) +
                           WordAt(container, uint64_t{entry} + kSkeletonEntryWordImageSize * kWordBytes);
    return Fits(container, entry, total) ? total : 0;
}

void CSprite::LoadSkeleton(std::span<uint8_t> container, uint32_t entry) {
    // Set before the check, so a damaged entry still gets the skeleton frame count while
    // `skeleton` stays null.
    frameCount = kSpriteSkeletonFrameCount;
    // The checker measured the entry before loading; a damaged one is not read.
    if (SkeletonEntryBytes(container, entry) == 0) return;
    auto word = [&](uint32_t index) { return static_cast<uint32_t>(EntryInt(container, entry, index)); };
    // The texts and the image follow the head words directly. The sprite owns the object, and
    // Clear deletes it.
    skeleton = new CSpriteSkeleton(container.data() + entry + uint64_t{kSkeletonEntryWordBytes} * kWordBytes,
                                   word(kSkeletonEntryWordJsonLength), word(kSkeletonEntryWordAtlasLength),
                                   word(kSkeletonEntryWordImageSize), static_cast<int32_t>(word(kSkeletonEntryWordPageWidth)),
                                   static_cast<int32_t>(word(kSkeletonEntryWordPageHeight)));
    // A skeleton that failed to build is reported but kept, so users of `skeleton` have to ask
    // IsValid as well as test for null.
    if (!skeleton->IsValid()) g_NormalConsole->Output("Error: %s\n", skeleton->error.c_str());
}

bool CSprite::LoadFromEntry(std::span<uint8_t> container, uint32_t entry) {
    // Also resets `name` and `index`: a sprite reloaded in its slot needs Sprite_RestoreIdentity
    // afterwards.
    Clear();
    auto word = [&](uint32_t index) { return EntryInt(container, entry, index); };
    width = word(kSpriteEntryWordWidth);
    height = word(kSpriteEntryWordHeight);
    box = {word(kSpriteEntryWordBoxLeft), word(kSpriteEntryWordBoxTop), word(kSpriteEntryWordBoxRight),
           word(kSpriteEntryWordBoxBottom)};
    transparent = word(kSpriteEntryWordTransparent) != 0;
    smooth = word(kSpriteEntryWordSmooth) != 0;
    preload = word(kSpriteEntryWordPreload) != 0;
    boxMode = word(kSpriteEntryWordBoxMode);
    precise = word(kSpriteEntryWordPrecise) != 0;
    xorigin = word(kSpriteEntryWordOriginX);
    yorigin = word(kSpriteEntryWordOriginY);

    const int32_t frames = word(kSpriteEntryWordFrameCount);
    // The frame count doubles as a marker: this value means that a kind word and its own data
    // follow instead of frame references. Such sprites return before the bitmap radius and mask
    // steps below.
    if (frames == kSpriteExtendedFrameCount) {
        kind = word(kSpriteEntryWordExtendedKind);
        if (kind == kSpriteKindSkeleton) LoadSkeleton(container, entry);
        if (kind == kSpriteKindVector) {
            vectorFromContainer = true;
            // The stream is passed with everything up to the end of the container, because its
            // length is known only once it has been read.
            LoadVector(container.subspan(uint64_t{entry} + kSpriteEntryWordExtendedData * kWordBytes), xorigin,
                       yorigin);
        }
        return true;
    }
    kind = kSpriteKindBitmap;
    frameCount = frames;
    // The count must not be negative, since the cast would turn it into an enormous size;
    // Sprite_EntryBytes rejects such entries.
    pageEntries.resize(static_cast<size_t>(frames));
    for (int32_t f = 0; f < frames; ++f) {
        const uint32_t reference = static_cast<uint32_t>(word(kSpriteEntryWordFirstFrame + f));
        pageEntries[f] = TextureRegion_AtReference(container, reference);
    }
    // Culling needs the radius whether or not masks are stored.
    ComputeBoundsRadius();
    // The mask count sits right behind the frame references, so its position moves with the frame
    // count.
    const uint32_t maskCountWord = kSpriteEntryWordFirstFrame + static_cast<uint32_t>(frames);
    const int32_t maskCount = word(maskCountWord);
    if (maskCount < 1) return true;

    // True when there is one mask for each frame: 4 masks for 4 frames. A single mask for 4 frames
    // gives false and is shared by them.
    separateMasks = maskCount == frames;
    masks.resize(static_cast<size_t>(maskCount));
    const uint8_t* stored = container.data() + entry + uint64_t{maskCountWord + 1} * kWordBytes;
    // The container outlives its sprites (they go before it at shutdown), so
    // the stored rows stay readable until the first test unpacks them.
    for (SpriteMask& mask : masks) {
        // Masks lie back to back, so only the start of each is noted: at 6 bytes a mask they begin
        // at 0, 6 and 12.
        mask.stored = stored;
        stored += StoredMaskBytes(width, height);
    }
    hasMasks = true;
    return true;
}

// Walks the same layout as LoadFromEntry, so a change to the entry format has to be made in both.
uint64_t Sprite_EntryBytes(std::span<const uint8_t> container, uint32_t entry, std::string* problem) {
    if (!Fits(container, entry, kSpriteEntryHeadBytes)) return 0;
    const int32_t frames = EntryInt(container, entry, kSpriteEntryWordFrameCount);
    if (frames == kSpriteExtendedFrameCount) {
        const uint64_t head = uint64_t{kSpriteEntryWordExtendedData} * kWordBytes;
        if (!Fits(container, entry, head)) return 0;
        const int32_t extendedKind = EntryInt(container, entry, kSpriteEntryWordExtendedKind);
        if (extendedKind == kSpriteKindSkeleton) return SkeletonEntryBytes(container, entry);
        // An unknown extended kind counts as its head alone, and loading reads no data beyond the
        // head for it either.
        if (extendedKind != kSpriteKindVector) return head;
        uint64_t streamBytes = 0;
        if (!VectorStream_Read(container.subspan(entry + head), nullptr, nullptr, problem, &streamBytes)) return 0;
        return head + streamBytes;
    }
    if (frames < 0) return 0;
    const uint64_t maskCountOffset = kSpriteEntryHeadBytes + uint64_t{static_cast<uint32_t>(frames)} * kWordBytes;
    // Proves that the whole reference table and the mask count word are in range before the loop
    // reads them.
    if (!Fits(container, entry, maskCountOffset + kWordBytes)) return 0;
    for (int32_t f = 0; f < frames; ++f) {
        const uint32_t reference = WordAt(container, entry + kSpriteEntryHeadBytes + uint64_t(f) * kWordBytes);
        // A frame without a reference is allowed; any other reference must leave room for a
        // complete texture region.
        if (reference != kNoReference && !Fits(container, reference, kTextureRegionBytes)) return 0;
    }
    const int32_t maskCount = static_cast<int32_t>(WordAt(container, entry + maskCountOffset));
    uint64_t bytes = maskCountOffset + kWordBytes;
    if (maskCount > 0) {
        const int32_t width = EntryInt(container, entry, kSpriteEntryWordWidth);
        const int32_t height = EntryInt(container, entry, kSpriteEntryWordHeight);
        // The size matters here only when masks are stored. A negative value would turn into a
        // huge unsigned one in the mask size.
        if (width <= 0 || height <= 0) return 0;
        bytes += StoredMaskBytes(width, height) * static_cast<uint32_t>(maskCount);
    }
    return Fits(container, entry, bytes) ? bytes : 0;
}

// The list -------------------------------------------------------------------

void Sprite_ResetList() { Sprite_FreeAll(); }

// The body holds a count, then that many entry offsets. These count from the start of the
// container, not of the chunk.
bool Sprite_LoadChunk(const ContainerView& view, const ContainerChunk& chunk) {
    const std::span<uint8_t> container(view.Base(), view.Size());
    const std::span<uint8_t> body = container.subspan(chunk.bodyOffset, chunk.length);
    Sprite_FreeAll();
    const uint32_t count = WordAt(body, 0);
    SpriteList& list = List();
    list.sprites.assign(count, nullptr);
    list.names.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = WordAt(body, uint64_t{i + 1} * kWordBytes);
        // The slot stays null instead of being skipped, so later sprites keep their numbers: with
        // the second of three missing, the others are still 0 and 2.
        if (entry == kNoReference) continue;
        auto* sprite = new CSprite();
        sprite->LoadFromEntry(container, entry);
        const uint32_t nameRef = WordAt(container, entry);
        const char* text = nameRef != kNoReference ? reinterpret_cast<const char*>(container.data() + nameRef) : "";
        list.names[i] = std::make_unique<std::string>(text);
        // Index and name have to follow LoadFromEntry, whose Clear would wipe them.
        sprite->index = static_cast<int32_t>(i);
        sprite->name = list.names[i]->c_str();
        list.sprites[i] = sprite;
    }
    return true;
}

bool Sprite_IsValid(int32_t index) { return Sprite_Get(index) != nullptr; }

// Null stands for both an index out of range and an empty slot. The list keeps ownership, so the
// pointer is good only until that slot is emptied or replaced.
CSprite* Sprite_Get(int32_t index) {
    const SpriteList& list = List();
    if (index < 0 || static_cast<size_t>(index) >= list.sprites.size()) return nullptr;
    return list.sprites[static_cast<size_t>(index)];
}

const char* Sprite_GetName(int32_t index) {
    const CSprite* sprite = Sprite_Get(index);
    return sprite != nullptr && sprite->name != nullptr ? sprite->name : "<undefined>";
}

// A linear, case-sensitive search; of duplicate names the lowest index wins. `name` must not be
// null.
int32_t Sprite_IndexOfName(const char* name) {
    const SpriteList& list = List();
    for (size_t i = 0; i < list.sprites.size(); ++i) {
        if (list.sprites[i] != nullptr && list.names[i] != nullptr && std::strcmp(list.names[i]->c_str(), name) == 0) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// Counts slots, empty ones included, so a loop up to this number must still expect null from
// Sprite_Get.
int32_t Sprite_Count() { return static_cast<int32_t>(List().sprites.size()); }

void Sprite_SetSlot(int32_t index, CSprite* sprite, const char* name) {
    if (index < 0) return;
    SpriteList& list = List();
    const size_t slot = static_cast<size_t>(index);
    if (slot >= list.sprites.size()) {
        // Placing index 5 in a list of 3 makes 6 slots, with 3 and 4 empty.
        list.sprites.resize(slot + 1, nullptr);
        list.names.resize(slot + 1);
    }
    // The old sprite and its name die here, so neither `sprite` nor `name` may be the ones this
    // slot already holds.
    DeleteSlot(slot);
    if (sprite == nullptr) return;
    list.names[slot] = std::make_unique<std::string>(name != nullptr ? name : "");
    sprite->index = index;
    sprite->name = list.names[slot]->c_str();
    list.sprites[slot] = sprite;
}

void Sprite_RestoreIdentity(int32_t index) {
    CSprite* sprite = Sprite_Get(index);
    if (sprite == nullptr) return;
    // The list's string survives a reload, since Clear drops only the sprite's pointer to it. The
    // index is in range because Sprite_Get found a sprite.
    const auto& name = List().names[static_cast<size_t>(index)];
    sprite->index = index;
    sprite->name = name != nullptr ? name->c_str() : nullptr;
}

void Sprite_RemoveLastSlot() {
    SpriteList& list = List();
    if (list.sprites.empty()) return;
    // The pointer is raw, so removing the element alone would not free the sprite.
    DeleteSlot(list.sprites.size() - 1);
    list.sprites.pop_back();
    list.names.pop_back();
}

void Sprite_PreShutdown() {}

void Sprite_Shutdown() { Sprite_FreeAll(); }

// Leaves an empty list behind, so a repeated call finds nothing to do.
void Sprite_FreeAll() {
    SpriteList& list = List();
    for (size_t i = 0; i < list.sprites.size(); ++i) DeleteSlot(i);
    list.sprites.clear();
    list.sprites.shrink_to_fit();
    list.names.clear();
    list.names.shrink_to_fit();
}
