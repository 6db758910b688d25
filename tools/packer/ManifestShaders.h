// The manifest's shaders:
//   "shaders": [{"name", "vertex", "fragment", "attributes" (in_Position,
//                in_Colour, in_TextureCoord)} or null, ...]
// "vertex" and "fragment" name GLSL text files (relative paths); their texts
// go into the entry's GLSL slots, the HLSL slots stay empty.
#pragma once

#include "packer/JsonFields.h"
#include "packer/Manifest.h"

#include <string>

namespace packer {

bool Manifest_ReadShaders(JsonFields& root, const std::string& baseDir, Manifest* manifest);

}  // namespace packer
