// A sprite: frames of equal size, an origin, a bounding box, collision masks
// and a name; and the sprite list that holds every sprite by index.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/ContainerFormat.h"
#include "core/ContainerView.h"

struct CSpriteSkeleton;
struct VectorData;

inline constexpr int32_t kSpriteKindBitmap = 0;
inline constexpr int32_t kSpriteKindVector = 1;
inline constexpr int32_t kSpriteKindSkeleton = 2;
inline constexpr int32_t kSpriteSkeletonFrameCount = 0x7FFFFFFF;

inline constexpr int32_t kBoxModeAutomatic = 0;
inline constexpr int32_t kBoxModeFullImage = 1;
inline constexpr int32_t kBoxModeManual = 2;

// Kinds of collision mask a sprite can be given.
inline constexpr int32_t kMaskKindPrecise = 0;
inline constexpr int32_t kMaskKindRectangle = 1;
inline constexpr int32_t kMaskKindEllipse = 2;
inline constexpr int32_t kMaskKindDiamond = 3;

// Inclusive frame-pixel (or room-pixel) rectangle.
struct SpriteBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// One collision mask: width x height bytes, row by row, 1 solid and 0 clear.
// A mask read from the container keeps its stored rows (one bit a pixel,
// highest bit leftmost, rows of whole bytes) until its first read: most masks
// are never tested against (the start screen tests none), and unpacked they
// are eight times the size.
struct SpriteMask {
    std::vector<uint8_t> bytes;
    const uint8_t* stored = nullptr;  // the container's rows while `bytes` is still empty
};

// Where a sprite stands in the room for a pixel test: the frame, the instance's
// box in room pixels, its whole-pixel position, scales and angle in degrees.
struct SpritePlacement {
    int32_t frame = 0;
    SpriteBox box;
    int32_t x = 0, y = 0;
    float xscale = 1, yscale = 1;
    float angle = 0;
};

class CSprite {
public:
    CSprite();
    virtual ~CSprite();
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;

    // Releases everything the sprite holds and restores the defaults.
    void Clear();
    // Fills the sprite from a SPRT entry (already checked to lie inside the
    // container); `container` is the whole container, `entryOffset` the entry.
    bool LoadFromEntry(std::span<uint8_t> container, uint32_t entryOffset);

    // Bounding box and masks (SpriteMasks.cpp).
    void ComputeBoundingBox();
    void ComputeBoundsRadius();
    void SetBoundingBox(int32_t left, int32_t top, int32_t right, int32_t bottom);
    void SetBoundingBoxMode(int32_t mode);
    void CreateMask();
    void SetPrecise(bool flag);
    void SetCollisionMask(bool separate, int32_t boxMode, SpriteBox box, int32_t kind, uint32_t tolerance);
    void FreeMasks();
    // The mask frame `frame` uses: frame modulo the mask count (null without masks).
    const uint8_t* MaskForFrame(int32_t frame) const;
    // Mask `index` (below MaskCount()), unpacked from the container at its first read.
    const SpriteMask& Mask(int32_t index) const;
    // Masks still waiting in the container's packed form (for the memory checks).
    int32_t PackedMaskCount() const;
    // A run-time frame: a copy of width x height 32-bit pixels (alpha in the top byte).
    void AddFrameBitmap(std::span<const uint32_t> pixels);

    // Vector data (VectorSpriteLoad.cpp). LoadVector reads a stream into the
    // sprite with the given origin; false, with the reason in `problem`, when
    // the stream is missing or damaged.
    bool LoadVector(std::span<const uint8_t> stream, int32_t originX, int32_t originY,
                    std::string* problem = nullptr);
    // Replaces the masks by `code.size()` masks of width x height bytes
    // expanded from run-length code; only a precise sprite gets them.
    void DecodeVectorMasks(const std::vector<std::span<const uint8_t>>& code, uint32_t maskWidth,
                           uint32_t maskHeight);
    void FreeVectorData();

    // Pixel tests of one placed sprite (SpriteCollision.cpp).
    bool CollidePoint(const SpritePlacement& at, int32_t px, int32_t py) const;
    bool CollideRect(const SpritePlacement& at, SpriteBox rectangle) const;
    bool CollideEllipse(const SpritePlacement& at, SpriteBox ellipse) const;
    bool CollideLine(const SpritePlacement& at, int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;

    int32_t boxMode = kBoxModeAutomatic;
    SpriteBox box;
    int32_t frameCount = 0;
    int32_t width = 1, height = 1;
    int32_t xorigin = 0, yorigin = 0;
    int32_t boundsRadius = 0;
    bool precise = true;
    bool hasMasks = false;
    bool transparent = true;
    bool smooth = false;
    bool preload = true;
    bool separateMasks = true;
    bool ownsPageEntries = false;
    // Mutable: a mask from the container is unpacked by its first reader (Mask()).
    mutable std::vector<SpriteMask> masks;
    std::vector<std::vector<uint32_t>> frameBitmaps;  // run-time frames
    std::vector<const CTextureRegion*> pageEntries;   // container entries, read in place, or ownEntries
    std::vector<CTextureRegion> ownEntries;           // one per run-time frame, over its own texture
    std::vector<int32_t> ownTextures;                 // one per run-time frame; -1: none
    CSpriteSkeleton* skeleton = nullptr;
    VectorData* vector = nullptr;  // owned; vector sprites only
    const char* name = nullptr;  // the sprite list's copy
    int32_t index = 0;
    int32_t kind = kSpriteKindBitmap;
    bool vectorFromContainer = false;

    int32_t MaskCount() const { return static_cast<int32_t>(masks.size()); }
    bool HasOwnBitmaps() const { return !frameBitmaps.empty(); }

private:
    void ResetFields();
    // Kind 2 of an extended entry: the skeleton data from the words at 18 onward.
    void LoadSkeleton(std::span<uint8_t> container, uint32_t entryOffset);
};

// Unpacks stored mask rows (one bit a pixel, highest bit leftmost, rows of
// whole bytes) into `mask`'s width x height bytes.
void Sprite_UnpackMask(const uint8_t* stored, int32_t width, int32_t height, SpriteMask& mask);

// Fills one mask of width x height bytes. Kind 0 takes the pixels' alpha (any
// pixel above `tolerance` in its alpha byte, read in place); kinds 1-3 a
// rectangle, ellipse or diamond inside `box`. A previous mask's solid bytes
// are added.
void Sprite_BuildMask(const SpriteMask* previous, SpriteMask& mask, std::span<const uint32_t> pixels, int32_t width,
                      int32_t height, SpriteBox box, int32_t kind, uint32_t tolerance);

// Releases one texture a sprite made (nothing for -1).
void Sprite_ReleaseTexture(int32_t texture);
// Releases the sprite's own textures and forgets its own page entries.
void Sprite_ReleaseOwnFrames(CSprite& sprite);

// Pixel test of two placed sprites.
bool PreciseCollision(const CSprite& sprite1, const SpritePlacement& at1, const CSprite& sprite2,
                      const SpritePlacement& at2);

// The sprite list ------------------------------------------------------------

void Sprite_ResetList();
// Reads the SPRT chunk (checked before) of `container`.
bool Sprite_LoadChunk(const ContainerView& view, const ContainerChunk& chunk);
bool Sprite_IsValid(int32_t index);
CSprite* Sprite_Get(int32_t index);
const char* Sprite_GetName(int32_t index);
int32_t Sprite_IndexOfName(const char* name);
int32_t Sprite_Count();
// Places `sprite` (owned from now on) in slot `index`, growing the list with
// empty slots; a sprite already there is deleted. Null empties the slot.
void Sprite_SetSlot(int32_t index, CSprite* sprite, const char* name);
// Gives the sprite in slot `index` its index and the list's name again
// (loading clears both).
void Sprite_RestoreIdentity(int32_t index);
// Removes the last slot (a run-time sprite whose load failed); the count goes down.
void Sprite_RemoveLastSlot();
void Sprite_PreShutdown();
void Sprite_Shutdown();
void Sprite_FreeAll();

// The entry of a SPRT list at `entryOffset`: its length in bytes when it lies
// wholly inside `container`, else 0 (with what is wrong in `problem` for
// damaged vector data).
uint64_t Sprite_EntryBytes(std::span<const uint8_t> container, uint32_t entryOffset, std::string* problem = nullptr);
