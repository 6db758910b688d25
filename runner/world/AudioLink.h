// The game world's side of the sound system: the switches it takes from the
// command line and the options, and the hooks it gives the audio engine and
// the frame loop.
#pragma once

// The "Sound_Prepare() " step of the game's preparation: sets the audio-off
// flag ("-noaudio") and the engine switch (the options), installs the hooks and
// starts the sound system. True: audio never stops the game.
bool AudioLink_PrepareSound();
