// The manifest's backgrounds and fonts:
//   "backgrounds": [{"name", "transparent", "smooth", "preload", "region"} or null, ...]
//   "fonts": [{"name", "file" (a TrueType file), "size" (pixels per em), "first", "last",
//              "bold", "italic"} or null, ...]
// A font's glyphs are rendered with FreeType into a texture page of their own,
// added after the manifest's pages, with one texture region for the font.
#pragma once

#include "packer/JsonFields.h"
#include "packer/Manifest.h"

#include <string>

namespace packer {

bool Manifest_ReadBackgrounds(JsonFields& root, GameDescription* game);
bool Manifest_ReadFonts(JsonFields& root, const std::string& baseDir, Manifest* manifest);

}  // namespace packer
