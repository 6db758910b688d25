// The texture table: every texture has an integer id (what sprites, backgrounds,
// fonts and surfaces hold) whose row keeps the logical size and the texture
// coordinate step of one texel; the row points to a device texture record.
// Textures that are not render targets get power-of-two edges (at most 4096)
// with the image in the top-left corner; render targets keep their exact size.
// Game code never sees a row or an address: it gets a tagged handle that is
// decoded and checked on every use.
#pragma once

#include <cstdint>

#include "platform/RenderDevice.h"

inline constexpr int32_t kTextureMaxSize = 4096;

struct DeviceTexture {
    DeviceTextureHandle handle = kNoDeviceTexture;
    int32_t deviceWidth = 0;
    int32_t deviceHeight = 0;
    bool renderTarget = false;
    // A page's texture made for a draw whose texels are not on the device yet:
    // they go there at the first draw that can reach its target (or any other use).
    bool awaitingTexels = false;
};

struct CTexture {
    DeviceTexture* device = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
    float reciprocalWidth = 1.0f;  // texture coordinate of one texel
    float reciprocalHeight = 1.0f;
    bool inUse = false;
    bool pending = false;  // a page whose device texture is made at its first use
    uint32_t usePeriod = 0;  // of the last lookup (room changes count the periods)
};

// The smallest power of two not below `edge`, at most 4096 (1 for edges below 1).
int32_t Texture_PowerOfTwoEdge(int32_t edge);

// The longest edge a render target can have on the device (0 without one):
// a target keeps its exact size, so a larger one is not made.
int32_t Texture_MaxTargetEdge();

int32_t Texture_AllocSlot();
// A texture of the given size (power-of-two device edges unless a render target).
// The row is in use even when the device could not make the texture.
int32_t Texture_Create(int32_t width, int32_t height, bool renderTarget);
// 32-bit pixels B, G, R, A (rows of width, top first) in the top-left corner of
// a power-of-two texture. -1 when there is no data.
int32_t Texture_CreateFromPixels(int32_t width, int32_t height, const uint8_t* pixels);
// White texels whose alpha is the byte of an 8-bit map (rows of width bytes).
// -1, and no row kept, when there is no map or no texture could be filled.
int32_t Texture_CreateFromAlphaMap(int32_t width, int32_t height, const uint8_t* map);
// A page image: a PNG file or a raw page ("RAW ", width, height, kind, texels),
// reading at most `size` bytes. -1 when the image is not whole (its header and
// structure are checked now). Nothing is decoded here: the bytes must stay in
// place until the first use of the id (Texture_Get, Texture_GetHandle or the
// texture coordinates), which decodes the image, makes and fills its device
// texture with the same size and texel steps it would have had if made here,
// and drops the decoded pixels again.
int32_t Texture_CreateFromImageData(const uint8_t* data, uint32_t size);
bool Texture_Exists(int32_t id);
// The lookups below are uses: a pending page gets its device texture.
const CTexture* Texture_Get(int32_t id);  // null for a bad id
// For the quad drawers, whose textures reach the device only through the
// vertex batch: a pending page gets its device texture, its texels wait for
// the first batch drawn with it that can reach the target. A room draws every
// instance, on or off the view, so the pages of what is never seen stay
// undecoded and cost the device no memory.
const CTexture* Texture_GetForDrawing(int32_t id);
DeviceTexture* Texture_GetHandle(int32_t id);
float Texture_GetUVWidth(int32_t id);
float Texture_GetUVHeight(int32_t id);
// Gives a page's device texture that awaits its texels its texels now; false
// when its image turned out damaged (the record is then freed: nothing of it
// may be drawn). True for every other texture and for null.
bool Texture_ProvideTexels(const DeviceTexture* texture);
// A page made from an image whose device texture is not made yet.
bool Texture_IsPending(int32_t id);

// Pages held for a room that is left: a room change starts a new period of
// use, and the first frame presented after it gives back the device textures
// of the pages not used since (looked up for drawing or reading). Such a page
// is pending again: its next use decodes it from its image as its first did,
// the same texels at the same size and texture coordinates.
void Texture_NoteRoomChange();
// A frame was presented; releases what a room change left unused and drops
// the pages decoded ahead that it did not take.
void Texture_FramePresented();
// Releases the device textures of the pages not used since the last room
// change (only pages made from an image); answers how many.
int32_t Texture_ReleaseUnusedPages();
void Texture_Free(int32_t id);
void Texture_FreeAll();
int32_t Texture_Count();

// Handles given to game code: a tag above the row index.
double Texture_ToHandle(int32_t id);
// The id a handle names, or -1 when it names no texture in use.
int32_t Texture_FromHandle(double handle);

// Binds a texture (null: none) to a sampler stage; counts changes of the bound
// texture. A page awaiting its texels gets them first unless the caller knows
// that the draw it binds for can reach no pixel of the target.
void Texture_BindStage(uint32_t stage, const DeviceTexture* texture, bool texelsNeeded = true);
uint32_t Texture_SwapCount();
// Forgets what was bound (a new device, tests).
void Texture_ResetBindings();
