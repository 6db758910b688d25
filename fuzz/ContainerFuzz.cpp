// The game container on arbitrary bytes: the first pass (check, string table,
// header, bytecode entries and variable binding), the chunk walk with every
// chunk reader and the function binding, then the teardown. A damaged
// container must be refused or read without touching memory outside it.
#include "FuzzConsoles.h"

#include "code/CompiledGame.h"
#include "code/CompiledGameBinding.h"
#include "code/ErrorState.h"
#include "code/ExtensionFunctions.h"
#include "code/Script.h"
#include "graphics/TextureSink.h"
#include "load/FormLinks.h"
#include "load/FormLoader.h"
#include "world/GameOptions.h"
#include "world/ObjectType.h"
#include "app/Startup.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

namespace {

constexpr int32_t kUnitCount = 4;

ScriptTableEntry g_units[kUnitCount] = {
    {"fwl_Script_a", {nullptr}}, {"fwl_Script_b", {nullptr}}, {"fwl_Script_c", {nullptr}}, {"fwl_Script_d", {nullptr}}};

void FillCompiledGame(CompiledGameInfo* out) {
    *out = CompiledGameInfo{};
    out->unitCount = kUnitCount;
    out->unitTable = g_units;
}

void TearDown() {
    Form_Free();
    Extension_FreeAll();
    Script_DeleteAll();
    Object_FreeAll();
    CompiledGame_FreeGlobals();
    TextureSink_Reset();
    Options_SetDefaults();
    Code_Error_ResetState();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_SilenceConsoles();
    // Registered once: the first pass would register them again on every input.
    InitFWLFunctions();
    g_FormLinks = FormLoaderLinks{};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) return 0;
    // A block of exactly the input's size, so a read past the end is caught;
    // the loader writes into the container, so it is a copy.
    auto bytes = std::make_unique<uint8_t[]>(size == 0 ? 1 : size);
    if (size != 0) std::memcpy(bytes.get(), data, size);
    if (CompiledGame_Load(&FillCompiledGame) && Form_PreScan(bytes.get(), static_cast<uint32_t>(size))) {
        LoadGameData();
    }
    TearDown();
    return 0;
}
