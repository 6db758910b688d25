// The game window and the dialogs of the runner: created once the game's window
// size is known, pumped between frames, destroyed at shutdown. The layer in use
// is chosen at build time; the null layer (platform/null) runs headless.
#pragma once

#include <cstdint>

// Creates the game window with the header's size. False when no window can be made.
bool Window_Create(int32_t width, int32_t height);
// Destroys the window when there is one.
void Window_Destroy();
bool Window_Exists();
// The colour the window shows behind the game (the options' window colour).
void Window_SetColour(uint32_t colour);
// Gives the window the keyboard focus.
void Window_Focus();
// Handles every waiting window message. True when a quit message came: the
// messages after it stay queued and the main loop is to end.
bool Window_PumpMessages();
// Queues a quit message for the window.
void Window_PostQuit();
// Lets the person playing choose a game file: a managed copy of its path, or
// null when none was chosen.
char* Window_ChooseGameFile();
// Shows a message and waits until it is dismissed.
void ShowMessageBox(const char* text);
