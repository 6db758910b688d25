// The manifest's "images": image files that become the frames of sprites and
// the pictures of backgrounds, packed into texture pages by the packer:
//   "images": [ {"sprite": <index>, "files": ["a_0.png", ...], "masks": "alpha" | "given"},
//               {"background": <index>, "file": "b.png", "cells": [64, 64]} ]
// A sprite's files are its frames, each of the sprite's size; "alpha" (the
// default) makes one collision mask per frame from its opaque pixels (alpha
// above 0) and the bounding box around them, "given" keeps the sprite's own.
// Either kind may carry "start_page": true (an image the start screen draws):
// such images are packed first, onto the first page; and "page_group": "<name>"
// (images drawn together, a level's): the images of one group share pages with
// no other image, and the images without a group form a group of their own.
// "cells" makes a
// background a tile set of cells of that size: each cell gets a gutter of its
// own on the page (the background grows by the gutters), and a room's tile cut
// from it names one cell by where it is in the image as drawn.
#pragma once

#include "packer/JsonFields.h"
#include "packer/Manifest.h"

#include <string>

namespace packer {

bool Manifest_ReadImages(JsonFields& root, const std::string& baseDir, Manifest* manifest);

}  // namespace packer
