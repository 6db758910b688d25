// Backgrounds: single images that rooms tile behind or in front of their
// instances and that tiles cut pieces from; and the background list that holds
// every background by index. A container background draws from its
// texture-page entry; one made at run time from its texture id.
#pragma once

#include <cstdint>
#include <span>

#include "core/ContainerView.h"
#include "resources/Bitmap32.h"

struct CTextureRegion;

class CBackdrop {
public:
    // Fills the background from a BGND entry (checked to lie inside `container`).
    bool LoadFromEntry(std::span<uint8_t> container, uint32_t entryOffset);

    int32_t width = 0;
    int32_t height = 0;
    bool transparent = false;
    bool smooth = false;
    bool preload = false;
    int32_t texture = -1;
    CTextureRegion* pageEntry = nullptr;  // in the container, or null
    CBitmap32 bitmap;                     // pixels of a background made at run time
};

void Background_ResetList();
// Reads the BGND chunk of `container`; always true.
bool Background_LoadChunk(const ContainerView& view, const ContainerChunk& chunk);
bool Background_IsValid(int32_t index);
CBackdrop* Background_Get(int32_t index);
const char* Background_GetName(int32_t index);
int32_t Background_IndexOfName(const char* name);
int32_t Background_Count();
// Appends an empty background; its index.
int32_t Background_CreateEmpty();
// Empties a valid slot (its name freed, the slot kept as a hole); false otherwise.
bool Background_DeleteSlot(int32_t index);
// The background in slot `index` (0 <= index < count), put there empty when the slot is empty.
CBackdrop* Background_Ensure(int32_t index);
void Background_Shutdown();
