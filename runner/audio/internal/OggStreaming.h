// Streaming channels: compressed sounds that are not decoded at load time play
// by decoding while they play. Every OpenAL source has a channel that keeps two
// buffers queued and refills them; channels are grouped into pools (pool p
// serves the sources p, p + 4, ...), each serviced by one worker thread every
// 16 ms. The main thread only issues commands (play, stop, seek) under the
// pool's lock, pauses and resumes sources, and reads whether a channel is still
// active.
#pragma once

#include <cstdint>

struct AudioSound;

inline constexpr int32_t kOggPoolCount = 4;
// Bytes of 16-bit PCM one queued buffer holds.
inline constexpr int32_t kOggBufferBytes = 65536;

// Sets up the pools over `sourceCount` sources (none started yet); resets first.
void OggAudio_Init(int32_t poolCount, int32_t sourceCount);
// Stops every pool's thread and frees the pools.
void OggAudio_Reset();

// Hands the sound to the channel of `sourceIndex`. False (logged) for a sound
// streamed from a file whose file was not found.
bool OggAudio_PlaySound(int32_t sourceIndex, AudioSound& sound, bool loop, float startSeconds);
void OggAudio_Stop(int32_t sourceIndex);
void OggAudio_SetPosition(int32_t sourceIndex, float seconds);
void OggAudio_Pause(int32_t sourceIndex);
void OggAudio_Resume(int32_t sourceIndex);

// False once the channel's thread has finished with it (or it never started).
bool OggAudio_ChannelActive(int32_t sourceIndex);
// The channel's buffers played since its start or last seek and its start
// time in seconds; false when the channel's pool is not running.
bool OggAudio_ChannelPosition(int32_t sourceIndex, int32_t& buffersPlayed, float& startSeconds);
// Copies the pools' pending thread messages to the console.
void OggAudio_FlushMessages();

// Opens the sound's stream once and fills its length, rate, channels and
// total samples; resolves the file of a sound streamed from a file first.
void OggAudio_SoundInfo(AudioSound& sound);
// Finds (and stores) the file of a sound streamed from a file; true when known.
bool OggAudio_ResolveSoundFile(AudioSound& sound);
