// The sound rows of the resource built-ins (sound_name ... sound_delete): the
// audio engine's sounds when the game chose the engine, else the legacy sound
// list, which this runner keeps empty.
#pragma once

// Registers the ten sound rows in their order (part of the resource family).
void Function_Sound_Register();
