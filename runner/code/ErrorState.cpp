/*
 * Holds the error flags and texts that the compiler and the running code share. The texts are
 * owned copies, so callers keep their own buffers, and setting a new one frees or overwrites the
 * old. Pointers handed out earlier do not outlast that.
 */
#include "code/ErrorState.h"

#include "core/MemoryManager.h"
#include "core/TaggedValue.h"

#include <cstring>

bool Code_ErrorFlag = false;
char* Code_ErrorText = nullptr;
bool VM_CatchErrors = false;
bool Code_ShowErrorDialogs = true;
bool Code_EveryErrorFatal = false;
bool Code_Aborting = false;

namespace {

bool g_errorOccurred = false;
char* g_errorLast = nullptr;
char* g_shaderName = nullptr;
bool g_shaderFragmentStage = false;

// The old block goes first, so the text must not lie inside it.
void ReplaceText(char*& slot, const char* text) {
    MemoryManager_FreeBlock(slot);
    slot = VM_CopyString(text);
}

}  // namespace

void Code_Error_SetErrorText(const char* text) { ReplaceText(Code_ErrorText, text); }

bool Code_Error_Occurred() { return g_errorOccurred; }

void Code_Error_SetOccurred(bool occurred) { g_errorOccurred = occurred; }

const char* Code_Error_LastText() { return g_errorLast; }

void Code_Error_SetLastText(const char* text) {
    // Storing the current text again changes nothing, and this keeps it away from ReplaceText.
    if (text == g_errorLast) return;
    if (text == nullptr || g_errorLast == nullptr) {
        ReplaceText(g_errorLast, text);
        return;
    }
    // Counts the terminator: "abc" needs 4 bytes. A text inside the old block always fits it, so
    // it is moved here and never reaches the freeing path below.
    const size_t size = std::strlen(text) + 1;
    if (MemoryManager_BlockSize(g_errorLast) >= size) {
        std::memmove(g_errorLast, text, size);  // the text may lie inside the old block
        return;
    }
    ReplaceText(g_errorLast, text);
}

void Code_Error_SetShaderContext(const char* shaderName, bool fragmentStage) {
    ReplaceText(g_shaderName, shaderName);
    g_shaderFragmentStage = fragmentStage;
}

const char* Code_Error_ShaderName() { return g_shaderName != nullptr ? g_shaderName : ""; }

bool Code_Error_ShaderFragmentStage() { return g_shaderFragmentStage; }

void Code_Error_ResetState() {
    Code_ErrorFlag = false;
    Code_Error_SetErrorText(nullptr);
    VM_CatchErrors = false;
    Code_ShowErrorDialogs = true;
    Code_EveryErrorFatal = false;
    Code_Aborting = false;
    g_errorOccurred = false;
    Code_Error_SetLastText(nullptr);
    Code_Error_SetShaderContext(nullptr, false);
}
