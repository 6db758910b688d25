// The container packed at build time (what trv2 carries), loaded by the
// runner's own loader with the game's units, for tests of the shipped content.
#pragma once

#include "GameUnitsOnly.h"
#include "support/ContainerLoadFixture.h"

#include "code/CompiledGameBinding.h"

#include <fstream>
#include <iterator>
#include <vector>

// The packed container's bytes.
inline std::vector<uint8_t> ReadShippedContainer() {
    std::ifstream in(TRV2_GAME_CONTAINER, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ShippedContainerTest : public ContainerLoadFixture {
protected:
    static constexpr int32_t kFirstTextureId = 700;

    ShippedContainerTest() : ContainerLoadFixture(kFirstTextureId) {}

    void SetUp() override {
        ContainerLoadFixture::SetUp();
        ASSERT_TRUE(CompiledGame_Load(&FillUnitsOnly));
        const std::vector<uint8_t> bytes = ReadShippedContainer();
        ASSERT_GT(bytes.size(), 8u) << TRV2_GAME_CONTAINER;
        Use(bytes);
        ASSERT_TRUE(Load()) << errors.text;
    }
    void TearDown() override {
        ContainerLoadFixture::TearDown();
        CompiledGame_Free();
    }
};
