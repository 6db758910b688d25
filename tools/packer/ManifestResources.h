// The manifest's sprite and path arrays (ManifestSprites.cpp).
#pragma once

#include "packer/GameDescription.h"
#include "packer/JsonFields.h"

namespace packer {

bool Manifest_ReadSprites(JsonFields& root, GameDescription* game);
bool Manifest_ReadPaths(JsonFields& root, GameDescription* game);

}  // namespace packer
