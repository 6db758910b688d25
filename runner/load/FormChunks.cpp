// The chunk walk: every resource list is reset, then each chunk goes to the
// reader of the subsystem that owns its records. Readers of subsystems that are
// not part of the runner yet are empty slots: their chunk is passed over with
// one console line naming the reader.
#include "load/FormLoader.h"

#include "audio/AudioGroups.h"
#include "audio/SoundChunks.h"
#include "code/CompiledGameBinding.h"
#include "code/ExtensionFunctions.h"
#include "code/GameCode.h"
#include "code/Script.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "graphics/Shaders.h"
#include "resources/Background.h"
#include "resources/Font.h"
#include "resources/Sprite.h"
#include "load/internal/BytecodeBinding.h"
#include "load/internal/CompiledGameLoad.h"
#include "load/internal/ContainerCheck.h"
#include "load/internal/GameHeaderChunk.h"
#include "load/internal/GameOptionsChunk.h"
#include "load/internal/ObjectChunk.h"
#include "load/internal/PathChunk.h"
#include "load/internal/RoomChunk.h"
#include "load/internal/TimeLineChunk.h"
#include "world/GameOptions.h"
#include "world/ObjectType.h"
#include "world/Path.h"
#include "world/RoomList.h"
#include "world/TimeLine.h"

#include <span>

namespace {

using ChunkReader = bool (*)(const ContainerView& view, const ContainerChunk& chunk);

struct ChunkReaderSlot {
    uint32_t tag;
    const char* name;    // the reader, for the line of an empty slot; null: passed over quietly
    ChunkReader reader;  // null: an empty slot
    // The reader's result counts: false makes the load fail. The other readers
    // report their own failures and the walk goes on.
    bool resultCounts = false;
};

// SOND, AGRP and AUDO go to the audio engine's readers when the options chose it.
struct AudioChunkSlots {
    uint32_t tag;
    ChunkReaderSlot legacy;
    ChunkReaderSlot engine;
};

// TPAG is read with the texture pages, after the walk.
bool RememberTexturePages(const ContainerView&, const ContainerChunk& chunk) {
    g_FormLoader.texturePageChunk = chunk;
    g_FormLoader.texturePagesKnown = true;
    return true;
}

bool PassOver(const ContainerView&, const ContainerChunk&) { return true; }

constexpr ChunkReaderSlot kReaders[] = {
    {kTagGEN8, "GameHeader_LoadChunk", &GameHeader_LoadChunk},
    {kTagGEN7, "GameHeader_LoadChunk", &GameHeader_LoadChunk},
    {kTagGENL, "GameHeader_LoadChunk", &GameHeader_LoadChunk},
    {kTagOPTN, "Options_LoadChunk", &Options_LoadChunk},
    {kTagEXTN, "Extension_Load", &Extension_Load},
    {kTagSPRT, "Sprite_LoadChunk", &Sprite_LoadChunk},
    {kTagBGND, "Background_LoadChunk", &Background_LoadChunk},
    {kTagPATH, "Path_LoadChunk", &Path_LoadChunk},
    {kTagSCPT, "Script_LoadChunk", &Script_LoadChunk},
    {kTagSHDR, "ReadShaderChunk", &ReadShaderChunk},
    {kTagFONT, "Font_LoadChunk", &Font_LoadChunk},
    {kTagTMLN, "TimeLine_LoadChunk", &TimeLine_LoadChunk},
    {kTagOBJT, "Object_LoadChunk", &Object_LoadChunk, true},
    {kTagROOM, "Room_LoadChunk", &Room_LoadChunk},
    {kTagTPAG, "TPAG", &RememberTexturePages},
    {kTagCODE, "Code_WalkChunk", &Code_WalkChunk},
    {kTagFUNC, "Code_BindFunctionRefs", &Code_BindFunctionRefs, true},
    {kTagTXTR, "Form_LoadTextures", &Form_LoadTextures},
    {kTagDAFL, nullptr, &PassOver},
    {kTagSTRG, nullptr, &PassOver},
    {kTagVARI, nullptr, &PassOver},
    {kTagHELP, nullptr, &PassOver},
    {kTagSTAT, nullptr, &PassOver},
};

constexpr AudioChunkSlots kAudioReaders[] = {
    {kTagSOND, {kTagSOND, "Sound_Init", &Sound_Init}, {kTagSOND, "Audio_Load", &Audio_Load}},
    {kTagAGRP, {kTagAGRP, nullptr, &PassOver}, {kTagAGRP, "AudioGroup_Load", &AudioGroup_Load}},
    {kTagAUDO, {kTagAUDO, "Wave_Init", &Wave_Init}, {kTagAUDO, "SoundData_LoadChunk", &SoundData_LoadChunk}},
};

const ChunkReaderSlot* FindReader(uint32_t tag) {
    for (const AudioChunkSlots& audio : kAudioReaders) {
        if (audio.tag == tag) return g_GameOptions.Has(kOptionNewAudioEngine) ? &audio.engine : &audio.legacy;
    }
    for (const ChunkReaderSlot& slot : kReaders) {
        if (slot.tag == tag) return &slot;
    }
    return nullptr;
}

// The resource lists in the order they are reset before a walk; subsystems not
// part of the runner yet have nothing to reset.
struct ListReset {
    const char* name;
    void (*reset)();
};

constexpr ListReset kListResets[] = {
    {"extension packages", &Extension_FreeAll},
    {"legacy sounds", nullptr},
    {"sprites", &Sprite_ResetList},
    {"backgrounds", &Background_ResetList},
    {"paths", &Path_FreeAll},
    {"scripts", &Script_DeleteAll},
    {"fonts", &Font_ResetList},
    {"shaders", &Shader_FreeAll},
    {"time lines", &TimeLine_InitLists},
    {"objects", &Object_InitMap},
    {"rooms", &Room_Reset},
    {"options", &Options_SetDefaults},
};

void ResetEverything() {
    for (const ListReset& list : kListResets) {
        if (list.reset != nullptr) list.reset();
    }
    MemoryManager_FreeBlock(g_FormLoader.textureIds);
    g_FormLoader.textureIds = nullptr;
    g_FormLoader.textureCount = 0;
    g_FormLoader.texturePagesKnown = false;
    g_FormLoader.texturePageChunk = {};
}

// False when the chunk's tag is unknown or a reader whose result counts failed.
bool ReadChunk(const ContainerView& view, const ContainerChunk& chunk) {
    const ChunkTagText tag = ChunkTag_Text(chunk.tag);
    const ChunkReaderSlot* slot = FindReader(chunk.tag);
    if (slot == nullptr) {
        g_NormalConsole->Output("unknown Chunk %s:%u\n", tag.text, chunk.tag);
        return false;
    }
    if (slot->reader == nullptr) {
        g_NormalConsole->Output("%s passed over: its reader %s is not part of this runner yet\n", tag.text,
                                slot->name);
        return true;
    }
    const bool result = slot->reader(view, chunk);
    return result || !slot->resultCounts;
}

}  // namespace

bool Form_ProcessChunks(uint8_t* container, uint32_t size) {
    g_NormalConsole->Output("initialise everything!\n");
    ResetEverything();
    CompiledGame_CreateGlobals();
    const ContainerView view(container, size);
    g_FormLoader.container = view;
    GameCode_SetContainer(container, view.Size());
    // The variable references were bound (patched) by the first pass.
    if (!Form_CheckContainer(view) || !Form_CheckOccurrences(view, false)) return false;
    bool result = true;
    ContainerChunk chunk;
    for (uint64_t offset = kFormHeadBytes; offset < view.Size(); offset = chunk.EndOffset()) {
        if (!Container_ChunkForWalk(view, offset, kGameContainerSource, &chunk)) return false;
        g_NormalConsole->Output("Process Chunk: %s   %u\n", ChunkTag_Text(chunk.tag).text, chunk.length);
        if (chunk.length == 0) continue;
        if (!ReadChunk(view, chunk)) result = false;
    }
    if (!Compiled_BindReferences()) result = false;
    return result;
}

bool LoadGameData() {
    g_NormalConsole->Output("LoadGameData()\n");
    return Form_ProcessChunks(g_FormLoader.container.Base(), g_FormLoader.container.Size());
}
