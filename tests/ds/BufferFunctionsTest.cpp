/*
 * Calls the buffer builtins by name through Call and checks three things: the returned value, the
 * error text, and the bytes left in the buffer. Handles returned by one call feed the next, and
 * tests look behind a handle with Buffer_Get to compare kind, size or contents. TakeErrors hands
 * over the error text gathered so far and empties it, so a test takes it after an expected refusal
 * and before the next one. Handle numbers such as 0 or 1 are written out, which relies on a handle
 * table that is empty when a test starts. Vertex tests add a fake lookup over one shared byte
 * block.
 */
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "BufferBuiltinTestSupport.h"
#include "ds/BufferVertexSource.h"
#include "support/RegisteredRows.h"

using namespace buffer_builtin_test;

namespace {

// Searched for as a substring, so the checks that use it hold whatever prefix a builtin puts
// before the text.
constexpr char kIllegalIndex[] = "Illegal Buffer Index";

// The number is the argument count a call has to match: buffer_create stands here with 3, and
// calling it with two arguments is tested below as an illegal argument count.
constexpr RegisteredRow kRegisteredRows[] = {
    {"buffer_create", 3},
    {"buffer_delete", 1},
    {"buffer_write", 3},
    {"buffer_read", 2},
    {"buffer_peek", 3},
    {"buffer_poke", 4},
    {"buffer_seek", 3},
    {"buffer_save", 2},
    {"buffer_save_ext", 4},
    {"buffer_load", 1},
    {"buffer_load_ext", 3},
    {"buffer_load_partial", 5},
    {"buffer_save_async", 4},
    {"buffer_load_async", 4},
    {"buffer_async_group_begin", 1},
    {"buffer_async_group_end", 0},
    {"buffer_async_group_option", 2},
    {"buffer_copy", 5},
    {"buffer_fill", 5},
    {"buffer_get_size", 1},
    {"buffer_tell", 1},
    {"buffer_resize", 2},
    {"buffer_md5", 3},
    {"buffer_sha1", 3},
    {"buffer_base64_encode", 3},
    {"buffer_base64_decode", 1},
    {"buffer_base64_decode_ext", 3},
    {"buffer_sizeof", 1},
    {"buffer_get_address", 1},
    {"buffer_get_surface", 5},
    {"buffer_set_surface", 5},
    {"buffer_create_from_vertex_buffer", 3},
    {"buffer_create_from_vertex_buffer_ext", 5},
    {"buffer_copy_from_vertex_buffer", 5},
};

using BufferFunctionsTest = BufferBuiltinFixture;

// The table's own length is asserted first, so a row dropped from it by accident stops the test
// before the comparison. Adding a builtin means changing both the table and this number.
TEST_F(BufferFunctionsTest, RegistersEveryBuiltinInOrderWithItsArgumentCount) {
    ASSERT_EQ(std::size(kRegisteredRows), 34u);
    ExpectRegisteredRows(kRegisteredRows);
}

// ---------------------------------------------------------------- handles

TEST_F(BufferFunctionsTest, DeletedHandlesAreReusedLowestFirst) {
    // A new buffer takes the lowest free slot, not the next unused number. With 0, 1 and 2 taken
    // and 0 deleted, the next create gives 0 again instead of 3. Kind and size are then read
    // through the reused handle, to show that it reaches the new buffer and nothing of the old
    // one.
    EXPECT_EQ(Create(4, eBuffer_Fixed, 1), 0);
    EXPECT_EQ(Create(4, eBuffer_Grow, 1), 1);
    EXPECT_EQ(Create(4, eBuffer_Wrap, 1), 2);
    Call("buffer_delete", {0});
    EXPECT_EQ(Buffer_Get(0), nullptr);
    EXPECT_EQ(Create(8, eBuffer_Fast, 1), 0);
    EXPECT_EQ(Buffer_Get(0)->Kind(), eBuffer_Fast);
    EXPECT_EQ(Buffer_Get(0)->Size(), 8);
    EXPECT_EQ(TakeErrors(), "");
}

// No slots exist until the first create. That one takes handle 0, so the loop starts at 1 and
// fills handles 1 to 31 without a change in table size. The 33rd buffer finds no free slot, gets
// handle 32 and brings the table to 64.
TEST_F(BufferFunctionsTest, TableStartsAt32SlotsAndDoublesWhenFull) {
    EXPECT_EQ(Buffer_TableSize(), 0);
    Create(1, eBuffer_Fixed, 1);
    EXPECT_EQ(Buffer_TableSize(), 32);
    for (int i = 1; i < 32; ++i) Create(1, eBuffer_Fixed, 1);
    EXPECT_EQ(Buffer_TableSize(), 32);
    EXPECT_EQ(Create(1, eBuffer_Fixed, 1), 32);
    EXPECT_EQ(Buffer_TableSize(), 64);
}

// A handle alone can't tell whether it still means the same buffer, because slots are reused. The
// serial settles that: a free slot reports 0, and the new buffer in the slot has a serial other
// than the first. Code that keeps a handle over time has to keep the serial too and ask
// Buffer_GetIfSame, which gives null here although the handle is in use again.
TEST_F(BufferFunctionsTest, SerialNumbersTellAReusedSlotFromTheBufferThatWasThere) {
    const int32_t handle = Create(4, eBuffer_Fixed, 1);
    const uint64_t first = Buffer_Serial(handle);
    EXPECT_EQ(Buffer_GetIfSame(handle, first), Buffer_Get(handle));
    Buffer_Free(handle);
    EXPECT_EQ(Buffer_Serial(handle), 0u);
    EXPECT_EQ(Create(4, eBuffer_Fixed, 1), handle);
    EXPECT_NE(Buffer_Serial(handle), first);
    EXPECT_EQ(Buffer_GetIfSame(handle, first), nullptr);
}

TEST_F(BufferFunctionsTest, BufferOverMemoryIsFixedWithAlignmentOneAndCopiesNothing) {
    uint8_t borrowed[6] = {1, 2, 3, 4, 5, 6};
    // The last argument says who owns the block. With false the caller keeps it, so the array must
    // outlive the buffer and is still readable after Buffer_Free. With true the buffer takes it
    // over, and the caller must not free it as well.
    const int32_t handle = Buffer_CreateFromMemory(borrowed, 6, false);
    IBuffer* buffer = Buffer_Get(handle);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->Data(), borrowed);
    EXPECT_EQ(buffer->Kind(), eBuffer_Fixed);
    EXPECT_EQ(buffer->Alignment(), 1);
    EXPECT_TRUE(Call("buffer_peek", {handle, 2, eType_U8}).IsReal(3.0));
    Buffer_Free(handle);
    EXPECT_EQ(borrowed[5], 6) << "borrowed memory is left alone";

    // An owned block goes with the buffer (the leak check of the fixture sees it).
    auto* owned = static_cast<uint8_t*>(MM_ALLOC(16, true));
    Buffer_Free(Buffer_CreateFromMemory(owned, 16, true));
}

struct CreateErrorCase {
    std::vector<BufArg> args;
    const char* message;
};

TEST_F(BufferFunctionsTest, CreateRefusesBadArgumentsWithItsOwnMessages) {
    // These rows mark the edges of the accepted ranges. Alignment runs from 1 to 1024, so 0, 1025
    // and -4 are refused; size must be positive, and 1e12 lies beyond what a 32-bit size can hold.
    // A missing argument and a string in place of the kind are refused as well.
    const CreateErrorCase cases[] = {
        {{16, eBuffer_Fixed, 0}, "buffer_create: Illegal alignment size"},
        {{16, eBuffer_Fixed, 1025}, "buffer_create: Illegal alignment size"},
        {{16, eBuffer_Fixed, -4}, "buffer_create: Illegal alignment size"},
        {{0, eBuffer_Grow, 1}, "buffer_create: Illegal size"},
        {{-5, eBuffer_Grow, 1}, "buffer_create: Illegal size"},
        {{1e12, eBuffer_Grow, 1}, "buffer_create: Illegal size"},
        {{16, eBuffer_Grow}, "buffer_create: Illegal argument count"},
        {{16, "grow", 1}, "buffer_create: Illegal argument type"},
    };
    for (const CreateErrorCase& c : cases) {
        const BufResult result = Call("buffer_create", c.args);
        EXPECT_EQ(result.v.kind, static_cast<uint32_t>(KIND_REAL));
        EXPECT_EQ(result.v.real, -1.0) << c.message;
        EXPECT_NE(TakeErrors().find(c.message), std::string::npos) << c.message;
    }
    // The table gets its 32 slots with the first buffer, so a size of 0 shows that the refusals
    // came before a slot was looked for.
    EXPECT_EQ(Buffer_TableSize(), 0) << "nothing was created";
}

// Kind 9 is treated differently from the bad arguments above: the error is fatal and sets an exit
// status, and the result is handle 0 instead of -1. That handle names nothing, so a result of 0 or
// more is no proof of a buffer here. The slot isn't lost either, since the next create is given 0.
TEST_F(BufferFunctionsTest, CreateWithAnUnknownKindRaisesAndLeavesTheSlotEmpty) {
    const BufResult result = Call("buffer_create", {16, 9, 1});
    EXPECT_NE(TakeErrors().find("Unknown buffer type, should be one of buffer_fixed, buffer_grow, buffer_wrap, "
                                "buffer_fast, buffer_vbuffer"),
              std::string::npos);
    // Asserted rather than expected, because the next check reads the value out of the optional.
    ASSERT_TRUE(s_exitStatus.has_value()) << "the error is fatal";
    EXPECT_NE(*s_exitStatus, 0);
    EXPECT_EQ(result.Handle(), 0);
    EXPECT_EQ(Buffer_Get(0), nullptr);
    ForgetFatalError();
    EXPECT_EQ(Create(4, eBuffer_Fixed, 1), 0) << "the empty slot is taken by the next buffer";
}

// An alignment of 3 becomes 4, while 1024 is already a power of two and stays. As the accepted
// limit is itself a power of two, rounding can't carry an accepted value past it.
TEST_F(BufferFunctionsTest, CreateRoundsTheAlignmentUpToAPowerOfTwo) {
    EXPECT_EQ(Buffer_Get(Create(8, eBuffer_Fixed, 3))->Alignment(), 4);
    EXPECT_EQ(Buffer_Get(Create(8, eBuffer_Fixed, 1024))->Alignment(), 1024);
}

// RaiseInUse marks the buffer as needed elsewhere, and a delete in that state reports an error and
// leaves the buffer in place. LowerInUse has to come before the second delete for it to succeed.
// Deleting a handle that is already gone, or a negative one, raises no error, unlike the other
// builtins that are given a bad handle further down.
TEST_F(BufferFunctionsTest, DeleteIsRefusedWhileSoundPlaysFromTheBuffer) {
    const int32_t handle = Create(8, eBuffer_Fixed, 1);
    Buffer_Get(handle)->RaiseInUse();
    Call("buffer_delete", {handle});
    EXPECT_NE(TakeErrors().find("Cannot delete buffer, it's in use"), std::string::npos);
    ASSERT_NE(Buffer_Get(handle), nullptr);
    Buffer_Get(handle)->LowerInUse();
    Call("buffer_delete", {handle});
    EXPECT_EQ(Buffer_Get(handle), nullptr);
    Call("buffer_delete", {handle});
    Call("buffer_delete", {-3});
    EXPECT_EQ(TakeErrors(), "") << "deleting a handle that names nothing is silent";
}

// ---------------------------------------------------------------- typed values

struct TypedValueCase {
    int32_t type;
    // The written and the read value are kept apart because a type may change what it stores; the
    // width is in bytes and excludes alignment padding.
    double written;
    double read;
    int32_t width;
};

// Several rows show a conversion. 300.9 as an unsigned byte loses its fraction and wraps, 300 -
// 256 = 44. 0.1 as a 32-bit float comes back as the nearest float widened to double. A bool is
// true above 0.5, so 0.7 gives 1 and 0.5 itself gives 0. The 64-bit row comes back with its
// fraction, so that type doesn't cut the value to a whole number.
constexpr TypedValueCase kTypedValues[] = {
    {eType_U8, 200, 200, 1},
    {eType_U8, 300.9, 44, 1},
    {eType_S8, -100, -100, 1},
    {eType_U16, 60000, 60000, 2},
    {eType_S16, -30000, -30000, 2},
    {eType_U32, 4000000000.0, 4000000000.0, 4},
    {eType_S32, -2000000000, -2000000000, 4},
    {eType_F32, 1.5, 1.5, 4},
    {eType_F32, 0.1, static_cast<double>(0.1f), 4},
    {eType_F64, 3.141592653589793, 3.141592653589793, 8},
    {eType_Bool, 0.7, 1, 1},
    {eType_Bool, 0.5, 0, 1},
    {eType_U64, 12345.678, 12345.678, 8},
};

constexpr int32_t kAlignments[] = {1, 2, 4, 8};

// Computes where an aligned value has to start, independently of the buffer code. Integer division
// drops the remainder: position 1 at alignment 4 gives (1 + 3) / 4 * 4 = 4, and position 4 stays
// at 4. It expects a position of 0 or more and a positive alignment.
int32_t AlignUp(int32_t position, int32_t alignment) {
    return (position + alignment - 1) / alignment * alignment;
}

TEST_F(BufferFunctionsTest, EachNumberTypeReadsBackAtEachAlignment) {
    for (int32_t alignment : kAlignments) {
        for (const TypedValueCase& c : kTypedValues) {
            // Named in each check: a scoped trace keeps gtest storage past the leak check.
            const std::string where = "type " + std::to_string(c.type) + " alignment " + std::to_string(alignment);
            // The buffer starts with one byte, so the value after the leading 7 has to make it
            // grow. That leading byte also leaves the position at 1, which forces padding at the
            // larger alignments. A 2-byte value at alignment 4 starts at 4 and ends at 6; at
            // alignment 1 it starts at 1 and ends at 3.
            const int32_t handle = Create(1, eBuffer_Grow, alignment);
            EXPECT_TRUE(Call("buffer_write", {handle, eType_U8, 7}).IsReal(0.0)) << where;
            EXPECT_TRUE(Call("buffer_write", {handle, c.type, c.written}).IsReal(0.0)) << where;
            const int32_t end = AlignUp(1, alignment) + c.width;
            EXPECT_TRUE(Call("buffer_tell", {handle}).IsReal(end)) << where;
            EXPECT_EQ(Buffer_Get(handle)->UsedSize(), end) << where;
            EXPECT_TRUE(Call("buffer_seek", {handle, 0, 0}).IsReal(0.0)) << where;
            EXPECT_TRUE(Call("buffer_read", {handle, eType_U8}).IsReal(7.0)) << where;
            const BufResult value = Call("buffer_read", {handle, c.type});
            EXPECT_TRUE(value.IsReal(c.read)) << value.v.real << where;
            // Reading has to skip the same padding as writing did, so the position ends at the
            // same place. If the two aligned differently, this check would fail even where the
            // value happened to match.
            EXPECT_TRUE(Call("buffer_tell", {handle}).IsReal(end)) << where;
            // Peek is given the aligned start as its offset, since the value doesn't lie directly
            // behind the first byte: at alignment 8 it is found at 8, not at 1.
            EXPECT_TRUE(Call("buffer_peek", {handle, AlignUp(1, alignment), c.type}).IsReal(
                c.type == eType_U64 ? 0.0 : c.read))
                << "peek gives 0 for the 64-bit type" << where;
            Call("buffer_delete", {handle});
        }
    }
    EXPECT_EQ(TakeErrors(), "");
}

// The text is written last on purpose. It carries no length and no end mark, so a read of it runs
// to the used size and would swallow whatever had been written behind it.
TEST_F(BufferFunctionsTest, StringsAndTextsReadBackAtEachAlignment) {
    for (int32_t alignment : kAlignments) {
        // Named in each check: a scoped trace keeps gtest storage past the leak check.
        const std::string where = "alignment " + std::to_string(alignment);
        const int32_t handle = Create(1, eBuffer_Grow, alignment);
        Call("buffer_write", {handle, eType_U8, 1});
        EXPECT_TRUE(Call("buffer_write", {handle, eType_String, "hello"}).IsReal(0.0)) << where;
        // Five characters and the terminating zero make 6. At alignment 4 the string fills 4 to 9
        // and ends at 10; the text then starts at 12 and ends at 15.
        const int32_t afterString = AlignUp(1, alignment) + 6;
        EXPECT_TRUE(Call("buffer_tell", {handle}).IsReal(afterString)) << where;
        EXPECT_TRUE(Call("buffer_write", {handle, eType_Text, "abc"}).IsReal(0.0)) << where;
        const int32_t afterText = AlignUp(afterString, alignment) + 3;
        EXPECT_TRUE(Call("buffer_tell", {handle}).IsReal(afterText)) << "a text has no terminator" << where;
        Call("buffer_seek", {handle, 0, 0});
        Call("buffer_read", {handle, eType_U8});
        EXPECT_EQ(Call("buffer_read", {handle, eType_String}).Text(), "hello") << where;
        EXPECT_EQ(Call("buffer_read", {handle, eType_Text}).Text(), "abc") << "read up to the used size" << where;
        Call("buffer_delete", {handle});
    }
}

// The check works in both directions: a string is refused for a number type, and a number for the
// string type. Each refusal returns -1 and leaves the position at 0, so the two calls don't
// influence each other.
TEST_F(BufferFunctionsTest, WriteRefusesAValueOfTheWrongKindForTheType) {
    const int32_t handle = Create(16, eBuffer_Grow, 1);
    EXPECT_TRUE(Call("buffer_write", {handle, eType_U8, "text"}).IsReal(-1.0));
    EXPECT_NE(TakeErrors().find("Wrong fwl type for buffer type"), std::string::npos);
    EXPECT_TRUE(Call("buffer_write", {handle, eType_String, 5}).IsReal(-1.0));
    EXPECT_NE(TakeErrors().find("Wrong fwl type for buffer type"), std::string::npos);
    EXPECT_TRUE(Call("buffer_tell", {handle}).IsReal(0.0)) << "nothing was written";
}

// The result of a write is a status. 0 means written, -1 a type that isn't accepted, such as 42,
// and -2 no room left: the 4-byte value fills the fixed buffer, so one more byte fails. A fast
// buffer gives -4 for a 4-byte type. That value wouldn't fit into its single byte either, so the
// refusal of the type wins over -2.
TEST_F(BufferFunctionsTest, WriteReportsTheStatusOfTheBuffer) {
    const int32_t fixed = Create(4, eBuffer_Fixed, 1);
    EXPECT_TRUE(Call("buffer_write", {fixed, eType_F16, 1}).IsReal(-1.0)) << "16-bit floats are refused";
    EXPECT_TRUE(Call("buffer_write", {fixed, 42, 1}).IsReal(-1.0));
    EXPECT_TRUE(Call("buffer_write", {fixed, eType_U32, 1}).IsReal(0.0));
    EXPECT_TRUE(Call("buffer_write", {fixed, eType_U8, 1}).IsReal(-2.0)) << "a fixed buffer does not grow";
    const int32_t fast = Create(1, eBuffer_Fast, 1);
    EXPECT_TRUE(Call("buffer_write", {fast, eType_S32, 1}).IsReal(-4.0));
    EXPECT_TRUE(Call("buffer_write", {fast, eType_U8, 9}).IsReal(0.0));
    EXPECT_TRUE(Call("buffer_write", {fast, eType_U8, 9}).IsReal(-2.0));
}

TEST_F(BufferFunctionsTest, GrowBufferOfSizeOneDoublesOnWrites) {
    const int32_t handle = Create(1, eBuffer_Grow, 1);
    // Size after each one-byte write: the first fits into the single byte, the second doubles 1 to
    // 2, the third doubles 2 to 4, and the fourth fits without growing.
    const double sizes[] = {1, 2, 4, 4};
    for (double size : sizes) {
        Call("buffer_write", {handle, eType_U8, 1});
        EXPECT_TRUE(Call("buffer_get_size", {handle}).IsReal(size));
    }
    EXPECT_EQ(Buffer_Get(handle)->UsedSize(), 4);
}

// A refused write can still move the position. After the first byte the position is 1; the 2-byte
// write aligns it to 4, finds no room in four bytes and returns -2, but the position stays at 4.
// The read that follows therefore starts at the end of the buffer.
TEST_F(BufferFunctionsTest, FixedBufferAlignsBeforeRefusingAWritePastItsEnd) {
    const int32_t handle = Create(4, eBuffer_Fixed, 4);
    EXPECT_TRUE(Call("buffer_write", {handle, eType_U8, 1}).IsReal(0.0));
    EXPECT_TRUE(Call("buffer_write", {handle, eType_U16, 1}).IsReal(-2.0));
    EXPECT_TRUE(Call("buffer_tell", {handle}).IsReal(4.0));
    EXPECT_TRUE(Call("buffer_read", {handle, eType_U8}).IsReal(-3.0)) << "reading at the end gives -3";
}

// The first value fills bytes 0 to 3, lowest byte first. The second is aligned to 4, puts 0A and
// 0B at 4 and 5, and carries on at the front with 0C and 0D at 0 and 1, so bytes 2 and 3 keep 03
// and 04. The position becomes 4 + 4 - 6 = 2.
TEST_F(BufferFunctionsTest, WrapBufferWritesRoundTheEnd) {
    const int32_t handle = Create(6, eBuffer_Wrap, 4);
    Call("buffer_write", {handle, eType_U32, 0x04030201});
    Call("buffer_write", {handle, eType_U32, 0x0D0C0B0A});
    EXPECT_EQ(BytesOf(Buffer_Get(handle)), (std::vector<uint8_t>{0x0C, 0x0D, 0x03, 0x04, 0x0A, 0x0B}));
    EXPECT_TRUE(Call("buffer_tell", {handle}).IsReal(2.0));
    EXPECT_EQ(Buffer_Get(handle)->WrapOffset(), 2);
    EXPECT_TRUE(Call("buffer_peek", {handle, 4, eType_U32}).IsReal(0x0D0C0B0A)) << "peek reads round the end";
}

// The second argument is the origin: 0 is the start, 1 the current position, 2 the end. From the
// end a positive offset goes backwards, so 1 in ten bytes gives 9. Then -4 leads to 5, and -40
// would lead to -35 and is held at 0.
TEST_F(BufferFunctionsTest, SeekCountsBackFromTheEndWithOrigin2) {
    const int32_t handle = Create(10, eBuffer_Fixed, 1);
    EXPECT_TRUE(Call("buffer_seek", {handle, 2, 1}).IsReal(9.0));
    EXPECT_TRUE(Call("buffer_seek", {handle, 1, -4}).IsReal(5.0));
    EXPECT_TRUE(Call("buffer_seek", {handle, 1, -40}).IsReal(0.0));
    EXPECT_TRUE(Call("buffer_seek", {handle, 0, 3}).IsReal(3.0));
}

// Numbers are stored lowest byte first, so 0x1234 at offset 1 puts 34 at 1 and 12 at 2. A number
// given for a string or text type changes no byte. A 2-byte poke at offset 7 of eight would need
// byte 8, so it is dropped as a whole: byte 7 keeps 0xEE instead of taking half the value.
TEST_F(BufferFunctionsTest, PokeWritesNumbersAndNeverTakesARealForAText) {
    const int32_t handle = CreateHolding(std::vector<uint8_t>(8, 0xEE));
    Call("buffer_poke", {handle, 1, eType_U16, 0x1234});
    EXPECT_TRUE(Call("buffer_peek", {handle, 1, eType_U16}).IsReal(0x1234));
    Call("buffer_poke", {handle, 4, eType_String, 1234.0});
    Call("buffer_poke", {handle, 4, eType_Text, 1234.0});
    EXPECT_EQ(BytesOf(Buffer_Get(handle)), (std::vector<uint8_t>{0xEE, 0x34, 0x12, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_TRUE(Call("buffer_tell", {handle}).IsReal(0.0)) << "peek and poke leave the position";
    Call("buffer_poke", {handle, 7, eType_U16, 1});
    EXPECT_TRUE(Call("buffer_peek", {handle, 7, eType_U16}).IsReal(0.0)) << "out of range";
    EXPECT_EQ(Buffer_Get(handle)->Data()[7], 0xEE);
}

// Shrinking to three bytes leaves position 5 outside the buffer, and it goes back to 0, not to the
// new end. Growing again fills the added bytes with zero; the 4 and 5 that were cut off don't come
// back.
TEST_F(BufferFunctionsTest, ResizeKeepsTheLeadingBytes) {
    const int32_t handle = CreateHolding({1, 2, 3, 4, 5, 6});
    Call("buffer_seek", {handle, 0, 5});
    Call("buffer_resize", {handle, 3});
    EXPECT_EQ(BytesOf(Buffer_Get(handle)), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(Call("buffer_tell", {handle}).IsReal(0.0));
    Call("buffer_resize", {handle, 5});
    EXPECT_EQ(BytesOf(Buffer_Get(handle)), (std::vector<uint8_t>{1, 2, 3, 0, 0}));
}

struct SizeofCase {
    int32_t type;
    double width;
};

// The type numbers are written out here, while other tests use the named constants, so this table
// ties the numbers themselves to their widths. A number outside the known types, such as 99, gives
// width 0, whereas an argument that isn't a number gives -1 and an error.
TEST_F(BufferFunctionsTest, SizeofGivesTheWidthOfEachType) {
    const SizeofCase cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2},  {5, 4},  {6, 4},  {7, 2}, {8, 4},
                                {9, 8}, {10, 1}, {11, 0}, {12, 8}, {13, 0}, {0, 0}, {99, 0}};
    for (const SizeofCase& c : cases) EXPECT_TRUE(Call("buffer_sizeof", {c.type}).IsReal(c.width)) << c.type;
    EXPECT_TRUE(Call("buffer_sizeof", {"u8"}).IsReal(-1.0));
    EXPECT_NE(TakeErrors().find("Illegal argument type"), std::string::npos);
}

// The result is a pointer value and not a number, and it addresses the buffer's own storage, not a
// copy. The string "0" isn't taken for handle 0: it is reported as a wrong type.
TEST_F(BufferFunctionsTest, GetAddressGivesAPointerToTheData) {
    const int32_t handle = Create(8, eBuffer_Fixed, 8);
    const BufResult address = Call("buffer_get_address", {handle});
    EXPECT_EQ(address.v.kind, static_cast<uint32_t>(KIND_POINTER));
    EXPECT_EQ(address.v.ptr, Buffer_Get(handle)->Data());
    Call("buffer_get_address", {handle + 1});
    EXPECT_NE(TakeErrors().find("buffer_get_address: Illegal Buffer Index"), std::string::npos);
    Call("buffer_get_address", {"0"});
    EXPECT_NE(TakeErrors().find("buffer_get_address: Illegal argument type"), std::string::npos);
    Call("buffer_get_address", {});
    EXPECT_NE(TakeErrors().find("buffer_get_address: Illegal argument count"), std::string::npos);
}

// ---------------------------------------------------------------- handle and argument checks

struct BadHandleCase {
    const char* name;
    std::vector<BufArg> args;
    // The value returned along with the error differs between builtins, -1 for some and 0 for
    // others. For buffer_read or buffer_peek that 0 looks like a stored zero, so the error text is
    // what tells them apart.
    double result;
};

TEST_F(BufferFunctionsTest, EveryBuiltinReportsAHandleThatNamesNoBuffer) {
    const int32_t deleted = Create(4, eBuffer_Grow, 1);
    Call("buffer_delete", {deleted});
    // Three ways for a handle to be bad: a slot inside the table that was emptied, a number below
    // the table, and 40, which lies past the 32 slots one create makes. The file names in the
    // cases point to files this test doesn't make, yet the error looked for is the one about the
    // handle.
    for (const int32_t handle : {deleted, -1, 40}) {
        const BadHandleCase cases[] = {
            {"buffer_write", {handle, eType_U8, 1}, -1},
            {"buffer_read", {handle, eType_U8}, 0},
            {"buffer_peek", {handle, 0, eType_U8}, 0},
            {"buffer_poke", {handle, 0, eType_U8, 1}, 0},
            {"buffer_seek", {handle, 0, 0}, -1},
            {"buffer_get_size", {handle}, -1},
            {"buffer_tell", {handle}, -1},
            {"buffer_resize", {handle, 8}, 0},
            {"buffer_fill", {handle, 0, eType_U8, 1, 4}, 0},
            {"buffer_md5", {handle, 0, 4}, 0},
            {"buffer_sha1", {handle, 0, 4}, 0},
            {"buffer_base64_encode", {handle, 0, 4}, -1},
            {"buffer_base64_decode_ext", {handle, "Zg==", 0}, 0},
            {"buffer_save", {handle, "x.bin"}, 0},
            {"buffer_save_ext", {handle, "x.bin", 0, 4}, 0},
            {"buffer_load_ext", {handle, "x.bin", 0}, 0},
            {"buffer_load_partial", {handle, "x.bin", 0, 4, 0}, 0},
        };
        for (const BadHandleCase& c : cases) {
            const BufResult result = Call(c.name, c.args);
            EXPECT_EQ(result.v.kind, static_cast<uint32_t>(KIND_REAL)) << c.name;
            EXPECT_EQ(result.v.real, c.result) << c.name << " with handle " << handle;
            EXPECT_NE(TakeErrors().find(kIllegalIndex), std::string::npos) << c.name << " with handle " << handle;
        }
    }
    EXPECT_FALSE(s_exitStatus.has_value()) << "handle errors are not fatal";
}

// A wrong call gives the same value as a bad handle does for that builtin: 0 from buffer_read and
// buffer_save, -1 from buffer_write and buffer_get_size. Handles aren't converted from strings, so
// "0" is refused although buffer 0 exists.
TEST_F(BufferFunctionsTest, WrongArgumentCountsAndKindsAreReported) {
    const int32_t handle = Create(4, eBuffer_Grow, 1);
    EXPECT_TRUE(Call("buffer_read", {handle}).IsReal(0.0));
    EXPECT_NE(TakeErrors().find("Illegal argument count"), std::string::npos);
    EXPECT_TRUE(Call("buffer_read", {"0", eType_U8}).IsReal(0.0));
    EXPECT_NE(TakeErrors().find("Illegal argument type"), std::string::npos);
    EXPECT_TRUE(Call("buffer_write", {handle, eType_U8}).IsReal(-1.0));
    EXPECT_NE(TakeErrors().find("Illegal argument count"), std::string::npos);
    EXPECT_TRUE(Call("buffer_save", {handle, 5}).IsReal(0.0));
    EXPECT_NE(TakeErrors().find("Illegal argument type"), std::string::npos);
    EXPECT_TRUE(Call("buffer_get_size", {BufArg::Raw(KIND_UNDEFINED)}).IsReal(-1.0));
    EXPECT_NE(TakeErrors().find("Illegal argument type"), std::string::npos);
}

// ---------------------------------------------------------------- ranges

TEST_F(BufferFunctionsTest, CopyClipsGrowsAndWrapsTheDestination) {
    // Byte i of the source holds the value i, so a byte in the destination tells which source
    // offset it came from.
    std::vector<uint8_t> ten;
    for (uint8_t i = 0; i < 10; ++i) ten.push_back(i);
    const int32_t source = CreateHolding(ten);

    // Four bytes with a start at 2 leave room for two, so just 0 and 1 arrive and the rest of the
    // ten is dropped.
    const int32_t fixed = Create(4, eBuffer_Fixed, 1);
    Call("buffer_copy", {source, 0, 10, fixed, 2});
    EXPECT_EQ(BytesOf(Buffer_Get(fixed)), (std::vector<uint8_t>{0, 0, 0, 1}));

    // A grow buffer gets exactly the size the copy needs, 2 + 10 = 12. Doubling from 4, as the
    // one-byte writes do, would have given 16.
    const int32_t grow = Create(4, eBuffer_Grow, 1);
    Call("buffer_copy", {source, 0, 10, grow, 2});
    EXPECT_TRUE(Call("buffer_get_size", {grow}).IsReal(12.0));
    EXPECT_EQ(BytesOf(Buffer_Get(grow)), (std::vector<uint8_t>{0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));

    // Four bytes from offset 4 of six: 0 and 1 land at 4 and 5, then 2 and 3 go on at the front.
    // The size stays at 6.
    const int32_t wrap = Create(6, eBuffer_Wrap, 1);
    Call("buffer_copy", {source, 0, 4, wrap, 4});
    EXPECT_EQ(BytesOf(Buffer_Get(wrap)), (std::vector<uint8_t>{2, 3, 0, 0, 0, 1}));
    EXPECT_EQ(TakeErrors(), "");
}

// A copy within one buffer is refused even when the ranges don't touch, as with bytes 0 to 1
// copied to 2 to 3 here, and the contents stay as they were.
TEST_F(BufferFunctionsTest, CopyRefusesTheSameBufferAndMissingBuffers) {
    const int32_t handle = CreateHolding({1, 2, 3, 4});
    Call("buffer_copy", {handle, 0, 2, handle, 2});
    EXPECT_NE(TakeErrors().find("Source and Destination buffers can't be the same"), std::string::npos);
    EXPECT_EQ(BytesOf(Buffer_Get(handle)), (std::vector<uint8_t>{1, 2, 3, 4}));
    Call("buffer_copy", {handle, 0, 2, 7, 0});
    EXPECT_NE(TakeErrors().find("Illegal Source Buffer Index"), std::string::npos);
    Call("buffer_copy", {7, 0, 2, handle, 0});
    EXPECT_NE(TakeErrors().find("Illegal Source Buffer Index"), std::string::npos);
}

// The last argument is a length in bytes, not a number of elements: 8 at alignment 4 gives two
// one-byte elements, at 0 and 4. The buffers are set to 0xFF first, because otherwise the zeros in
// the gaps could be left over from creation instead of written by the fill.
TEST_F(BufferFunctionsTest, FillWritesAlignedElementsAndZeroesTheGaps) {
    const int32_t aligned = Create(8, eBuffer_Fixed, 4);
    std::memset(Buffer_Get(aligned)->Data(), 0xFF, 8);
    Call("buffer_fill", {aligned, 0, eType_U8, 0xAB, 8});
    EXPECT_EQ(BytesOf(Buffer_Get(aligned)), (std::vector<uint8_t>{0xAB, 0, 0, 0, 0xAB, 0, 0, 0}));

    const int32_t packed = Create(6, eBuffer_Fixed, 1);
    std::memset(Buffer_Get(packed)->Data(), 0xFF, 6);
    // Six bytes hold one whole 4-byte element. The two bytes behind it can't take another, and
    // they are zeroed rather than given half a value.
    Call("buffer_fill", {packed, 0, eType_U32, 0x01020304, 6});
    EXPECT_EQ(BytesOf(Buffer_Get(packed)), (std::vector<uint8_t>{4, 3, 2, 1, 0, 0}));

    Call("buffer_fill", {packed, 0, eType_String, 1234.0, 6});
    Call("buffer_fill", {packed, 0, eType_Text, 1234.0, 6});
    EXPECT_EQ(BytesOf(Buffer_Get(packed)), (std::vector<uint8_t>{4, 3, 2, 1, 0, 0})) << "a real is no text";
    EXPECT_TRUE(Call("buffer_tell", {packed}).IsReal(0.0));
}

struct DigestCase {
    const char* text;
    const char* md5;
    const char* sha1;
};

// RFC 1321 and FIPS 180-1 test vectors.
constexpr DigestCase kDigests[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
     "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
};

// The empty text is a range of length 0 inside a buffer that has bytes, and it gives the digest of
// empty input. That differs from a buffer without any bytes, which the next test covers.
TEST_F(BufferFunctionsTest, DigestsOfARangeMatchPublishedVectors) {
    for (const DigestCase& c : kDigests) {
        // Named in each check: a scoped trace keeps gtest storage past the leak check.
        const std::string where = std::string(c.text);
        // The text sits between other bytes: only the range is digested.
        std::vector<uint8_t> bytes = Bytes("<<");
        const std::vector<uint8_t> text = Bytes(c.text);
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back('>');
        const int32_t handle = CreateHolding(bytes);
        const int32_t count = static_cast<int32_t>(text.size());
        EXPECT_EQ(Call("buffer_md5", {handle, 2, count}).Text(), c.md5) << where;
        EXPECT_EQ(Call("buffer_sha1", {handle, 2, count}).Text(), c.sha1) << where;
        Call("buffer_delete", {handle});
    }
    // Three bytes remain behind offset 2, so a count of 100 is cut to 3 and -1 stands for the same
    // 3. Both must give the digest of "abc".
    const int32_t whole = CreateHolding(Bytes("xxabc"));
    EXPECT_EQ(Call("buffer_md5", {whole, 2, 100}).Text(), "900150983cd24fb0d6963f7d28e17f72") << "clipped at the end";
    EXPECT_EQ(Call("buffer_sha1", {whole, 2, -1}).Text(), "a9993e364706816aba3e25717850c26c9cd0d89d")
        << "-1: up to the end";
}

TEST_F(BufferFunctionsTest, DigestOfAnEmptyBufferIsAnEmptyText) {
    // buffer_create refuses a size of 0, so the empty buffer is built directly and then given a
    // handle. Its digest is an empty string and not the digest of empty input.
    const int32_t empty = Buffer_Adopt(new Buffer_Standard());
    EXPECT_EQ(Call("buffer_md5", {empty, 0, -1}).Text(), "");
    EXPECT_EQ(Call("buffer_sha1", {empty, 0, -1}).Text(), "");
}

struct Base64Case {
    const char* text;
    const char* encoded;
};

// RFC 4648 section 10.
constexpr Base64Case kBase64[] = {
    {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
};

// The texts in the table are all beginnings of "foobar", so one buffer serves them with a start of
// 2 and a growing count. The dots around it would show up in the result if the range were off by
// one.
TEST_F(BufferFunctionsTest, Base64OfARangeMatchesPublishedVectors) {
    const int32_t handle = CreateHolding(Bytes("..foobar.."));
    for (const Base64Case& c : kBase64) {
        const int32_t count = static_cast<int32_t>(std::strlen(c.text));
        EXPECT_EQ(Call("buffer_base64_encode", {handle, 2, count}).Text(), c.encoded) << c.text;
    }
    // For a buffer without bytes the result is the number -1 and not an empty string, in contrast
    // to the digests. A caller has to check the kind of the result before using it as text.
    const int32_t empty = Buffer_Adopt(new Buffer_Standard());
    EXPECT_TRUE(Call("buffer_base64_encode", {empty, 0, -1}).IsReal(-1.0)) << "nothing to encode";
}

TEST_F(BufferFunctionsTest, Base64DecodeMakesAGrowBufferOfTheDecodedBlock) {
    for (const Base64Case& c : kBase64) {
        // Named in each check: a scoped trace keeps gtest storage past the leak check.
        const std::string where = std::string(c.encoded);
        const BufResult result = Call("buffer_base64_decode", {c.encoded});
        IBuffer* buffer = Buffer_Get(result.Handle());
        ASSERT_NE(buffer, nullptr) << where;
        EXPECT_EQ(buffer->Kind(), eBuffer_Grow) << where;
        const size_t length = std::strlen(c.encoded);
        // The whole decoding block arrives: the bytes, then zeros.
        std::vector<uint8_t> expected = Bytes(c.text);
        // The buffer's size follows from the encoded length, not from the decoded one. "Zg==" has
        // length 4 and gives 3 * 4 / 4 + 4 = 7 bytes: the letter f and six zeros. A caller who
        // needs the true length can't take it from the size of the buffer.
        expected.resize(3 * length / 4 + 4, 0);
        EXPECT_EQ(BytesOf(buffer), expected) << where;
        Call("buffer_delete", {result.Handle()});
    }
    EXPECT_TRUE(Call("buffer_base64_decode", {5}).IsReal(-1.0));
    EXPECT_NE(TakeErrors().find("Illegal argument type"), std::string::npos);
}

// The zeros behind the decoded bytes are written too. "Zm9v" makes a block of 3 + 4 = 7 bytes,
// which covers offsets 2 to 8, so four dots after "foo" are overwritten and the ones from 9 on
// survive.
TEST_F(BufferFunctionsTest, Base64DecodeExtWritesAtTheOffset) {
    const int32_t handle = CreateHolding(std::vector<uint8_t>(12, '.'), eBuffer_Fixed);
    Call("buffer_base64_decode_ext", {handle, "Zm9v", 2});
    EXPECT_EQ(BytesOf(Buffer_Get(handle)), (std::vector<uint8_t>{'.', '.', 'f', 'o', 'o', 0, 0, 0, 0, '.', '.', '.'}));
}

// These messages have their own form, "Error in name():", where other builtins write the name and
// a colon. In the second call both the buffer and the surface are missing, and the error about the
// buffer has to be among those reported.
TEST_F(BufferFunctionsTest, SurfacesThatDoNotExistAreReported) {
    const int32_t handle = Create(64, eBuffer_Fixed, 1);
    EXPECT_TRUE(Call("buffer_get_surface", {handle, 3, 0, 0, 0}).IsReal(-1.0));
    EXPECT_NE(TakeErrors().find("Error in buffer_get_surface(): surface does not exist"), std::string::npos);
    Call("buffer_get_surface", {handle + 1, 3, 0, 0, 0});
    EXPECT_NE(TakeErrors().find("Error in buffer_get_surface(): Illegal Buffer Index"), std::string::npos);
    Call("buffer_get_surface", {handle, "3", 0, 0, 0});
    EXPECT_NE(TakeErrors().find("Error in buffer_get_surface(): Illegal argument type"), std::string::npos);
    Call("buffer_get_surface", {handle, 3, 0, 0});
    EXPECT_NE(TakeErrors().find("Error in buffer_get_surface(): Illegal argument count"), std::string::npos);
    EXPECT_TRUE(Call("buffer_set_surface", {handle, 3, 0, 0, 0}).IsReal(-1.0));
    EXPECT_NE(TakeErrors().find("Error in buffer_set_surface(): Not yet implemented."), std::string::npos);
}

// ---------------------------------------------------------------- files

TEST_F(BufferFunctionsTest, SaveWritesTheRawBytesIntoTheSaveArea) {
    // The backslash in the name acts as a folder separator, so the file is found under sub. The
    // value 0 at the front and 0xFF inside show that the bytes are neither cut at a zero nor
    // treated as text.
    const int32_t handle = CreateHolding({0, 1, 2, 0xFF, 'a'});
    Call("buffer_save", {handle, "sub\\data.bin"});
    EXPECT_EQ(ReadWholeFile(SavePath("sub/data.bin")), (std::vector<uint8_t>{0, 1, 2, 0xFF, 'a'}));
    Call("buffer_save_ext", {handle, "part.bin", 1, 3});
    EXPECT_EQ(ReadWholeFile(SavePath("part.bin")), (std::vector<uint8_t>{1, 2, 0xFF}));
    EXPECT_EQ(ReadWholeFile(GamePath("part.bin")), std::nullopt) << "writes never land in the game folder";
}

TEST_F(BufferFunctionsTest, LoadMakesAGrowBufferFromTheSaveAreaOrTheGameFolder) {
    // The load from the game folder has to come before the save, because afterwards the saved file
    // hides this one under the same name.
    WriteWholeFile(GamePath("game.bin"), {9, 8, 7});
    const BufResult fromGame = Call("buffer_load", {"game.bin"});
    ASSERT_NE(Buffer_Get(fromGame.Handle()), nullptr);
    EXPECT_EQ(BytesOf(Buffer_Get(fromGame.Handle())), (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(Buffer_Get(fromGame.Handle())->Kind(), eBuffer_Grow);

    // A file the game saved wins over its own file of the same name.
    const int32_t source = CreateHolding({1, 2});
    Call("buffer_save", {source, "game.bin"});
    const BufResult fromSave = Call("buffer_load", {"game.bin"});
    EXPECT_EQ(BytesOf(Buffer_Get(fromSave.Handle())), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(BufferFunctionsTest, LoadOfAMissingOrRefusedFileReportsAndKeepsNoBuffer) {
    // Besides a file that isn't there, the list has a web address and two relative paths that end
    // above the folder: "a/../../b.bin" goes down one level and up two. All of them fail alike
    // with -1. Slot 0 is looked at after each try, as a buffer left behind would sit there.
    const char* names[] = {"missing.bin", "https://example.invalid/data.bin", "../outside.bin", "a/../../b.bin"};
    for (const char* name : names) {
        EXPECT_TRUE(Call("buffer_load", {name}).IsReal(-1.0)) << name;
        EXPECT_NE(TakeErrors().find("Cannot load buffer file"), std::string::npos) << name;
        EXPECT_EQ(Buffer_Get(0), nullptr) << "the buffer made for the load is gone";
    }
}

// The process id in the name keeps a file of another run from being mistaken for one written here.
// All three relative names would end up in the folder above the save area, so one look there
// covers them. The refusal is looked for in the program's output and not among the errors.
TEST_F(BufferFunctionsTest, SaveRefusesNamesThatLeaveTheSaveArea) {
    const int32_t handle = CreateHolding({1, 2, 3});
    const std::string escapeName = "trv2-escape-" + std::to_string(getpid()) + ".bin";
    Call("buffer_save", {handle, "../" + escapeName});
    Call("buffer_save", {handle, "sub/../../" + escapeName});
    Call("buffer_save", {handle, "..\\" + escapeName});
    const std::string parent = m_saveArea.substr(0, m_saveArea.rfind('/'));
    EXPECT_EQ(ReadWholeFile(parent + "/" + escapeName), std::nullopt);
    EXPECT_NE(TakeOutput().find("Error! not allowing save with filename"), std::string::npos);
    Call("buffer_save", {handle, "/etc/" + escapeName});
    EXPECT_EQ(ReadWholeFile("/etc/" + escapeName), std::nullopt);
    EXPECT_NE(TakeOutput().find("Error! not allowing save with filename"), std::string::npos);
}

// Loading at offset 3 into two bytes leaves a gap: byte 2 becomes 0 and the buffer grows to 3 + 4
// = 7.
TEST_F(BufferFunctionsTest, LoadExtAndLoadPartialPlaceTheFileInAnExistingBuffer) {
    WriteWholeFile(SavePath("data.bin"), {1, 2, 3, 4});
    const int32_t grow = CreateHolding({9, 9}, eBuffer_Grow);
    Call("buffer_load_ext", {grow, "data.bin", 3});
    EXPECT_EQ(BytesOf(Buffer_Get(grow)), (std::vector<uint8_t>{9, 9, 0, 1, 2, 3, 4}));

    const int32_t fixed = CreateHolding({9, 9, 9, 9}, eBuffer_Fixed);
    // Takes two bytes from offset 1 of the file, the 2 and the 3, and puts them at offset 1 of the
    // buffer. The bytes on both sides stay 9.
    Call("buffer_load_partial", {fixed, "data.bin", 1, 2, 1});
    EXPECT_EQ(BytesOf(Buffer_Get(fixed)), (std::vector<uint8_t>{9, 2, 3, 9}));
    Call("buffer_load_ext", {fixed, "data.bin", 2});
    EXPECT_EQ(BytesOf(Buffer_Get(fixed)), (std::vector<uint8_t>{9, 2, 1, 2})) << "a fixed buffer clips";
}

// ---------------------------------------------------------------- vertex buffers

std::vector<uint8_t> g_VertexBytes;

// 0: three vertices of 8 bytes; 1: frozen; 2: no vertices; 3: no format;
// 4: claims more vertices than its block holds.
bool FakeVertexBuffers(int32_t id, VertexBufferView* out) {
    // The views point into g_VertexBytes without copying, so that block must not change size while
    // a call is using one. The sound block is 3 vertices of 8 bytes, 24 in all; id 4 offers 20
    // bytes for the same claim. An unknown id returns false and leaves out untouched.
    switch (id) {
        case 0: *out = {g_VertexBytes.data(), 24, 3, 8, false, true}; return true;
        case 1: *out = {nullptr, 0, 3, 8, true, true}; return true;
        case 2: *out = {g_VertexBytes.data(), 24, 0, 8, false, true}; return true;
        case 3: *out = {g_VertexBytes.data(), 24, 3, 8, false, false}; return true;
        case 4: *out = {g_VertexBytes.data(), 20, 3, 8, false, true}; return true;
        default: return false;
    }
}

// Puts the fake lookup in place for the length of a test. Byte i of the block holds i, so vertex n
// covers the values 8n to 8n + 7 and a wrong start or stride shows in the copied bytes. The lookup
// is a plain function, which is why the block is shared at file level and filled anew in SetUp.
class BufferVertexFunctionsTest : public BufferBuiltinFixture {
protected:
    void SetUp() override {
        g_VertexBytes.clear();
        for (uint8_t i = 0; i < 24; ++i) g_VertexBytes.push_back(i);
        BufferBuiltinFixture::SetUp();
        Buffer_SetVertexBufferLookup(&FakeVertexBuffers);
    }
    void TearDown() override {
        // Taking the lookup away keeps the fake from serving later tests, among them the one that
        // expects no vertex buffer to exist without a source.
        Buffer_SetVertexBufferLookup(nullptr);
        BufferBuiltinFixture::TearDown();
    }

    // Both bounds are byte offsets, not vertex numbers, and the end is excluded: 8 to 24 is the
    // second and third vertex.
    static std::vector<uint8_t> VertexBytes(int32_t from, int32_t to) {
        return std::vector<uint8_t>(g_VertexBytes.begin() + from, g_VertexBytes.begin() + to);
    }
};

// The copy leaves the position at 0, so a caller can read the vertices from the start without a
// seek.
TEST_F(BufferVertexFunctionsTest, CreateFromVertexBufferCopiesEveryVertex) {
    const BufResult result = Call("buffer_create_from_vertex_buffer", {0, eBuffer_Grow, 4});
    IBuffer* buffer = Buffer_Get(result.Handle());
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->Kind(), eBuffer_Grow);
    EXPECT_EQ(buffer->Alignment(), 4);
    EXPECT_EQ(BytesOf(buffer), VertexBytes(0, 24));
    EXPECT_EQ(buffer->Position(), 0);
    EXPECT_EQ(TakeErrors(), "");

    // Three vertices of 8 bytes would be 24, but the block has 20. The copy stops at 20 and keeps
    // the half vertex at the end; it doesn't round down to 16.
    const BufResult clipped = Call("buffer_create_from_vertex_buffer", {4, eBuffer_Fixed, 1});
    EXPECT_EQ(BytesOf(Buffer_Get(clipped.Handle())), VertexBytes(0, 20)) << "never beyond the data block";
}

struct VertexErrorCase {
    const char* name;
    std::vector<BufArg> args;
    const char* message;
    double result;
};

TEST_F(BufferVertexFunctionsTest, VertexBuiltinsReportEachRefusalWithTheirName) {
    const int32_t destination = Create(4, eBuffer_Grow, 1);
    // The first argument picks a view of the fake, so 9 is unknown, 1 frozen, 2 without vertices
    // and 3 without a format. With three vertices the valid starts are 0 to 2, which makes 3 the
    // first one out of range. A missing format is reported as an empty vertex buffer. The create
    // builtins return -1 on refusal and the copy returns 0.
    const VertexErrorCase cases[] = {
        {"buffer_create_from_vertex_buffer", {9, 1, 1}, "buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist.", -1},
        {"buffer_create_from_vertex_buffer", {1, 1, 1}, "buffer_create_from_vertex_buffer: Can't create buffer from frozen vertex buffer.", -1},
        {"buffer_create_from_vertex_buffer", {2, 1, 1}, "buffer_create_from_vertex_buffer: Can't create buffer from empty vertex buffer.", -1},
        {"buffer_create_from_vertex_buffer", {3, 1, 1}, "buffer_create_from_vertex_buffer: Can't create buffer from empty vertex buffer.", -1},
        {"buffer_create_from_vertex_buffer", {0, 1, 0}, "buffer_create_from_vertex_buffer: Illegal alignment size", -1},
        {"buffer_create_from_vertex_buffer", {0, 1, 2048}, "buffer_create_from_vertex_buffer: Illegal alignment size", -1},
        {"buffer_create_from_vertex_buffer", {0, 1}, "buffer_create_from_vertex_buffer: Illegal argument count", -1},
        {"buffer_create_from_vertex_buffer", {0, "1", 1}, "buffer_create_from_vertex_buffer: Illegal argument type", -1},
        {"buffer_create_from_vertex_buffer_ext", {9, 1, 1, 0, 1}, "buffer_create_from_vertex_buffer_ext: Specified vertex buffer doesn't exist.", -1},
        {"buffer_create_from_vertex_buffer_ext", {1, 1, 1, 0, 1}, "buffer_create_from_vertex_buffer_ext: Can't create buffer from frozen vertex buffer.", -1},
        {"buffer_create_from_vertex_buffer_ext", {2, 1, 1, 0, 1}, "buffer_create_from_vertex_buffer_ext: Can't create buffer from empty vertex buffer.", -1},
        {"buffer_create_from_vertex_buffer_ext", {0, 1, 1025, 0, 1}, "buffer_create_from_vertex_buffer_ext: Illegal alignment size", -1},
        {"buffer_create_from_vertex_buffer_ext", {0, 1, 1, 0, 0}, "buffer_create_from_vertex_buffer_ext: Specified number of verts invalid.", -1},
        {"buffer_create_from_vertex_buffer_ext", {0, 1, 1, 3, 1}, "buffer_create_from_vertex_buffer_ext: Specified start vertex out of range.", -1},
        {"buffer_create_from_vertex_buffer_ext", {0, 1, 1, -1, 1}, "buffer_create_from_vertex_buffer_ext: Specified start vertex out of range.", -1},
        {"buffer_create_from_vertex_buffer_ext", {0, 1, 1, 0}, "buffer_create_from_vertex_buffer_ext: Illegal argument count", -1},
        {"buffer_create_from_vertex_buffer_ext", {0, 1, 1, 0, "1"}, "buffer_create_from_vertex_buffer_ext: Illegal argument type", -1},
        {"buffer_copy_from_vertex_buffer", {9, 0, 1, destination, 0}, "buffer_copy_from_vertex_buffer: Illegal Vertex Buffer Index", 0},
        {"buffer_copy_from_vertex_buffer", {1, 0, 1, destination, 0}, "buffer_copy_from_vertex_buffer: Can't copy from frozen vertex buffer.", 0},
        {"buffer_copy_from_vertex_buffer", {3, 0, 1, destination, 0}, "buffer_copy_from_vertex_buffer: Can't copy from empty vertex buffer.", 0},
        {"buffer_copy_from_vertex_buffer", {0, 0, -2, destination, 0}, "buffer_copy_from_vertex_buffer: Specified number of verts invalid.", 0},
        {"buffer_copy_from_vertex_buffer", {0, 5, 1, destination, 0}, "buffer_copy_from_vertex_buffer: Specified start vertex out of range.", 0},
        {"buffer_copy_from_vertex_buffer", {0, 0, 1, destination + 1, 0}, "buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index", 0},
        {"buffer_copy_from_vertex_buffer", {0, 0, 1, destination}, "buffer_copy_from_vertex_buffer: Illegal argument count", 0},
        {"buffer_copy_from_vertex_buffer", {0, 0, 1, "0", 0}, "buffer_copy_from_vertex_buffer: Illegal argument type", 0},
    };
    for (const VertexErrorCase& c : cases) {
        const BufResult result = Call(c.name, c.args);
        EXPECT_EQ(result.v.real, c.result) << c.message;
        EXPECT_NE(TakeErrors().find(c.message), std::string::npos) << c.message;
    }
    // The destination took handle 0, so a buffer left over from a refused create would have got
    // the next free handle. The cases above use that same handle as one that names nothing, and
    // depend on it staying free.
    EXPECT_EQ(Buffer_Get(destination + 1), nullptr) << "no buffer was made by a refused call";
    EXPECT_EQ(BytesOf(Buffer_Get(destination)), std::vector<uint8_t>(4, 0));
}

// Starting at vertex 1 leaves two of the three, so a count of 5 is cut to 2 and bytes 8 to 23
// arrive. A start outside the range is an error, as tested above, but a count that is too large
// isn't.
TEST_F(BufferVertexFunctionsTest, CreateFromPartOfAVertexBufferClipsTheCount) {
    const BufResult result = Call("buffer_create_from_vertex_buffer_ext", {0, eBuffer_Fixed, 1, 1, 5});
    EXPECT_EQ(BytesOf(Buffer_Get(result.Handle())), VertexBytes(8, 24));
    const BufResult one = Call("buffer_create_from_vertex_buffer_ext", {0, eBuffer_Fixed, 1, 2, 1});
    EXPECT_EQ(BytesOf(Buffer_Get(one.Handle())), VertexBytes(16, 24));
}

TEST_F(BufferVertexFunctionsTest, CopyFromVertexBufferGrowsOrClipsAsTheDestinationAllows) {
    const int32_t fixed = CreateHolding(std::vector<uint8_t>(12, 0xEE), eBuffer_Fixed);
    // Arguments are the vertex buffer, first vertex, count, destination and byte offset. Vertex 1
    // holds the values 8 to 15, which land at 2 to 9; the 0xEE on both sides has to survive.
    EXPECT_TRUE(Call("buffer_copy_from_vertex_buffer", {0, 1, 1, fixed, 2}).IsReal(0.0));
    std::vector<uint8_t> expected(12, 0xEE);
    for (int i = 0; i < 8; ++i) expected[2 + i] = static_cast<uint8_t>(8 + i);
    EXPECT_EQ(BytesOf(Buffer_Get(fixed)), expected);

    // Two vertices are 16 bytes, and from offset 2 the buffer grows to 18. The two bytes before
    // the offset stay zero.
    const int32_t grow = Create(4, eBuffer_Grow, 1);
    Call("buffer_copy_from_vertex_buffer", {0, 0, 2, grow, 2});
    std::vector<uint8_t> grown = {0, 0};
    const std::vector<uint8_t> vertices = VertexBytes(0, 16);
    grown.insert(grown.end(), vertices.begin(), vertices.end());
    EXPECT_EQ(BytesOf(Buffer_Get(grow)), grown);

    const int32_t wrap = Create(6, eBuffer_Wrap, 1);
    // Eight bytes from offset 4 of six: 0 and 1 land at 4 and 5, 2 to 5 at 0 to 3,
    // then 6 and 7 over 0 and 1 at 4 and 5 again.
    Call("buffer_copy_from_vertex_buffer", {0, 0, 1, wrap, 4});
    EXPECT_EQ(BytesOf(Buffer_Get(wrap)), (std::vector<uint8_t>{2, 3, 4, 5, 6, 7}));
}

// Id 0 is the one the fake would serve, so this also fails if the fake lookup is still set from
// another test.
TEST_F(BufferFunctionsTest, WithoutAVertexSourceNoVertexBufferExists) {
    EXPECT_TRUE(Call("buffer_create_from_vertex_buffer", {0, eBuffer_Grow, 1}).IsReal(-1.0));
    EXPECT_NE(TakeErrors().find("Specified vertex buffer doesn't exist."), std::string::npos);
}

}  // namespace
