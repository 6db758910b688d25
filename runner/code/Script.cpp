/*
 * Keeps the game's scripts in one global list, from loading to running. Script_Load checks a chunk
 * and fills the list, while Script_AddFromText appends a single script. Script_Prepare then gives
 * each script something to run: a unit of the compiled game, a bytecode object or code compiled
 * from source text. Script_RunWithArgs relies on that step; it puts the arguments into the shared
 * slots g_ScriptArguments, runs the script and restores the caller's slots. Scripts are addressed
 * by their index, which holds until Script_DeleteAll empties the list.
 */
#include "code/Script.h"

#include "code/Code.h"
#include "code/CodeRun.h"
#include "code/CompiledGame.h"
#include "code/CompiledGameBinding.h"
#include "code/GameCode.h"
#include "code/Profiler.h"
#include "code/RuntimeError.h"
#include "code/ScriptArguments.h"
#include "core/Console.h"
#include "core/DataStream.h"
#include "core/LittleEndian.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"

#include <cstdio>
#include <cstring>

// Two parallel arrays, scripts and names, share one index and one count. A null script marks an
// unused index. The list owns the scripts and the name copies.
ScriptList g_Scripts;

namespace {

constexpr char kUndefinedName[] = "<undefined>";
constexpr size_t kCompileNameBytes = 256;  // names are cut to 255 characters
constexpr size_t kErrorTextBytes = 1024;   // error texts are cut to 1,023 characters
constexpr uint32_t kEntryBytes = 8;
// Keeps the two per-entry arrays within one memory-manager block each.
constexpr uint64_t kMaxEntries = 0x0FFFFFFF;

char* CopyText(const char* text) {
    if (text == nullptr) return nullptr;
    size_t length = std::strlen(text);
    char* copy = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(length + 1), false));
    std::memcpy(copy, text, length + 1);
    return copy;
}

// Does no bounds check: the caller must know that four bytes lie at the offset.
uint32_t WordAt(std::span<const uint8_t> bytes, uint64_t offset) {
    return static_cast<uint32_t>(LoadLittleEndian(bytes.data() + offset, 4));
}

// The NUL-terminated text at a container offset, or null when the offset is 0
// or the text does not end inside the container.
const char* TextAt(std::span<const uint8_t> container, uint32_t offset) {
    if (offset == 0 || offset >= container.size()) return nullptr;
    const void* end = std::memchr(container.data() + offset, '\0', container.size() - offset);
    return end != nullptr ? reinterpret_cast<const char*>(container.data() + offset) : nullptr;
}

bool InRange(int32_t index) { return index >= 0 && index < g_Scripts.count; }

// Checks the whole chunk before anything is built: the offset table inside the
// chunk, every entry and its name inside the container.
bool ChunkIsWellFormed(std::span<const uint8_t> chunk, std::span<const uint8_t> container) {
    if (chunk.size() < 4) {
        g_NormalConsole->Output("SCPT chunk refused: %u bytes hold no entry count\n",
                                static_cast<unsigned>(chunk.size()));
        return false;
    }
    uint64_t count = WordAt(chunk, 0);
    // The count is held in 64 bits so that the product cannot wrap: 0x40000000 entries need
    // 0x100000004 bytes, which would look like 4 in 32 bits.
    if (4 + 4 * count > chunk.size() || count > kMaxEntries) {
        g_NormalConsole->Output("SCPT chunk refused: %llu entries do not fit in %u bytes\n",
                                static_cast<unsigned long long>(count), static_cast<unsigned>(chunk.size()));
        return false;
    }
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t offset = WordAt(chunk, 4 + 4 * i);
        if (offset == 0) continue;
        // The sum needs 64 bits as well: offset 0xFFFFFFFC plus 8 would wrap to 4 and pass. This
        // check must come before the name offset is read from the entry.
        if (uint64_t{offset} + kEntryBytes > container.size()) {
            g_NormalConsole->Output("SCPT chunk refused: entry %llu at offset %u lies outside the container\n",
                                    static_cast<unsigned long long>(i), offset);
            return false;
        }
        if (TextAt(container, WordAt(container, offset)) == nullptr) {
            g_NormalConsole->Output("SCPT chunk refused: the name of entry %llu lies outside the container\n",
                                    static_cast<unsigned long long>(i));
            return false;
        }
    }
    return true;
}

// A copy of an argument for the run, made the way compiled code's built-in calls
// copy theirs; the slot's saved content is not released here.
void FillArgumentSlots(int32_t argc, const CArrayRow* args) {
    for (int32_t i = 0; i < kScriptArgumentSlots; ++i) {
        if (i < argc) {
            TaggedValue_CopyInto(&g_ScriptArguments[i], &args->cells[i]);
        } else {
            // Unused slots get a real 0, so the script does not see the caller's values there and
            // ReleaseArgumentSlots does not release them.
            g_ScriptArguments[i] = TaggedValue_Real(0.0);
        }
    }
}

// Everything the run left in the slots belongs to the run, also what the script
// stored in the slots beyond its arguments.
void ReleaseArgumentSlots() {
    for (int32_t i = 0; i < kScriptArgumentSlots; ++i) TaggedValue_Release(&g_ScriptArguments[i]);
}

// Gives the smallest of argc, the slot count and the row's length, and 0 for a negative argc or a
// missing row. With enough slots, argc 3 and a row of 2 cells give 2. FillArgumentSlots depends on
// this, as it reads args without checking it for null.
int32_t UsableArgumentCount(int32_t argc, const CArrayRow* args) {
    if (argc < 0 || args == nullptr || args->cells == nullptr) return 0;
    int32_t count = argc < kScriptArgumentSlots ? argc : kScriptArgumentSlots;
    return count < args->length ? count : (args->length > 0 ? args->length : 0);
}

// Puts the script's name before the current error text. If script a calls b and b fails, the text
// starts with "In script b:" and stays so when a fails in turn.
void NameFailedScript(int32_t index) {
    // A failure inside a nested script keeps the name of the script it happened in.
    if (Code_ErrorText != nullptr && std::strncmp(Code_ErrorText, "In script ", 10) == 0) {
        Code_ErrorFlag = true;
        return;
    }
    char text[kErrorTextBytes];
    std::snprintf(text, sizeof text, "In script %s:\n%s", Script_GetName(index),
                  Code_ErrorText != nullptr ? Code_ErrorText : "");
    Code_RecordRunError(text);
}

// Runs the script's own code object if it has one, else its unit of the compiled game. The
// argument slots must be filled beforehand. With neither form present, an error is recorded and
// the result becomes the string "ERROR".
bool RunScript(CScript* script, int32_t index, CLiveInstance* self, CLiveInstance* other, CTaggedValue* result) {
    if (script->code != nullptr) {
        if (Code_RunWithErrorText(self, other, script->code, result)) return true;
        NameFailedScript(index);
        return false;
    }
    if (script->compiled != nullptr && script->compiled->function.script != nullptr) {
        // The pointers lead straight to the shared slots, so what the unit writes through them is
        // released after the run with the other slot contents. The pointers cover the slots beyond
        // the argument count too.
        CTaggedValue* argv[kScriptArgumentSlots];
        for (int32_t i = 0; i < kScriptArgumentSlots; ++i) argv[i] = &g_ScriptArguments[i];
        // Lives until the return, so the call below falls inside the profiled section.
        const ProfiledSection section(kProfileCode, script->codeIndex);
        script->compiled->function.script(self, other, result, ScriptArguments_Count(), argv);
        return true;
    }
    Code_RecordRunError("The script has no code to run.");
    TaggedValue_SetString(result, "ERROR");
    NameFailedScript(index);
    return false;
}

}  // namespace

CScript::CScript(const char* scriptName) : name(scriptName) {}

// Frees what the script owns. The name and the compiled unit are borrowed and stay untouched.
CScript::~CScript() {
    delete stored;
    stored = nullptr;
    delete code;
    code = nullptr;
    MemoryManager_FreeBlock(source);
}

// Reads an entry of two words: the offset of the name, then either the offset of the source text
// or the code index, depending on the game's mode. A bad entry or name is refused before the
// script is changed.
bool CScript::Load(std::span<const uint8_t> container, uint32_t entryOffset) {
    if (entryOffset == 0 || uint64_t{entryOffset} + kEntryBytes > container.size()) return false;
    const char* entryName = TextAt(container, WordAt(container, entryOffset));
    if (entryName == nullptr) return false;
    uint32_t second = WordAt(container, uint64_t{entryOffset} + 4);
    // Points into the container without a copy, so the container must outlive this use of the
    // name.
    name = entryName;
    delete stored;
    stored = nullptr;
    delete code;
    code = nullptr;
    MemoryManager_FreeBlock(source);
    source = nullptr;
    codeIndex = -1;
    if (GameCode_IsSourceTextMode()) {
        // A bad text offset leaves source null, and GetSourceText then supplies an empty text.
        source = CopyText(TextAt(container, second));
    } else {
        codeIndex = static_cast<int32_t>(second);
    }
    return true;
}

// Prepares the script for RunScript. In a compiled game it looks up the unit by code index; with
// bytecode it wraps that index in a code object; otherwise it compiles the source text. False
// means that no unit matched or that the compilation failed.
bool CScript::Compile() {
    Code_Touch();
    if (const CompiledGameInfo* game = CompiledGame_Get()) {
        if (game->unitTable == nullptr || codeIndex < 0 || codeIndex >= game->unitCount) {
            char text[kErrorTextBytes];
            std::snprintf(text, sizeof text, "The script's code id %d has no compiled unit.", codeIndex);
            Code_RecordRunError(text);
            return false;
        }
        compiled = &game->unitTable[codeIndex];
        return true;
    }
    delete code;
    code = nullptr;
    if (GameCode_HasBytecode()) {
        code = new CCode(codeIndex, 0);
        return true;
    }
    code = new CCode(GetSourceText(), 0);
    char compileName[kCompileNameBytes];
    std::snprintf(compileName, sizeof compileName, "Script.%s", name != nullptr ? name : kUndefinedName);
    return code->Compile(compileName);
}

// Returns text owned by the script, valid until the script is loaded again or deleted. The first
// call decodes the stored form, if there is one, and keeps the outcome in source; later calls
// return it directly, even when it is empty.
const char* CScript::GetSourceText() {
    if (source != nullptr) return source;
    source = CopyText("");
    if (stored == nullptr) return source;
    CDataStream copy;
    copy.InitFrom(stored, 0, 0);
    copy.Unscramble(kScriptStoredFormSeed, 0, 0);
    // ReadString has to start at the first byte, wherever the steps before left the position.
    copy.SetPosition(0);
    char* text = nullptr;
    copy.ReadString(&text);
    if (text != nullptr) {
        MemoryManager_FreeBlock(source);
        source = text;
    }
    return source;
}

// The old list is dropped before the check, so a refused chunk leaves no scripts loaded.
bool Script_Load(std::span<const uint8_t> chunk, std::span<const uint8_t> container) {
    Script_DeleteAll();
    Code_Touch();
    if (!ChunkIsWellFormed(chunk, container)) return false;
    int32_t count = static_cast<int32_t>(WordAt(chunk, 0));
    if (count == 0) return true;
    // Entries with offset 0 are skipped below but keep their index. Lookups test such slots for
    // null, so both arrays must start out zeroed.
    g_Scripts.scripts = static_cast<CScript**>(MM_ALLOC(static_cast<uint32_t>(sizeof(CScript*) * count), true));
    g_Scripts.names = static_cast<char**>(MM_ALLOC(static_cast<uint32_t>(sizeof(char*) * count), true));
    g_Scripts.count = count;
    for (int32_t i = 0; i < count; ++i) {
        uint32_t offset = WordAt(chunk, 4 + 4 * uint64_t(i));
        if (offset == 0) continue;
        auto* script = new CScript("");
        script->Load(container, offset);  // the entry was checked above
        g_Scripts.names[i] = CopyText(script->name);
        g_Scripts.scripts[i] = script;
    }
    return true;
}

bool Script_LoadChunk(const ContainerView& view, const ContainerChunk& chunk) {
    // Entry and name offsets count from the container's start, so the whole container goes along
    // with the chunk's body.
    return Script_Load({view.Base() + chunk.bodyOffset, chunk.length}, {view.Base(), view.Size()});
}

// Compiles the scripts in index order and stops at the first failure, which is displayed as fatal.
// Unused indices are passed over.
bool Script_Prepare() {
    for (int32_t i = 0; i < g_Scripts.count; ++i) {
        CScript* script = g_Scripts.scripts[i];
        if (script == nullptr || script->Compile()) continue;
        char text[kErrorTextBytes];
        std::snprintf(text, sizeof text, "COMPILATION ERROR in Script: %s\n%s", Script_GetName(i),
                      Code_ErrorText != nullptr ? Code_ErrorText : "");
        Code_Error_Display(text, true);
        return false;
    }
    return true;
}

// Appends a script and returns its index. It is not compiled here; Compile has to follow before it
// can run.
int32_t Script_AddFromText(const char* name, const char* text) {
    const int32_t index = g_Scripts.count;
    const uint32_t slots = static_cast<uint32_t>(index + 1);
    MM_RESIZE_SLOT(&g_Scripts.scripts, static_cast<uint32_t>(sizeof(CScript*)) * slots);
    MM_RESIZE_SLOT(&g_Scripts.names, static_cast<uint32_t>(sizeof(char*)) * slots);
    g_Scripts.names[index] = CopyText(name != nullptr ? name : "");
    // The script borrows the list's copy of the name, so that copy must be freed after the script.
    auto* script = new CScript(g_Scripts.names[index]);
    script->source = CopyText(text != nullptr ? text : "");
    g_Scripts.scripts[index] = script;
    g_Scripts.count = index + 1;
    Code_Touch();
    return index;
}

int32_t Script_Count() { return g_Scripts.count; }

bool Script_Exists(int32_t index) { return InRange(index) && g_Scripts.scripts[index] != nullptr; }

// Falls back to a fixed text instead of null, so callers can format the answer directly.
const char* Script_GetName(int32_t index) {
    if (!Script_Exists(index) || g_Scripts.names[index] == nullptr) return kUndefinedName;
    return g_Scripts.names[index];
}

// Compares case-sensitively; among duplicate names the lowest index wins, and -1 means not found.
int32_t Script_FindByName(const char* name) {
    if (name == nullptr) return -1;
    for (int32_t i = 0; i < g_Scripts.count; ++i) {
        if (g_Scripts.scripts[i] == nullptr || g_Scripts.names[i] == nullptr) continue;
        if (std::strcmp(g_Scripts.names[i], name) == 0) return i;
    }
    return -1;
}


// An index without a script gives false, and a script with nothing to run gives true; both leave
// the result as the caller set it. Otherwise the answer tells whether the run succeeded.
bool Script_RunWithArgs(int32_t index, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                        CTaggedValue* result, const CArrayRow* args) {
    CScript* script = Script_GetByIndex(index);
    if (script == nullptr) return false;
    if (script->code != nullptr &&
        (script->code->HasCompiledFunction() || (script->code->bytecode != nullptr && script->code->bytecode->size == 0))) {
        return true;  // nothing to run
    }
    CTaggedValue saved[kScriptArgumentSlots];
    // The bytes are moved aside without touching ownership: until they are copied back, the
    // caller's values belong to saved. This lets scripts call each other through the same slots.
    std::memcpy(saved, g_ScriptArguments, sizeof saved);
    int32_t savedCount = ScriptArguments_Count();
    int32_t count = UsableArgumentCount(argc, args);
    const int32_t savedExtent = ScriptArguments_Extent();
    FillArgumentSlots(count, args);
    ScriptArguments_SetCount(count);
    // Compiled scripts write the slots through pointers.
    ScriptArguments_SetExtent(kScriptArgumentSlots);
    bool ok = RunScript(script, index, self, other, result);
    // Must come before the copy back; afterwards it would release the caller's values and lose
    // track of the run's own.
    ReleaseArgumentSlots();
    std::memcpy(g_ScriptArguments, saved, sizeof saved);
    ScriptArguments_SetCount(savedCount);
    ScriptArguments_SetExtent(savedExtent);
    return ok;
}

// Deletes each script before its name, since a script may point to that name. Resetting the list
// also clears the count, so a second call finds nothing to delete.
void Script_DeleteAll() {
    for (int32_t i = 0; i < g_Scripts.count; ++i) {
        delete g_Scripts.scripts[i];
        MemoryManager_FreeBlock(g_Scripts.names[i]);
    }
    MemoryManager_FreeBlock(g_Scripts.scripts);
    MemoryManager_FreeBlock(g_Scripts.names);
    g_Scripts = {};
    Code_Touch();
}

void Script_FreeAll() { Script_DeleteAll(); }
