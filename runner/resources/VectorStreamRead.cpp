// The checked reader of vector sprite streams: every count is weighed against
// the bytes that remain before anything is allocated for it, and every vertex
// index is checked against its mesh, so the renderer can trust what it gets.
#include "resources/VectorSprite.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/LittleEndian.h"

namespace {

// Walks a binary sprite stream once, front to back, and builds the items, their styles and meshes,
// and the timeline frames from it. VectorStream_Read makes one StreamReader and hands it by
// reference down the chain of Read functions, so its offset is the shared state that decides what
// is read next. Fields must therefore be read in stream order, and the first function to return
// false ends the whole read. Counts pass through Room before a vector is sized from them. Bitmap
// blocks and mask codes are cut out as spans and are not decoded here.
constexpr uint32_t kMaxMaskEdge = 16384;
// Bounds width times height times mask count. 16384 x 16384 is exactly 2^28, so one mask with the
// longest edges just passes and two do not.
constexpr uint64_t kMaxMaskBytes = uint64_t{1} << 28;
constexpr uint32_t kBitmapHeadWords = 6;
constexpr uint32_t kMatrixWords = 9;

// Packs bytes stored as R, G, B, A into a word with alpha on top: 11 22 33 44 (hex) gives
// 0x44112233. The bytes are widened before the shift because an alpha of 0x80 or more, shifted by
// 24, does not fit a signed int.
uint32_t ColourFromRGBA(const uint8_t* rgba) {
    return (uint32_t{rgba[3]} << 24) | (uint32_t{rgba[0]} << 16) | (uint32_t{rgba[1]} << 8) | rgba[2];
}

// Keeps m_offset from ever passing the stream's size: each advance follows a check against
// Remaining, so the subtraction there cannot wrap. A failed Word, Colour or Bytes leaves the
// offset at the field that failed.
class StreamReader {
public:
    StreamReader(std::span<const uint8_t> stream, std::string* problem) : m_stream(stream), m_problem(problem) {}

    uint64_t Offset() const { return m_offset; }
    uint64_t Remaining() const { return m_stream.size() - m_offset; }

    // Always returns false, so a caller can write `return in.Fail(...)`. Text beyond 255
    // characters is cut off. The attribute counts `this` as argument 1, which makes the format
    // number 2 and the first variadic argument number 3.
    bool Fail(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        char text[256];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        if (m_problem != nullptr) *m_problem = text;
        return false;
    }

    bool Word(uint32_t* out, const char* what) {
        if (Remaining() < 4) {
            return Fail("%s at byte %llu lies past the end of the stream", what,
                        static_cast<unsigned long long>(m_offset));
        }
        *out = static_cast<uint32_t>(LoadLittleEndian(m_stream.data() + m_offset, 4));
        m_offset += 4;
        return true;
    }
    bool Int(int32_t* out, const char* what) {
        uint32_t word = 0;
        if (!Word(&word, what)) return false;
        *out = static_cast<int32_t>(word);
        return true;
    }
    bool Float(float* out, const char* what) {
        uint32_t word = 0;
        if (!Word(&word, what)) return false;
        // Copies the bits where a cast would convert the number: 0x3F800000 has to become 1.0, not
        // 1065353216.0.
        std::memcpy(out, &word, sizeof word);
        return true;
    }
    bool Floats(float* out, uint32_t count, const char* what) {
        for (uint32_t i = 0; i < count; ++i) {
            if (!Float(&out[i], what)) return false;
        }
        return true;
    }
    bool Colour(uint32_t* out, const char* what) {
        // Word is called here only for its failure message; with fewer than 4 bytes left it cannot
        // succeed.
        if (Remaining() < 4) return Word(out, what);
        *out = ColourFromRGBA(m_stream.data() + m_offset);
        m_offset += 4;
        return true;
    }
    // `count` records of at least `bytesEach` bytes must fit in what remains.
    bool Room(uint64_t count, uint64_t bytesEach, const char* what) {
        // Dividing, where count * bytesEach could wrap, keeps a huge count from passing. With 100
        // bytes left and 32 each, 100 / 32 is 3, so 3 records fit and 4 fail. bytesEach must not
        // be zero. Records with variable parts need further checks as they are read.
        if (count <= Remaining() / bytesEach) return true;
        return Fail("%s %llu runs past the end of the stream (%llu bytes remain at byte %llu)", what,
                    static_cast<unsigned long long>(count), static_cast<unsigned long long>(Remaining()),
                    static_cast<unsigned long long>(m_offset));
    }
    // `length` bytes, then padding to a multiple of 4.
    bool Bytes(uint64_t length, std::span<const uint8_t>* out, const char* what) {
        // Rounds up to a multiple of 4: 5 becomes 8 and 8 stays 8. The padding has to be present
        // too, so 5 bytes with only 6 left fail. A length near the 64-bit maximum would wrap to a
        // small padded value, which is why the length is compared as well. The span handed out has
        // the unpadded length and points into the stream's own memory.
        const uint64_t padded = (length + 3) & ~uint64_t{3};
        if (length > Remaining() || padded > Remaining()) {
            return Fail("%s of %llu bytes at byte %llu runs past the end of the stream", what,
                        static_cast<unsigned long long>(length), static_cast<unsigned long long>(m_offset));
        }
        *out = m_stream.subspan(m_offset, length);
        m_offset += padded;
        return true;
    }

private:
    std::span<const uint8_t> m_stream;
    // May be null; the message is then dropped and only the false result remains.
    std::string* m_problem;
    uint64_t m_offset = 0;
};

// Reads nine floats and keeps the first six. The last three are read only to move the offset past
// them.
bool ReadAffineOfNine(StreamReader& in, VectorAffine* out, const char* what) {
    float m[kMatrixWords];
    if (!in.Floats(m, kMatrixWords, what)) return false;
    *out = VectorAffine{m[0], m[1], m[2], m[3], m[4], m[5]};
    return true;
}

// A stop takes 8 bytes, a position word and a four-byte colour, which is the size given to Room
// before the list is sized.
bool ReadGradient(StreamReader& in, VectorFill* fill) {
    uint32_t type = 0, stops = 0;
    if (!in.Word(&type, "gradient type") || !ReadAffineOfNine(in, &fill->matrix, "gradient matrix") ||
        !in.Word(&stops, "gradient stop count") || !in.Room(stops, 8, "gradient stop count")) {
        return false;
    }
    fill->gradientType = static_cast<int32_t>(type);
    fill->stops.resize(stops);
    for (VectorGradientStop& stop : fill->stops) {
        uint32_t position = 0;
        if (!in.Word(&position, "gradient stop") || !in.Colour(&stop.colour, "gradient stop colour")) return false;
        stop.position = static_cast<int32_t>(position);
    }
    return true;
}

// The first item before `before` whose id is `id`, -1 when none.
int32_t FirstItemWithId(const std::vector<VectorItem>& items, size_t before, uint32_t id) {
    // When several items share an id, the earliest wins. Entries from `before` on have not been
    // fully read yet, so their ids must not be searched.
    for (size_t i = 0; i < before; ++i) {
        if (items[i].id == id) return static_cast<int32_t>(i);
    }
    return -1;
}

// Reads the kind word, then the body that belongs to it. A bitmap fill can only refer back to an
// earlier item, hence itemIndex as the bound. An id that is not found leaves bitmapItem at -1 and
// does not stop the read.
bool ReadFill(StreamReader& in, const std::vector<VectorItem>& items, size_t itemIndex, VectorFill* fill) {
    if (!in.Word(&fill->kind, "fill kind")) return false;
    switch (fill->kind) {
        case kVectorFillSolid: return in.Colour(&fill->colour, "solid fill colour");
        case kVectorFillGradient: return ReadGradient(in, fill);
        case kVectorFillBitmap: {
            uint32_t type = 0;
            if (!in.Word(&type, "bitmap fill type") || !in.Word(&fill->bitmapId, "bitmap fill id") ||
                !ReadAffineOfNine(in, &fill->matrix, "bitmap fill matrix")) {
                return false;
            }
            fill->bitmapFillType = static_cast<int32_t>(type);
            fill->bitmapItem = FirstItemWithId(items, itemIndex, fill->bitmapId);
            return true;
        }
        default: fill->kind = 0; return true;  // an unknown fill consumes only its kind
    }
}

// Starts at zero because ReadCounts leaves the fringe counts alone for versions that do not store
// them; a zero count then makes the matching array read take nothing.
struct MeshCounts {
    uint32_t vertices = 0, pairs = 0, fillTriangles = 0, lineVertices = 0, lineTriangles = 0;
    uint32_t fillFringeEdges = 0, fillFringeOffsets = 0, lineFringeEdges = 0, lineFringeOffsets = 0;

    uint64_t Words() const {
        // The factors are words per element: 2 for a point or an edge, 3 for a triangle. A mesh of
        // 4 vertices and 2 fill triangles needs 8 + 6 = 14 words. The ull factors make the sum 64
        // bits wide, and it stays below 20 * 2^32, so it cannot wrap.
        return 2ull * vertices + 2ull * pairs + 3ull * fillTriangles + 2ull * lineVertices + 3ull * lineTriangles +
               2ull * fillFringeEdges + 2ull * fillFringeOffsets + 2ull * lineFringeEdges + 2ull * lineFringeOffsets;
    }
};

bool ReadCounts(StreamReader& in, uint32_t version, MeshCounts* c) {
    if (!in.Word(&c->vertices, "mesh vertex count") || !in.Word(&c->pairs, "mesh index pair count") ||
        !in.Word(&c->fillTriangles, "mesh fill triangle count") ||
        !in.Word(&c->lineVertices, "mesh line vertex count") ||
        !in.Word(&c->lineTriangles, "mesh line triangle count")) {
        return false;
    }
    // Reading these counts from a stream too old to hold them would take the first array words for
    // counts and shift everything after them.
    if (version >= kVectorVersionFillFringe &&
        (!in.Word(&c->fillFringeEdges, "mesh fill fringe edge count") ||
         !in.Word(&c->fillFringeOffsets, "mesh fill fringe offset count"))) {
        return false;
    }
    if (version >= kVectorVersionLineFringe &&
        (!in.Word(&c->lineFringeEdges, "mesh line fringe edge count") ||
         !in.Word(&c->lineFringeOffsets, "mesh line fringe offset count"))) {
        return false;
    }
    return true;
}

// Runs once all counts are known and before ReadMesh sizes any array, so a single Room call covers
// them together. The byte given in the messages is where the counts end.
bool CheckCounts(StreamReader& in, const MeshCounts& c) {
    if (c.vertices > kVectorMaxMeshVertices || c.lineVertices > kVectorMaxMeshVertices) {
        return in.Fail("a mesh ending at byte %llu has more than %u vertices",
                       static_cast<unsigned long long>(in.Offset()), kVectorMaxMeshVertices);
    }
    // Offsets run parallel to the vertices, one for each, so with edges present the two counts
    // must agree. Without edges the offset count is not compared, but the offsets are still read
    // to keep the place in the stream.
    if (c.fillFringeEdges > 0 && c.fillFringeOffsets != c.vertices) {
        return in.Fail("a mesh ending at byte %llu has %u fill fringe offsets for %u vertices",
                       static_cast<unsigned long long>(in.Offset()), c.fillFringeOffsets, c.vertices);
    }
    if (c.lineFringeEdges > 0 && c.lineFringeOffsets != c.lineVertices) {
        return in.Fail("a mesh ending at byte %llu has %u line fringe offsets for %u line vertices",
                       static_cast<unsigned long long>(in.Offset()), c.lineFringeOffsets, c.lineVertices);
    }
    return in.Room(c.Words(), 4, "mesh array words");
}

bool ReadPoints(StreamReader& in, uint32_t count, std::vector<VectorPoint>* out, const char* what) {
    out->resize(count);
    for (VectorPoint& p : *out) {
        if (!in.Float(&p.x, what) || !in.Float(&p.y, what)) return false;
    }
    return true;
}

// One vertex index: the low 16 bits of a word, below `limit`.
bool ReadIndex(StreamReader& in, uint32_t limit, uint16_t* out, const char* what) {
    // Only the low half of the word matters: 0x00010002 is read as vertex 2. A limit of 0 refuses
    // every index.
    uint32_t word = 0;
    if (!in.Word(&word, what)) return false;
    *out = static_cast<uint16_t>(word & 0xFFFFu);
    if (*out < limit) return true;
    // The word is already consumed, so 4 is taken off to name the byte where it began.
    return in.Fail("%s at byte %llu names vertex %u of %u", what, static_cast<unsigned long long>(in.Offset() - 4),
                   *out, limit);
}

bool ReadTriangles(StreamReader& in, uint32_t count, uint32_t limit, std::vector<VectorTriangle>* out,
                   const char* what) {
    out->resize(count);
    for (VectorTriangle& t : *out) {
        if (!ReadIndex(in, limit, &t.a, what) || !ReadIndex(in, limit, &t.b, what) ||
            !ReadIndex(in, limit, &t.c, what)) {
            return false;
        }
    }
    return true;
}

bool ReadEdges(StreamReader& in, uint32_t count, uint32_t limit, std::vector<VectorEdge>* out, const char* what) {
    out->resize(count);
    for (VectorEdge& e : *out) {
        if (!ReadIndex(in, limit, &e.p, what) || !ReadIndex(in, limit, &e.q, what)) return false;
    }
    return true;
}

// The && chain at the end fixes the order in which the arrays are read and stops at the first
// failure, so its terms must stay in stream order.
bool ReadMesh(StreamReader& in, uint32_t version, VectorMesh* mesh) {
    uint32_t unused = 0;
    MeshCounts c;
    if (!in.Word(&unused, "mesh head") || !in.Int(&mesh->fill, "mesh fill index") ||
        !in.Int(&mesh->line, "mesh line index") || !ReadCounts(in, version, &c) || !CheckCounts(in, c)) {
        return false;
    }
    // The pairs are only stepped over: they go into this local vector and are dropped on return.
    // Their limit of 0x10000 lets every 16-bit value pass.
    std::vector<VectorEdge> pairs;
    return ReadPoints(in, c.vertices, &mesh->vertices, "mesh vertex") &&
           ReadEdges(in, c.pairs, 0x10000, &pairs, "mesh index pair") &&
           ReadTriangles(in, c.fillTriangles, c.vertices, &mesh->fillTriangles, "fill triangle index") &&
           ReadPoints(in, c.lineVertices, &mesh->lineVertices, "mesh line vertex") &&
           ReadTriangles(in, c.lineTriangles, c.lineVertices, &mesh->lineTriangles, "line triangle index") &&
           ReadEdges(in, c.fillFringeEdges, c.vertices, &mesh->fillFringeEdges, "fill fringe edge index") &&
           ReadPoints(in, c.fillFringeOffsets, &mesh->fillFringeOffsets, "fill fringe offset") &&
           ReadEdges(in, c.lineFringeEdges, c.lineVertices, &mesh->lineFringeEdges, "line fringe edge index") &&
           ReadPoints(in, c.lineFringeOffsets, &mesh->lineFringeOffsets, "line fringe offset");
}

bool ReadStyle(StreamReader& in, uint32_t version, const std::vector<VectorItem>& items, size_t itemIndex,
               VectorStyle* style) {
    uint32_t fills = 0, lines = 0, meshes = 0;
    // A fill is counted as 4 bytes because an unknown one takes no more than its kind word.
    if (!in.Word(&fills, "style fill count") || !in.Word(&lines, "style line count") ||
        !in.Word(&meshes, "style mesh count") || !in.Room(fills, 4, "style fill count")) {
        return false;
    }
    style->fills.resize(fills);
    for (VectorFill& fill : style->fills) {
        if (!ReadFill(in, items, itemIndex, &fill)) return false;
    }
    // Checked only now because the fills have used up bytes since the count was read, and
    // Remaining is smaller.
    if (!in.Room(lines, 4, "style line count")) return false;
    style->lineColours.resize(lines);
    for (uint32_t& colour : style->lineColours) {
        if (!in.Colour(&colour, "line colour")) return false;
    }
    // The smallest mesh is 8 words: the head, the fill and line indexes, and the five counts read
    // for every version.
    if (!in.Room(meshes, 8 * 4, "style mesh count")) return false;
    style->meshes.resize(meshes);
    for (VectorMesh& mesh : style->meshes) {
        if (!ReadMesh(in, version, &mesh)) return false;
    }
    return true;
}

bool ReadShape(StreamReader& in, uint32_t version, const std::vector<VectorItem>& items, size_t itemIndex,
               VectorShape* shape) {
    uint32_t styles = 0;
    // The bounds stay as stored, without the scaling ReadBounds does. The 12 bytes are the three
    // counts that open a style.
    if (!in.Floats(shape->bounds, 4, "shape bounds") || !in.Word(&styles, "shape style count") ||
        !in.Room(styles, 12, "shape style count")) {
        return false;
    }
    shape->styles.resize(styles);
    for (VectorStyle& style : shape->styles) {
        if (!ReadStyle(in, version, items, itemIndex, &style)) return false;
    }
    return true;
}

bool ReadBitmap(StreamReader& in, int32_t itemIndex, VectorItem* item, std::span<const uint8_t> blob,
                VectorStreamParts* parts) {
    uint32_t head[kBitmapHeadWords];
    for (uint32_t& word : head) {
        if (!in.Word(&word, "bitmap item head")) return false;
    }
    // Widened before they are added, since three large 32-bit lengths could wrap to a small sum
    // and pass the check in Bytes.
    const uint64_t lengths[3] = {head[3], head[4], head[5]};
    std::span<const uint8_t> all;
    if (!in.Bytes(lengths[0] + lengths[1] + lengths[2], &all, "bitmap item blocks")) return false;
    item->bitmap.format = head[0];
    item->bitmap.width = static_cast<int32_t>(head[1]);
    item->bitmap.height = static_cast<int32_t>(head[2]);
    VectorBitmapBlocks blocks;
    blocks.item = itemIndex;
    blocks.format = head[0];
    blocks.width = item->bitmap.width;
    blocks.height = item->bitmap.height;
    // The blocks lie back to back and padding follows only the last. Lengths 5, 6 and 7 start at
    // 0, 5 and 11, and 2 bytes of padding follow the 18.
    blocks.block1 = all.subspan(0, lengths[0]);
    blocks.block2 = all.subspan(lengths[0], lengths[1]);
    blocks.block3 = all.subspan(lengths[0] + lengths[1], lengths[2]);
    blocks.blob = blob;
    // Without `parts` the blocks are still consumed, so the next item is found at the right place.
    if (parts != nullptr) parts->bitmaps.push_back(blocks);
    return true;
}

bool ReadItems(StreamReader& in, uint32_t version, std::span<const uint8_t> blob, VectorData* out,
               VectorStreamParts* parts) {
    uint32_t count = 0;
    if (!in.Word(&count, "item count") || !in.Room(count, 8, "item count")) return false;
    // Sized once, before the loop, so `item` and the list that ReadShape searches stay valid while
    // items are filled. An item that is neither shape nor bitmap takes only its type and id, the 8
    // bytes given to Room.
    out->items.resize(count);
    for (size_t i = 0; i < count; ++i) {
        VectorItem& item = out->items[i];
        uint32_t type = 0;
        if (!in.Word(&type, "item type") || !in.Word(&item.id, "item id")) return false;
        item.type = static_cast<int32_t>(type);
        if (item.type == kVectorItemShape && !ReadShape(in, version, out->items, i, &item.shape)) return false;
        if (item.type == kVectorItemBitmap && !ReadBitmap(in, static_cast<int32_t>(i), &item, blob, parts)) {
            return false;
        }
    }
    return true;
}

// Four stored bounds in twentieths, scaled to pixels.
bool ReadBounds(StreamReader& in, float* left, float* right, float* top, float* bottom, const char* what) {
    // The stored order is left, right, top, bottom. The outputs are written only once all four
    // have been read.
    float b[4];
    if (!in.Floats(b, 4, what)) return false;
    *left = b[0] * kVectorUnit;
    *right = b[1] * kVectorUnit;
    *top = b[2] * kVectorUnit;
    *bottom = b[3] * kVectorUnit;
    return true;
}

// Takes the whole record as raw words, then picks fields by index: 4 to 7 multiply, 8 to 11 add,
// 12 to 15 bounds, 16 to 21 transform. Only the bounds are scaled.
bool ReadPlacement(StreamReader& in, VectorFrameItem* p) {
    uint32_t w[kVectorPlacementWords];
    for (uint32_t& word : w) {
        if (!in.Word(&word, "placement")) return false;
    }
    auto asFloat = [&](int i) {
        float f;
        std::memcpy(&f, &w[i], sizeof f);
        return f;
    };
    p->visible = w[0] != 0;
    p->item = static_cast<int32_t>(w[1]);
    p->depth = static_cast<int32_t>(w[2]);
    p->clipDepth = static_cast<int32_t>(w[3]);
    constexpr int kDeviceOrder[4] = {2, 1, 0, 3};  // B, G, R, A from R, G, B, A
    // For i = 0 the colour words are w[6] and w[10], for i = 2 they are w[4] and w[8]; alpha stays
    // in fourth place. The bounds keep their stored order.
    for (int i = 0; i < 4; ++i) {
        p->multiply[i] = static_cast<int32_t>(w[4 + kDeviceOrder[i]]);
        p->add[i] = static_cast<int32_t>(w[8 + kDeviceOrder[i]]);
        p->bounds[i] = asFloat(12 + i) * kVectorUnit;
    }
    p->transform = VectorAffine{asFloat(16), asFloat(17), asFloat(18), asFloat(19), asFloat(20), asFloat(21)};
    return true;
}

// Hands the mask count back because the mask codes come after all the frames, where ReadMasks
// takes them. The smallest frame is 5 words: its placement count and four bounds.
bool ReadTimeline(StreamReader& in, VectorTimeline* timeline, uint32_t* maskCount, VectorStreamParts* parts) {
    uint32_t unused = 0, frames = 0, maskWidth = 0, maskHeight = 0;
    VectorTimeline& t = *timeline;
    if (!in.Word(&unused, "timeline head") || !in.Word(&frames, "frame count") ||
        !ReadBounds(in, &t.left, &t.right, &t.top, &t.bottom, "timeline bounds") ||
        !in.Word(maskCount, "mask count") || !in.Word(&maskWidth, "mask width") ||
        !in.Word(&maskHeight, "mask height") || !in.Room(frames, 5 * 4, "frame count")) {
        return false;
    }
    // The edges are tested first, which keeps the product within 64 bits: at most 2^14 * 2^14 *
    // 2^32 = 2^60. With no masks the size is not tested at all.
    if (*maskCount > 0 && (maskWidth == 0 || maskHeight == 0 || maskWidth > kMaxMaskEdge ||
                           maskHeight > kMaxMaskEdge ||
                           uint64_t{maskWidth} * maskHeight * *maskCount > kMaxMaskBytes)) {
        return in.Fail("%u masks of %u x %u pixels are out of reach", *maskCount, maskWidth, maskHeight);
    }
    if (parts != nullptr) {
        parts->maskWidth = maskWidth;
        parts->maskHeight = maskHeight;
    }
    t.frames.resize(frames);
    for (VectorFrame& frame : t.frames) {
        uint32_t placements = 0;
        if (!in.Word(&placements, "placement count") ||
            !ReadBounds(in, &frame.left, &frame.right, &frame.top, &frame.bottom, "frame bounds") ||
            !in.Room(placements, kVectorPlacementWords * 4, "placement count")) {
            return false;
        }
        frame.items.resize(placements);
        for (VectorFrameItem& placement : frame.items) {
            if (!ReadPlacement(in, &placement)) return false;
        }
    }
    return true;
}

// A mask is a length word and that many padded bytes, so it takes at least 4 bytes. With `parts`
// null the codes are still stepped through, so the final offset is the same.
bool ReadMasks(StreamReader& in, uint32_t count, VectorStreamParts* parts) {
    if (!in.Room(count, 4, "mask count")) return false;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t length = 0;
        std::span<const uint8_t> code;
        if (!in.Word(&length, "mask code length") || !in.Bytes(length, &code, "mask code")) return false;
        if (parts != nullptr) parts->maskCode.push_back(code);
    }
    return true;
}

}  // namespace

// Reads into a local VectorData and moves it out at the end, so a failed read leaves *out and
// *consumed as they were. Each of the four pointers may be null. Bytes after the last mask are no
// error; `consumed` tells where reading stopped.
bool VectorStream_Read(std::span<const uint8_t> stream, VectorData* out, VectorStreamParts* parts,
                       std::string* problem, uint64_t* consumed) {
    StreamReader in(stream, problem);
    VectorData data;
    uint32_t head = 0;
    if (!in.Word(&head, "stream header")) return false;
    uint32_t blobLength = head;
    // The first word holds the length of the shared tables and the version flag. The flag has to
    // be masked off before the length is used, and only then does a version word follow; otherwise
    // data.version keeps its initial value.
    if ((head & kVectorVersionFlag) != 0) {
        blobLength = head & ~kVectorVersionFlag;
        if (!in.Word(&data.version, "stream version")) return false;
    }
    std::span<const uint8_t> blob;
    uint32_t maskCount = 0;
    if (parts != nullptr) *parts = VectorStreamParts{};
    if (!in.Bytes(blobLength, &blob, "shared JPEG tables") || !ReadItems(in, data.version, blob, &data, parts) ||
        !ReadTimeline(in, &data.timeline, &maskCount, parts) || !ReadMasks(in, maskCount, parts)) {
        // Drops what the item, timeline and mask readers had already stored, so the caller does
        // not get a half-filled result.
        if (parts != nullptr) *parts = VectorStreamParts{};
        return false;
    }
    if (consumed != nullptr) *consumed = in.Offset();
    if (out != nullptr) *out = std::move(data);
    return true;
}
