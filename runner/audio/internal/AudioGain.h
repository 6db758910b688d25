// Gain, pitch, fades, length and track position of sounds and voices. An
// identifier below 400000 names a sound (of any list), from 400000 on a voice.
// The gain OpenAL gets for a voice is always voice gain x sound gain.
#pragma once

#include <cstdint>

inline constexpr float kAudioMinimumPitch = 0.0039f;
inline constexpr float kAudioMaximumPitch = 256.0f;

// The frames a change over `timeMs` takes at the current room speed: at least 1.
int32_t Audio_FadeSteps(int32_t timeMs);
// audio_sound_gain: at once with time 0 (not clamped), else a fade clamped to 0..1.
void Audio_SetGain(int32_t id, float gain, int32_t timeMs);
// 0.0 when refused or nothing is found.
float Audio_GetGain(int32_t id);
// audio_sound_pitch: clamped to 0.0039..256.
void Audio_SetPitch(int32_t id, float pitch);
// 1.0 when refused or nothing is found.
float Audio_GetPitch(int32_t id);
// Seconds; -1.0 when unknown.
float Audio_SoundLength(int32_t id);
void Audio_SetTrackPosition(int32_t id, float seconds);
float Audio_GetTrackPos(int32_t id);
