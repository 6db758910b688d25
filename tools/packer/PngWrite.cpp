/*
 * Turns raw RGBA pixels into a complete PNG in memory. The rows are prefixed with filter bytes,
 * compressed as one zlib stream and wrapped with the header and end marker in checksummed chunks.
 */
#include "packer/PngWrite.h"

#include <zlib.h>

#include <string_view>

namespace packer {

namespace {

void PutU32(std::vector<uint8_t>& out, uint32_t value) {
    // PNG numbers are big-endian: 0x00000102 is pushed as 0, 0, 1, 2.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void PutChunk(std::vector<uint8_t>& out, std::string_view tag, const std::vector<uint8_t>& data) {
    PutU32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), tag.begin(), tag.end());
    out.insert(out.end(), data.begin(), data.end());
    // The checksum covers the tag and the data but not the length, so start is taken after the
    // length.
    uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    PutU32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> Png_EncodeRgba(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height) {
    std::vector<uint8_t> raw;
    // One extra byte per row for the filter: 2 x 3 pixels need (8 + 1) * 3 = 27 bytes.
    raw.reserve((size_t{width} * 4 + 1) * height);
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);  // filter: none
        const auto row = rgba.begin() + static_cast<std::ptrdiff_t>(size_t{y} * width * 4);
        raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(size_t{width} * 4));
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6);
    // The buffer had the worst-case size; compress2 sets packedSize to the bytes used.
    packed.resize(packedSize);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    PutU32(header, width);
    PutU32(header, height);
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter set, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", {});
    return png;
}

}  // namespace packer
