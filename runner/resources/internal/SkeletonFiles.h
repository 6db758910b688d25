// The files a skeleton sprite reads: its texts by name (the save area first,
// then the game's files) and the textures of its atlas pages.
#pragma once

#include <cstdint>
#include <string>

#include "resources/SkeletonData.h"

// The whole file as a managed block (the caller frees it), its length in
// `size`; null when neither place holds it.
uint8_t* Skeleton_LoadNamedFile(const char* name, int32_t* size);

// The page's texture: from the pending image of a container sprite, else from
// the page's file under `directory`. An unreadable image leaves no texture
// (and the size the atlas text gave).
void Skeleton_MakePageTexture(SkeletonAtlasPage& page, const std::string& directory);
