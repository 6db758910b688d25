/*
 * Keeps two independent flags; reading the quit request does not reset it, so it stays raised
 * until Game_ClearQuitRequest.
 */
#include "world/GameQuit.h"

namespace {
bool g_quitRequested = false;
bool g_hasGameToReturnTo = false;
}  // namespace

void Game_RequestQuit() { g_quitRequested = true; }

bool Game_QuitRequested() { return g_quitRequested; }

void Game_ClearQuitRequest() { g_quitRequested = false; }

void Game_SetHasGameToReturnTo(bool hasGame) { g_hasGameToReturnTo = hasGame; }

bool Game_HasGameToReturnTo() { return g_hasGameToReturnTo; }
