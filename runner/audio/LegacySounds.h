// The older sound path used while the audio engine is switched off: a list of
// sounds loaded from files, each played from a hardware slot holding one sample
// on four sources taken in turn, per-frame volume fades, and music files.
// Linux has no media-control device: music files log their open error.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CDataStream;

enum class LegacyKind : int32_t { Reset = -1, Normal = 0, Music = 1, ThreeD = 2, Multimedia = 3 };

struct CSound {
    int32_t kind = -1;
    char* extension = nullptr;
    char* fileName = nullptr;
    CDataStream* fileData = nullptr;
    uint8_t preload = 1;
    int32_t effects = 0;
    double volume = 1.0;
    double pan = 0.0;
    int32_t slot = -1;
    const uint8_t* audioEntry = nullptr;  // the bytes of its container entry
    uint32_t audioSize = 0;
    int32_t audioIndex = 0;

    CSound() = default;
    CSound(const CSound&) = delete;
    CSound& operator=(const CSound&) = delete;
    ~CSound() { Reset(); }
    void Reset();
    // False when the file cannot be found or read, or its name holds a double
    // quote (it would change the media command built from it).
    bool LoadFromFile(const char* file, int32_t kind, bool preload);
};

// List operations.
bool LegacySound_Exists(int32_t index);
// A managed copy of the name, or of "<undefined>".
char* LegacySound_Name(int32_t index);
int32_t LegacySound_Find(const char* name);
CSound* LegacySound_Get(int32_t index);
int32_t LegacySound_Add(const char* file, int32_t kind, bool preload);
bool LegacySound_Replace(int32_t index, const char* file, int32_t kind, bool preload);
// Replaces an existing sound from a file, keeping its kind and preload flag.
bool LegacySound_ReplaceKeepingKind(int32_t index, const char* file);
bool LegacySound_Delete(int32_t index);
int32_t LegacySound_Count();
// Destroys every sound (shut-down, tests).
void Sound_FreeAll();

// Playback by sound index: load into a slot on first use, then play.
void LegacySound_Play(int32_t index, bool loop);
void LegacySound_Stop(int32_t index);
bool LegacySound_IsPlaying(int32_t index);
void LegacySound_StopAll();
void LegacySound_SetVolume(int32_t index, double volume, int32_t timeMs);
void LegacySound_SetMasterVolume(double volume);
// The volume of the sample a sound's slot holds (tests), -1 without one.
double LegacySound_SampleVolume(int32_t index);
// The source a play of the sound's sample uses next (0..3), -1 without one.
int32_t LegacySound_NextSource(int32_t index);

// Per-frame fades of samples and music; called from the sound tick.
void LegacySound_Tick();
// The music file playing now ("" when none).
const char* LegacySound_CurrentMusic();

// The container's sounds: the list sized to the SOND entry count, then one
// sound per entry (entries without one stay empty).
void LegacySound_ResetContainerSounds(int32_t count);
void LegacySound_SetContainerSound(int32_t index, std::unique_ptr<CSound> sound, const char* name);
// Loads every sound marked for preloading into a slot; true.
bool Sound_PrepareAll();
// Gives up the sample a sound holds (it is loaded again on next use), and
// loads it again now.
void LegacySound_Discard(int32_t index);
void LegacySound_Restore(int32_t index);
