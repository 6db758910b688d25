// Shutdown of what the loader set up. The container's memory is not the
// loader's (it belongs to the executable or to start-up's file block).
#include "load/FormLoader.h"

#include "code/CompiledGameBinding.h"
#include "code/GameCode.h"
#include "code/VMInterpreter.h"
#include "code/VMStrings.h"
#include "core/MemoryManager.h"
#include "graphics/Shaders.h"
#include "graphics/TextureOpacity.h"
#include "resources/Background.h"
#include "resources/Font.h"
#include "resources/Sprite.h"
#include "load/DebugInfo.h"
#include "world/GameHeader.h"
#include "world/GameOptions.h"
#include "world/Path.h"
#include "world/RoomList.h"
#include "world/TimeLine.h"

namespace {

// The lists freed at shutdown; subsystems not part of the runner yet have none.
struct ListFree {
    const char* name;
    void (*free)();
};

constexpr ListFree kListFrees[] = {
    // Container sprites point into the container's texture-page records.
    {"sprites", &Sprite_FreeAll},
    {"backgrounds", &Background_ResetList},
    // Container fonts point into the container's texture-page records.
    {"fonts", &Font_ResetList},
    {"texture-page opacity", &TextureOpacity_ForgetRegions},
    {"paths", &Path_FreeAll},
    {"time lines", &TimeLine_FreeLists},
    {"rooms", &Room_Reset},
    // Shader records point into the container's texts.
    {"shaders", &Shader_FreeAll},
};

}  // namespace

void Form_Free() {
    for (const ListFree& list : kListFrees) {
        if (list.free != nullptr) list.free();
    }
    MemoryManager_FreeBlock(g_FormLoader.textureIds);
    g_FormLoader = FormLoaderState{};
    GameCode_SetContainer(nullptr, 0);
    GameCode_ClearBytecodeEntries();
    VMStrings_Reset();
    VM_FreeEnvStack();
    CompiledGame_Free();
    DebugInfo_Free();
    GameHeader_Free();
    Options_Free();
}
