// Sprites made and changed at run time: added from image files or URLs, made
// from captured pixels, duplicated, assigned, merged, re-alphaed and deleted.
// A run-time sprite keeps its frame bitmaps, one texture per frame and one
// page entry of its own per frame covering that texture.
#pragma once

#include <cstdint>

#include "resources/Bitmap32.h"

class CSprite;

// How an image becomes frames.
struct SpriteLoadOptions {
    int32_t frames = 1;
    bool precise = false;
    bool removeBackground = false;
    bool smooth = false;
    bool preload = true;
    int32_t xorigin = 0, yorigin = 0;
    bool ownAlpha = true;  // keep the image's alpha (else every pixel opaque first)
};

// A new empty slot named "__newsprite<index>"; its index.
int32_t Sprite_CreateEmpty();
// From a local file (save area first, then the game's files) or an http(s)
// URL (filled when the download completes). The new index or -1.
int32_t Sprite_Add(const char* name, const SpriteLoadOptions& options);
// False for a URL (filled later) or a file that cannot be found or decoded.
bool Sprite_Replace(int32_t index, const char* name, const SpriteLoadOptions& options);
// Replaces an existing sprite's frames from a file, keeping its origin and its
// load options (precise masks, removed background, smoothing, preload).
bool Sprite_ReplaceKeepingOptions(int32_t index, const char* name, int32_t frames);
bool Sprite_Delete(int32_t index);
// A copy with its own bitmaps (a container sprite's frames are read back from
// its pages); -1 for an invalid index or a failed read-back.
int32_t Sprite_Duplicate(int32_t index);
bool Sprite_Assign(int32_t destination, int32_t source);

// Decodes JPEG, GIF or PNG data (chosen by content) into the sprite.
bool Sprite_LoadFromData(CSprite& sprite, const uint8_t* data, uint32_t size, const SpriteLoadOptions& options);
// Cuts pixels B, G, R, A into options.frames frames side by side.
void Sprite_LoadFromPixels(CSprite& sprite, const uint8_t* bgra, int32_t width, int32_t height,
                           const SpriteLoadOptions& options);
// One frame from captured pixels B, G, R, A.
void Sprite_CreateFromPixels(CSprite& sprite, const uint8_t* bgra, int32_t width, int32_t height,
                             const SpriteLoadOptions& options);
// Appends a frame, scaled to the sprite's size; a container sprite's frames are read back first.
bool Sprite_AddFrameFromPixels(CSprite& sprite, const uint8_t* bgra, int32_t width, int32_t height,
                               bool removeBackground, bool smooth, bool ownAlpha);
// A container sprite's frames as bitmaps, read back from their texture pages.
bool Sprite_ReadBackFrames(CSprite& sprite);
// Copies of the source's frames appended; reports container sprites.
void Sprite_Merge(CSprite& sprite, const CSprite& source);
void Sprite_SetAlphaFromSprite(CSprite& sprite, const CSprite& source);
// Textures and page entries made again from the frame bitmaps.
void Sprite_RebuildFrames(CSprite& sprite);
// The frame's bitmap (invalid when the sprite has none for it).
CBitmap32 Sprite_FrameImage(const CSprite& sprite, int32_t frame);
