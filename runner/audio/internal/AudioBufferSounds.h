// Sounds made at run time from raw PCM in binary buffers: buffer sounds (one
// OpenAL buffer each, ids from 100000) and play queues (ids from 200000), whose
// voice plays queued buffers one after another and reports each finished one
// through Async event 74.
#pragma once

#include <cstdint>

struct AudioVoice;

inline constexpr int32_t kAudioPlaybackEvent = 74;
inline constexpr int32_t kAudioFormatU8 = 1;   // buffer_u8
inline constexpr int32_t kAudioFormatS16 = 4;  // buffer_s16
inline constexpr int32_t kAudioMinimumRate = 1000;
inline constexpr int32_t kAudioMaximumRate = 48000;

// audio_create_buffer_sound: the sound id, or -1 (reported).
int32_t Audio_CreateBufferSound(int32_t buffer, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels);
// 1 when a buffer sound was freed, else 0.
int32_t Audio_FreeBufferSound(int32_t id);
int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t channels);
int32_t Audio_FreePlayQueue(int32_t id);
// audio_queue_sound: the queue voice's id, or -1.
int32_t Audio_QueueSound(int32_t queue, int32_t buffer, int32_t offset, int32_t length);
// audio_play_sound on a play queue: restarts the queue's voice under a new id;
// -1 while it plays or before anything was queued.
int32_t Audio_PlayQueue(int32_t queue);
// A voice carrying a play queue is freed: its finished buffers are reported
// with "queue_shutdown" 1.
void AudioBufferSound_VoiceFreed(AudioVoice& voice);
// Audio_Tick: finished queue buffers are freed and reported.
void AudioBufferSound_Tick();
