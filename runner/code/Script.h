// Scripts: the game's named, callable routines, read from the container's SCPT
// chunk, prepared once at start-up, looked up by index and by name, and run with
// up to 16 arguments.
#pragma once

#include <cstdint>
#include <span>

#include "core/ContainerView.h"

class CCode;
class CDataStream;
struct CArrayRow;
struct CLiveInstance;
struct CTaggedValue;
struct ScriptTableEntry;

// The seed of the byte permutation that scrambles a script's stored form.
inline constexpr uint32_t kScriptStoredFormSeed = 0x5C217A3Du;

class CScript {
public:
    explicit CScript(const char* scriptName);
    virtual ~CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;

    // Reads the SCPT entry at `entryOffset` of the container: {name offset, code
    // index or source-text offset}. False when the entry or its texts lie
    // outside the container.
    bool Load(std::span<const uint8_t> container, uint32_t entryOffset);
    // Binds the script to its compiled unit or bytecode, or compiles its text.
    bool Compile();
    // The source text: the text read from the container, else the unscrambled
    // stored form, else the empty text. The script keeps the text.
    const char* GetSourceText();
    CCode* GetCode() const { return code; }

    CDataStream* stored = nullptr;  // scrambled length-prefixed source text, owned
    CCode* code = nullptr;          // owned; null when the game carries compiled code
    const ScriptTableEntry* compiled = nullptr;
    char* source = nullptr;  // owned copy of the source text (source-text mode)
    int32_t codeIndex = -1;  // bytecode and compiled modes
    const char* name = nullptr;  // into the container, not owned
};

// Reads the SCPT chunk body (a span inside the container): {count, count entry
// offsets}, offsets from the container start, 0 for an empty slot. A malformed
// chunk is refused with a console message and leaves no scripts.
bool Script_Load(std::span<const uint8_t> chunk, std::span<const uint8_t> container);
// The same for the SCPT chunk of a container, as the game loader walks it.
bool Script_LoadChunk(const ContainerView& view, const ContainerChunk& chunk);
// Appends a script made from source text (copied) under `name` (copied), so
// that text can be run as a script that calls itself; answers its index. It is
// compiled by Script_Prepare or CScript::Compile.
int32_t Script_AddFromText(const char* name, const char* text);
// Compiles or binds every script; the first failure is shown as a fatal error.
bool Script_Prepare();
int32_t Script_Count();
bool Script_Exists(int32_t index);
// The script's name, or "<undefined>".
const char* Script_GetName(int32_t index);
// Exact, case-sensitive match; -1 when none.
int32_t Script_FindByName(const char* name);
// The scripts by index, with their names.
struct ScriptList {
    CScript** scripts = nullptr;
    char** names = nullptr;
    int32_t count = 0;
};
extern ScriptList g_Scripts;
// Inline: every script call looks its script up.
inline CScript* Script_GetByIndex(int32_t index) {
    return index >= 0 && index < g_Scripts.count ? g_Scripts.scripts[index] : nullptr;
}
// Runs the script with argc (at most 16) arguments taken from `args`. The
// argument slots are saved before and restored after the run. On failure the
// result is the string "ERROR" and Code_ErrorText names the script.
bool Script_RunWithArgs(int32_t index, CLiveInstance* self, CLiveInstance* other, int32_t argc,
                        CTaggedValue* result, const CArrayRow* args);
// Deletes every script and name and empties the list.
void Script_DeleteAll();
void Script_FreeAll();
