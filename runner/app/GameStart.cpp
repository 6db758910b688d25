#include "app/internal/GameStart.h"

#include "audio/AudioEngine.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "world/GameGlobals.h"
#include "world/GameOptions.h"
#include "world/Collision.h"
#include "debugger/DebuggerLink.h"
#include "load/ExtensionLifecycle.h"
#include "load/LibraryInitCode.h"
#include "platform/PlatformWindow.h"
#include "world/MotionGrid.h"
#include "world/ObjectLists.h"
#include "world/Room.h"
#include "world/RoomList.h"
#include "world/RoomTransition.h"
#include "world/SavedGame.h"
#include "world/Step.h"

namespace {

// A game without a room order has no room to start in: it ends instead of
// reading past the order.
void EnterFirstRoom() {
    if (Room_OrderCount() == 0) {
        g_ErrorConsole->Output("The room order is empty: the game has no room to start in and ends\n");
        RequestGameEnd();
        return;
    }
    EnterRoom(Room_First(), true);
}

// The cursor the game starts with: the arrow when its options show the cursor,
// none otherwise (the cursor constants' default and none).
void SetStartingCursor() {
    constexpr int32_t kCursorDefault = 0;
    constexpr int32_t kCursorNone = -1;
    Window_SetCursor(g_GameOptions.Has(kOptionShowCursor) ? kCursorDefault : kCursorNone);
}

}  // namespace

// The action libraries' initialisation code, the extensions' initialisation
// and the window cursor join here with their subsystems.
void StartGame() {
    g_NormalConsole->Output("StartGame()\n");
    ObjectLists_Build();
    g_Score = 0;
    g_Lives = -1;
    g_CursorSprite = -1;
    Step_SetCounter(0);
    g_TransitionKind = 0;
    RoomArray_SetLength(0);
    RoomArray_SetLength(Room_Count());
    CarriedInstances_Free();
    Library_RunInitCode();
    if (!Extension_CallInitFunctions()) return;
    SetStartingCursor();
    // A game waiting for its debugger enters the first room on the tool's first resume.
    if (!Debug_Link().waitingForDebugger) EnterFirstRoom();
    g_NormalConsole->Output("StartGame() - DONE\n");
    MemoryManager_ReportTotal();
}

// The persistent instances carried out of the last room have no room to go
// to: they are deleted with the rooms. Every voice stops at once. The
// extensions' finalisation and the cursor join here with their subsystems.
void EndGame() {
    LeaveRoom(true);
    RoomArray_SetLength(0);
    CarriedInstances_Free();
    Game_ClearLoadQueue();
    MPGrid_FreeAll();
    if (!Extension_CallFinalFunctions()) return;
    Audio_StopAll(true);
}
