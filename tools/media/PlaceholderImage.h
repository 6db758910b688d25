// The stand-in for art not drawn yet: a flat colour derived from the name, a
// one-pixel outline, the name written small and the frame number.
#pragma once

#include "media/RgbaImage.h"
#include "media/TextStamp.h"

#include <string>

namespace media {

// The flat colour of a name's placeholder (opaque).
Rgba Placeholder_Colour(const std::string& name);

// Frame `frame` of the name's placeholder. Text is left out when `text` has no
// font or the image is too small to hold it.
RgbaImage Placeholder_Frame(const std::string& name, int width, int height, int frame, TextStamp& text);

}  // namespace media
