/*
 * Tells which form the game's code takes and reads bytecode entries out of the container. The
 * container and the offset list are held as plain pointers, so both must outlive their use here,
 * and the names and code handed out point into the same bytes. An entry is found by index through
 * the offset list, and its head, code and name are each checked before it is returned.
 */
#include "code/GameCode.h"

#include "code/CompiledGameBinding.h"
#include "core/ContainerView.h"
#include "core/LittleEndian.h"

#include <cstring>

namespace {

struct BytecodeEntries {
    bool present = false;
    uint32_t count = 0;
    const uint8_t* offsets = nullptr;
};

ContainerView g_Container;
BytecodeEntries g_Bytecode;
constexpr uint32_t kEntryHeadBytes = 8;

}  // namespace

// The view hands out mutable pointers; this module only ever reads through it.
void GameCode_SetContainer(const uint8_t* data, uint32_t size) {
    g_Container = ContainerView(const_cast<uint8_t*>(data), size);
}

std::span<const uint8_t> GameCode_Container() { return {g_Container.Base(), g_Container.Size()}; }

void GameCode_SetBytecodeEntries(bool present, uint32_t count, const uint8_t* offsetList) {
    g_Bytecode.present = present;
    // A null list forces the count to 0, so the index check in GameCode_GetBytecodeEntry also
    // keeps a null list from being read.
    g_Bytecode.count = offsetList != nullptr ? count : 0;
    g_Bytecode.offsets = offsetList;
}

void GameCode_ClearBytecodeEntries() { g_Bytecode = {}; }

bool GameCode_HasCompiledCode() { return CompiledGame_Get() != nullptr; }

bool GameCode_HasBytecode() { return g_Bytecode.present; }

bool GameCode_IsSourceTextMode() { return !GameCode_HasBytecode() && !GameCode_HasCompiledCode(); }

int32_t GameCode_CodeIdCount() {
    // Compiled code wins when both forms are present.
    if (const CompiledGameInfo* game = CompiledGame_Get()) return game->unitCount > 0 ? game->unitCount : 0;
    return g_Bytecode.count > INT32_MAX ? INT32_MAX : static_cast<int32_t>(g_Bytecode.count);
}

bool GameCode_ReadWord(uint32_t offset, uint32_t* value) { return g_Container.Word(offset, value); }

const char* GameCode_TextAt(uint32_t offset) {
    const uint8_t* text = offset != 0 ? g_Container.At(offset, 1) : nullptr;
    if (text == nullptr || std::memchr(text, '\0', g_Container.Size() - offset) == nullptr) return nullptr;
    return reinterpret_cast<const char*>(text);
}

bool GameCode_GetBytecodeEntry(int32_t index, BytecodeEntry* entry) {
    if (index < 0 || static_cast<uint32_t>(index) >= g_Bytecode.count) return false;
    uint32_t entryOffset = static_cast<uint32_t>(LoadLittleEndian(g_Bytecode.offsets + 4u * index, 4));
    uint32_t nameOffset = 0;
    uint32_t length = 0;
    if (!GameCode_ReadWord(entryOffset, &nameOffset) || !GameCode_ReadWord(entryOffset + 4u, &length)) return false;
    // Widened to 64 bits so that adding the head cannot wrap. An entry at 100 with length 20 has
    // its name offset at 100, its length at 104 and its code at 108 to 127.
    const uint8_t* code = g_Container.At(uint64_t{entryOffset} + kEntryHeadBytes, length);
    if (code == nullptr || length > INT32_MAX) return false;
    const char* name = GameCode_TextAt(nameOffset);
    if (nameOffset != 0 && name == nullptr) return false;
    // Filled in only after the last check, so a refused entry leaves the caller's struct
    // unchanged.
    entry->name = name;
    entry->code = code;
    entry->size = length;
    return true;
}

bool g_GameCodeLegacyExecution = false;

void GameCode_SetLegacyExecution(bool on) { g_GameCodeLegacyExecution = on; }
