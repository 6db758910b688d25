// Helpers of the game-loader tests: a fixture that loads containers built by
// the packer's fixture builder, with the consoles captured, the null texture
// layer recording, and a small compiled game standing in for the real one.
#pragma once

#include "core/BuiltinFunctions.h"
#include "core/CompiledGame.h"
#include "core/CompiledGameBinding.h"
#include "core/ErrorState.h"
#include "core/GameCode.h"
#include "core/LittleEndian.h"
#include "core/Script.h"
#include "core/VariableNames.h"
#include "core/VariableOptions.h"
#include "packer/ContainerBytes.h"
#include "packer/FixtureGame.h"
#include "platform/null/NullTextures.h"
#include "support/CapturingConsole.h"
#include "world/FormLinks.h"
#include "world/FormLoader.h"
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

class FormLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedSlotCount = g_InstanceSlotCount;
        Form_Free();
        g_FormLinks = FormLoaderLinks{};
        NullTextures_Reset(kFirstTestTextureId);
        NullTextures_Record(true);
        LoaderTestGame::variables = nullptr;
        LoaderTestGame::functions = nullptr;
        ASSERT_TRUE(CompiledGame_Load(&LoaderTestGame::Fill));
    }

    void TearDown() override {
        Form_Free();
        Script_DeleteAll();
        Object_FreeAll();
        NullTextures_Reset();
        g_FormLinks = FormLoaderLinks{};
        Options_SetDefaults();
        Code_Error_ResetState();
        g_UnsetVariablesAreErrors = false;
        g_InstanceSlotCount = m_savedSlotCount;
    }

    // The container bytes, in a block of exactly their size so that a read past
    // the end is caught by the address sanitizer.
    void Use(const std::vector<uint8_t>& bytes) {
        m_size = static_cast<uint32_t>(bytes.size());
        m_bytes = std::make_unique<uint8_t[]>(bytes.size() > 0 ? bytes.size() : 1);
        if (!bytes.empty()) std::memcpy(m_bytes.get(), bytes.data(), bytes.size());
    }
    void Use(const packer::FixtureGame& game) {
        std::vector<uint8_t> bytes = game.Build();
        ASSERT_FALSE(bytes.empty());
        Use(bytes);
    }

    bool PreScan() { return Form_PreScan(m_bytes.get(), m_size); }
    bool Load() { return PreScan() && LoadGameData(); }

    uint8_t* Bytes() { return m_bytes.get(); }
    uint32_t Size() const { return m_size; }
    std::span<const uint8_t> Span() const { return {m_bytes.get(), m_size}; }
    uint32_t WordAt(uint64_t offset) const { return static_cast<uint32_t>(LoadLittleEndian(m_bytes.get() + offset, 4)); }

    bool NormalSays(const std::string& text) const { return normal.text.find(text) != std::string::npos; }
    bool ErrorSays(const std::string& text) const { return errors.text.find(text) != std::string::npos; }

    CapturingConsole normal{g_NormalConsole};
    CapturingConsole errors{g_ErrorConsole};

private:
    std::unique_ptr<uint8_t[]> m_bytes;
    uint32_t m_size = 0;
    int32_t m_savedSlotCount = 0;
};

// A texture region whose only meaningful field is its page.
inline CTextureRegion RegionOnPage(int16_t page) {
    CTextureRegion region{};
    region.sourceWidth = 4;
    region.sourceHeight = 4;
    region.page = page;
    return region;
}
