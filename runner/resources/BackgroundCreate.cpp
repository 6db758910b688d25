/*
 * Makes and replaces backgrounds at run time from files, downloads, raw pixels, colours or other
 * backgrounds. Files and finished downloads both pass through Backdrop_LoadFromMemory, which
 * decodes them and hands the pixels to Backdrop_CreateFromPixels. The bitmap is the source of the
 * texture: it has to be in place before MakeTexture runs, and a change to it shows only after
 * another run. A URL just starts a request, whose picture arrives later in the slot named by its
 * index.
 */
#include "resources/BackgroundCreate.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "code/EventNumbers.h"
#include "core/Console.h"
#include "core/ContainerFormat.h"
#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "ds/AsyncRequests.h"
#include "graphics/GifDecode.h"
#include "graphics/JpegDecode.h"
#include "graphics/PixelReadback.h"
#include "graphics/PngDecode.h"
#include "graphics/Textures.h"
#include "net/HttpRequests.h"
#include "resources/Background.h"
#include "resources/internal/BitmapTexture.h"
#include "resources/internal/ImageDownload.h"

namespace {

constexpr uint32_t kOversizeColour = 0xFF0000;  // game colour: blue

bool IsUrl(const char* name) {
    return std::strncmp(name, "http://", 7) == 0 || std::strncmp(name, "https://", 8) == 0;
}

void FreeTexture(CBackdrop& background) {
    if (background.texture >= 0) Texture_Free(background.texture);
    background.texture = -1;
}

// Everything but the flags cleared: no bitmap, no page entry, no texture.
void ClearPicture(CBackdrop& background) {
    FreeTexture(background);
    background.bitmap = CBitmap32{};
    background.pageEntry = nullptr;
    background.width = 0;
    background.height = 0;
}

// The old texture is freed first, so none is lost on a rebuild; an invalid bitmap leaves the
// background with none.
void MakeTexture(CBackdrop& background) {
    FreeTexture(background);
    if (!background.bitmap.IsValid()) return;
    background.texture = Texture_CreateFromBitmap(&background.bitmap);
}

// What a download needs when it ends. It holds the slot's index, not a pointer, because the
// background may be deleted while the request runs.
struct BackgroundRequest {
    int32_t index;
    BackdropFlags flags;
};

int32_t BackgroundHttpProcess(HTTP_REQ_CONTEXT* record, void* userData, int32_t* outMap) {
    const auto* request = static_cast<BackgroundRequest*>(userData);
    const bool arrived = ImageDownload_Answer(record, request->index, outMap);
    // Looked up only now: if the slot was emptied in the meantime, the picture is dropped.
    CBackdrop* background = Background_Get(request->index);
    if (arrived && background != nullptr) {
        Backdrop_LoadFromMemory(*background, ImageDownload_Url(record), record->data,
                                static_cast<uint32_t>(record->received), request->flags);
    }
    return kAsyncImageLoaded;
}

// Frees the request that StartDownload allocated; the cast gives delete its real type back.
void BackgroundHttpCleanup(HTTP_REQ_CONTEXT* record) { delete static_cast<BackgroundRequest*>(record->userData); }

void StartDownload(const char* url, int32_t index, const BackdropFlags& flags) {
    Http_StartGet(url, &BackgroundHttpProcess, &BackgroundHttpCleanup, new BackgroundRequest{index, flags});
}

bool FileExists(const char* name) { return SavePathFileExists(name) || ReadPathFileExists(name); }

// The texture goes whether or not the file reads; an undecodable file leaves the rest.
bool LoadFromFile(CBackdrop& background, const char* name, const BackdropFlags& flags) {
    FreeTexture(background);
    int32_t size = 0;
    // A file in the save path hides one of the same name in the read path.
    uint8_t* data = SavePathFileExists(name) ? SavePathLoadFile(name, &size) : ReadPathLoadFile(name, &size);
    if (data == nullptr) return false;
    const bool loaded = size > 0 && Backdrop_LoadFromMemory(background, name, data, static_cast<uint32_t>(size), flags);
    // Only an empty file is reported here; Backdrop_LoadFromMemory reports data it cannot decode.
    if (size <= 0) g_NormalConsole->Output("Failed to decode background data in %s\n", name);
    // The file's block belongs to this function and is freed whether or not it decoded.
    MemoryManager_FreeBlock(data);
    return loaded;
}

// The page entry is shared, but the texture is made anew: with one id in two backgrounds, freeing
// either would take the other's picture. The two must differ, as `to` is cleared before `from` is
// read.
void AssignBackdrop(CBackdrop& to, const CBackdrop& from) {
    ClearPicture(to);
    to.width = from.width;
    to.height = from.height;
    to.transparent = from.transparent;
    to.smooth = from.smooth;
    to.preload = from.preload;
    to.pageEntry = from.pageEntry;
    to.bitmap = from.bitmap;
    MakeTexture(to);
}

}  // namespace

int32_t Background_Add(const char* name, const BackdropFlags& flags) {
    if (name == nullptr) return -1;
    if (IsUrl(name)) {
        const int32_t index = Background_CreateEmpty();
        // The index is returned at once, with the background still empty until the download ends.
        StartDownload(name, index, flags);
        return index;
    }
    if (!FileExists(name)) return -1;
    const int32_t index = Background_CreateEmpty();
    // The result is not passed on: a file that exists but does not decode still yields a new
    // index, with an empty background.
    LoadFromFile(*Background_Get(index), name, flags);
    return index;
}

bool Background_Replace(int32_t index, const char* name, const BackdropFlags& flags) {
    if (name == nullptr || index < 0 || index >= Background_Count()) return false;
    if (IsUrl(name)) {
        // Fills a hole first, because the finished download drops its picture when the slot is
        // empty.
        Background_Ensure(index);
        StartDownload(name, index, flags);
        // False, since nothing has been replaced yet, though the request is under way.
        return false;
    }
    if (!FileExists(name)) return false;
    // A file that does not decode is reported as a failure rather than a success.
    return LoadFromFile(*Background_Ensure(index), name, flags);
}

// Unlike Background_Replace this refuses a hole, which has no flags to keep. The flags are copied
// out before the load, and ownAlpha keeps its default.
bool Background_ReplaceKeepingFlags(int32_t index, const char* name) {
    const CBackdrop* background = Background_Get(index);
    if (background == nullptr) return false;
    BackdropFlags flags;
    flags.transparent = background->transparent;
    flags.smooth = background->smooth;
    flags.preload = background->preload;
    return Background_Replace(index, name, flags);
}

bool Background_Delete(int32_t index) { return Background_DeleteSlot(index); }

int32_t Background_Duplicate(int32_t index) {
    const CBackdrop* source = Background_Get(index);
    if (source == nullptr) return -1;
    const int32_t copyIndex = Background_CreateEmpty();
    CBackdrop& copy = *Background_Get(copyIndex);
    AssignBackdrop(copy, *Background_Get(index));
    // Gives the copy pixels of its own, which Backdrop_SetAlphaFromBackdrop needs. If the page
    // cannot be read, the copy goes on using the shared page entry.
    Backdrop_CopyFromTexturePage(copy);
    return copyIndex;
}

bool Background_Assign(int32_t destination, int32_t source) {
    const CBackdrop* from = Background_Get(source);
    // Assigning a slot to itself is refused because the copy clears its target first. The
    // destination may be a hole, the source may not.
    if (from == nullptr || destination == source || destination < 0 || destination >= Background_Count()) {
        return false;
    }
    AssignBackdrop(*Background_Ensure(destination), *from);
    return true;
}

bool Backdrop_LoadFromMemory(CBackdrop& background, const char* name, const uint8_t* data, uint32_t size,
                             const BackdropFlags& flags) {
    DecodedImage image;
    // The format is told from the data, never from the name: JPEG, then GIF, then PNG, of which
    // only the first byte is tested here. If none decodes, the background stays as it was.
    const bool decoded = (Jpeg_Is(data, size) && Jpeg_Decode(data, size, &image)) ||
                         (Gif_Is(data, size) && Gif_Decode(data, size, &image)) ||
                         (size >= 4 && data[0] == 0x89 && Png_Decode(data, size, &image));
    if (!decoded) {
        g_NormalConsole->Output("Failed to decode background data in %s\n", name != nullptr ? name : "");
        return false;
    }
    Backdrop_CreateFromPixels(background, image.pixels.data(), image.width, image.height, flags);
    return true;
}

void Backdrop_CreateFromPixels(CBackdrop& background, const uint8_t* bgra, int32_t width, int32_t height,
                               const BackdropFlags& flags) {
    ClearPicture(background);
    background.transparent = flags.transparent;
    background.smooth = flags.smooth;
    background.preload = flags.preload;
    background.width = width;
    background.height = height;
    if (width > kTextureMaxSize || height > kTextureMaxSize) {
        g_NormalConsole->Output(
            "Error creating background: image width or height exceeds maximum texture size of %d\n", kTextureMaxSize);
        // Each side is cut on its own: were the limit 4096, a 5000 by 300 image would become a
        // blue one of 4096 by 300.
        background.width = std::min(width, kTextureMaxSize);
        background.height = std::min(height, kTextureMaxSize);
        const CBitmap32 blue = CBitmap32::Solid(background.width, background.height, kOversizeColour);
        // The blue pixels take the same path as real ones, so the flags apply to them too.
        background.bitmap = CBitmap32::FromBgra(reinterpret_cast<const uint8_t*>(blue.Words().data()),
                                                background.width, background.height, flags.transparent, flags.smooth,
                                                flags.ownAlpha);
    } else {
        background.bitmap =
            CBitmap32::FromBgra(bgra, width, height, flags.transparent, flags.smooth, flags.ownAlpha);
    }
    MakeTexture(background);
}

void Backdrop_CreateColour(CBackdrop& background, int32_t width, int32_t height, uint32_t colour, bool preload) {
    ClearPicture(background);
    background.transparent = false;
    background.smooth = false;
    background.preload = preload;
    background.width = width;
    background.height = height;
    background.bitmap = CBitmap32::Solid(width, height, colour);
    MakeTexture(background);
}

void Backdrop_CreateGradient(CBackdrop& background, int32_t width, int32_t height, uint32_t colour1,
                             uint32_t colour2, int32_t kind, bool preload) {
    ClearPicture(background);
    background.transparent = false;
    background.smooth = false;
    background.preload = preload;
    background.width = width;
    background.height = height;
    background.bitmap = CBitmap32::Gradient(width, height, colour1, colour2, kind);
    MakeTexture(background);
}

// Turns a background drawn from a texture page into one with its own bitmap. It returns false and
// changes nothing when there already is a bitmap, there is no page entry or the page cannot be
// read.
bool Backdrop_CopyFromTexturePage(CBackdrop& background) {
    const CTextureRegion* entry = background.pageEntry;
    if (background.bitmap.IsValid() || entry == nullptr) return false;
    const DeviceTexture* page = Texture_GetHandle(entry->page);
    if (page == nullptr) return false;
    uint8_t* read =
        Texture_ReadPixels(page->handle, entry->sourceX, entry->sourceY, entry->sourceWidth, entry->sourceHeight);
    if (read == nullptr) return false;
    // The last three arguments are transparent, smooth and own alpha: the page's alpha is kept as
    // it is.
    background.bitmap = CBitmap32::FromBgra(read, entry->sourceWidth, entry->sourceHeight, false, false, true);
    MemoryManager_FreeBlock(read);
    // The bounding size stays: a trimmed picture draws at its bitmap's size.
    background.pageEntry = nullptr;
    MakeTexture(background);
    return background.bitmap.IsValid();
}

void Backdrop_SetAlphaFromBackdrop(CBackdrop& background, const CBackdrop& other) {
    // A container background has no bitmap, only a page entry, until its pixels have been copied
    // out, as Background_Duplicate does.
    if (!background.bitmap.IsValid() || !other.bitmap.IsValid()) {
        g_NormalConsole->Output("Both bitmaps need to be duplicated first\n");
        return;
    }
    const CBitmap32 mask = other.bitmap;  // `other` may be this background
    background.bitmap.AlphaFromMask(mask);
    // The texture still holds the old alpha and is made again; its id may change, so an id read
    // earlier must not be used.
    MakeTexture(background);
}
