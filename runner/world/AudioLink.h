// The game world's side of the sound system's start: the switches it takes
// from the command line and the options (its hooks are in the world's wiring).
#pragma once

// The "Sound_Prepare() " step of the game's preparation: sets the audio-off
// flag ("-noaudio") and the engine switch (the options) and starts the sound
// system. True: audio never stops the game.
bool AudioLink_PrepareSound();

// Opens the sound hardware on a worker thread while the window and the device
// are made ("-noaudio": nothing); the sound system's start takes it.
void AudioLink_OpenSoundHardwareAhead();
