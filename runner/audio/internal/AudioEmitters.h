// Positional sound: emitters that voices play on and follow, sounds played
// once at a fixed point, the falloff model, the listener's setters, the master
// gain and the listener masks. OpenAL does the attenuation; this keeps the
// records and hands their values to the voices' sources.
#pragma once

#include <cstdint>
#include <vector>

struct AudioVoice;

struct AudioEmitter {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float velocity[3] = {0.0f, 0.0f, 0.0f};
    bool inUse = false;
    float referenceDistance = 100.0f;
    float maxDistance = 100000.0f;
    float falloffFactor = 1.0f;
    float gain = 1.0f;
    float pitch = 1.0f;
    uint32_t listenerMask = 1;
    std::vector<AudioVoice*> voices;  // slots may be null
};

// An emitter index (records are reused, never freed while the engine runs);
// -1 when the engine switch is clear.
int32_t AudioEmitter_Create();
void AudioEmitter_Free(int32_t index);
bool AudioEmitter_Exists(int32_t index);
// The record at a valid index, or null.
AudioEmitter* AudioEmitter_Get(int32_t index);
void AudioEmitter_SetPosition(int32_t index, float x, float y, float z);
void AudioEmitter_SetVelocity(int32_t index, float x, float y, float z);
void AudioEmitter_SetGain(int32_t index, float gain);
void AudioEmitter_SetPitch(int32_t index, float pitch);
void AudioEmitter_SetFalloff(int32_t index, float reference, float maximum, float factor);
void AudioEmitter_SetListenerMask(int32_t index, uint32_t mask);
float AudioEmitter_GetGain(int32_t index);
float AudioEmitter_GetPitch(int32_t index);
// Coordinate 0..2 of the position, 3..5 of the velocity; 0 when invalid.
double AudioEmitter_GetCoordinate(int32_t index, int32_t coordinate);
uint32_t AudioEmitter_GetListenerMask(int32_t index);
// The gain a voice on emitter `index` is multiplied by (1 without one).
float AudioEmitter_GainOf(int32_t index);
// The pitch a voice on emitter `index` is multiplied by (1 without one).
float AudioEmitter_PitchOf(int32_t index);

// audio_play_sound_on: the voice id; -1 refused, 0 for a missing sound or a
// group not loaded.
int32_t Audio_PlaySound(int32_t emitter, int32_t soundId, int32_t loop, double priority);
// audio_play_sound_at.
int32_t Audio_PlaySoundAt(int32_t soundId, float x, float y, float z, float reference, float maximum, float factor,
                          int32_t loop, double priority);
void Audio_SetFalloffModel(int32_t model);

// Listener 0 only; other indices are ignored.
void AudioListener_SetPosition(int32_t listener, float x, float y, float z);
void AudioListener_SetVelocity(int32_t listener, float x, float y, float z);
void AudioListener_SetOrientation(int32_t listener, const float values[6]);
// A new ds_map of listener 0's position, velocity and orientation; -1 otherwise.
int32_t AudioListener_GetData(int32_t listener);
void Audio_SetMasterGain(int32_t listener, float gain);
double Audio_GetMasterGain(int32_t listener);
// A new ds_map {"name", "mask", "index"} for listener 0; -1 otherwise.
int32_t AudioListener_GetInfo(int32_t listener);
uint32_t Audio_GetVoiceListenerMask(int32_t voiceId);
void Audio_SetVoiceListenerMask(int32_t voiceId, uint32_t mask);

// Audio_Tick: voices that ended leave their emitter, the others follow it.
void AudioEmitter_Tick();
// Engine shut-down.
void AudioEmitter_FreeAll();
