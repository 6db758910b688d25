/*
 * Resets score, lives, cursor sprite and transition kind before building the object lists, with
 * console messages around the work.
 */
#include "world/GameStart.h"

#include "core/Console.h"
#include "core/GameGlobals.h"
#include "core/MemoryManager.h"
#include "world/ObjectLists.h"

void StartGame() {
    g_NormalConsole->Output("StartGame()\n");
    g_Score = 0;
    g_Lives = -1;
    g_CursorSprite = -1;
    g_TransitionKind = 0;
    ObjectLists_Build();
    g_NormalConsole->Output("StartGame() - DONE\n");
    MemoryManager_ReportTotal();
}

void EndGame() {}
