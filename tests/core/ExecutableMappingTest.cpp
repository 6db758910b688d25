// The program's own built-in bytes mapped again from its file: the same bytes,
// writable without changing the program's copy, and nothing for bytes that do
// not come from a file (the heap, the stack).
#include "core/ExecutableMapping.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// Read-only data of the program, larger than a page and not page-aligned.
struct Table {
    std::array<uint8_t, 3> head;
    std::array<uint8_t, 20000> bytes;
};
constexpr Table MakeTable() {
    Table table{};
    table.head = {1, 2, 3};
    for (size_t i = 0; i < table.bytes.size(); ++i) table.bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return table;
}
const Table kTable = MakeTable();

TEST(ExecutableMapping, BuiltInBytesAreMappedFromTheFileAndWritableWithoutTouchingTheProgramsOwn) {
    const uint8_t* bytes = kTable.bytes.data();
    const auto size = static_cast<uint32_t>(kTable.bytes.size());
    ExecutableMapping mapping = ExecutableMapping_Map(bytes, size);
    ASSERT_NE(mapping.data, nullptr);
    EXPECT_NE(mapping.data, bytes);
    EXPECT_EQ(std::vector<uint8_t>(mapping.data, mapping.data + size), std::vector<uint8_t>(bytes, bytes + size));
    mapping.data[0] ^= 0xFF;
    mapping.data[size - 1] ^= 0xFF;
    EXPECT_EQ(kTable.bytes[0], MakeTable().bytes[0]) << "a private mapping";
    EXPECT_EQ(kTable.bytes[size - 1], MakeTable().bytes[size - 1]);
    ExecutableMapping_Unmap(&mapping);
    EXPECT_EQ(mapping.data, nullptr);
    EXPECT_EQ(mapping.base, nullptr);
}

// Let go, the whole pages among the bytes leave memory and read the file's bytes
// again; bytes of no mapping made here (the heap) are left as they are.
TEST(ExecutableMapping, BytesLetGoReadTheFilesBytesAgainAndOtherBytesStay) {
    const auto size = static_cast<uint32_t>(kTable.bytes.size());
    ExecutableMapping mapping = ExecutableMapping_Map(kTable.bytes.data(), size);
    ASSERT_NE(mapping.data, nullptr);
    std::vector<uint8_t> heap(mapping.data, mapping.data + size);
    ExecutableMapping_LetGo(mapping.data, size);
    EXPECT_EQ(std::vector<uint8_t>(mapping.data, mapping.data + size), heap);
    ExecutableMapping_LetGo(heap.data(), heap.size());
    EXPECT_EQ(std::vector<uint8_t>(mapping.data, mapping.data + size), heap) << "the heap's copy kept its bytes";
    // A page written and let go reads the file again (the caller vouches that nothing was written).
    mapping.data[size / 2] ^= 0xFF;
    ExecutableMapping_LetGo(mapping.data, size);
    EXPECT_EQ(mapping.data[size / 2], kTable.bytes[size / 2]);
    ExecutableMapping_Unmap(&mapping);
    ExecutableMapping_LetGo(heap.data(), heap.size());
    EXPECT_EQ(heap[size / 2], kTable.bytes[size / 2]) << "a mapping unmapped no longer counts";
}

TEST(ExecutableMapping, BytesNotFromAFileAreNotMapped) {
    const std::vector<uint8_t> heap(5000, 9);
    EXPECT_EQ(ExecutableMapping_Map(heap.data(), static_cast<uint32_t>(heap.size())).data, nullptr);
    const std::array<uint8_t, 64> stack{};
    EXPECT_EQ(ExecutableMapping_Map(stack.data(), static_cast<uint32_t>(stack.size())).data, nullptr);
    EXPECT_EQ(ExecutableMapping_Map(nullptr, 10).data, nullptr);
    EXPECT_EQ(ExecutableMapping_Map(kTable.bytes.data(), 0).data, nullptr);
    ExecutableMapping_Unmap(nullptr);
}

}  // namespace
