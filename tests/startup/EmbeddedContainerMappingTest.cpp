// The container built into the executable is mapped privately from the
// executable's file: the same bytes, writes kept to the mapping, each mapping
// pristine; bytes that are not part of the executable's file are not mapped.
#include "app/internal/EmbeddedContainerMapping.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kImageBytes = 3 * 4096 + 100;  // pages and a part page

constexpr std::array<uint8_t, kImageBytes> MakeImage() {
    std::array<uint8_t, kImageBytes> image{};
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + 1);
    return image;
}

// In the test executable's read-only data, on a page boundary, as the game's
// container is in trv2.
alignas(4096) constexpr std::array<uint8_t, kImageBytes> kImage = MakeImage();

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST(EmbeddedContainerMapping, TheExecutablesBytesAreMappedPrivatelyAndPristineEachTime) {
    if (kSanitized) GTEST_SKIP() << "the sanitizer build copies the container";
    const auto size = static_cast<uint32_t>(kImage.size());
    uint8_t* first = EmbeddedContainer_Map(kImage.data(), size);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, kImage.data());
    EXPECT_EQ(std::memcmp(first, kImage.data(), size), 0);
    // The loader patches the container in place: the patch stays in this mapping.
    first[10] = 0;
    first[size - 1] = 0;
    EXPECT_EQ(kImage[10], static_cast<uint8_t>(10 * 7 + 1));
    uint8_t* second = EmbeddedContainer_Map(kImage.data(), size);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::memcmp(second, kImage.data(), size), 0) << "a new pass sees the bytes as built";
    EmbeddedContainer_Unmap(second, size);
    EmbeddedContainer_Unmap(first, size);
}

TEST(EmbeddedContainerMapping, BytesOutsideTheExecutablesFileAreNotMapped) {
    const std::vector<uint8_t> heap(kImage.begin(), kImage.end());
    EXPECT_EQ(EmbeddedContainer_Map(heap.data(), static_cast<uint32_t>(heap.size())), nullptr);
    // Read-only data that does not start on a page cannot be mapped where it lies.
    EXPECT_EQ(EmbeddedContainer_Map(kImage.data() + 1, 100), nullptr);
    EXPECT_EQ(EmbeddedContainer_Map(kImage.data(), 0), nullptr);
}

}  // namespace
