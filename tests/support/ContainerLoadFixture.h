// A fixture that loads container bytes through the runner's own loader (the
// first pass and the chunk walk), with the consoles captured, the null texture
// layer recording, and everything the loader set up torn down afterwards.
#pragma once

#include "audio/AudioSound.h"
#include "code/CompiledGameBinding.h"
#include "code/ErrorState.h"
#include "code/Script.h"
#include "code/VariableOptions.h"
#include "gtest/gtest.h"
#include "graphics/TextureSink.h"
#include "support/CapturingConsole.h"
#include "load/FormLinks.h"
#include "load/FormLoader.h"
#include "world/GameOptions.h"
#include "world/LiveInstance.h"
#include "world/ObjectType.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

class ContainerLoadFixture : public ::testing::Test {
protected:
    // Texture ids the null texture layer hands out start here.
    explicit ContainerLoadFixture(int32_t firstTextureId) : m_firstTextureId(firstTextureId) {}

    void SetUp() override {
        m_savedSlotCount = g_InstanceSlotCount;
        Form_Free();
        g_FormLinks = FormLoaderLinks{};
        TextureSink_Reset(m_firstTextureId);
        TextureSink_Record(true);
    }

    void TearDown() override {
        Form_Free();
        // The audio engine's records of the container's sounds go with the game.
        Audio_FreeSoundLists();
        Script_DeleteAll();
        Object_FreeAll();
        CompiledGame_FreeGlobals();
        TextureSink_Reset();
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
        m_bytes = std::make_unique<uint8_t[]>(bytes.empty() ? 1 : bytes.size());
        if (!bytes.empty()) std::memcpy(m_bytes.get(), bytes.data(), bytes.size());
    }

    // Loads the bytes in use as start-up does: first pass, then the chunk walk.
    bool PreScan() { return Form_PreScan(m_bytes.get(), m_size); }
    bool Load() { return PreScan() && LoadGameData(); }

    uint8_t* Bytes() { return m_bytes.get(); }
    const uint8_t* Bytes() const { return m_bytes.get(); }
    uint32_t Size() const { return m_size; }

    bool NormalSays(const std::string& text) const { return normal.text.find(text) != std::string::npos; }
    bool ErrorSays(const std::string& text) const { return errors.text.find(text) != std::string::npos; }

    CapturingConsole normal{g_NormalConsole};
    CapturingConsole errors{g_ErrorConsole};

private:
    int32_t m_firstTextureId;
    std::unique_ptr<uint8_t[]> m_bytes;
    uint32_t m_size = 0;
    int32_t m_savedSlotCount = 0;
};
