// Music files of the older sound path, played through the media-control
// command device under the alias "MediaFile<n>". A command the device refuses
// (an open of a missing or damaged file, say) logs its error with the device's
// message, and nothing plays.
#pragma once

#include <cstdint>
#include <string>

// Stops what plays, then opens and plays `name` (".mid"/".midi" names play the
// ".mp3" file of the same stem). Names not starting with a separator are read
// from the game's folder.
void LegacyMusic_Play(const char* name, bool loop);
// Stops and closes the music when it is playing or paused; forgets its name.
void LegacyMusic_Stop();
bool LegacyMusic_IsPlaying();
// The music file playing now ("" when none).
const char* LegacyMusic_Current();
// Fades the music volume to `volume` over `steps` ticks.
void LegacyMusic_FadeTo(double volume, int32_t steps);
// One tick of a running fade.
void LegacyMusic_Tick();
// The alias number open now (0: none).
int32_t LegacyMusic_Alias();
// Back to no music and alias 0 (shut-down, tests).
void LegacyMusic_Reset();

// The command texts, as pure functions.
std::string LegacyMusic_OpenCommand(const char* path, int32_t alias);
std::string LegacyMusic_PlayCommand(int32_t alias, bool loop);
std::string LegacyMusic_VolumeCommand(int32_t alias, double volume);
// The file a music name plays: ".mid"/".midi" names end in "mp3" instead.
std::string LegacyMusic_FileFor(const char* name);
