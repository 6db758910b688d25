// Loads containers that the packer wrote through the runner's own loader, with
// a compiled game of plain units standing in for the real one.
#pragma once

#include "code/CompiledGameBinding.h"
#include "support/ContainerLoadFixture.h"

#include <cstdint>
#include <vector>

inline constexpr int32_t kFirstRoundTripTextureId = 500;

class LoadedContainerTest : public ContainerLoadFixture {
protected:
    LoadedContainerTest() : ContainerLoadFixture(kFirstRoundTripTextureId) {}

    // A compiled game of `unitCount` units without code and no references: the
    // container's code ids are then code ids of compiled units.
    static void UseCompiledGameOf(int32_t unitCount) {
        s_unitCount = unitCount;
        ASSERT_TRUE(CompiledGame_Load([](CompiledGameInfo* out) {
            static ScriptTableEntry units[16] = {};
            out->unitCount = s_unitCount;
            out->unitTable = units;
        }));
    }

    using ContainerLoadFixture::Load;
    // Loads the bytes as start-up does: first pass, then the chunk walk.
    bool Load(const std::vector<uint8_t>& bytes) {
        Use(bytes);
        return Load();
    }

private:
    static inline int32_t s_unitCount = 0;
};
