// The working image of sprite and background creation: 32-bit pixel words
// 0xAARRGGBB (in memory B, G, R, A), rows top first without gaps. An invalid
// bitmap has no pixels and every operation on it does nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct BitmapBox {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

class CBitmap32 {
public:
    CBitmap32() = default;  // invalid

    // width x height words; an empty list or a size below 1 gives an invalid bitmap.
    static CBitmap32 FromWords(std::vector<uint32_t> words, int32_t width, int32_t height);
    // Pixels B, G, R, A. With `keepAlpha` the alpha bytes are kept; otherwise every
    // pixel becomes opaque, then the colour key and edge softening apply when asked
    // (softening only together with the colour key).
    static CBitmap32 FromBgra(const uint8_t* pixels, int32_t width, int32_t height, bool removeBackground, bool smooth,
                              bool keepAlpha);
    // A BMP file of 24-bit, 32-bit or 8-bit palette pixels (rows bottom first in
    // the file), made opaque. Invalid for any other depth, a compressed file or
    // a header, palette or row that does not lie inside the data.
    static CBitmap32 FromBmp(const uint8_t* data, size_t size);
    // The rectangle's copy; invalid unless it lies wholly inside a valid source.
    static CBitmap32 SubRectangle(const CBitmap32& source, int32_t x, int32_t y, int32_t width, int32_t height);
    // Every pixel the game colour 0xBBGGRR, opaque; sizes below 1 become 1.
    static CBitmap32 Solid(int32_t width, int32_t height, uint32_t colour);
    // Kinds 0 horizontal, 1 vertical, 2 rectangle, 3 ellipse, 4 double horizontal,
    // 5 double vertical (colour 1 at the edges); any other kind is black. Opaque.
    static CBitmap32 Gradient(int32_t width, int32_t height, uint32_t colour1, uint32_t colour2, int32_t kind);

    bool IsValid() const { return m_valid; }
    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    const std::vector<uint32_t>& Words() const { return m_words; }
    std::vector<uint32_t>& Words() { return m_words; }
    uint32_t At(int32_t x, int32_t y) const { return m_words[Index(x, y)]; }

    // Nearest-neighbour scaling to a new size.
    void Resize(int32_t width, int32_t height);
    // The bottom-left pixel's colour becomes transparent everywhere; then BleedColours.
    void RemoveBackground();
    // Transparent pixels take the colour of their first opaque neighbour (left,
    // right, up, down) so filtered edges do not darken.
    void BleedColours();
    // Each transparent pixel takes 32 of alpha from its eight neighbours.
    void SoftenEdges();
    // Alpha becomes the lesser of itself and the mask pixel's mean of red, green, blue.
    void AlphaFromMask(const CBitmap32& mask);
    // The box of the pixels with alpha; (width-1, height-1, 0, 0) when there are
    // none, all 0 for an invalid bitmap.
    BitmapBox BoundingBox() const;
    // The pixels as bytes R, G, B, A (what PNG writing takes); empty when invalid.
    std::vector<uint8_t> ToRgba() const;

private:
    size_t Index(int32_t x, int32_t y) const {
        return static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x);
    }

    bool m_valid = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<uint32_t> m_words;
};

inline constexpr uint32_t kBitmapAlphaMask = 0xFF000000u;
inline constexpr uint32_t kBitmapColourMask = 0x00FFFFFFu;
