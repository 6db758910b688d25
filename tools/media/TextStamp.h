// Small text drawn into an image with FreeType, from a TrueType file installed
// from Debian (DejaVu Sans by default): the placeholders' labels.
#pragma once

#include "media/RgbaImage.h"

#include <string>

namespace media {

inline constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class TextStamp {
public:
    // Opens the font; Ready() tells whether it could.
    explicit TextStamp(const std::string& fontFile = kDefaultFontFile);
    ~TextStamp();
    TextStamp(const TextStamp&) = delete;
    TextStamp& operator=(const TextStamp&) = delete;

    bool Ready() const { return face_ != nullptr; }
    const std::string& Problem() const { return problem_; }

    // Width in pixels of `text` at `pixelSize`.
    int Measure(const std::string& text, int pixelSize);

    // Draws `text` with its top-left corner at (x, y), clipped to the image.
    void Draw(RgbaImage& image, const std::string& text, int x, int y, int pixelSize, Rgba colour);

private:
    bool SetSize(int pixelSize);

    void* library_ = nullptr;  // FT_Library
    void* face_ = nullptr;     // FT_Face
    std::string problem_;
};

}  // namespace media
