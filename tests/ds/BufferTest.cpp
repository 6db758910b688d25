/*
 * Exercises the buffer classes through their public calls and compares the results with bytes,
 * positions and sizes worked out by hand. Small helpers pass a double or a text pointer into the
 * untyped write and poke calls, and unpack the tagged value that comes back while checking its
 * kind. A typical test writes, inspects the raw memory, seeks back to the start and reads again,
 * so an encoding error cannot be hidden by an equal error in decoding. The tests build their own
 * buffers and can run in any order. The ownership test compares the memory manager's live block
 * count with a baseline taken at its start.
 */
#include "ds/Buffer.h"

#include <bit>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "core/MemoryManager.h"
#include "gtest/gtest.h"

namespace {

// The value goes in as the address of a double whatever the target type is; the buffer does the
// conversion. The status is returned so that the caller can decide whether a refusal is expected.
int32_t WriteReal(IBuffer& buffer, int32_t type, double value) {
    return buffer.Write(type, &value);
}

// Passes the address of the pointer, not the pointer itself, because that is the form in which
// Write takes its text argument.
int32_t WriteText(IBuffer& buffer, int32_t type, const char* text) {
    return buffer.Write(type, &text);
}

// Poke gives no status, so a refused poke shows up only in the bytes, which the caller has to
// compare.
void PokeReal(IBuffer& buffer, int32_t offset, int32_t type, double value) {
    buffer.Poke(offset, type, &value);
}

// The value starts as undefined, so a Read that left it untouched would fail the kind checks in
// ReadReal and ReadText. The status is tested with EXPECT because the ASSERT macros cannot be used
// in a function that returns a value.
CTaggedValue ReadValue(IBuffer& buffer, int32_t type, int32_t expectedStatus = eBufferOk) {
    CTaggedValue value = TaggedValue_Undefined();
    EXPECT_EQ(buffer.Read(type, &value), expectedStatus);
    return value;
}

// Unsuccessful reads of numbers are expected to deliver a real too, such as 0 or -3, so the kind
// is checked whatever the status.
double ReadReal(IBuffer& buffer, int32_t type, int32_t expectedStatus = eBufferOk) {
    CTaggedValue value = ReadValue(buffer, type, expectedStatus);
    EXPECT_EQ(value.Kind(), KIND_REAL);
    return value.real;
}

std::string ReadText(IBuffer& buffer, int32_t type) {
    CTaggedValue value = ReadValue(buffer, type);
    EXPECT_EQ(value.Kind(), KIND_STRING);
    // For another kind, str is not a string pointer; copying from it or freeing it would be
    // invalid.
    if (value.Kind() != KIND_STRING) return "<not a string>";
    // The caller owns the block that Read hands out. The copy has to be made before the block is
    // freed below, since value.str dangles afterwards.
    std::string text = value.str;
    EXPECT_TRUE(MemoryManager_IsManaged(value.str));
    MemoryManager_FreeBlock(value.str);
    return text;
}

// Refused peeks are expected to store a real 0, so the kind check holds for them as well and the
// tests can simply compare with 0.
double PeekReal(IBuffer& buffer, int32_t offset, int32_t type) {
    CTaggedValue value = TaggedValue_Undefined();
    buffer.Peek(offset, type, &value);
    EXPECT_EQ(value.Kind(), KIND_REAL);
    return value.real;
}

// Returns a copy of the raw memory, unaffected by later writes or resizes. There is no bounds
// check: offset + count must stay within the buffer's size.
std::vector<uint8_t> BytesAt(const IBuffer& buffer, int32_t offset, int32_t count) {
    return std::vector<uint8_t>(buffer.Data() + offset, buffer.Data() + offset + count);
}

// ---------------------------------------------------------------------------
// Typed values at every alignment

struct TypedCase {
    const char* name;
    int32_t type;
    double written;
    // Kept apart from the written value because the conversion may lose something: 300.7 written
    // as u8 comes back as 44.
    double readBack;
    // The expected memory in address order, lowest byte first. Its length also tells the test how
    // many bytes to compare.
    std::vector<uint8_t> bytes;
};

// The integer rows are truncated toward zero first and then cut to their width: 300.7 becomes 300,
// which is 0x12C, and leaves 0x2C or 44; 40000 as s16 gives 40000 - 65536 = -25536. The s32 row
// differs: 3e9 does not wrap but becomes the most negative value. For u32 the value passes through
// 64 bits, so 2^32 + 7.9 leaves 7.
const std::vector<TypedCase>& TypedCases() {
    static const std::vector<TypedCase> cases = {
        {"u8 truncates and keeps the low byte", eType_U8, 300.7, 44, {0x2C}},
        {"u8 of a negative", eType_U8, -1.0, 255, {0xFF}},
        {"s8 above its range", eType_S8, 200, -56, {0xC8}},
        {"s8 truncates toward zero", eType_S8, -5.9, -5, {0xFB}},
        {"u16 little-endian", eType_U16, 0x1234, 0x1234, {0x34, 0x12}},
        {"u16 keeps the low 16 bits", eType_U16, 70000, 4464, {0x70, 0x11}},
        {"s16 negative", eType_S16, -2, -2, {0xFE, 0xFF}},
        {"s16 above its range", eType_S16, 40000, -25536, {0x40, 0x9C}},
        {"u32 maximum", eType_U32, 4294967295.0, 4294967295.0, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"u32 of a negative", eType_U32, -1, 4294967295.0, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"u32 truncates through 64 bits", eType_U32, 4294967296.0 + 7.9, 7, {0x07, 0x00, 0x00, 0x00}},
        {"s32 negative", eType_S32, -123456, -123456, {0xC0, 0x1D, 0xFE, 0xFF}},
        {"s32 out of range gives the most negative", eType_S32, 3e9, -2147483648.0, {0x00, 0x00, 0x00, 0x80}},
        {"f32 exact", eType_F32, 1.5, 1.5, {0x00, 0x00, 0xC0, 0x3F}},
        {"f32 rounds to single", eType_F32, 0.1, static_cast<double>(0.1f), {0xCD, 0xCC, 0xCC, 0x3D}},
        {"f64", eType_F64, -2.5, -2.5, {0, 0, 0, 0, 0, 0, 0x04, 0xC0}},
        {"bool above a half", eType_Bool, 0.6, 1, {0x01}},
        {"bool at a half", eType_Bool, 0.5, 0, {0x00}},
        {"u64 keeps the payload bytes", eType_U64, 1.0, 1.0, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
    };
    return cases;
}

// Integer division drops the remainder, so adding alignment - 1 first moves any partial step up:
// RoundUp(14, 8) is 21 / 8 * 8 = 16, while RoundUp(8, 8) stays 8. Meant for values of zero or
// more.
int32_t RoundUp(int32_t value, int32_t alignment) {
    return (value + alignment - 1) / alignment * alignment;
}

// Runs every case at four alignments. The 32 bytes are enough for the widest one: at alignment 8
// an f64 lies at 8 and ends at 16.
TEST(BufferTypedValues, EveryTypeRoundTripsAtEveryAlignment) {
    for (int32_t alignment : {1, 2, 4, 8}) {
        for (const TypedCase& c : TypedCases()) {
            SCOPED_TRACE(std::string(c.name) + ", alignment " + std::to_string(alignment));
            Buffer_Standard buffer(32, eBuffer_Fixed, alignment);
            // Aligned offsets give aligned addresses only if the block itself starts on the
            // boundary, so the address is checked too.
            EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.Data()) % alignment, 0u);
            // One leading byte leaves the position at 1, which forces padding before the tested
            // value for every alignment above 1.
            ASSERT_EQ(WriteReal(buffer, eType_U8, 9), eBufferOk);
            ASSERT_EQ(WriteReal(buffer, c.type, c.written), eBufferOk);

            int32_t offset = RoundUp(1, alignment);
            EXPECT_EQ(BytesAt(buffer, offset, static_cast<int32_t>(c.bytes.size())), c.bytes);
            // Alignment is applied before a value and not after it, so the position ends right
            // behind the last byte written.
            EXPECT_EQ(buffer.Position(), offset + Buffer_TypeSize(c.type));

            buffer.Seek(0, 0);
            EXPECT_EQ(ReadReal(buffer, eType_U8), 9);
            EXPECT_EQ(ReadReal(buffer, c.type), c.readBack);
            EXPECT_EQ(buffer.Position(), offset + Buffer_TypeSize(c.type));
            // Peek takes the offset as given, without aligning it. The u64 type can be written and
            // read but not peeked, hence the 0.
            EXPECT_EQ(PeekReal(buffer, offset, c.type), c.type == eType_U64 ? 0 : c.readBack);
        }
    }
}

// At alignment 8 the string occupies 8 to 13 with its terminator, the text starts at 16 and the
// position ends at 19. The buffer starts at size 0, so growth is covered along the way.
TEST(BufferTypedValues, StringsAndTextsRoundTripAtEveryAlignment) {
    for (int32_t alignment : {1, 2, 4, 8}) {
        SCOPED_TRACE("alignment " + std::to_string(alignment));
        Buffer_Standard buffer(0, eBuffer_Grow, alignment);
        ASSERT_EQ(WriteReal(buffer, eType_U8, 1), eBufferOk);
        ASSERT_EQ(WriteText(buffer, eType_String, "hello"), eBufferOk);
        int32_t stringAt = RoundUp(1, alignment);
        EXPECT_EQ(BytesAt(buffer, stringAt, 6), (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', 0}));
        ASSERT_EQ(WriteText(buffer, eType_Text, "abc"), eBufferOk);
        int32_t textAt = RoundUp(stringAt + 6, alignment);
        EXPECT_EQ(BytesAt(buffer, textAt, 3), (std::vector<uint8_t>{'a', 'b', 'c'}));
        EXPECT_EQ(buffer.Position(), textAt + 3);
        // Growth may leave spare bytes behind the text, so this value, not the size, is what
        // bounds the text when it is read back.
        EXPECT_EQ(buffer.UsedSize(), textAt + 3);

        buffer.Seek(0, 0);
        EXPECT_EQ(ReadReal(buffer, eType_U8), 1);
        EXPECT_EQ(ReadText(buffer, eType_String), "hello");
        // The text has no terminator: it ends at the used size, and the position
        // moves one byte beyond it.
        EXPECT_EQ(ReadText(buffer, eType_Text), "abc");
        EXPECT_EQ(buffer.Position(), textAt + 4);
    }
}

TEST(BufferTypedValues, TypeSizes) {
    // The index is the type code. A 0 stands for a code that has no fixed width.
    const int32_t expected[] = {0, 1, 1, 2, 2, 4, 4, 2, 4, 8, 1, 0, 8, 0, 0};
    for (int32_t type = 0; type <= 14; ++type) EXPECT_EQ(Buffer_TypeSize(type), expected[type]) << type;
    EXPECT_EQ(Buffer_TypeSize(-1), 0);
}

// Zero and negative requests become 1. A request of 1025 would round up to 2048 and is held at
// 1024 by the cap.
TEST(BufferTypedValues, AlignmentIsRoundedUpToAPowerOfTwoAndCapped) {
    struct Case { int32_t requested, actual; };
    for (Case c : {Case{0, 1}, Case{-5, 1}, Case{1, 1}, Case{3, 4}, Case{5, 8}, Case{1024, 1024}, Case{1025, 1024}, Case{5000, 1024}}) {
        Buffer_Standard buffer(4, eBuffer_Fixed, c.requested);
        EXPECT_EQ(buffer.Alignment(), c.actual) << c.requested;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.Data()) % c.actual, 0u);
    }
}

// ---------------------------------------------------------------------------
// Write and read by kind

TEST(BufferWrite, GrowBufferDoublesOnTypedWrites) {
    // Size 1 holds the first byte, the second write doubles it to 2, the third to 4, and the
    // fourth still fits.
    Buffer_Standard buffer(1, eBuffer_Grow, 1);
    std::vector<int32_t> sizes;
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(WriteReal(buffer, eType_U8, 10 + i), eBufferOk);
        sizes.push_back(buffer.Size());
    }
    EXPECT_EQ(sizes, (std::vector<int32_t>{1, 2, 4, 4}));
    EXPECT_EQ(buffer.UsedSize(), 4);
    EXPECT_EQ(BytesAt(buffer, 0, 4), (std::vector<uint8_t>{10, 11, 12, 13}));
}

TEST(BufferWrite, FixedBufferRefusesAWriteThatDoesNotFit) {
    Buffer_Standard buffer(4, eBuffer_Fixed, 4);
    EXPECT_EQ(WriteReal(buffer, eType_U8, 1), eBufferOk);
    EXPECT_EQ(WriteReal(buffer, eType_U16, 0xFFFF), eBufferNoRoom);
    // Aligning moved the position from 1 to 4, the end of the buffer, and the refused write leaves
    // it there.
    EXPECT_EQ(buffer.Position(), 4);
    EXPECT_EQ(BytesAt(buffer, 0, 4), (std::vector<uint8_t>{1, 0, 0, 0}));

    // Inside the buffer but running past its end: nothing is written.
    Buffer_Standard partial(6, eBuffer_Fixed, 1);
    partial.Seek(0, 4);
    EXPECT_EQ(WriteReal(partial, eType_U32, -1), eBufferNoRoom);
    EXPECT_EQ(BytesAt(partial, 4, 2), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(partial.Position(), 4);
}

// A grow buffer would double here; this kind keeps its 2 bytes and refuses the third.
TEST(BufferWrite, VBufferBehavesAsFixed) {
    Buffer_Standard buffer(2, eBuffer_VBuffer, 1);
    EXPECT_EQ(WriteReal(buffer, eType_U16, 7), eBufferOk);
    EXPECT_EQ(WriteReal(buffer, eType_U8, 7), eBufferNoRoom);
    EXPECT_EQ(buffer.Size(), 2);
}

TEST(BufferWrite, WrapBufferRunsRoundTheEnd) {
    Buffer_Standard buffer(6, eBuffer_Wrap, 4);
    ASSERT_EQ(WriteReal(buffer, eType_U32, 0x11223344), eBufferOk);
    ASSERT_EQ(WriteReal(buffer, eType_U32, 0xAABBCCDD), eBufferOk);
    // The second value starts at 4, so DD and CC take the last two bytes and BB and AA continue at
    // 0 and 1, over the first value's 44 and 33.
    EXPECT_EQ(BytesAt(buffer, 0, 6), (std::vector<uint8_t>{0xBB, 0xAA, 0x22, 0x11, 0xDD, 0xCC}));
    EXPECT_EQ(buffer.Position(), 2);
    // Alignment is counted over the laps, not from the start of the memory. One lap of 6 leaves a
    // phase of 6 mod 4 = 2, so position 2 counts as 2 + 2 = 4.
    EXPECT_EQ(buffer.WrapOffset(), 2);

    // Position 2 in a lap with phase 2 is aligned already: the next u16 goes there.
    ASSERT_EQ(WriteReal(buffer, eType_U16, 0x0102), eBufferOk);
    EXPECT_EQ(BytesAt(buffer, 2, 2), (std::vector<uint8_t>{0x02, 0x01}));

    // Reading follows the same laps.
    buffer.Seek(0, 4);
    EXPECT_EQ(ReadReal(buffer, eType_U32), static_cast<double>(0xAABBCCDDu));
    EXPECT_EQ(buffer.Position(), 2);
    EXPECT_EQ(buffer.WrapOffset(), 2);
}

TEST(BufferWrite, WrapWriteRoundTheEndCountsTheWholeBufferAsUsed) {
    Buffer_Standard buffer(4, eBuffer_Wrap, 1);
    buffer.Resize(8);
    // A sized buffer counts its initial bytes as used, and growing it by Resize does not raise
    // that count.
    ASSERT_EQ(buffer.UsedSize(), 4);
    buffer.Seek(0, 6);
    ASSERT_EQ(WriteReal(buffer, eType_U32, 0x04030201), eBufferOk);
    EXPECT_EQ(buffer.Position(), 2);
    // The write covers bytes 6, 7, 0 and 1. Its end position of 2 says nothing about the highest
    // byte touched, so the used size has to become the full 8.
    EXPECT_EQ(buffer.UsedSize(), 8);
}

TEST(BufferWrite, WrapStringLongerThanTheBufferKeepsItsTail) {
    Buffer_Standard buffer(4, eBuffer_Wrap, 1);
    ASSERT_EQ(WriteText(buffer, eType_Text, "abcdefghij"), eBufferOk);
    // Character i lands at i mod 4, and later ones overwrite earlier ones: g and h stay at 2 and
    // 3, i and j end up at 0 and 1. The position is 10 mod 4 = 2.
    EXPECT_EQ(BytesAt(buffer, 0, 4), (std::vector<uint8_t>{'i', 'j', 'g', 'h'}));
    EXPECT_EQ(buffer.Position(), 2);
}

TEST(BufferWrite, TypedWritesAlignThePositionEvenWhenTheyFail) {
    // The byte moves the position to 1 and the f64 aligns it to 8, where one byte is left for a
    // value of eight.
    Buffer_Standard buffer(9, eBuffer_Fixed, 8);
    ASSERT_EQ(WriteReal(buffer, eType_U8, 1), eBufferOk);
    EXPECT_EQ(WriteReal(buffer, eType_F64, 2.0), eBufferNoRoom);
    EXPECT_EQ(buffer.Position(), 8);

    Buffer_Standard fits(16, eBuffer_Fixed, 8);
    ASSERT_EQ(WriteReal(fits, eType_U8, 1), eBufferOk);
    ASSERT_EQ(WriteReal(fits, eType_F64, 2.0), eBufferOk);
    EXPECT_EQ(BytesAt(fits, 8, 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 0x40}));
    // The padding that alignment skips is not written to, so it keeps its zeros.
    EXPECT_EQ(BytesAt(fits, 1, 7), std::vector<uint8_t>(7, 0));
}

// Covers a type that has a width but cannot be written, along with codes that name no usable type.
// Neither Write nor Poke may change a byte, and Peek gives 0.
TEST(BufferWrite, UnsupportedAndUnknownTypesAreRefused) {
    for (int32_t type : {int32_t{eType_F16}, 0, 14, -3}) {
        SCOPED_TRACE(type);
        Buffer_Standard buffer(8, eBuffer_Fixed, 1);
        EXPECT_EQ(WriteReal(buffer, type, 1.0), eBufferBadType);
        EXPECT_EQ(buffer.Position(), 0);
        EXPECT_EQ(BytesAt(buffer, 0, 8), std::vector<uint8_t>(8, 0));
        PokeReal(buffer, 0, type, 1.0);
        EXPECT_EQ(BytesAt(buffer, 0, 8), std::vector<uint8_t>(8, 0));
        EXPECT_EQ(PeekReal(buffer, 0, type), 0);
    }
}

TEST(BufferRead, ReadingPastTheEndGivesMinusThree) {
    Buffer_Standard buffer(4, eBuffer_Fixed, 1);
    buffer.Seek(0, 4);
    // The status is still eBufferOk, the default that ReadReal expects; only the value -3 reports
    // the end of the buffer.
    EXPECT_EQ(ReadReal(buffer, eType_U8), -3);
    buffer.Seek(0, 2);
    EXPECT_EQ(ReadReal(buffer, eType_U32), -3);
    // Two bytes are left for a value of four. The position does not move, so a narrower read could
    // still follow.
    EXPECT_EQ(buffer.Position(), 2);

    Buffer_Standard grow(2, eBuffer_Grow, 1);
    grow.Seek(0, 2);
    // At the end even a string read yields the real -3 and no string, which is why ReadReal is
    // used. Reading must not make a grow buffer grow.
    EXPECT_EQ(ReadReal(grow, eType_String), -3);
    EXPECT_EQ(grow.Size(), 2);
}

TEST(BufferRead, HalfFloatIsRefusedAfterMovingPastItsWidth) {
    Buffer_Standard buffer(4, eBuffer_Fixed, 1);
    EXPECT_EQ(ReadReal(buffer, eType_F16, eBufferBadType), 0);
    EXPECT_EQ(buffer.Position(), 2);
    EXPECT_EQ(ReadReal(buffer, 99, eBufferBadType), 0);
    // An unknown code has width 0, so this refusal moves nothing, while the half float above moved
    // the position by its 2 bytes.
    EXPECT_EQ(buffer.Position(), 2);
}

TEST(BufferRead, StringStopsAtTheUsedSize) {
    // An empty buffer enlarged by Resize has a used size of 0, unlike one constructed with a size.
    // That lets the pokes below set it exactly: the last one ends at 3 + 1 = 4.
    IBuffer buffer;
    buffer.Resize(8);
    ASSERT_EQ(buffer.UsedSize(), 0);
    PokeReal(buffer, 0, eType_U8, 'x');
    PokeReal(buffer, 1, eType_U8, 'y');
    PokeReal(buffer, 3, eType_U8, 'z');
    ASSERT_EQ(buffer.UsedSize(), 4);
    EXPECT_EQ(ReadText(buffer, eType_String), "xy");
    EXPECT_EQ(buffer.Position(), 3);
    EXPECT_EQ(ReadText(buffer, eType_String), "z");
    // The string z is cut off at the used size of 4. The position still advances by one for a
    // terminator, as after a complete string, and so reaches 5.
    EXPECT_EQ(buffer.Position(), 5);
    // Beyond the used size but inside the buffer: an empty string.
    EXPECT_EQ(ReadText(buffer, eType_String), "");
    EXPECT_EQ(buffer.Position(), 6);
}

// ---------------------------------------------------------------------------
// Strings through WriteString / ReadString

TEST(BufferStrings, NullStringRoundTripsAsNull) {
    Buffer_Standard buffer(0, eBuffer_Grow, 1);
    ASSERT_EQ(buffer.WriteString(nullptr), eBufferOk);
    // Null is stored as two bytes of its own, which keeps it distinct from an empty string when
    // read back.
    EXPECT_EQ(BytesAt(buffer, 0, 2), (std::vector<uint8_t>{0x04, 0x00}));
    ASSERT_EQ(buffer.WriteString("text"), eBufferOk);
    ASSERT_EQ(buffer.WriteString(""), eBufferOk);

    buffer.Seek(0, 0);
    // The same result also means that nothing is left to read, as the last check shows, so a
    // caller cannot tell the two apart by the return value.
    EXPECT_EQ(buffer.ReadString(), nullptr);
    char* text = buffer.ReadString();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "text");
    EXPECT_TRUE(MemoryManager_IsManaged(text));
    MemoryManager_FreeBlock(text);
    char* empty = buffer.ReadString();
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    // An empty string is a managed block too and has to be freed like the other one.
    MemoryManager_FreeBlock(empty);
    // Nothing left to read.
    EXPECT_EQ(buffer.ReadString(), nullptr);
}

TEST(BufferStrings, FixedBufferTooSmallForTheStringRefusesIt) {
    Buffer_Standard buffer(4, eBuffer_Fixed, 1);
    // Four characters need five bytes with the terminator. The refusal leaves both contents and
    // position alone, so abc with its terminator then fills the buffer exactly.
    EXPECT_EQ(buffer.WriteString("four"), eBufferNoRoom);
    EXPECT_EQ(BytesAt(buffer, 0, 4), std::vector<uint8_t>(4, 0));
    EXPECT_EQ(buffer.WriteString("abc"), eBufferOk);
}

// ---------------------------------------------------------------------------
// Seek

TEST(BufferSeek, Origins) {
    // One row per seek: start sets the position first, then origin and offset are applied. Origin
    // 0 counts from the start, 1 from the current position and 2 backwards from the end; another
    // origin leaves the position as it was.
    struct Case {
        const char* name;
        BufferKind kind;
        int32_t start;
        int32_t origin;
        int32_t offset;
        int32_t position;
        int32_t wrapOffset;
    };
    // From the end of 10 bytes, offset 1 gives 9, 20 is clamped to 0 and -4 to 10. From the start,
    // 40 is kept although it lies beyond the end. On a wrap buffer 8 + 15 = 23 is two laps and
    // position 3, with phase 20 mod 4 = 0; 2 - 5 = -3 is one lap back and position 7.
    const Case cases[] = {
        {"end counts back", eBuffer_Fixed, 0, 2, 1, 9, 0},
        {"end beyond the start", eBuffer_Fixed, 0, 2, 20, 0, 0},
        {"end with a negative offset", eBuffer_Fixed, 3, 2, -4, 10, 0},
        {"start with a negative offset", eBuffer_Fixed, 3, 0, -4, 0, 0},
        {"start beyond the end", eBuffer_Fixed, 3, 0, 40, 40, 0},
        {"relative", eBuffer_Fixed, 3, 1, 4, 7, 0},
        {"relative below the start", eBuffer_Fixed, 3, 1, -4, 0, 0},
        {"unknown origin", eBuffer_Fixed, 3, 3, 5, 3, 0},
        // Wrap buffer of size 10, alignment 4: each lap forward moves the phase by 2.
        {"wrap forward one lap", eBuffer_Wrap, 8, 1, 5, 3, 2},
        {"wrap forward two laps", eBuffer_Wrap, 8, 1, 15, 3, 0},
        {"wrap back one lap", eBuffer_Wrap, 2, 1, -5, 7, 2},
        {"wrap to exactly the end", eBuffer_Wrap, 2, 1, 8, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Buffer_Standard buffer(10, c.kind, 4);
        buffer.Seek(0, c.start);
        EXPECT_EQ(buffer.Seek(c.origin, c.offset), c.position);
        EXPECT_EQ(buffer.Position(), c.position);
        EXPECT_EQ(buffer.WrapOffset(), c.wrapOffset);
    }
}

TEST(BufferSeek, RelativeSeekDoesNotOverflow) {
    Buffer_Standard buffer(4, eBuffer_Grow, 1);
    buffer.Seek(0, std::numeric_limits<int32_t>::max());
    // The plain 32-bit sum would overflow, which is undefined for signed integers. The position
    // has to stop at the largest value instead.
    EXPECT_EQ(buffer.Seek(1, std::numeric_limits<int32_t>::max()), std::numeric_limits<int32_t>::max());
}

// ---------------------------------------------------------------------------
// Peek and Poke

TEST(BufferPeekPoke, FixedBufferBounds) {
    // The alignment of 4 is there to show that Peek and Poke ignore it: offset 5 is used exactly
    // as given.
    Buffer_Standard buffer(8, eBuffer_Fixed, 4);
    buffer.Seek(0, 3);
    PokeReal(buffer, 5, eType_U16, 0xBEEF);  // unaligned, position untouched
    EXPECT_EQ(buffer.Position(), 3);
    EXPECT_EQ(BytesAt(buffer, 5, 2), (std::vector<uint8_t>{0xEF, 0xBE}));
    EXPECT_EQ(PeekReal(buffer, 5, eType_U16), 0xBEEF);
    EXPECT_EQ(buffer.Position(), 3);

    PokeReal(buffer, 6, eType_U32, 1);  // does not fit
    PokeReal(buffer, -1, eType_U8, 1);
    // One comparison covers both refused pokes. The u32 at 6 has two bytes left and must not be
    // written in part.
    EXPECT_EQ(BytesAt(buffer, 0, 8), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0xEF, 0xBE, 0}));
    EXPECT_EQ(PeekReal(buffer, 6, eType_U32), 0);
    EXPECT_EQ(PeekReal(buffer, -1, eType_U8), 0);
    // Byte 7 is in range and holds 0; byte 8 is out of range and gives 0 as well. The result does
    // not tell the two cases apart.
    EXPECT_EQ(PeekReal(buffer, 7, eType_U8), 0);
    EXPECT_EQ(PeekReal(buffer, 8, eType_U8), 0);
}

TEST(BufferPeekPoke, WrapBufferTakesTheOffsetRoundTheEnd) {
    Buffer_Standard buffer(6, eBuffer_Wrap, 1);
    PokeReal(buffer, 10, eType_U32, 0x44332211);  // offset 4: bytes 4, 5, 0, 1
    EXPECT_EQ(BytesAt(buffer, 0, 6), (std::vector<uint8_t>{0x33, 0x44, 0, 0, 0x11, 0x22}));
    EXPECT_EQ(PeekReal(buffer, 4, eType_U32), static_cast<double>(0x44332211));
    // 16 mod 6 is 4, the same place as the poke at 10, so any multiple of the size may be added to
    // an offset.
    EXPECT_EQ(PeekReal(buffer, 16, eType_U32), static_cast<double>(0x44332211));
    EXPECT_EQ(buffer.Position(), 0);
}

TEST(BufferPeekPoke, PokeRaisesTheUsedSizeAndWritesTexts) {
    IBuffer buffer;
    buffer.Resize(8);
    PokeReal(buffer, 2, eType_U16, 1);
    EXPECT_EQ(buffer.UsedSize(), 4);
    const char* text = "hi";
    // As with Write, the argument is the address of the text pointer. The terminator is stored
    // too, so the text ends at 5 + 3 = 8 and the used size follows.
    buffer.Poke(5, eType_String, &text);
    EXPECT_EQ(BytesAt(buffer, 5, 3), (std::vector<uint8_t>{'h', 'i', 0}));
    EXPECT_EQ(buffer.UsedSize(), 8);
    buffer.Poke(0, eType_Text, &text);
    EXPECT_EQ(BytesAt(buffer, 0, 2), (std::vector<uint8_t>{'h', 'i'}));
}

TEST(BufferPeekPoke, TypesWithoutAFixedReadGiveZero) {
    Buffer_Standard buffer(8, eBuffer_Fixed, 1);
    double one = 1.0;
    buffer.Poke(0, eType_U64, &one);  // not poked
    EXPECT_EQ(BytesAt(buffer, 0, 8), std::vector<uint8_t>(8, 0));
    // Puts nonzero bytes at the start, so that a 0 from the peeks below proves a refusal and not
    // merely a read of cleared memory.
    WriteReal(buffer, eType_F64, 1.0);
    for (int32_t type : {eType_String, eType_U64, eType_Text}) EXPECT_EQ(PeekReal(buffer, 0, type), 0) << type;
}

// ---------------------------------------------------------------------------
// Resize

TEST(BufferResize, SmallerKeepsTheLeadingBytesAndResetsThePosition) {
    Buffer_Standard buffer(8, eBuffer_Fixed, 4);
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    ASSERT_EQ(buffer.WriteBlock(bytes, 1, 8), 8);
    buffer.Seek(0, 6);
    buffer.Resize(4);
    EXPECT_EQ(buffer.Size(), 4);
    // Position 6 lies beyond the new end of 4, so it goes back to 0; it is not clamped to the end.
    EXPECT_EQ(buffer.Position(), 0);
    EXPECT_EQ(buffer.UsedSize(), 4);
    EXPECT_EQ(BytesAt(buffer, 0, 4), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.Data()) % 4, 0u);
}

TEST(BufferResize, LargerZeroFillsAndKeepsThePosition) {
    Buffer_Standard buffer(2, eBuffer_Fixed, 1);
    WriteReal(buffer, eType_U16, 0xFFFF);
    buffer.Seek(0, 1);
    buffer.Resize(5);
    EXPECT_EQ(buffer.Position(), 1);
    // Only written bytes count as used. The three new ones are zeroed but stay outside the count.
    EXPECT_EQ(buffer.UsedSize(), 2);
    EXPECT_EQ(BytesAt(buffer, 0, 5), (std::vector<uint8_t>{0xFF, 0xFF, 0, 0, 0}));
}

TEST(BufferResize, WrapPositionPastTheNewEndResetsThePhase) {
    Buffer_Standard buffer(6, eBuffer_Wrap, 4);
    WriteReal(buffer, eType_U32, 1);
    WriteReal(buffer, eType_U32, 2);
    ASSERT_EQ(buffer.WrapOffset(), 2);
    // Position 2 no longer exists in one byte. The phase has to be cleared along with the
    // position, or later alignment would count laps of the old size.
    buffer.Resize(1);
    EXPECT_EQ(buffer.Position(), 0);
    EXPECT_EQ(buffer.WrapOffset(), 0);
}

// ---------------------------------------------------------------------------
// Block operations

// What a block transfer returned, the bytes it left and where it left the position.
struct BlockOutcome {
    int32_t count;
    std::vector<uint8_t> bytes;
    int32_t position;
    // Compares member by member, so a single EXPECT_EQ checks count, bytes and position together.
    bool operator==(const BlockOutcome&) const = default;
};

// Lets the test framework print a readable outcome when a comparison fails.
std::ostream& operator<<(std::ostream& out, const BlockOutcome& outcome) {
    out << "{count " << outcome.count << ", bytes";
    // Converted to int because a uint8_t would be printed as a character.
    for (uint8_t b : outcome.bytes) out << ' ' << int{b};
    return out << ", position " << outcome.position << '}';
}

// WriteBlockAt hands this array over as it is, so elemSize * count must not exceed its 6 bytes.
constexpr uint8_t kBlockBytes[] = {1, 2, 3, 4, 5, 6};

// Writes from kBlockBytes at `offset`; the outcome's bytes are the whole buffer.
BlockOutcome WriteBlockAt(IBuffer& buffer, int32_t offset, int32_t elemSize, int32_t count) {
    buffer.Seek(0, offset);
    const int32_t written = buffer.WriteBlock(kBlockBytes, elemSize, count);
    // The size is taken after the write, so a buffer that has grown is shown in full.
    return {written, BytesAt(buffer, 0, buffer.Size()), buffer.Position()};
}

// Reads at `offset` into four bytes set to `fill`; the outcome's bytes are those four.
BlockOutcome ReadBlockAt(IBuffer& buffer, int32_t offset, int32_t elemSize, int32_t count, uint8_t fill) {
    buffer.Seek(0, offset);
    // Bytes that ReadBlock leaves alone keep the fill value, which makes a clipped read visible.
    // Requests must not exceed these four bytes.
    uint8_t out[4] = {fill, fill, fill, fill};
    const int32_t read = buffer.ReadBlock(out, elemSize, count);
    return {read, std::vector<uint8_t>(out, out + 4), buffer.Position()};
}

TEST(BufferBlocks, GrowBufferGrowsToTheExactSize) {
    Buffer_Standard buffer(2, eBuffer_Grow, 8);
    // The position ends right after the block: no alignment.
    EXPECT_EQ(WriteBlockAt(buffer, 1, 2, 3), (BlockOutcome{6, {0, 1, 2, 3, 4, 5, 6}, 7}));
    // Offset 1 plus 6 bytes gives 7. Typed writes double the size, whereas a block grows the
    // buffer to just what it needs.
    EXPECT_EQ(buffer.Size(), 7);
    EXPECT_EQ(buffer.UsedSize(), 7);
    // Clipped at the size.
    EXPECT_EQ(ReadBlockAt(buffer, 5, 1, 4, 9), (BlockOutcome{2, {5, 6, 9, 9}, 7}));
}

TEST(BufferBlocks, FixedBufferClipsAtTheEnd) {
    Buffer_Standard buffer(4, eBuffer_Fixed, 1);
    // Three of the six bytes fit and are written, and the count says so. A typed write that runs
    // over the end is refused whole instead.
    EXPECT_EQ(WriteBlockAt(buffer, 1, 1, 6), (BlockOutcome{3, {0, 1, 2, 3}, 4}));
    EXPECT_EQ(buffer.WriteBlock(kBlockBytes, 1, 1), 0);

    Buffer_Standard empty(0, eBuffer_Fixed, 1);
    EXPECT_EQ(empty.WriteBlock(kBlockBytes, 1, 1), 0);
}

TEST(BufferBlocks, WrapBufferRunsRoundTheEnd) {
    Buffer_Standard buffer(6, eBuffer_Wrap, 4);
    // The block starts at 4, so 1 and 2 fill the end and 3 and 4 go to the front. The lap adds 6
    // mod 4 = 2 to the phase, just as typed writes do.
    EXPECT_EQ(WriteBlockAt(buffer, 4, 4, 1), (BlockOutcome{4, {3, 4, 0, 0, 1, 2}, 2}));
    EXPECT_EQ(buffer.WrapOffset(), 2);
    EXPECT_EQ(ReadBlockAt(buffer, 4, 2, 2, 0), (BlockOutcome{4, {1, 2, 3, 4}, 2}));
}

TEST(BufferBlocks, NothingForEmptyOrNegativeCounts) {
    Buffer_Standard buffer(4, eBuffer_Grow, 1);
    uint8_t bytes[8] = {};
    // The pair -2 and -3 matters most: its product is a positive 6, so testing the product alone
    // would let it through.
    for (auto [elem, count] : std::initializer_list<std::pair<int32_t, int32_t>>{{0, 4}, {4, 0}, {-2, -3}, {-1, 4}}) {
        EXPECT_EQ(buffer.WriteBlock(bytes, elem, count), 0);
        EXPECT_EQ(buffer.ReadBlock(bytes, elem, count), 0);
    }
    EXPECT_EQ(buffer.Size(), 4);
    EXPECT_EQ(buffer.Position(), 0);
}

// ---------------------------------------------------------------------------
// Fast buffers

TEST(BufferFast, BytesOnlyWithoutAlignment) {
    // Alignment 4 is requested, yet the two bytes written below lie side by side and the position
    // ends at 2.
    Buffer_Fast buffer(4, eBuffer_Fast, 4);
    EXPECT_EQ(WriteReal(buffer, eType_S8, 1), eBufferFastTypeOnly);
    // 300 is 0x12C, so the low byte 44 is stored, as in the standard buffer.
    EXPECT_EQ(WriteReal(buffer, eType_U8, 300), eBufferOk);
    EXPECT_EQ(WriteReal(buffer, eType_U8, 7), eBufferOk);
    EXPECT_EQ(buffer.Position(), 2);
    EXPECT_EQ(BytesAt(buffer, 0, 2), (std::vector<uint8_t>{44, 7}));

    buffer.Seek(0, 1);
    EXPECT_EQ(ReadReal(buffer, eType_U8), 7);
    EXPECT_EQ(buffer.Position(), 2);
    EXPECT_EQ(ReadReal(buffer, eType_U16, eBufferFastTypeOnly), 0);
    EXPECT_EQ(buffer.WriteString("x"), eBufferFastTypeOnly);
    EXPECT_EQ(buffer.ReadString(), nullptr);
}

TEST(BufferFast, EndOfBufferGivesNoRoom) {
    Buffer_Fast buffer(2, eBuffer_Fast, 1);
    buffer.Seek(0, 2);
    EXPECT_EQ(WriteReal(buffer, eType_U8, 1), eBufferNoRoom);
    // A standard buffer reports eBufferOk with -3 here; the fast one gives a failing status and
    // the value 0.
    EXPECT_EQ(ReadReal(buffer, eType_U8, eBufferNoRoom), 0);
    EXPECT_EQ(buffer.Position(), 2);
}

TEST(BufferFast, WritesLeaveTheUsedSizeAlone) {
    Buffer_Fast buffer(2, eBuffer_Fast, 1);
    buffer.Resize(4);
    ASSERT_EQ(buffer.UsedSize(), 2);
    buffer.Seek(0, 3);
    EXPECT_EQ(WriteReal(buffer, eType_U8, 9), eBufferOk);
    // A standard write would have raised the used size to 4. Code that relies on it has to allow
    // for this difference.
    EXPECT_EQ(buffer.UsedSize(), 2);
}

TEST(BufferFast, PeekAndPokeBytesInRange) {
    Buffer_Fast buffer(3, eBuffer_Fast, 1);
    PokeReal(buffer, 2, eType_U8, 258);
    PokeReal(buffer, 3, eType_U8, 1);
    PokeReal(buffer, -1, eType_U8, 1);
    PokeReal(buffer, 0, eType_U16, 0xFFFF);
    // 258 leaves its low byte 2. The two out-of-range pokes and the u16 changed nothing.
    EXPECT_EQ(BytesAt(buffer, 0, 3), (std::vector<uint8_t>{0, 0, 2}));
    EXPECT_EQ(PeekReal(buffer, 2, eType_U8), 2);
    // The byte holds 2, so the 0 comes from the refused type and not from the memory.
    EXPECT_EQ(PeekReal(buffer, 2, eType_S8), 0);
    EXPECT_EQ(PeekReal(buffer, 3, eType_U8), 0);
    EXPECT_EQ(PeekReal(buffer, -1, eType_U8), 0);
}

// ---------------------------------------------------------------------------
// Memory ownership

TEST(BufferMemory, OwnedBlocksAreFreedAndBorrowedOnesLeftAlone) {
    // The count covers the whole program, so the checks compare with this baseline and not with
    // zero. The inner scopes make the destructors run before each comparison.
    int64_t before = MemoryManager_LiveBlocks();
    {
        Buffer_Standard buffer(16, eBuffer_Grow, 64);
        EXPECT_EQ(MemoryManager_LiveBlocks(), before + 1);
    }
    EXPECT_EQ(MemoryManager_LiveBlocks(), before);

    uint8_t memory[4] = {1, 2, 3, 4};
    {
        // The last argument says whether the buffer takes ownership. With false it works directly
        // in the caller's array and must not free it.
        Buffer_Standard borrowed(memory, 4, eBuffer_Fixed, 1, false);
        EXPECT_EQ(borrowed.Data(), memory);
        WriteReal(borrowed, eType_U8, 9);
        EXPECT_EQ(memory[0], 9);
        borrowed.Resize(6);  // now a block of its own
        EXPECT_NE(borrowed.Data(), memory);
        EXPECT_EQ(BytesAt(borrowed, 0, 6), (std::vector<uint8_t>{9, 2, 3, 4, 0, 0}));
        WriteReal(borrowed, eType_U8, 8);
        // The position stayed at 1 through the resize, so the second write went to index 1 of the
        // new block. The array keeping its 2 shows that the link is cut.
        EXPECT_EQ(memory[1], 2);
    }
    EXPECT_EQ(MemoryManager_LiveBlocks(), before);

    auto* owned = static_cast<uint8_t*>(MM_ALLOC(8, true));
    { Buffer_Standard adopted(owned, 8, eBuffer_Fixed, 1, true); }
    EXPECT_EQ(MemoryManager_LiveBlocks(), before);
}

TEST(BufferMemory, EmptyBufferIsAGrowBufferOfAlignmentOne) {
    IBuffer buffer;
    EXPECT_EQ(buffer.Size(), 0);
    EXPECT_EQ(buffer.Alignment(), 1);
    EXPECT_EQ(buffer.Kind(), eBuffer_Grow);
    EXPECT_EQ(buffer.Position(), 0);
    EXPECT_EQ(buffer.UsedSize(), 0);
}

// ---------------------------------------------------------------------------
// Sound behaviour where the plain rules would fail

TEST(BufferMended, GrowBufferOfSizeZeroGrowsFromOne) {
    for (int32_t type : {eType_U8, eType_U32, eType_F64}) {
        SCOPED_TRACE(type);
        IBuffer empty;
        ASSERT_EQ(WriteReal(empty, type, 5), eBufferOk);
        // Doubling 0 would stay at 0 without end, so growth starts from 1: a u32 goes 1, 2, 4 and
        // an f64 on to 8, each ending at exactly its width.
        EXPECT_EQ(empty.Size(), Buffer_TypeSize(type));
        empty.Seek(0, 0);
        EXPECT_EQ(ReadReal(empty, type), 5);
    }
    Buffer_Standard sized(0, eBuffer_Grow, 4);
    ASSERT_EQ(WriteText(sized, eType_String, "abc"), eBufferOk);
    EXPECT_EQ(sized.Size(), 4);
}

TEST(BufferMended, WrapBufferOfSizeZeroReadsAndWritesNothing) {
    // Taking a position modulo a size of 0 would be a division by zero, so each operation has to
    // stop before it wraps.
    Buffer_Standard buffer(0, eBuffer_Wrap, 4);
    EXPECT_EQ(WriteReal(buffer, eType_U8, 1), eBufferNoRoom);
    EXPECT_EQ(buffer.WriteString("abc"), eBufferNoRoom);
    EXPECT_EQ(ReadReal(buffer, eType_U32), -3);
    EXPECT_EQ(buffer.ReadString(), nullptr);
    uint8_t bytes[4] = {};
    EXPECT_EQ(buffer.WriteBlock(bytes, 1, 4), 0);
    EXPECT_EQ(buffer.ReadBlock(bytes, 1, 4), 0);
    PokeReal(buffer, 3, eType_U8, 1);
    EXPECT_EQ(PeekReal(buffer, 3, eType_U8), 0);
    EXPECT_EQ(buffer.Seek(1, 5), 0);
    EXPECT_EQ(buffer.Size(), 0);
}

TEST(BufferMended, GrowthBeyondTheLargestSizeIsRefused) {
    const int32_t farOut = std::numeric_limits<int32_t>::max() - 8;
    // farOut is 2^31 - 9, and the next multiple of 16 is 2^31, one more than an int32_t can hold.
    Buffer_Standard buffer(4, eBuffer_Grow, 16);
    buffer.Seek(0, farOut);
    EXPECT_EQ(WriteReal(buffer, eType_U32, 1), eBufferNoRoom);
    EXPECT_EQ(buffer.Size(), 4);
    // The seek is repeated before each attempt because a failed typed write may still have moved
    // the position.
    buffer.Seek(0, farOut);
    EXPECT_EQ(buffer.WriteString("abc"), eBufferNoRoom);
    uint8_t bytes[16] = {};
    buffer.Seek(0, farOut);
    // Blocks are not aligned, but the end at farOut + 16 is beyond the 32-bit range as well.
    EXPECT_EQ(buffer.WriteBlock(bytes, 1, 16), 0);
    EXPECT_EQ(buffer.Size(), 4);
    buffer.Resize(std::numeric_limits<int32_t>::max());
    // A refused Resize keeps the old size and does not leave the buffer empty.
    EXPECT_EQ(buffer.Size(), 4);
}

TEST(BufferMended, AligningAPositionNearTheLimitDoesNotOverflow) {
    Buffer_Standard buffer(4, eBuffer_Fixed, 8);
    buffer.Seek(0, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(WriteReal(buffer, eType_U8, 1), eBufferNoRoom);
    // Only the lower bound is checked: the position has to stay beyond the buffer and not turn
    // negative through overflow.
    EXPECT_GE(buffer.Position(), 4);
    buffer.Seek(0, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(ReadReal(buffer, eType_U8), -3);

    Buffer_Standard wrap(6, eBuffer_Wrap, 4);
    // Within its lap this is byte 1 at phase 2. The sum 3 rounds up to 4, one byte further on, so
    // the value lands at index 2.
    wrap.Seek(0, std::numeric_limits<int32_t>::max());
    ASSERT_EQ(WriteReal(wrap, eType_U8, 7), eBufferOk);
    // Aligned to 2^31, which is 357913941 laps of 6 (phase 2 mod 4) and 2 more bytes.
    EXPECT_EQ(wrap.Data()[2], 7);
    EXPECT_EQ(wrap.WrapOffset(), 2);
}

}  // namespace
