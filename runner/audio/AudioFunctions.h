// The audio built-in family: the engine, voice and sound functions.
#pragma once

// Registers the family's built-ins in their fixed order.
void RegisterAudioFunctions();
