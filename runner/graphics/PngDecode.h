// Decoding of page images into 32-bit pixels B, G, R, A (rows top first).
#pragma once

#include <cstdint>
#include <vector>

struct DecodedImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4 bytes
};

// A PNG file of at most `size` bytes. False (no pixels, both sizes -1) when it
// is not a readable PNG or larger than 16384 texels on an edge; the console then
// gets "ReadPNG :: a PNG error occured", after "Not a PNG" when the signature is
// missing. A tRNS colour of an RGB or grey image makes that colour transparent,
// as the PNG standard has it.
bool Png_Decode(const uint8_t* data, uint32_t size, DecodedImage* out);
// Rows of a PNG being decoded, handed over a band at a time: the image's size,
// the band's first row and count, its pixels (B, G, R, A, rows of `width`).
using PngBandSink = void (*)(void* context, int32_t width, int32_t height, int32_t firstRow, int32_t rowCount,
                             const uint8_t* pixels);
// Png_Decode's pixels a band of at most `bandRows` rows at a time, top first,
// through a buffer of that many rows instead of one of the whole image (an
// interlaced image, whose rows are whole only after its last pass, in one
// band). False as Png_Decode is when the image cannot be decoded; the bands
// given before the damage was found stand.
bool Png_DecodeInBands(const uint8_t* data, uint32_t size, int32_t bandRows, PngBandSink sink, void* context);
// A raw page: "RAW ", u32 width, u32 height, u32 kind (0: texels R, G, B, A;
// 1: 16-bit texels of four 4-bit fields, alpha in the lowest), then the texels.
// False when the header or the texels do not fit in `size` bytes or the kind is unknown.
bool RawPage_Decode(const uint8_t* data, uint32_t size, DecodedImage* out);
bool RawPage_Is(const uint8_t* data, uint32_t size);
// The size of a page image (PNG or raw page) of at most `size` bytes, read from
// its header without decoding it. True only when the image's structure is whole
// within `size` (the raw page's texels fit; every PNG chunk up to IEND fits) and
// its edges are within the decoders' bounds: what a decode can still refuse is
// damaged compressed data.
// `extent`, when given, gets the bytes the image takes (up to the end of the
// PNG's IEND chunk, or the raw page's last texel).
bool PageImage_ReadSize(const uint8_t* data, uint32_t size, int32_t* width, int32_t* height,
                        uint32_t* extent = nullptr);
