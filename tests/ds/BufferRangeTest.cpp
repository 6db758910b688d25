/*
 * Checks buffer operations that work on an offset and a count: copies, extraction, fills, digests,
 * Base64, files and rows of pixels, plus an in-use count. Many tests are tables in which a row
 * builds a new buffer, makes one call and compares the returned value and the whole contents, so a
 * byte written outside the range shows up. Ranges out of bounds are clipped, taken round, grown
 * into or refused according to the buffer's kind and the operation. Results handed out as blocks
 * or texts come from the memory manager and must be freed by the test. The file tests change the
 * save area and the process's current folder, so their fixture has to put both back.
 */
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/MemoryManager.h"
#include "ds/Buffer.h"
#include "core/SaveArea.h"
#include "ds/SurfaceReadback.h"
#include "gtest/gtest.h"
#include "support/CapturingConsole.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies Size() bytes, not UsedSize(), so a comparison covers the length of the buffer as well as
// bytes that no call has touched.
Bytes BytesOf(const IBuffer& buffer) {
    return Bytes(buffer.Data(), buffer.Data() + buffer.Size());
}

// Takes the length from the string, so zero bytes inside it are kept and no terminator is added.
Bytes BytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// Must return void, because a failed ASSERT_LE returns from the function; that return also skips
// the memcpy when the bytes would not fit. It writes straight through Data(), so no write call is
// involved that could move the position the tests later expect to be 0.
void Put(IBuffer& buffer, const Bytes& bytes) {
    ASSERT_LE(bytes.size(), static_cast<size_t>(buffer.Size()));
    std::memcpy(buffer.Data(), bytes.data(), bytes.size());
}

// A buffer of the given kind holding exactly these bytes.
struct FilledBuffer {
    // The size comes from the bytes. Wrap tests depend on this, since the size is what their
    // offsets are taken round. The default alignment of 1 lets elements sit back to back.
    FilledBuffer(const Bytes& bytes, BufferKind kind, int32_t alignment = 1)
        : buffer(static_cast<int32_t>(bytes.size()), kind, alignment) {
        Put(buffer, bytes);
    }
    Buffer_Standard buffer;
};

// Gives neighbouring bytes different values, so an expected result shows which source offset each
// byte came from. Counting(4) is 1 2 3 4. The cast wraps at 256, so longer runs repeat values.
Bytes Counting(int count, uint8_t first = 1) {
    Bytes bytes(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(first + i);
    return bytes;
}

// A value slot that frees whatever text it ends up holding.
struct OutValue {
    // Starts as the real -1, which no digest or Base64 text can equal, so a test can tell a result
    // that was left alone from one that was written.
    OutValue() : value(TaggedValue_Real(-1)) {}
    ~OutValue() { TaggedValue_Release(&value); }
    // The null check matters because Text() builds a std::string from the pointer, which is
    // undefined for null.
    bool IsText() const { return value.Kind() == KIND_STRING && value.str != nullptr; }
    // The placeholder turns a missing text into an ordinary failed comparison.
    std::string Text() const { return IsText() ? std::string(value.str) : std::string("<not a text>"); }
    CTaggedValue value;
};

// ---------------------------------------------------------------------------
// Copies

struct CopyCase {
    const char* name;
    BufferKind destKind;
    int32_t destSize;
    int32_t srcOffset;
    int32_t count;
    int32_t destOffset;
    // The offset just after the last byte written, not the number of bytes copied. A wrap
    // destination takes it round its size: 4 bytes at offset 4 of 6 end at 8, reported as 2.
    int32_t expectedEnd;
    Bytes expectedDest;  // the destination after the copy, starting from zeros
};

// The offsets go in as arguments, so neither buffer's position may move. Both buffers are rebuilt
// for each row because a copy can resize the destination.
TEST(BufferCopyTo, CopiesFromATenByteSourceByDestinationKind) {
    const Bytes source = Counting(10);  // 1..10
    // In the last row, 8 bytes go to offset 1 of a 3-byte wrap buffer. Values 1 to 8 land on
    // offsets 1 2 0 1 2 0 1 2, so 6, 7 and 8 are the last written to offsets 0, 1 and 2. The end
    // is (1 + 8) % 3 = 0.
    const std::vector<CopyCase> cases = {
        {"fixed destination clips at its end", eBuffer_Fixed, 4, 0, 10, 2, 4, {0, 0, 1, 2}},
        {"grow destination grows to fit", eBuffer_Grow, 4, 0, 10, 2, 12, {0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"wrap destination runs round its end", eBuffer_Wrap, 6, 0, 4, 4, 2, {3, 4, 0, 0, 1, 2}},
        {"vbuffer destination behaves as fixed", eBuffer_VBuffer, 4, 0, 10, 2, 4, {0, 0, 1, 2}},
        {"a negative count copies the whole source", eBuffer_Fixed, 12, 0, -1, 1, 11,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0}},
        {"the count is clipped at the source's end", eBuffer_Fixed, 8, 7, 10, 0, 3, {8, 9, 10, 0, 0, 0, 0, 0}},
        {"a negative source offset counts from 0", eBuffer_Fixed, 3, -5, 2, 0, 2, {1, 2, 0}},
        {"a source offset past the end takes the last byte", eBuffer_Fixed, 3, 50, 5, 0, 1, {10, 0, 0}},
        {"a negative destination offset becomes 0", eBuffer_Fixed, 3, 0, 2, -4, 2, {1, 2, 0}},
        {"a grow destination starts at 0 for a negative offset", eBuffer_Grow, 1, 0, 3, -4, 3, {1, 2, 3}},
        {"a count of 0 copies nothing", eBuffer_Fixed, 3, 0, 0, 1, 1, {0, 0, 0}},
        {"a wrap destination offset is taken round the size", eBuffer_Wrap, 6, 0, 2, -1, 1, {2, 0, 0, 0, 0, 1}},
        {"an empty fixed destination grows", eBuffer_Fixed, 0, 2, 3, 1, 4, {0, 3, 4, 5}},
        // Only the last lap round a wrap destination survives.
        {"a copy longer than a wrap destination", eBuffer_Wrap, 3, 0, 8, 1, 0, {6, 7, 8}},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        FilledBuffer src(source, eBuffer_Fixed);
        Buffer_Standard dest(c.destSize, c.destKind, 1);
        EXPECT_EQ(src.buffer.CopyTo(c.srcOffset, c.count, &dest, c.destOffset), c.expectedEnd);
        EXPECT_EQ(BytesOf(dest), c.expectedDest);
        EXPECT_EQ(src.buffer.Position(), 0);
        EXPECT_EQ(dest.Position(), 0);
    }
}

TEST(BufferCopyTo, RefusesDestinationsItCannotReach) {
    FilledBuffer src(Counting(4), eBuffer_Fixed);
    Buffer_Standard fixed(4, eBuffer_Fixed, 1);
    // An offset equal to the size already leaves no room in a fixed buffer. The answer is -1,
    // unlike a count of 0 at a valid offset, which returns that offset.
    EXPECT_EQ(src.buffer.CopyTo(0, 4, &fixed, 4), -1);
    EXPECT_EQ(src.buffer.CopyTo(0, 4, &fixed, 100), -1);
    EXPECT_EQ(BytesOf(fixed), Bytes(4, 0));
    EXPECT_EQ(src.buffer.CopyTo(0, 4, nullptr, 0), -1);

    Buffer_Standard empty(0, eBuffer_Fixed, 1);
    Buffer_Standard dest(4, eBuffer_Fixed, 1);
    // An out-of-range source offset is normally moved to a nearby byte, but an empty source has
    // none, so the copy is refused even though the destination has room.
    EXPECT_EQ(empty.CopyTo(0, 4, &dest, 0), -1);
    EXPECT_EQ(BytesOf(dest), Bytes(4, 0));
}

TEST(BufferCopyTo, AWrapSourceRunsRoundItsEnd) {
    FilledBuffer src(Counting(4), eBuffer_Wrap);  // 1 2 3 4
    Buffer_Standard dest(0, eBuffer_Grow, 1);
    // The count is not clipped at the end of a wrap source. Seven bytes from offset 2 of 4 read
    // offsets 2 3 0 1 2 3 0, and the empty destination grows to hold them.
    EXPECT_EQ(src.buffer.CopyTo(2, 7, &dest, 0), 7);
    EXPECT_EQ(BytesOf(dest), (Bytes{3, 4, 1, 2, 3, 4, 1}));

    // A negative offset is brought into the source.
    Buffer_Standard fixed(3, eBuffer_Fixed, 1);
    // Offset -1 becomes 3 in a 4-byte wrap source, so the copy reads 4 and then goes on at the
    // start. A fixed source would begin at offset 0.
    EXPECT_EQ(src.buffer.CopyTo(-1, 3, &fixed, 0), 3);
    EXPECT_EQ(BytesOf(fixed), (Bytes{4, 1, 2}));
}

TEST(BufferCopyTo, WrapOnBothSides) {
    FilledBuffer src(Counting(3), eBuffer_Wrap);  // 1 2 3
    Buffer_Standard dest(5, eBuffer_Wrap, 1);
    // Source from offset 1 for 7 bytes: 2 3 1 2 3 1 2, written to destination
    // offsets 3 4 0 1 2 3 4; the end offset comes back to 0.
    EXPECT_EQ(src.buffer.CopyTo(1, 7, &dest, 3), 0);
    // Destination offsets 3 and 4 are written twice, first with 2 3 and then with 1 2. The later
    // bytes stay, so the order of writing matters.
    EXPECT_EQ(BytesOf(dest), (Bytes{1, 2, 3, 1, 2}));
}

// Source and destination are the same memory here and the ranges overlap. Growing may also move
// the storage, so a source pointer taken before the resize could no longer be used after it.
TEST(BufferCopyTo, CopyingWithinOneGrowBufferSurvivesItsResize) {
    FilledBuffer grow(Counting(4), eBuffer_Grow);
    // Four bytes at offset 2 need 6, so the buffer grows from 4. Copying forward byte by byte
    // without keeping the source would read bytes already overwritten and give 1 2 1 2 1 2.
    EXPECT_EQ(grow.buffer.CopyTo(0, 4, &grow.buffer, 2), 6);
    EXPECT_EQ(BytesOf(grow.buffer), (Bytes{1, 2, 1, 2, 3, 4}));

    FilledBuffer wrap(Counting(4), eBuffer_Wrap);
    // No resize here, but the overlap remains: 1 2 3 go to offsets 1 to 3 and 4 goes round to
    // offset 0. A plain forward copy would spread the first 1 over the whole buffer.
    EXPECT_EQ(wrap.buffer.CopyTo(0, 4, &wrap.buffer, 1), 1);
    EXPECT_EQ(BytesOf(wrap.buffer), (Bytes{4, 1, 2, 3}));
}

TEST(BufferCopyMemoryIn, RaisesTheUsedSizeOfTheDestination) {
    const Bytes source = Counting(5);
    Buffer_Standard grow;  // empty grow buffer: used size 0
    // The count of -1 takes all 5 source bytes. Placed at offset 3 they end at 8, which becomes
    // the size and the used size alike.
    EXPECT_EQ(grow.CopyIn(source.data(), 5, 0, -1, 3), 8);
    EXPECT_EQ(grow.Size(), 8);
    EXPECT_EQ(grow.UsedSize(), 8);

    // Resize sets the size and leaves the used size at 0. The copy of 2 bytes at offset 4 then
    // raises the used size to 6 while the size stays 10.
    Buffer_Standard plain;
    plain.Resize(10);
    ASSERT_EQ(plain.UsedSize(), 0);
    EXPECT_EQ(Buffer_CopyMemoryIn(&plain, source.data(), 5, 0, 2, 4, false, false, false), 6);
    EXPECT_EQ(plain.UsedSize(), 6);
    EXPECT_EQ(plain.Size(), 10);

    // A copy that ran round the end of a wrap destination has touched its last byte.
    Buffer_Standard wrap(0, eBuffer_Wrap, 1);
    wrap.Resize(6);
    ASSERT_EQ(wrap.UsedSize(), 0);
    // Four bytes from offset 4 land on offsets 4 5 0 1. The returned end is 2 but the used size is
    // 6, so the used size cannot be taken from the returned offset after a wrap.
    EXPECT_EQ(Buffer_CopyMemoryIn(&wrap, source.data(), 5, 0, 4, 4, false, true, false), 2);
    EXPECT_EQ(wrap.UsedSize(), 6);
}

// A missing destination, a missing source and a source of length 0 each give -1, and the
// destination keeps its zeros.
TEST(BufferCopyMemoryIn, RefusesMissingOrEmptySources) {
    const Bytes source = Counting(4);
    Buffer_Standard dest(4, eBuffer_Fixed, 1);
    EXPECT_EQ(Buffer_CopyMemoryIn(nullptr, source.data(), 4, 0, 4, 0, false, false, false), -1);
    EXPECT_EQ(Buffer_CopyMemoryIn(&dest, nullptr, 4, 0, 4, 0, false, false, false), -1);
    EXPECT_EQ(Buffer_CopyMemoryIn(&dest, source.data(), 0, 0, 4, 0, true, false, false), -1);
    EXPECT_EQ(BytesOf(dest), Bytes(4, 0));
}

TEST(BufferCopyMemory, CopiesBetweenPlainBlocks) {
    const Bytes source = Counting(6);
    Bytes dest(4, 0);
    // Plain blocks cannot grow: 6 bytes are asked for, 3 fit after offset 1, and the end offset is
    // 4.
    EXPECT_EQ(Buffer_CopyMemory(dest.data(), 4, source.data(), 6, 0, 6, 1, false, false), 4);
    EXPECT_EQ(dest, (Bytes{0, 1, 2, 3}));

    dest.assign(4, 0);
    // Both sides run round. Destination offset 3 is written twice, first with 5 and then with 3,
    // and the end is (3 + 5) % 4 = 0.
    EXPECT_EQ(Buffer_CopyMemory(dest.data(), 4, source.data(), 6, 4, 5, 3, true, true), 0);
    // Source 5 6 1 2 3 into destination offsets 3 0 1 2 3.
    EXPECT_EQ(dest, (Bytes{6, 1, 2, 3}));

    // A destination of length 0 and a start offset equal to the length are both refused when the
    // destination does not wrap.
    EXPECT_EQ(Buffer_CopyMemory(dest.data(), 0, source.data(), 6, 0, 1, 0, false, false), -1);
    EXPECT_EQ(Buffer_CopyMemory(dest.data(), 4, source.data(), 6, 0, 1, 4, false, false), -1);
}

TEST(BufferExtract, CopiesAClampedRange) {
    FilledBuffer src(Counting(6), eBuffer_Fixed);
    struct Case {
        int32_t offset;
        int32_t count;
        Bytes expected;
    };
    // A negative count means up to the end of the buffer from the offset, so offset 3 with -7
    // gives 4 5 6. Offset 99 moves to the last byte, and -3 to the first.
    const std::vector<Case> cases = {
        {0, -1, Counting(6)},   {2, 3, {3, 4, 5}}, {4, 10, {5, 6}}, {-3, 2, {1, 2}},
        {99, 5, {6}},           {2, 0, {}},        {3, -7, {4, 5, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + ", " + std::to_string(c.count));
        uint8_t* data = nullptr;
        int32_t size = -1;
        src.buffer.Extract(&data, &size, c.offset, c.count);
        // A block comes back even when the range has no bytes, as in the row with a count of 0.
        // The test owns it and has to free it through the memory manager.
        ASSERT_NE(data, nullptr);
        EXPECT_TRUE(MemoryManager_IsManaged(data));
        EXPECT_EQ(Bytes(data, data + size), c.expected);
        MemoryManager_FreeBlock(data);
    }

    Buffer_Standard empty;
    uint8_t* data = nullptr;
    // Starting at -1 separates a size of 0 that was stored from one that was not stored at all.
    int32_t size = -1;
    empty.Extract(&data, &size, 0, -1);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(size, 0);
    MemoryManager_FreeBlock(data);
}

// ---------------------------------------------------------------------------
// Fill

struct FillCase {
    const char* name;
    BufferKind kind;
    int32_t size;
    // Elements start at multiples of this, measured from the start of the buffer rather than from
    // the fill offset.
    int32_t alignment;
    int32_t offset;
    int32_t count;
    int32_t type;
    // A double for every numeric type; Fill converts it to the element type. For the bool row 0.7
    // becomes 1.
    double value;
    // -1 places elements by the buffer's alignment. A positive stride is the exact distance
    // between element starts, counted from the fill offset, and the alignment is then ignored.
    int32_t stride;
    // When set, bytes of the range that hold no element are zeroed, including a tail too short for
    // another element. Otherwise they keep their old value.
    bool zeroGaps;
    Bytes expected;  // the buffer starts filled with 0xEE
};

// Differs from zero and from the values filled below, so an untouched byte cannot be mistaken for
// a zeroed gap or an element.
constexpr uint8_t E = 0xEE;

TEST(BufferFill, FillsElementsAndGaps) {
    // Elements appear with their lowest byte first, so 0x0201 is 1 2. With alignment 4 and offset
    // 1, bytes 1 to 3 are a gap, the u16 sits at 4 and 5, and the next start, 8, is outside, so 6
    // and 7 are a gap too. In a 6-byte wrap buffer filled from offset 4, the second element goes
    // to offset 0: alignment starts afresh there and does not carry on from 8, which would be
    // offset 2.
    const std::vector<FillCase> cases = {
        {"u32 over 6 bytes, alignment 1: one element and a zeroed tail", eBuffer_Fixed, 6, 1, 0, 6, eType_U32,
         0x04030201, -1, true, {1, 2, 3, 4, 0, 0}},
        {"u8 over 8 bytes, alignment 4", eBuffer_Fixed, 8, 4, 0, 8, eType_U8, 7, -1, true, {7, 0, 0, 0, 7, 0, 0, 0}},
        {"gaps left alone without zero gaps", eBuffer_Fixed, 8, 4, 0, 8, eType_U8, 7, -1, false,
         {7, E, E, E, 7, E, E, E}},
        {"an unaligned start is a gap up to the next aligned offset", eBuffer_Fixed, 8, 4, 1, 7, eType_U16, 0x0201, -1,
         true, {E, 0, 0, 0, 1, 2, 0, 0}},
        {"u16 with alignment 1 repeats back to back", eBuffer_Fixed, 7, 1, 1, 5, eType_U16, 0x0201, -1, true,
         {E, 1, 2, 1, 2, 0, E}},
        {"a negative count fills the whole size", eBuffer_Fixed, 4, 1, 0, -1, eType_U8, 9, -1, true, {9, 9, 9, 9}},
        {"the count is clipped at the end", eBuffer_Fixed, 4, 1, 2, 100, eType_U8, 9, -1, true, {E, E, 9, 9}},
        {"an offset past the end fills nothing", eBuffer_Fixed, 4, 1, 4, 2, eType_U8, 9, -1, true, {E, E, E, E}},
        {"a negative offset fills nothing", eBuffer_Fixed, 4, 1, -1, 2, eType_U8, 9, -1, true, {E, E, E, E}},
        {"stride 3 with 2-byte elements", eBuffer_Fixed, 8, 4, 0, 8, eType_U16, 0x0201, 3, true,
         {1, 2, 0, 1, 2, 0, 1, 2}},
        {"a stride narrower than the element cuts it", eBuffer_Fixed, 6, 1, 0, 6, eType_U32, 0x04030201, 2, true,
         {1, 2, 1, 2, 1, 2}},
        {"stride mode ignores the alignment of the start", eBuffer_Fixed, 7, 4, 1, 6, eType_U8, 5, 2, true,
         {E, 5, 0, 5, 0, 5, 0}},
        {"stride mode: too little room for the last element", eBuffer_Fixed, 4, 1, 0, 4, eType_U16, 0x0201, 3, true,
         {1, 2, 0, 0}},
        {"wrap buffers fill round the end", eBuffer_Wrap, 6, 1, 4, 4, eType_U8, 3, -1, true, {3, 3, E, E, 3, 3}},
        {"wrap buffers take a negative offset round", eBuffer_Wrap, 4, 1, -1, 2, eType_U8, 3, -1, true, {3, E, E, 3}},
        {"wrap buffers: offset 0 is aligned after the end", eBuffer_Wrap, 6, 4, 4, 6, eType_U8, 3, -1, true,
         {3, 0, 0, 0, 3, 0}},
        {"a wrap element may cross the end", eBuffer_Wrap, 6, 2, 4, 4, eType_U32, 0x04030201, -1, true,
         {3, 4, E, E, 1, 2}},
        {"bool", eBuffer_Fixed, 3, 1, 0, 3, eType_Bool, 0.7, -1, true, {1, 1, 1}},
        {"16-bit floats fill nothing", eBuffer_Fixed, 4, 1, 0, 4, eType_F16, 1, -1, true, {E, E, E, E}},
        {"unsigned 64-bit fills nothing", eBuffer_Fixed, 8, 1, 0, 8, eType_U64, 1, -1, true, Bytes(8, E)},
        {"an unknown type fills nothing", eBuffer_Fixed, 4, 1, 0, 4, 99, 1, -1, true, {E, E, E, E}},
    };
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.name);
        FilledBuffer filled(Bytes(static_cast<size_t>(c.size), E), c.kind, c.alignment);
        filled.buffer.Fill(c.offset, c.count, c.type, &c.value, c.stride, c.zeroGaps);
        EXPECT_EQ(BytesOf(filled.buffer), c.expected);
        EXPECT_EQ(filled.buffer.Position(), 0);
    }
}

TEST(BufferFill, StringsAndTextsRepeatTheirBytes) {
    const char* text = "ab";
    FilledBuffer strings(Bytes(8, E), eBuffer_Fixed);
    // Fill takes the address of the value, so for text this is a pointer to the char pointer. A
    // string repeats with its terminator: two units of 3 bytes fill 6 of the 8, and the last 2 are
    // a zeroed gap.
    strings.buffer.Fill(0, 8, eType_String, &text, -1, true);
    EXPECT_EQ(BytesOf(strings.buffer), (Bytes{'a', 'b', 0, 'a', 'b', 0, 0, 0}));

    FilledBuffer texts(Bytes(5, E), eBuffer_Fixed);
    // A text repeats without a terminator, so the unit is 2 bytes: two fit in 5 and the odd byte
    // is zeroed.
    texts.buffer.Fill(0, 5, eType_Text, &text, -1, true);
    EXPECT_EQ(BytesOf(texts.buffer), (Bytes{'a', 'b', 'a', 'b', 0}));

    // An empty text has no bytes to repeat: the whole range is a gap.
    const char* empty = "";
    FilledBuffer gaps(Bytes(3, E), eBuffer_Fixed);
    gaps.buffer.Fill(0, 3, eType_Text, &empty, -1, true);
    EXPECT_EQ(BytesOf(gaps.buffer), (Bytes{0, 0, 0}));
}

TEST(BufferFill, RaisesTheUsedSizeToTheFurthestByteTouched) {
    double value = 1;
    Buffer_Standard buffer;
    buffer.Resize(10);
    ASSERT_EQ(buffer.UsedSize(), 0);
    // Three bytes from offset 2 end at 5. The used size follows the furthest byte written, not the
    // number of bytes.
    buffer.Fill(2, 3, eType_U8, &value, -1, true);
    EXPECT_EQ(buffer.UsedSize(), 5);

    // Without zero gaps a trailing gap is not touched.
    Buffer_Standard aligned(0, eBuffer_Fixed, 4);
    aligned.Resize(12);
    // Elements go to offsets 0 and 4. Bytes 5 and 6 are in the range but are left alone, so the
    // used size is 5 and not 7.
    aligned.Fill(0, 7, eType_U8, &value, -1, false);
    EXPECT_EQ(aligned.UsedSize(), 5);

    Buffer_Standard wrap(0, eBuffer_Wrap, 1);
    wrap.Resize(6);
    // The fill covers offsets 4, 5 and 0. It has passed the last byte, so the used size is the
    // full 6 although the range ends at offset 1.
    wrap.Fill(4, 3, eType_U8, &value, -1, true);
    EXPECT_EQ(wrap.UsedSize(), 6);
    EXPECT_EQ(BytesOf(wrap), (Bytes{1, 0, 0, 0, 1, 1}));

    Buffer_Standard empty;
    // The buffer is of the grow kind, yet a fill only works inside the present size and does not
    // enlarge it.
    empty.Fill(0, 4, eType_U8, &value, -1, true);
    EXPECT_EQ(empty.Size(), 0);
}

// ---------------------------------------------------------------------------
// Digests (published vectors: RFC 1321 for MD5, FIPS 180-1 / RFC 3174 for SHA-1)

struct DigestCase {
    const char* name;
    std::string contents;
    BufferKind kind;
    int32_t offset;
    int32_t count;
    const char* md5;
    const char* sha1;  // null when no published value covers the range
};

// Each range is chosen so that the bytes it selects spell a message with a known digest. From
// offset 6, 14 bytes of "digestmessage " read "message " and then go round to "digest". Offset -2
// in "cab" becomes 1 and reads "abc".
TEST(BufferDigests, MatchPublishedVectorsOverRanges) {
    const std::string digits = "1234567890";
    const std::vector<DigestCase> cases = {
        {"the whole buffer", "abc", eBuffer_Fixed, 0, -1, "900150983cd24fb0d6963f7d28e17f72",
         "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"a range inside", "xxabcyy", eBuffer_Fixed, 2, 3, "900150983cd24fb0d6963f7d28e17f72",
         "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"a count of 0 digests no bytes", "abc", eBuffer_Fixed, 1, 0, "d41d8cd98f00b204e9800998ecf8427e",
         "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"the count is clipped at the end", "zzmessage digest", eBuffer_Fixed, 2, 1000,
         "f96b697d7cb7938d525a2f31aaf161d0", nullptr},
        {"a negative offset counts from 0", "abc", eBuffer_Grow, -10, 3, "900150983cd24fb0d6963f7d28e17f72",
         "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"an offset past the end takes the last byte", "xa", eBuffer_Fixed, 5, 10,
         "0cc175b9c0f1b6a831c399e269772661", "86f7e437faa5a7fce15d1ddcb9eaeaea377667b8"},
        {"a wrap buffer runs round its end once", "digestmessage ", eBuffer_Wrap, 6, 14,
         "f96b697d7cb7938d525a2f31aaf161d0", nullptr},
        {"a wrap buffer runs round its end eight times", digits, eBuffer_Wrap, 0, 80,
         "57edf4a22be3c955ac49da2e2107b67a", nullptr},
        {"a wrap buffer takes a negative offset round", "cab", eBuffer_Wrap, -2, 3,
         "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"the quick brown fox", "The quick brown fox jumps over the lazy dog", eBuffer_Fixed, 0, -1,
         "9e107d9d372bb6826bd81d3542a419d6", "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12"},
        {"FIPS 180-1 two-block message", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", eBuffer_Fixed, 0,
         -1, "8215ef0796a20bcaaae116d3876c664a", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"a million 'a' round a wrap buffer", std::string(1000, 'a'), eBuffer_Wrap, 0, 1000000,
         "7707d6ae4e027c70eea2a935c2296f21", "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    for (const DigestCase& c : cases) {
        SCOPED_TRACE(c.name);
        FilledBuffer filled(BytesOf(c.contents), c.kind);
        OutValue md5;
        filled.buffer.Md5(&md5.value, c.offset, c.count);
        EXPECT_EQ(md5.Text(), c.md5);
        if (c.sha1 != nullptr) {
            OutValue sha1;
            filled.buffer.Sha1(&sha1.value, c.offset, c.count);
            EXPECT_EQ(sha1.Text(), c.sha1);
        }
        EXPECT_EQ(filled.buffer.Position(), 0);
    }
}

// An empty buffer gives no result at all. This differs from a count of 0 on a buffer with
// contents, which gives the digest of no bytes.
TEST(BufferDigests, AnEmptyBufferLeavesTheResultAlone) {
    Buffer_Standard empty;
    OutValue md5;
    empty.Md5(&md5.value, 0, 0);
    EXPECT_EQ(md5.value.Kind(), KIND_REAL);
    EXPECT_EQ(md5.value.real, -1);
    OutValue sha1;
    empty.Sha1(&sha1.value, 0, -1);
    EXPECT_EQ(sha1.value.Kind(), KIND_REAL);
    EXPECT_EQ(sha1.value.real, -1);
}

// One slot is used for three texts in turn. Each digest must replace the text before it with one
// the memory manager owns, since the slot releases it at the end.
TEST(BufferDigests, ReplaceATextTheResultHeld) {
    FilledBuffer filled(BytesOf("abc"), eBuffer_Fixed);
    OutValue out;
    TaggedValue_SetString(&out.value, "previous text");
    filled.buffer.Md5(&out.value, 0, -1);
    EXPECT_EQ(out.Text(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_TRUE(MemoryManager_IsManaged(out.value.str));
    filled.buffer.Sha1(&out.value, 0, -1);
    EXPECT_EQ(out.Text(), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// ---------------------------------------------------------------------------
// Base64 (RFC 4648 test vectors)

TEST(BufferBase64, EncodesRanges) {
    struct Case {
        std::string contents;
        int32_t offset;
        int32_t count;
        const char* expected;
    };
    // Three bytes become 4 characters, and a last group of 1 or 2 bytes is padded with "=" to 4.
    // Five bytes therefore give "Zm9v" and "YmE=". A count of 0 still writes a text, an empty one.
    const std::vector<Case> cases = {
        {"foobar", 0, -1, "Zm9vYmFy"}, {"foobar", 0, 5, "Zm9vYmE="}, {"foobar", 0, 4, "Zm9vYg=="},
        {"foobar", 0, 3, "Zm9v"},      {"foobar", 0, 2, "Zm8="},     {"foobar", 0, 1, "Zg=="},
        {"foobar", 0, 0, ""},          {"xxfoobaryy", 2, 6, "Zm9vYmFy"}, {"foobar", -4, 2, "Zm8="},
        {"foobar", 3, 100, "YmFy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.contents + " " + std::to_string(c.offset) + " " + std::to_string(c.count));
        FilledBuffer filled(BytesOf(c.contents), eBuffer_Fixed);
        OutValue out;
        filled.buffer.Base64Encode(&out.value, c.offset, c.count);
        EXPECT_EQ(out.Text(), c.expected);
    }

    Buffer_Standard empty;
    OutValue out;
    // With no contents the slot is left as it was, so the caller sees the old value and not an
    // empty text.
    empty.Base64Encode(&out.value, 0, -1);
    EXPECT_EQ(out.value.Kind(), KIND_REAL);
    EXPECT_EQ(out.value.real, -1);
}

TEST(BufferBase64, DecodesTheWholeBlockIntoAnEmptyGrowBuffer) {
    Buffer_Standard buffer;  // empty, grow
    ASSERT_TRUE(buffer.Base64Decode("Zm9vYmFy", 0, -1));
    // 8 characters make a block of 3 * 8 / 4 + 4 = 10 bytes: the data, then zeros.
    EXPECT_EQ(BytesOf(buffer), (Bytes{'f', 'o', 'o', 'b', 'a', 'r', 0, 0, 0, 0}));
    // The used size counts the whole block with its trailing zeros, not just the 6 decoded bytes.
    EXPECT_EQ(buffer.UsedSize(), 10);

    // Decoding stops at the first character outside the alphabet.
    Buffer_Standard stopped;
    // The block is sized from the full text before decoding: 3 * 9 / 4 + 4 is 10 in whole numbers,
    // although the space lets only "foo" through.
    ASSERT_TRUE(stopped.Base64Decode("Zm9v YmFy", 0, -1));
    EXPECT_EQ(BytesOf(stopped), (Bytes{'f', 'o', 'o', 0, 0, 0, 0, 0, 0, 0}));

    Buffer_Standard padded;
    // Four characters give a block of 3 + 4 = 7 bytes, and the padding ends the data after 2 of
    // them.
    ASSERT_TRUE(padded.Base64Decode("Zm8=", 0, -1));
    EXPECT_EQ(BytesOf(padded), (Bytes{'f', 'o', 0, 0, 0, 0, 0}));
}

TEST(BufferBase64, DecodesIntoARangeByKind) {
    FilledBuffer fixed(Bytes(8, E), eBuffer_Fixed);
    // A count limits how much of the decoded block is copied, so the trailing zeros do not reach
    // the bytes after the range.
    ASSERT_TRUE(fixed.buffer.Base64Decode("Zm9vYmFy", 2, 3));
    EXPECT_EQ(BytesOf(fixed.buffer), (Bytes{E, E, 'f', 'o', 'o', E, E, E}));

    // The whole block is clipped at the end of a fixed buffer.
    FilledBuffer clipped(Bytes(4, E), eBuffer_Fixed);
    ASSERT_TRUE(clipped.buffer.Base64Decode("Zm9vYmFy", 1, -1));
    EXPECT_EQ(BytesOf(clipped.buffer), (Bytes{E, 'f', 'o', 'o'}));

    FilledBuffer wrap(Bytes(4, E), eBuffer_Wrap);
    // The first 4 decoded bytes go to offsets 2 3 0 1, which leaves "ob" in front of "fo".
    ASSERT_TRUE(wrap.buffer.Base64Decode("Zm9vYmFy", 2, 4));
    EXPECT_EQ(BytesOf(wrap.buffer), (Bytes{'o', 'b', 'f', 'o'}));

    FilledBuffer untouched(Bytes(4, E), eBuffer_Fixed);
    EXPECT_FALSE(untouched.buffer.Base64Decode(nullptr, 0, -1));
    EXPECT_EQ(BytesOf(untouched.buffer), Bytes(4, E));
}

// 256 bytes are 85 groups of 3 and one byte over, so the text has 344 characters and ends in
// padding.
TEST(BufferBase64, EncodeThenDecodeRoundTripsEveryByteValue) {
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    FilledBuffer source(all, eBuffer_Fixed);
    OutValue text;
    source.buffer.Base64Encode(&text.value, 0, -1);
    ASSERT_TRUE(text.IsText());

    // The decoded block is 3 * 344 / 4 + 4 = 262 bytes. The fixed size of 256 clips the extra
    // zeros; a grow buffer would keep them and the comparison would fail.
    Buffer_Standard decoded(256, eBuffer_Fixed, 1);
    ASSERT_TRUE(decoded.Base64Decode(text.value.str, 0, -1));
    EXPECT_EQ(BytesOf(decoded), all);
}

// ---------------------------------------------------------------------------
// Files: a temporary save area and a temporary current folder

class BufferFilesTest : public ::testing::Test {
protected:
    // Keep this order: both folders must exist and the old current folder must be saved before
    // chdir. If an ASSERT fails here, GoogleTest skips the test body but still runs TearDown,
    // which therefore checks what was set.
    void SetUp() override {
        m_root = MakeTempFolder();
        ASSERT_FALSE(m_root.empty());
        m_saveArea = m_root + "/save/";
        m_gameFolder = m_root + "/game";
        std::filesystem::create_directories(m_saveArea);
        std::filesystem::create_directories(m_gameFolder);
        char previous[4096];
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        m_previousFolder = previous;
        ASSERT_EQ(chdir(m_gameFolder.c_str()), 0);
        SaveArea_UseFolder(m_saveArea);
    }
    // Leaves the temporary folder before deleting it, because the current folder belongs to the
    // whole process and later tests would otherwise start in one that is gone.
    void TearDown() override {
        SaveArea_Reset();
        if (!m_previousFolder.empty()) {
            EXPECT_EQ(chdir(m_previousFolder.c_str()), 0);
        }
        // The error_code overload reports a failed removal without throwing, so a leftover folder
        // does not fail the test.
        std::error_code ignored;
        if (!m_root.empty()) std::filesystem::remove_all(m_root, ignored);
    }

    static std::string MakeTempFolder() {
        // mkdtemp writes the chosen name over the X characters, so it needs this writable string.
        // An empty result tells SetUp that no folder was made.
        std::string pattern = (std::filesystem::temp_directory_path() / "buffer-files-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) return std::string();
        // The current folder is compared as the system reports it: no symbolic links.
        return std::filesystem::canonical(pattern).string();
    }
    // Creates missing parent folders, so tests can name nested files directly. It returns void
    // because it uses ASSERT_TRUE.
    static void WriteFile(const std::string& path, const Bytes& bytes) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << path;
    }
    // A function with a return value cannot use ASSERT, so a file that does not open records a
    // failure and reads as no bytes. The stream buffer iterators keep zeros and white space.
    static Bytes ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        EXPECT_TRUE(in.good()) << path;
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // Parent of the save area and the game folder. A file placed directly in it lies outside both,
    // which the refusal tests use.
    std::string m_root;
    std::string m_saveArea;    // ends in '/'
    std::string m_gameFolder;  // the current folder during the test
    // Stays empty until getcwd has succeeded, so TearDown does not try to return to an unknown
    // folder.
    std::string m_previousFolder;
};

TEST_F(BufferFilesTest, SaveWritesTheRangeAsRawBytesIntoTheSaveArea) {
    FilledBuffer filled(Counting(8), eBuffer_Fixed);
    ASSERT_TRUE(filled.buffer.Save("whole.bin", 0, -1));
    EXPECT_EQ(ReadFile(m_saveArea + "whole.bin"), Counting(8));

    ASSERT_TRUE(filled.buffer.Save("part.bin", 2, 3));
    EXPECT_EQ(ReadFile(m_saveArea + "part.bin"), (Bytes{3, 4, 5}));

    // Only 2 bytes remain after offset 6 of 8, so the count of 100 is cut to them.
    ASSERT_TRUE(filled.buffer.Save("clipped.bin", 6, 100));
    EXPECT_EQ(ReadFile(m_saveArea + "clipped.bin"), (Bytes{7, 8}));

    // Saving again replaces the file.
    ASSERT_TRUE(filled.buffer.Save("whole.bin", 0, 1));
    EXPECT_EQ(ReadFile(m_saveArea + "whole.bin"), (Bytes{1}));

    // A relative name goes to the save area although the current folder is the game folder.
    EXPECT_FALSE(std::filesystem::exists(m_gameFolder + "/whole.bin"));
    EXPECT_EQ(filled.buffer.Position(), 0);
}

TEST_F(BufferFilesTest, SaveCreatesTheFoldersOfTheName) {
    FilledBuffer filled(Counting(3), eBuffer_Grow);
    // A backslash separates folders just as a slash does, and the folder "levels" / "one" is made
    // by the save itself.
    ASSERT_TRUE(filled.buffer.Save("levels\\one/map.bin", 0, -1));
    EXPECT_EQ(ReadFile(m_saveArea + "levels/one/map.bin"), Counting(3));

    // A full path inside the current folder also lands in the save area.
    ASSERT_TRUE(filled.buffer.Save((m_gameFolder + "/inside.bin").c_str(), 0, -1));
    // The current folder's part of the path is replaced by the save area, and the rest of the name
    // is kept.
    EXPECT_EQ(ReadFile(m_saveArea + "inside.bin"), Counting(3));
    EXPECT_FALSE(std::filesystem::exists(m_gameFolder + "/inside.bin"));

    // A full path already in the save area stays where it is.
    ASSERT_TRUE(filled.buffer.Save((m_saveArea + "direct.bin").c_str(), 1, 1));
    EXPECT_EQ(ReadFile(m_saveArea + "direct.bin"), (Bytes{2}));
}

TEST_F(BufferFilesTest, SaveRefusesNamesThatLeaveTheSaveArea) {
    CapturingConsole console(g_NormalConsole);
    FilledBuffer filled(Counting(3), eBuffer_Fixed);
    // Both names would resolve to escaped.bin directly under m_root. The second enters "a" first
    // and then climbs twice, so looking only at the start of a name would miss it.
    EXPECT_FALSE(filled.buffer.Save("../escaped.bin", 0, -1));
    EXPECT_FALSE(filled.buffer.Save("a\\..\\..\\escaped.bin", 0, -1));
    EXPECT_FALSE(std::filesystem::exists(m_root + "/escaped.bin"));
    EXPECT_NE(console.text.find("Error! not allowing save with filename"), std::string::npos) << console.text;

    // A full path that lies in neither the current folder nor the save area is refused, and the
    // message quotes the name as given.
    const std::string outside = m_root + "/outside.bin";
    EXPECT_FALSE(filled.buffer.Save(outside.c_str(), 0, -1));
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_NE(console.text.find("Error! not allowing save with filename '" + outside + "'"), std::string::npos)
        << console.text;

    EXPECT_FALSE(filled.buffer.Save(nullptr, 0, -1));
    EXPECT_FALSE(filled.buffer.Save("", 0, -1));
}

TEST_F(BufferFilesTest, SaveFailsWithoutASaveArea) {
    CapturingConsole console(g_NormalConsole);
    // The save must fail here and not fall back to the current folder. TearDown resets the save
    // area for later tests.
    SaveArea_UseFolder("");
    FilledBuffer filled(Counting(3), eBuffer_Fixed);
    EXPECT_FALSE(filled.buffer.Save("nowhere.bin", 0, -1));
    EXPECT_FALSE(std::filesystem::exists(m_gameFolder + "/nowhere.bin"));
}

TEST_F(BufferFilesTest, SaveReportsAFileThatCannotBeWritten) {
    // A folder cannot be opened for writing whatever the user's permissions, so this failure can
    // be relied on.
    std::filesystem::create_directories(m_saveArea + "taken.bin");  // a folder where the file would go
    FilledBuffer filled(Counting(3), eBuffer_Fixed);
    EXPECT_FALSE(filled.buffer.Save("taken.bin", 0, -1));
}

TEST_F(BufferFilesTest, SavedFilesLoadBack) {
    Bytes all(300);
    // Steps of 7 modulo 256 go through all 256 values before repeating, so a save or load that
    // changed line ends or stopped at a zero byte would show.
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(i * 7);
    FilledBuffer source(all, eBuffer_Fixed);
    ASSERT_TRUE(source.buffer.Save("round.bin", 0, -1));

    Buffer_Standard loaded;  // empty grow buffer, as buffer_load makes
    ASSERT_TRUE(loaded.Load("round.bin", 0, -1, 0));
    EXPECT_EQ(BytesOf(loaded), all);
    EXPECT_EQ(loaded.UsedSize(), 300);
    EXPECT_EQ(loaded.Position(), 0);
}

TEST_F(BufferFilesTest, LoadCopiesTheRequestedPartByKind) {
    WriteFile(m_saveArea + "data.bin", Counting(6));  // 1..6
    struct Case {
        const char* name;
        BufferKind kind;
        int32_t size;
        int32_t srcOffset;
        int32_t count;
        int32_t dstOffset;
        Bytes expected;
    };
    // In the wrap row, 3 bytes from offset 3 of 4 land on offsets 3 0 1, leaving offset 2
    // untouched. In the grow row, 5 bytes of the file placed at offset 1 enlarge the buffer from 2
    // to 6.
    const std::vector<Case> cases = {
        {"part into a fixed buffer", eBuffer_Fixed, 5, 2, 2, 1, {E, 3, 4, E, E}},
        {"clipped at a fixed buffer's end", eBuffer_Fixed, 4, 0, -1, 2, {E, E, 1, 2}},
        {"a grow buffer grows", eBuffer_Grow, 2, 1, -1, 1, {E, 2, 3, 4, 5, 6}},
        {"a wrap buffer runs round", eBuffer_Wrap, 4, 0, 3, 3, {2, 3, E, 1}},
        {"the count is clipped at the file's end", eBuffer_Fixed, 4, 4, 10, 0, {5, 6, E, E}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilledBuffer filled(Bytes(static_cast<size_t>(c.size), E), c.kind);
        ASSERT_TRUE(filled.buffer.Load("data.bin", c.srcOffset, c.count, c.dstOffset));
        EXPECT_EQ(BytesOf(filled.buffer), c.expected);
    }
}

TEST_F(BufferFilesTest, LoadPrefersTheSaveAreaThenTheGameFolder) {
    WriteFile(m_gameFolder + "/both.bin", {1, 1});
    WriteFile(m_saveArea + "both.bin", {2, 2});
    WriteFile(m_gameFolder + "/sub/game-only.bin", {3});

    Buffer_Standard both;
    ASSERT_TRUE(both.Load("both.bin", 0, -1, 0));
    EXPECT_EQ(BytesOf(both), (Bytes{2, 2}));

    Buffer_Standard gameOnly;
    ASSERT_TRUE(gameOnly.Load("sub\\game-only.bin", 0, -1, 0));
    EXPECT_EQ(BytesOf(gameOnly), (Bytes{3}));

    // With the save area's copy gone, the same name must now reach the game folder's file.
    std::filesystem::remove(m_saveArea + "both.bin");
    Buffer_Standard fallback;
    ASSERT_TRUE(fallback.Load("both.bin", 0, -1, 0));
    EXPECT_EQ(BytesOf(fallback), (Bytes{1, 1}));
}

TEST_F(BufferFilesTest, LoadFailuresLeaveTheBufferUnchanged) {
    CapturingConsole console(g_NormalConsole);
    // The file really exists, so a refusal of "../secret.bin" cannot be put down to a missing
    // file.
    WriteFile(m_root + "/secret.bin", {9, 9});
    // A file under a folder literally named "https:" in the current folder:
    // web addresses are refused before any file is looked at.
    WriteFile(m_gameFolder + "/https:/example.com/data.bin", {8});
    // Repeated slashes in a path count as one, so the web addresses below would reach these files
    // if they were tried as paths.
    WriteFile(m_gameFolder + "/http:/example.com/data.bin", {8});

    const std::vector<const char*> names = {
        "missing.bin", "../secret.bin", "https://example.com/data.bin", "http://example.com/data.bin", "", nullptr,
    };
    for (const char* name : names) {
        SCOPED_TRACE(name != nullptr ? name : "(null)");
        // A grow buffer would accept bytes of any length, so a load that went through would change
        // its contents.
        FilledBuffer filled(Bytes{E, E}, eBuffer_Grow);
        EXPECT_FALSE(filled.buffer.Load(name, 0, -1, 0));
        EXPECT_EQ(BytesOf(filled.buffer), (Bytes{E, E}));
    }
}

TEST_F(BufferFilesTest, AnEmptyFileLoadsAndChangesNothing) {
    WriteFile(m_saveArea + "empty.bin", {});
    FilledBuffer filled(Bytes{E, E}, eBuffer_Fixed);
    EXPECT_TRUE(filled.buffer.Load("empty.bin", 0, -1, 0));
    EXPECT_EQ(BytesOf(filled.buffer), (Bytes{E, E}));

    int32_t size = -1;
    // An empty file still gives a block, with size 0, so null is left to mean failure. The block
    // has to be freed like any other.
    uint8_t* block = Buffer_ReadFile("empty.bin", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 0);
    MemoryManager_FreeBlock(block);
}

TEST_F(BufferFilesTest, WriteFileAndReadFileRoundTrip) {
    // Zeros inside the data and a 0xFF byte check that the length decides where the file ends, not
    // a byte value.
    const Bytes bytes = {0, 1, 0xFF, 0, 7};
    ASSERT_TRUE(Buffer_WriteFile("folder/raw.bin", bytes.data(), 5));
    EXPECT_EQ(ReadFile(m_saveArea + "folder/raw.bin"), bytes);

    int32_t size = -1;
    uint8_t* block = Buffer_ReadFile("folder/raw.bin", &size);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(MemoryManager_IsManaged(block));
    EXPECT_EQ(Bytes(block, block + size), bytes);
    MemoryManager_FreeBlock(block);

    EXPECT_FALSE(Buffer_WriteFile("bad.bin", nullptr, 3));
    EXPECT_FALSE(Buffer_WriteFile("bad.bin", bytes.data(), -1));
    EXPECT_EQ(Buffer_ReadFile("folder", &size), nullptr);  // a folder is not a file
}

TEST_F(BufferFilesTest, AFileLargerThanABufferCanHoldIsRefused) {
    // A sparse file: its size is what counts, nothing is read.
    const std::string path = m_saveArea + "huge.bin";
    // The file has to exist before resize_file can change its length.
    WriteFile(path, {1});
    std::error_code error;
    // 1 << 31 is 2147483648, one more than the largest int32_t, the type that holds a buffer's
    // size.
    std::filesystem::resize_file(path, uint64_t{1} << 31, error);
    if (error) GTEST_SKIP() << "cannot make a sparse file here: " << error.message();

    int32_t size = -1;
    EXPECT_EQ(Buffer_ReadFile("huge.bin", &size), nullptr);
    // A refused read leaves the caller's size as it was.
    EXPECT_EQ(size, -1);
    FilledBuffer filled(Bytes{E}, eBuffer_Grow);
    EXPECT_FALSE(filled.buffer.Load("huge.bin", 0, -1, 0));
    EXPECT_EQ(BytesOf(filled.buffer), (Bytes{E}));
}

// ---------------------------------------------------------------------------
// Surfaces

TEST(BufferSurface, AMissingSurfaceCopiesNothing) {
    // The test only means something if no surface has this id, so it stops here otherwise.
    ASSERT_FALSE(Surface_Exists(0));
    FilledBuffer filled(Bytes(64, E), eBuffer_Fixed);
    filled.buffer.GetSurface(0, 0, 0, 0);
    EXPECT_EQ(BytesOf(filled.buffer), Bytes(64, E));
}

TEST(BufferSurface, PixelRowsArePlacedWithTheRowGap) {
    // 2 x 2 pixels of 4 bytes: row 0 = 1..8, row 1 = 9..16.
    const Bytes pixels = Counting(16);
    // Offset 1, gap 3: 1 + 8 + 3 + 8 = 20 bytes exactly.
    FilledBuffer exact(Bytes(20, E), eBuffer_Fixed);
    ASSERT_TRUE(Buffer_PlacePixelRows(&exact.buffer, pixels.data(), 2, 2, 1, 3));
    Bytes expected(20, E);
    std::copy(pixels.begin(), pixels.begin() + 8, expected.begin() + 1);
    // A row starts at offset + row * (width * 4 + gap), so the second begins at 1 + 8 + 3 = 12.
    // Bytes 9 to 11 are the gap and keep their old value.
    std::copy(pixels.begin() + 8, pixels.end(), expected.begin() + 12);
    EXPECT_EQ(BytesOf(exact.buffer), expected);
    EXPECT_EQ(exact.buffer.Position(), 0);

    Buffer_Standard used;
    used.Resize(24);
    ASSERT_TRUE(Buffer_PlacePixelRows(&used, pixels.data(), 2, 2, 0, 4));
    // Rows end at 8 + 4 + 8 = 20. The gap lies only between rows, so none is counted after the
    // last one.
    EXPECT_EQ(used.UsedSize(), 20);
}

TEST(BufferSurface, PixelRowsThatDoNotFitAreRefused) {
    const Bytes pixels = Counting(16);
    struct Case {
        const char* name;
        int32_t size;
        int32_t width;
        int32_t height;
        int32_t offset;
        int32_t rowGap;
    };
    // The room needed has to be worked out in more than 32 bits. A width of 0x40000000 times 4
    // would wrap to 0, and three 4-byte rows with two gaps of 0x7FFFFFFF would wrap to 10, which
    // seems to fit in 64 bytes.
    const std::vector<Case> cases = {
        {"one byte short", 19, 2, 2, 1, 3},
        {"a negative offset", 64, 2, 2, -4, 0},
        {"a negative row gap", 64, 2, 2, 8, -8},
        {"no width", 64, 0, 2, 0, 0},
        {"no height", 64, 2, 0, 0, 0},
        {"sizes whose 32-bit product would wrap", 64, 0x40000000, 0x40000000, 0, 0},
        {"a gap whose 32-bit product would wrap", 64, 1, 3, 0, 0x7FFFFFFF},
        {"an offset near the 32-bit limit", 64, 2, 2, 0x7FFFFFFF, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FilledBuffer filled(Bytes(static_cast<size_t>(c.size), E), eBuffer_Fixed);
        EXPECT_FALSE(Buffer_PlacePixelRows(&filled.buffer, pixels.data(), c.width, c.height, c.offset, c.rowGap));
        // The whole block is checked before any row is copied, so a refusal leaves no first row
        // behind.
        EXPECT_EQ(BytesOf(filled.buffer), Bytes(static_cast<size_t>(c.size), E));
    }
    Buffer_Standard buffer(64, eBuffer_Fixed, 1);
    EXPECT_FALSE(Buffer_PlacePixelRows(&buffer, nullptr, 2, 2, 0, 0));
    EXPECT_FALSE(Buffer_PlacePixelRows(nullptr, pixels.data(), 2, 2, 0, 0));
}

// ---------------------------------------------------------------------------
// In-use count

TEST(BufferInUse, CountsRaisesAndLowersWithoutGoingNegative) {
    Buffer_Standard buffer(4, eBuffer_Fixed, 1);
    EXPECT_EQ(buffer.InUseCount(), 0);
    buffer.RaiseInUse();
    buffer.RaiseInUse();
    EXPECT_EQ(buffer.InUseCount(), 2);
    buffer.LowerInUse();
    EXPECT_EQ(buffer.InUseCount(), 1);
    buffer.LowerInUse();
    // The count is already 0 at this call, so it has no effect. Going to -1 would make the next
    // raise report 0 for a buffer in use.
    buffer.LowerInUse();
    EXPECT_EQ(buffer.InUseCount(), 0);
}

}  // namespace
