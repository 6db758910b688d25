// Page entries are read in place from the container: a reference gives an entry
// only when all 22 bytes lie inside and the offset suits its 16-bit fields.
#include "core/ContainerFormat.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(TextureRegionReference, GivesAnEntryOnlyWhenItFitsAndIsAligned) {
    std::vector<uint8_t> container(64, 0);  // the allocator aligns the data
    const std::span<uint8_t> bytes(container);
    struct Case {
        uint32_t reference;
        bool entry;
    };
    const Case cases[] = {
        {kNoReference, false},  // no picture
        {2, true},              // the first aligned entry
        {42, true},             // ends exactly at the container's end
        {44, false},            // runs two bytes past the end
        {3, false},             // odd offset
        {41, false},            // odd and the last fitting start
        {0xFFFFFFFEu, false},   // far past the end, no wrap-around
    };
    for (const Case& c : cases) {
        CTextureRegion* entry = TextureRegion_AtReference(bytes, c.reference);
        EXPECT_EQ(entry != nullptr, c.entry) << c.reference;
        if (entry != nullptr) {
            EXPECT_EQ(reinterpret_cast<uint8_t*>(entry), container.data() + c.reference);
        }
    }
}

}  // namespace
