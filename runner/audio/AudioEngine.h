// The audio engine over OpenAL: a fixed pool of sources, one `AudioVoice` per
// source, the identifiers game code names sounds and voices by, the rule that
// picks (or steals) a voice for a new sound, and the per-frame `Audio_Tick`.
// Every operation answers its refused value when audio is off ("-noaudio", or
// no device could be opened) or the game chose the legacy sound path.
#pragma once

#include <cstdint>
#include <vector>

struct AudioSound;

// One playing instance of a sound; voice i always drives source i.
struct AudioVoice {
    bool loop = false;
    bool active = false;
    int32_t stopCountdown = 0;  // 0 while playing; from 1 after a soft stop
    bool streamed = false;
    bool stopped = false;
    int32_t sourceIndex = -1;
    int32_t voiceId = 0;
    int32_t soundId = 0;
    float priority = 1.0f;
    float pitch = 1.0f;
    float gain = 1.0f;
    float gainStep = 0.0f;
    int32_t gainStepsLeft = 0;
    int32_t syncGroup = -1;
    int32_t emitter = -1;  // the emitter it plays on; -1: none
    uint32_t listenerMask = 1;

    bool IsStopping() const { return stopCountdown != 0; }
};

inline constexpr int32_t kAudioDefaultSourceCount = 128;
inline constexpr float kAudioSoftStopPriority = -1e9f;
inline constexpr float kAudioDefaultMaxDistance = 100000.0f;
inline constexpr uint32_t kAudioDefaultListenerMask = 1;
inline constexpr int32_t kAudioMinimumSourceCount = 2;

// Switches: audio off ("-noaudio" or a failed start) and the engine switch (the
// options chose this engine). Set before `Sound_Prepare`.
void Audio_SetOff(bool off);
bool Audio_IsOff();
void Audio_SetEngineSwitch(bool on);
bool Audio_EngineSwitch();
// Audio is off or the engine switch is clear: the engine answers as refused.
bool Audio_Refuses();
// The same answer for a call that would start a sound. The first refused one
// after the switches are set is logged, so that a game that plays nothing
// because its options never chose this engine (or audio is off) says so.
bool Audio_RefusesPlay();

// Start-up, once the device and context exist: the listener, 128 sources, the
// distance model.
void Audio_Init();
void Audio_CreateSources(int32_t count);
// Engine shut-down: every voice stopped, the sources deleted, every list freed.
void Audio_Shutdown();

// audio_play_sound: the new voice's id; -1 when refused or no voice is free,
// 0 for a missing sound (logged).
int32_t Audio_PlaySimpleSound(int32_t soundId, double priority, int32_t loop);
// A free (or stolen) voice for a sound of `soundId` at `priority`, or null.
AudioVoice* Audio_AllocateVoice(int32_t soundId, float priority);
// Binds the sound to the voice's source and starts it; false when nothing started.
bool Audio_StartVoice(AudioSound& sound, AudioVoice& voice);
void Audio_StopVoice(AudioVoice* voice, bool immediate);
// A sound id soft-stops every voice of that sound, a voice id that voice.
void Audio_StopSound(int32_t id);
void Audio_StopAll(bool immediate);
void Audio_Pause(int32_t id);
void Audio_Resume(int32_t id);
void Audio_PauseAll();
void Audio_ResumeAll();

bool Audio_IsPlaying(int32_t id);
bool Audio_IsPaused(int32_t id);
bool Audio_Exists(int32_t id);
// -1 when refused or no record; 1 for a sound streamed from a file, else 0.
int32_t Audio_GetType(int32_t id);
// The sound's resource name (of a voice: its sound's); "<undefined>" otherwise.
const char* Audio_GetName(int32_t id);
// audio_channel_num: at least 2 and at most what the device gives.
void Audio_SetChannelCount(int32_t count);
int32_t Audio_SourceCount();

// The per-frame update.
void Audio_Tick();

// Takes the next voice id (audio_play_sound and the other play operations).
int32_t Audio_NextVoiceId();
// The default listener mask voices started without an emitter take.
uint32_t Audio_DefaultListenerMask();
void Audio_SetDefaultListenerMask(uint32_t mask);

// The voice list, and the voice with this id (active or not), or null.
const std::vector<AudioVoice*>& Audio_Voices();
AudioVoice* Audio_FindVoice(int32_t voiceId);
// The OpenAL source of a voice (0 when it has none).
uint32_t Audio_VoiceSource(const AudioVoice& voice);
// The OpenAL source at this index (0 when there is none).
uint32_t Audio_SourceAt(int32_t index);
// The source state (AL_PLAYING, ...) of a voice; AL_INITIAL when it has no source.
int32_t Audio_VoiceSourceState(const AudioVoice& voice);
// Voice ids restart at 400001 (a new process; tests).
void Audio_RestartVoiceIds();

// The current room's speed, for fades: installed by the game world (30 without).
void Audio_SetRoomSpeedSource(int32_t (*roomSpeed)());
int32_t Audio_RoomSpeed();
