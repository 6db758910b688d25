// Backgrounds made and changed at run time: added from image files or URLs,
// made from captured pixels, solid colours and gradients, duplicated (a
// container background's picture read back from its page), assigned and
// deleted. A run-time background keeps its bitmap and a texture made from it.
#pragma once

#include <cstdint>

class CBackdrop;

struct BackdropFlags {
    bool transparent = false;  // remove the bottom-left pixel's colour
    bool smooth = false;       // soften the edges of removed areas
    bool preload = true;
    bool ownAlpha = true;  // keep the image's alpha (else every pixel opaque first)
};

// From a local file (save area first, then the game's files) or an http(s)
// URL (filled when the download completes). -1 for a missing file; a file that
// does not decode leaves an empty background at its new index.
int32_t Background_Add(const char* name, const BackdropFlags& flags);
// False for a URL (filled later), a missing file or one that does not decode.
bool Background_Replace(int32_t index, const char* name, const BackdropFlags& flags);
// Replaces an existing background's picture from a file, keeping its
// transparency, smoothing and preload flags.
bool Background_ReplaceKeepingFlags(int32_t index, const char* name);
bool Background_Delete(int32_t index);
int32_t Background_Duplicate(int32_t index);
bool Background_Assign(int32_t destination, int32_t source);

// Decodes JPEG, GIF or PNG data (chosen by content); `name` is for the message.
bool Backdrop_LoadFromMemory(CBackdrop& background, const char* name, const uint8_t* data, uint32_t size,
                             const BackdropFlags& flags);
// Pixels B, G, R, A; images beyond the largest texture become blue.
void Backdrop_CreateFromPixels(CBackdrop& background, const uint8_t* bgra, int32_t width, int32_t height,
                               const BackdropFlags& flags);
void Backdrop_CreateColour(CBackdrop& background, int32_t width, int32_t height, uint32_t colour, bool preload);
void Backdrop_CreateGradient(CBackdrop& background, int32_t width, int32_t height, uint32_t colour1,
                             uint32_t colour2, int32_t kind, bool preload);
// Gives a container background a bitmap of its own; false when it has one or
// its page cannot be read.
bool Backdrop_CopyFromTexturePage(CBackdrop& background);
void Backdrop_SetAlphaFromBackdrop(CBackdrop& background, const CBackdrop& other);
