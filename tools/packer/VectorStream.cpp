/*
 * Serialises a vector sprite description into a stream built mostly of 32-bit little-endian words.
 * Packer_VectorStream writes the header and blob, the items, then the frames and masks, passing
 * one WordOut down to the item, mesh, fill and placement writers, which append to its bytes.
 * Nothing in the stream names its fields, so the order of the calls is the format.
 * Packer_VectorMaskCode is separate: it produces run-length code of the kind held in maskCode.
 */
#include "packer/VectorStream.h"

#include <cstring>

#include "resources/VectorSprite.h"

namespace packer {

namespace {

class WordOut {
public:
    void U32(uint32_t value) {
        // Shifting puts the lowest byte first on any host: 0x01020304 becomes 04 03 02 01.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void F32(float value) {
        uint32_t word;
        // Copies the float's bits without converting the number, so 1.0f goes out as the word
        // 0x3F800000.
        std::memcpy(&word, &value, sizeof word);
        U32(word);
    }
    void Colour(uint32_t argb) {
        // Alpha moves from the top byte to the end: 0x80FF0000 becomes FF 00 00 80.
        bytes.push_back(static_cast<uint8_t>(argb >> 16));
        bytes.push_back(static_cast<uint8_t>(argb >> 8));
        bytes.push_back(static_cast<uint8_t>(argb));
        bytes.push_back(static_cast<uint8_t>(argb >> 24));
    }
    void Padded(const std::vector<uint8_t>& block) {
        bytes.insert(bytes.end(), block.begin(), block.end());
        Pad();
    }
    // Alignment is measured from the start of the stream, not of the last block. Five bytes
    // written at an aligned position get three zeros; an aligned stream gets none.
    void Pad() {
        while (bytes.size() % 4 != 0) bytes.push_back(0);
    }
    template <size_t N>
    void Floats(const std::array<float, N>& values) {
        for (float v : values) F32(v);
    }
    void Points(const std::vector<VectorXY>& points) {
        for (const VectorXY& p : points) Floats(p);
    }
    template <size_t N>
    void Indices(const std::vector<std::array<uint32_t, N>>& records) {
        for (const auto& record : records) {
            for (uint32_t index : record) U32(index);
        }
    }

    std::vector<uint8_t> bytes;
};

void WriteFill(WordOut& out, const VectorFillRecord& fill) {
    out.U32(fill.kind);
    if (fill.kind == kVectorFillSolid) {
        out.Colour(fill.colour);
    } else if (fill.kind == kVectorFillGradient) {
        // The matrix stands before the stop count here, and after the type and id for a bitmap
        // fill.
        out.U32(fill.gradientType);
        out.Floats(fill.matrix);
        out.U32(static_cast<uint32_t>(fill.stops.size()));
        for (const auto& [position, colour] : fill.stops) {
            out.U32(position);
            out.Colour(colour);
        }
    } else if (fill.kind == kVectorFillBitmap) {
        out.U32(fill.bitmapFillType);
        out.U32(fill.bitmapId);
        out.Floats(fill.matrix);
    }
}

void WriteMesh(WordOut& out, uint32_t version, const VectorMeshRecord& mesh) {
    // Each flag guards both the counts and the arrays of its fringe. The two places must agree, or
    // the stream would announce arrays it does not hold, or hold arrays it does not announce.
    const bool fillFringe = version >= kVectorVersionFillFringe;
    const bool lineFringe = version >= kVectorVersionLineFringe;
    auto count = [](const auto& list) { return static_cast<uint32_t>(list.size()); };
    out.U32(0);
    out.I32(mesh.fill);
    out.I32(mesh.line);
    // The counts are listed in the order in which the arrays follow below; a new array needs its
    // place in both.
    for (uint32_t n : {count(mesh.vertices), count(mesh.pairs), count(mesh.fillTriangles), count(mesh.lineVertices),
                       count(mesh.lineTriangles)}) {
        out.U32(n);
    }
    if (fillFringe) {
        out.U32(count(mesh.fillFringeEdges));
        out.U32(count(mesh.fillFringeOffsets));
    }
    if (lineFringe) {
        out.U32(count(mesh.lineFringeEdges));
        out.U32(count(mesh.lineFringeOffsets));
    }
    out.Points(mesh.vertices);
    out.Indices(mesh.pairs);
    out.Indices(mesh.fillTriangles);
    out.Points(mesh.lineVertices);
    out.Indices(mesh.lineTriangles);
    if (fillFringe) {
        out.Indices(mesh.fillFringeEdges);
        out.Points(mesh.fillFringeOffsets);
    }
    if (lineFringe) {
        out.Indices(mesh.lineFringeEdges);
        out.Points(mesh.lineFringeOffsets);
    }
}

void WriteItem(WordOut& out, uint32_t version, const VectorItemRecord& item) {
    out.U32(item.type);
    out.U32(item.id);
    if (item.type == static_cast<uint32_t>(kVectorItemShape)) {
        out.Floats(item.bounds);
        out.U32(static_cast<uint32_t>(item.styles.size()));
        for (const VectorStyleRecord& style : item.styles) {
            // All three counts of a style come before its first fill, so a reader knows the sizes
            // before any of the variable-length data.
            out.U32(static_cast<uint32_t>(style.fills.size()));
            out.U32(static_cast<uint32_t>(style.lineColours.size()));
            out.U32(static_cast<uint32_t>(style.meshes.size()));
            for (const VectorFillRecord& fill : style.fills) WriteFill(out, fill);
            for (uint32_t colour : style.lineColours) out.Colour(colour);
            for (const VectorMeshRecord& mesh : style.meshes) WriteMesh(out, version, mesh);
        }
    } else if (item.type == static_cast<uint32_t>(kVectorItemBitmap)) {
        for (uint32_t word : {item.format, item.width, item.height}) out.U32(word);
        // The three lengths come first, then the bytes back to back with padding only after the
        // last block. Blocks of 5, 2 and 1 bytes fill 8 bytes and need no padding.
        for (const std::vector<uint8_t>& block : item.blocks) out.U32(static_cast<uint32_t>(block.size()));
        for (const std::vector<uint8_t>& block : item.blocks) {
            out.bytes.insert(out.bytes.end(), block.begin(), block.end());
        }
        out.Pad();
    }
}

void WritePlacement(WordOut& out, const VectorPlacementRecord& p) {
    out.U32(p.visible ? 1 : 0);
    out.U32(p.item);
    out.I32(p.depth);
    out.I32(p.clipDepth);
    for (int32_t term : p.multiply) out.I32(term);
    for (int32_t term : p.add) out.I32(term);
    out.Floats(p.bounds);
    out.Floats(p.transform);
    for (int i = 0; i < 3; ++i) out.U32(0);
}

}  // namespace

std::vector<uint8_t> Packer_VectorStream(const VectorSpriteRecord& sprite) {
    WordOut out;
    const auto blobLength = static_cast<uint32_t>(sprite.blob.size());
    if (sprite.version) {
        // The flag shares the word with the blob length and tells that a version word follows, so
        // the length must not reach the flag's bit. Without a version the length stands alone.
        out.U32(blobLength | kVectorVersionFlag);
        out.U32(*sprite.version);
    } else {
        out.U32(blobLength);
    }
    // The length written above is the unpadded one; the zeros added here are not counted in it.
    out.Padded(sprite.blob);
    // A sprite without a version word still needs one to settle which fringe arrays its meshes
    // carry.
    const uint32_t version = sprite.version.value_or(kVectorDefaultVersion);
    out.U32(static_cast<uint32_t>(sprite.items.size()));
    for (const VectorItemRecord& item : sprite.items) WriteItem(out, version, item);

    out.U32(0);
    out.U32(static_cast<uint32_t>(sprite.frames.size()));
    out.Floats(sprite.bounds);
    out.U32(static_cast<uint32_t>(sprite.maskCode.size()));
    out.U32(sprite.maskWidth);
    out.U32(sprite.maskHeight);
    for (const VectorFrameRecord& frame : sprite.frames) {
        out.U32(static_cast<uint32_t>(frame.placements.size()));
        out.Floats(frame.bounds);
        for (const VectorPlacementRecord& placement : frame.placements) WritePlacement(out, placement);
    }
    for (const std::vector<uint8_t>& code : sprite.maskCode) {
        out.U32(static_cast<uint32_t>(code.size()));
        out.Padded(code);
    }
    // A member of a local object is not moved by a plain return; std::move saves copying the whole
    // stream.
    return std::move(out.bytes);
}

std::vector<uint8_t> Packer_VectorMaskCode(const std::vector<uint8_t>& mask) {
    std::vector<uint8_t> code;
    for (size_t at = 0; at < mask.size();) {
        // Any non-zero mask byte counts as 1, so bytes 1 and 255 join the same run.
        const uint8_t value = mask[at] != 0 ? 1 : 0;
        size_t run = 1;
        while (run < 128 && at + run < mask.size() && (mask[at + run] != 0 ? 1 : 0) == value) ++run;
        // The run is at most 128, so run - 1 fits the low seven bits. Three ones give 0x82; 130
        // zeros give 0x7F for the first 128 and 0x01 for the other two.
        code.push_back(static_cast<uint8_t>((value << 7) | (run - 1)));
        at += run;
    }
    return code;
}

}  // namespace packer
