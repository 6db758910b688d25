// The audio device of the runner.
#pragma once

// Prepares the game's sounds for playing (the last step of the game's preparation).
bool Audio_PrepareSounds();
// Stops the legacy sound back end (end of a pass).
void Sound_Quit();
