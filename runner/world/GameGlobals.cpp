/*
 * Stores the runner-wide game values and resets them for a pass. The three captions are owned
 * copies, replaced through GameGlobals_SetCaption, so setting the defaults again does not leak the
 * earlier texts.
 */
#include "world/GameGlobals.h"

#include "core/MemoryManager.h"
#include "core/TaggedValue.h"

int32_t g_Score = 0;
int32_t g_Lives = -1;
double g_Health = 100.0;

bool g_ShowScore = true;
bool g_ShowLives = false;
bool g_ShowHealth = false;
char* g_CaptionScore = nullptr;
char* g_CaptionLives = nullptr;
char* g_CaptionHealth = nullptr;
bool g_CaptionShowsGameInfo = false;

int32_t g_CursorSprite = -1;
int32_t g_TransitionKind = 0;

int32_t g_AsyncLoad = -1;

bool g_ArgumentRelative = false;

void GameGlobals_SetCaption(char** caption, const char* text) {
    // The old copy is freed before the text is read, so `text` must not point into the caption
    // being replaced.
    MemoryManager_FreeBlock(*caption);
    *caption = VM_CopyString(text);
}

void GameGlobals_SetDefaults() {
    g_Score = 0;
    g_Lives = -1;
    g_Health = 100.0;
    g_ShowScore = true;
    g_ShowLives = false;
    g_ShowHealth = false;
    GameGlobals_SetCaption(&g_CaptionScore, "Score: ");
    GameGlobals_SetCaption(&g_CaptionLives, "Lives: ");
    GameGlobals_SetCaption(&g_CaptionHealth, "Health: ");
    g_CaptionShowsGameInfo = false;
    g_CursorSprite = -1;
    g_TransitionKind = 0;
    g_AsyncLoad = -1;
    g_ArgumentRelative = false;
}

void GameGlobals_Free() {
    // Only the captions are released; the plain values keep their last state until
    // GameGlobals_SetDefaults.
    GameGlobals_SetCaption(&g_CaptionScore, nullptr);
    GameGlobals_SetCaption(&g_CaptionLives, nullptr);
    GameGlobals_SetCaption(&g_CaptionHealth, nullptr);
}
