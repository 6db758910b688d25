// The game-file chooser of start-up: with no game file and a display, a window
// of its own (with its device) shows the file chooser for a game container and
// is gone again before the game's window is made; headless, the dialog script
// answers (none when it is empty), without waiting.
#pragma once

// A managed copy of the chosen file's full path, or null when none was chosen.
char* GameFileChooser_Run();
