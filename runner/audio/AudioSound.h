// Sound records: one `AudioSound` per sound game code can name. The container's
// sounds (from SOND) are indexed by their SOND index; buffer sounds, play queues
// and streams made at run time live in lists of their own, each reached through
// its identifier range. Records point into the container's bytes (or a loaded
// audio-group file) and never copy the compressed data.
#pragma once

#include "audio/SoundDecodeAhead.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct AudioVoice;

// Identifier ranges: below 100000 a container sound, then buffer sounds, play
// queues and streams; from 400000 on, voices.
inline constexpr int32_t kAudioBufferSoundBase = 100000;
inline constexpr int32_t kAudioPlayQueueBase = 200000;
inline constexpr int32_t kAudioStreamBase = 300000;
inline constexpr int32_t kAudioFirstVoiceId = 400000;

// An OpenAL buffer name of -1 (as stored) means "none" as 0 does.
inline constexpr uint32_t kAudioNoBuffer = 0xFFFFFFFFu;

struct AudioSound {
    std::string fileName;
    float gain = 1.0f;
    float pitch = 1.0f;
    // The AUDO entry's bytes (after its count word) and their count, once bound.
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
    int32_t sourceBuffer = -1;
    int32_t audioIndex = 0;
    // Made ahead of the first use for a sound decoded at start-up: reading it
    // through Buffer() takes it from the decoder first.
    mutable uint32_t alBuffer = 0;
    float gainStep = 0.0f;
    int32_t gainStepsLeft = 0;
    bool streamFromFile = false;
    bool streamFromMemory = false;
    bool decodeOnLoad = false;
    const uint8_t* compressedData = nullptr;
    uint32_t compressedSize = 0;
    std::optional<std::string> resolvedPath;
    float length = -1.0f;
    int32_t sampleRate = 0;
    int32_t channels = 1;
    int64_t totalSamples = 0;
    float startOffset = 0.0f;
    int32_t group = 0;
    int32_t queueFormat = 0;
    int32_t queueChannels = 0;
    AudioVoice* queueVoice = nullptr;
    bool isPlayQueue = false;

    // Set while the buffer is still being decoded ahead of its first use.
    mutable bool decodePending = false;

    bool IsStreamed() const { return streamFromFile || streamFromMemory; }
    // The OpenAL buffer, waiting for a decode made ahead of its first use.
    uint32_t Buffer() const {
        if (decodePending) SoundDecodeAhead_Take(*this);
        return alBuffer;
    }
    bool HasBuffer() const {
        const uint32_t buffer = Buffer();
        return buffer != 0 && buffer != kAudioNoBuffer;
    }
};

// The stream flags of a SOND kind.
struct SoundKindFlags {
    bool streamFromFile;
    bool streamFromMemory;
    bool decodeOnLoad;
};
SoundKindFlags SoundKind_Flags(uint32_t kind);

// The sound record an identifier names (any sound range), or null.
AudioSound* Audio_FindSound(int32_t id);
// The container sounds, by SOND index (null slots are holes).
std::vector<AudioSound*>& Audio_ContainerSounds();
// The run-time lists: buffer sounds, play queues and streams, by slot.
std::vector<AudioSound*>& Audio_BufferSounds();
std::vector<AudioSound*>& Audio_PlayQueues();
std::vector<AudioSound*>& Audio_Streams();
// Frees a record (its OpenAL buffer with it).
void AudioSound_Free(AudioSound* sound);
// Every record of the container sounds, buffer sounds and play queues (the
// records that carry fades).
void Audio_ForEachFadingRecord(void (*visit)(AudioSound& sound));

// The index of the last container sound with this resource name; -1 when none.
int32_t Audio_FindByName(const char* name);
// The resource name of container sound `index`, or null.
const char* Audio_SoundName(int32_t index);
// Releases the record's OpenAL buffer only (an audio group is unloaded).
void AudioSound_DeleteBuffer(AudioSound& sound);

// Replaces the container sounds and their names with `count` empty slots.
void Audio_ResetContainerSounds(uint32_t count);
// Stores a record and its name at SOND index `index` (inside the list).
void Audio_SetContainerSound(uint32_t index, AudioSound* sound, const char* name);
// Frees every record of every list and the name list.
void Audio_FreeSoundLists();
