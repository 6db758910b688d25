// Helpers of the game-loader tests: a fixture that loads containers built by
// the packer's fixture builder, with the consoles captured, the null texture
// layer recording, and a small compiled game standing in for the real one.
#pragma once

#include "code/BuiltinFunctions.h"
#include "code/CompiledGame.h"
#include "code/CompiledGameBinding.h"
#include "code/ErrorState.h"
#include "code/GameCode.h"
#include "code/Script.h"
#include "code/VariableNames.h"
#include "code/VariableOptions.h"
#include "core/LittleEndian.h"
#include "packer/ContainerBytes.h"
#include "packer/FixtureGame.h"
#include "graphics/TextureSink.h"
#include "support/ContainerLoadFixture.h"
#include "load/FormLinks.h"
#include "load/FormLoader.h"
#include "world/GameHeader.h"
#include "world/GameOptions.h"
#include "world/LiveInstance.h"
#include "world/ObjectType.h"

#include "gtest/gtest.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

inline constexpr int32_t kFirstTestTextureId = 1000;
inline constexpr int32_t kTestUnitCount = 4;

// The compiled game of the loader tests: a few units and, when a test sets
// them, reference tables.
struct LoaderTestGame {
    static inline ScriptTableEntry units[kTestUnitCount] = {
        {"fwl_Script_a", {nullptr}}, {"fwl_Script_b", {nullptr}}, {"fwl_Script_c", {nullptr}}, {"fwl_Script_d", {nullptr}}};
    static inline VarRefEntry** variables = nullptr;
    static inline FuncRefEntry** functions = nullptr;

    static void Fill(CompiledGameInfo* out) {
        out->container = nullptr;
        out->containerSize = 0;
        out->globalSlotCount = 0;
        out->instanceSlotCount = 0;
        out->unitCount = kTestUnitCount;
        out->variableReferences = variables;
        out->functionReferences = functions;
        out->unitTable = units;
    }
};

class FormLoaderTest : public ContainerLoadFixture {
protected:
    FormLoaderTest() : ContainerLoadFixture(kFirstTestTextureId) {}

    void SetUp() override {
        ContainerLoadFixture::SetUp();
        LoaderTestGame::variables = nullptr;
        LoaderTestGame::functions = nullptr;
        ASSERT_TRUE(CompiledGame_Load(&LoaderTestGame::Fill));
    }

    using ContainerLoadFixture::Use;
    void Use(const packer::FixtureGame& game) {
        std::vector<uint8_t> bytes = game.Build();
        ASSERT_FALSE(bytes.empty());
        Use(bytes);
    }

    std::span<const uint8_t> Span() const { return {Bytes(), Size()}; }
    uint32_t WordAt(uint64_t offset) const { return static_cast<uint32_t>(LoadLittleEndian(Bytes() + offset, 4)); }
};

// A texture region whose only meaningful field is its page.
inline CTextureRegion RegionOnPage(int16_t page) {
    CTextureRegion region{};
    region.sourceWidth = 4;
    region.sourceHeight = 4;
    region.page = page;
    return region;
}
