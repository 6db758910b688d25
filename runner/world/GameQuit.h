// The request to leave the main loop (the quit message of the game window) and
// whether the running game has a game to return to when it ends. The error
// routine raises the quit request; the window layer reads it and ends the loop.
#pragma once

// Asks the main loop to end after the current frame.
void Game_RequestQuit();
bool Game_QuitRequested();
// The main loop has taken the request (or a new game starts).
void Game_ClearQuitRequest();

// Set when the command line named a game to return to ("-exit"): a fatal error of
// game code then ends this game instead of the process.
void Game_SetHasGameToReturnTo(bool hasGame);
bool Game_HasGameToReturnTo();
