// Art drawn as SVG, rendered with librsvg: the drawing is laid over a strip
// `frames` frames wide and cut into frames of width x height.
#pragma once

#include "media/RgbaImage.h"

#include <string>
#include <vector>

namespace media {

// Renders `svgFile` into `frames` images of width x height; frame i is the
// strip's region x = i*width .. (i+1)*width. False (with `error`) when the
// file is not a readable SVG.
bool SvgFrames_Render(const std::string& svgFile, int width, int height, int frames, std::vector<RgbaImage>* out,
                      std::string* error);

}  // namespace media
