// Loads containers that the packer wrote through the runner's own loader (the
// first pass and the chunk walk), with the consoles captured, the null texture
// layer recording, and everything the loader set up torn down afterwards.
#pragma once

#include "core/CompiledGameBinding.h"
#include "core/ErrorState.h"
#include "core/Script.h"
#include "core/VariableOptions.h"
#include "gtest/gtest.h"
#include "platform/null/NullTextures.h"
#include "support/CapturingConsole.h"
#include "world/FormLinks.h"
#include "world/FormLoader.h"
#include "world/GameOptions.h"
#include "world/LiveInstance.h"
#include "world/ObjectType.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

inline constexpr int32_t kFirstRoundTripTextureId = 500;

class LoadedContainerTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedSlotCount = g_InstanceSlotCount;
        Form_Free();
        g_FormLinks = FormLoaderLinks{};
        NullTextures_Reset(kFirstRoundTripTextureId);
        NullTextures_Record(true);
    }

    void TearDown() override {
        Form_Free();
        Script_DeleteAll();
        Object_FreeAll();
        CompiledGame_FreeGlobals();
        NullTextures_Reset();
        g_FormLinks = FormLoaderLinks{};
        Options_SetDefaults();
        Code_Error_ResetState();
        g_UnsetVariablesAreErrors = false;
        g_InstanceSlotCount = m_savedSlotCount;
    }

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

    // Loads the bytes as start-up does: first pass, then the chunk walk. The
    // bytes are kept in a block of exactly their size, so that a read past the
    // end is caught by the address sanitizer.
    bool Load(const std::vector<uint8_t>& bytes) {
        m_size = static_cast<uint32_t>(bytes.size());
        m_bytes = std::make_unique<uint8_t[]>(bytes.empty() ? 1 : bytes.size());
        if (!bytes.empty()) std::memcpy(m_bytes.get(), bytes.data(), bytes.size());
        return Form_PreScan(m_bytes.get(), m_size) && LoadGameData();
    }

    const uint8_t* Bytes() const { return m_bytes.get(); }
    uint32_t Size() const { return m_size; }
    bool NormalSays(const std::string& text) const { return normal.text.find(text) != std::string::npos; }

    CapturingConsole normal{g_NormalConsole};
    CapturingConsole errors{g_ErrorConsole};

private:
    static inline int32_t s_unitCount = 0;
    std::unique_ptr<uint8_t[]> m_bytes;
    uint32_t m_size = 0;
    int32_t m_savedSlotCount = 0;
};
