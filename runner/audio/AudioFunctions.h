// The audio built-in family: the engine, voices and sounds, emitters and the
// listener, groups, buffer sounds, sync groups and streams, legacy sound and CD.
#pragma once

// Registers the family's built-ins in their fixed order.
void RegisterAudioFunctions();
