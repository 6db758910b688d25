/*
 * Turns ranges of script buffers into OpenAL sounds and chains such sounds into play queues. A
 * buffer sound raises the in-use count of its source buffer until it is freed. A queue takes a
 * voice when its first sound is queued, and Audio_PlayQueue then starts that voice.
 * AudioBufferSound_Tick takes finished buffers off each queue, frees their sounds and posts a
 * playback event for each one. Ids are a base plus a slot in a shared list, so freed entries are
 * set to null and the others keep their places.
 */
#include "audio/internal/AudioBufferSounds.h"

#include "audio/AudioEngine.h"
#include "audio/internal/AudioErrors.h"
#include "audio/AudioSound.h"
#include "code/RuntimeError.h"
#include "core/Console.h"
#include "ds/AsyncRequests.h"
#include "ds/BufferHandles.h"
#include "ds/Buffer.h"
#include "ds/DsResultMaps.h"
#include "audio/OpenAlLibrary.h"

#include <algorithm>

namespace {

constexpr int32_t kChannelsMono = 0;
constexpr int32_t kChannelsStereo = 1;
// A mode and not a channel count: 3D sound has the value 2 but holds a single channel.
constexpr int32_t kChannels3d = 2;
constexpr size_t kBufferSoundGrowth = 16;
constexpr float kQueuePriority = 10.0f;

// Relies on the three modes being consecutive, with mono lowest and 3D highest.
bool ValidChannels(int32_t channels) { return channels >= kChannelsMono && channels <= kChannels3d; }
bool ValidFormat(int32_t format) { return format == kAudioFormatU8 || format == kAudioFormatS16; }

ALenum OpenALFormat(int32_t format, int32_t channels) {
    const bool wide = format == kAudioFormatS16;
    // Mono and 3D both fall through to the mono formats, because OpenAL places only mono buffers
    // in space.
    if (channels == kChannelsStereo) return wide ? AL_FORMAT_STEREO16 : AL_FORMAT_STEREO8;
    return wide ? AL_FORMAT_MONO16 : AL_FORMAT_MONO8;
}

// The first free slot of a list, growing it by `growth` when it is full.
size_t FreeSlot(std::vector<AudioSound*>& list, size_t growth) {
    const auto free = std::find(list.begin(), list.end(), nullptr);
    if (free != list.end()) return static_cast<size_t>(free - list.begin());
    // The old size is the first of the new null slots: a full list of 16 grown by 16 answers slot
    // 16 and has 15 more to spare.
    const size_t slot = list.size();
    list.resize(slot + growth, nullptr);
    return slot;
}

// The slot must hold a sound, since it is dereferenced unchecked; both callers make sure of that
// first.
void FreeBufferSoundAt(size_t slot) {
    std::vector<AudioSound*>& list = Audio_BufferSounds();
    AudioSound* sound = list[slot];
    const int32_t id = kAudioBufferSoundBase + static_cast<int32_t>(slot);
    // Voices are stopped while the sound still exists, so none goes on using an id whose slot can
    // be handed out again. A queue's voice carries the queue's id and is not matched here.
    for (AudioVoice* voice : Audio_Voices()) {
        if (voice->soundId == id) Audio_StopVoice(voice, true);
    }
    // Balances the RaiseInUse made at creation. The buffer is looked up again by id and skipped if
    // it is no longer found.
    if (IBuffer* buffer = Buffer_Get(sound->sourceBuffer)) buffer->LowerInUse();
    AudioSound_Free(sound);
    list[slot] = nullptr;
}

// Unqueues the processed buffers of a queue's voice, frees their buffer sounds
// and reports each.
void ReleaseProcessed(AudioVoice* voice, int32_t queueId, bool shutdown) {
    if (voice == nullptr) return;
    const ALuint source = Audio_VoiceSource(*voice);
    if (source == 0) return;
    ALint processed = 0;
    OpenAl().alGetSourcei(source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint name = 0;
        // Unqueueing comes before freeing, because OpenAL refuses to delete a buffer that is still
        // attached to a source. The name it hands back is the only link to the buffer sound, hence
        // the search below.
        OpenAl().alSourceUnqueueBuffers(source, 1, &name);
        // Stays -1 in the event if no buffer sound owns the unqueued name.
        int32_t bufferId = -1;
        std::vector<AudioSound*>& list = Audio_BufferSounds();
        for (size_t slot = 0; slot < list.size(); ++slot) {
            if (list[slot] != nullptr && list[slot]->alBuffer == name) {
                bufferId = list[slot]->sourceBuffer;
                FreeBufferSoundAt(slot);
                break;
            }
        }
        if (queueId >= kAudioPlayQueueBase && queueId < kAudioStreamBase) {
            // Each key is followed by a number and a string, and the null string marks these
            // entries as numeric. queue_shutdown is 1 when the queue is being torn down and 0 when
            // the buffer simply finished.
            const int32_t map = DsMap_CreateFromPairs(3, "queue_id", static_cast<double>(queueId), nullptr,
                                                      "buffer_id", static_cast<double>(bufferId), nullptr,
                                                      "queue_shutdown", shutdown ? 1.0 : 0.0, nullptr);
            AsyncEvent_Post(map, kAudioPlaybackEvent);
        }
    }
}

// The range check keeps ids of other kinds of sound from being treated as queues.
AudioSound* QueueAt(int32_t id) {
    if (id < kAudioPlayQueueBase || id >= kAudioStreamBase) return nullptr;
    return Audio_FindSound(id);
}

// Gives the queue a voice with neutral settings but does not start it. Answers false, with the
// queue unchanged, when no voice can be had.
bool StartQueueVoice(AudioSound& queue, int32_t queueId) {
    AudioVoice* voice = Audio_AllocateVoice(queueId, kQueuePriority);
    if (voice == nullptr) return false;
    voice->voiceId = Audio_NextVoiceId();
    // The voice carries the queue's id, which is how AudioBufferSound_VoiceFreed finds its way
    // back to the queue.
    voice->soundId = queueId;
    voice->gain = 1.0f;
    voice->gainStep = 0.0f;
    voice->gainStepsLeft = 0;
    voice->listenerMask = Audio_DefaultListenerMask();
    voice->loop = false;
    voice->priority = kQueuePriority;
    voice->emitter = -1;
    voice->active = true;
    voice->streamed = false;
    voice->stopped = false;
    const ALuint source = Audio_VoiceSource(*voice);
    // Detaches whatever the source held before: OpenAL rejects queueing on a source that has a
    // static buffer attached.
    OpenAl().alSourcei(source, AL_BUFFER, 0);
    OpenAl().alSourcef(source, AL_MAX_DISTANCE, kAudioDefaultMaxDistance);
    // OpenAL rejects a negative gain, so it is raised to 0.
    OpenAl().alSourcef(source, AL_GAIN, std::max(queue.gain, 0.0f));
    OpenAl().alSourcef(source, AL_PITCH, queue.pitch);
    // Relative to the listener and at distance zero, so the queue is heard the same wherever the
    // listener stands.
    OpenAl().alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    OpenAl().alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    OpenAl().alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    queue.queueVoice = voice;
    return true;
}

}  // namespace

int32_t Audio_CreateBufferSound(int32_t bufferId, int32_t format, int32_t rate, int32_t offset, int32_t length,
                                int32_t channels) {
    if (!ValidFormat(format)) {
        Code_Error_Report("audio_create_buffer_sound: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    IBuffer* buffer = Buffer_Get(bufferId);
    if (buffer == nullptr) {
        g_NormalConsole->Output("audio_create_buffer_sound: Invalid buffer id: %d\n", bufferId);
        return -1;
    }
    if (buffer->UsedSize() == 0) {
        g_NormalConsole->Output("audio_create_buffer_sound: not queueing data, buffer %d is empty\n", bufferId);
        return -1;
    }
    rate = std::clamp(rate, kAudioMinimumRate, kAudioMaximumRate);
    if (!ValidChannels(channels)) {
        Code_Error_Report("audio_create_buffer_sound: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    // A negative offset counts as the start of the buffer.
    offset = std::max(offset, 0);
    // A negative length would read before the range; the sum is taken in 64 bits.
    if (length < 0 || int64_t{offset} + length > buffer->UsedSize()) {
        g_NormalConsole->Output(
            "audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d", offset,
            length);
        return -1;
    }
    // Length 0 means the rest of the buffer: with 1000 bytes used and offset 400 it becomes 600.
    // An offset equal to the used size leaves 0 and is refused below.
    if (length == 0) length = buffer->UsedSize() - offset;
    const int32_t channelCount = channels == kChannelsStereo ? 2 : 1;
    const int32_t frameBytes = channelCount * (format == kAudioFormatS16 ? 2 : 1);
    // For 16-bit stereo a frame is 4 bytes, so a length of 10 is cut to 8 and a length of 3 to 0.
    length -= length % frameBytes;  // OpenAL takes whole sample frames only
    if (length == 0) {
        g_NormalConsole->Output(
            "audio_create_buffer_sound: not enough data in buffer to create sound with offset %d length %d", offset,
            length);
        return -1;
    }
    std::vector<AudioSound*>& list = Audio_BufferSounds();
    const size_t slot = FreeSlot(list, kBufferSoundGrowth);
    auto* sound = new AudioSound();
    OpenAl().alGenBuffers(1, &sound->alBuffer);
    Audio_CheckError("Audio_CreateBufferSound(1)");
    OpenAl().alBufferData(sound->alBuffer, OpenALFormat(format, channels), buffer->Data() + offset, length, rate);
    Audio_CheckError("Audio_CreateBufferSound(2)");
    sound->sourceBuffer = bufferId;
    sound->channels = channelCount;
    sound->sampleRate = rate;
    // In seconds: 176400 bytes of 16-bit stereo at 44100 Hz are 176400 / (44100 * 4) = 1.0.
    sound->length = static_cast<float>(static_cast<double>(length) / (static_cast<double>(rate) * frameBytes));
    // Held until FreeBufferSoundAt lowers it, so every path that drops a buffer sound has to go
    // through that function.
    buffer->RaiseInUse();
    list[slot] = sound;
    return kAudioBufferSoundBase + static_cast<int32_t>(slot);
}

int32_t Audio_FreeBufferSound(int32_t id) {
    // The lookup must succeed before the slot is freed, as FreeBufferSoundAt does not check for an
    // empty one.
    if (id < kAudioBufferSoundBase || id >= kAudioPlayQueueBase || Audio_FindSound(id) == nullptr) return 0;
    FreeBufferSoundAt(static_cast<size_t>(id - kAudioBufferSoundBase));
    return 1;
}

int32_t Audio_CreatePlayQueue(int32_t format, int32_t rate, int32_t channels) {
    if (!ValidChannels(channels)) {
        Code_Error_Report("audio_create_play_queue: channels should be audio_mono, audio_stereo, or audio_3d", false);
        return -1;
    }
    rate = std::clamp(rate, kAudioMinimumRate, kAudioMaximumRate);
    if (!ValidFormat(format)) {
        Code_Error_Report("audio_create_play_queue: unsupported format (use buffer_u8,buffer_s16)", false);
        return -1;
    }
    std::vector<AudioSound*>& list = Audio_PlayQueues();
    // Queues grow one slot at a time, where buffer sounds grow by sixteen.
    const size_t slot = FreeSlot(list, 1);
    auto* queue = new AudioSound();
    queue->alBuffer = 0;
    queue->channels = 1;
    queue->length = 0.0f;
    queue->sampleRate = rate;
    // Format, rate and channel mode are fixed here and applied to every sound queued later, since
    // OpenAL wants all buffers of one source queue to share a format.
    queue->queueFormat = format;
    queue->queueChannels = channels;
    queue->isPlayQueue = true;
    list[slot] = queue;
    const int32_t id = kAudioPlayQueueBase + static_cast<int32_t>(slot);
    g_NormalConsole->Output("create queue %d\n", id);
    return id;
}

int32_t Audio_FreePlayQueue(int32_t id) {
    AudioSound* queue = QueueAt(id);
    if (queue == nullptr) return 0;
    if (AudioVoice* voice = queue->queueVoice) {
        if (const ALuint source = Audio_VoiceSource(*voice)) {
            // Stopping a source that has never played does nothing in OpenAL. Playing it first
            // makes the stop count every queued buffer as processed, so ReleaseProcessed can free
            // them all.
            OpenAl().alSourcePlay(source);
            OpenAl().alSourceStop(source);
        }
        ReleaseProcessed(voice, id, true);
        // Cleared before the voice is stopped, so that AudioBufferSound_VoiceFreed no longer sees
        // this voice as the queue's and does not release it a second time.
        queue->queueVoice = nullptr;
        Audio_StopVoice(voice, true);
        voice->soundId = -1;
    }
    AudioSound_Free(queue);
    Audio_PlayQueues()[static_cast<size_t>(id - kAudioPlayQueueBase)] = nullptr;
    return 1;
}

// Adds data to the queue without starting it; Audio_PlayQueue does that. Answers the id of the
// queue's voice, or -1 on failure.
int32_t Audio_QueueSound(int32_t queueId, int32_t bufferId, int32_t offset, int32_t length) {
    if (Audio_Refuses()) return -1;
    AudioSound* queue = QueueAt(queueId);
    if (queue == nullptr) {
        g_NormalConsole->Output("audio_queue_buffer_sound : Invalid queue id: %d\n", queueId);
        return -1;
    }
    const int32_t soundId =
        Audio_CreateBufferSound(bufferId, queue->queueFormat, queue->sampleRate, offset, length, queue->queueChannels);
    AudioSound* sound = Audio_FindSound(soundId);
    if (soundId < 0 || sound == nullptr) {
        g_NormalConsole->Output("audio_queue_buffer_sound : Invalid buffer sound id: %d\n", soundId);
        return -1;
    }
    if (queue->queueVoice == nullptr && !StartQueueVoice(*queue, queueId)) return -1;
    const ALuint source = Audio_VoiceSource(*queue->queueVoice);
    OpenAl().alSourceQueueBuffers(source, 1, &sound->alBuffer);
    Audio_CheckErrorWith("audio_queue_buffer_sound : OpenAL Error queueing buffer\n");
    // A looping source never marks its buffers as processed, so the tick would have nothing to
    // release.
    OpenAl().alSourcei(source, AL_LOOPING, AL_FALSE);
    Audio_CheckErrorWith("audio_queue_buffer_sound : OpenAL Error playing queued sound\n");
    return queue->queueVoice->voiceId;
}

// Starts or restarts a queue. Answers -1 if nothing has given it a voice yet or if it is already
// playing.
int32_t Audio_PlayQueue(int32_t queueId) {
    AudioSound* queue = QueueAt(queueId);
    if (queue == nullptr || queue->queueVoice == nullptr) return -1;
    AudioVoice& voice = *queue->queueVoice;
    if (Audio_VoiceSourceState(voice) == AL_PLAYING) return -1;
    // Every start gets a fresh voice id, which replaces the one Audio_QueueSound answered earlier.
    voice.voiceId = Audio_NextVoiceId();
    voice.active = true;
    voice.stopped = false;
    voice.stopCountdown = 0;
    OpenAl().alSourcePlay(Audio_VoiceSource(voice));
    return voice.voiceId;
}

void AudioBufferSound_VoiceFreed(AudioVoice& voice) {
    AudioSound* queue = QueueAt(voice.soundId);
    // Ignores voices that play something other than a queue, and voices their queue has already
    // let go.
    if (queue == nullptr || queue->queueVoice != &voice) return;
    ReleaseProcessed(&voice, voice.soundId, true);
    // With no voice attached, the next Audio_QueueSound allocates a new one.
    queue->queueVoice = nullptr;
}

void AudioBufferSound_Tick() {
    const std::vector<AudioSound*>& queues = Audio_PlayQueues();
    for (size_t slot = 0; slot < queues.size(); ++slot) {
        AudioSound* queue = queues[slot];
        // A voice that is stopping is left alone, so its buffers are not reported as ordinary
        // finishes.
        if (queue == nullptr || queue->queueVoice == nullptr || queue->queueVoice->IsStopping()) continue;
        ReleaseProcessed(queue->queueVoice, kAudioPlayQueueBase + static_cast<int32_t>(slot), false);
    }
}
