/*
 * Streams Ogg Vorbis sounds through OpenAL sources, which are shared out among pools with one
 * thread each. Play, stop and seek calls leave a command in a channel under the pool's lock; the
 * thread takes it on its next pass, decodes, and keeps two buffers per channel filled. Pause and
 * resume act on the source directly. Decoder state belongs to the thread, while `active`,
 * `buffersPlayed` and message text pass back under the lock. OggAudio_Init has to come first,
 * because its pool count maps a source index to its channel.
 */
#include "audio/internal/OggStreaming.h"

#include "audio/AudioEngine.h"
#include "audio/AudioSound.h"
#include "audio/OggDecode.h"
#include "core/Console.h"
#include "core/GameFiles.h"
#include "audio/OpenAlLibrary.h"
#include "audio/TremorLibrary.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// A start leads from idle to playing once or looping. Draining means the last fill gave nothing
// while queued buffers may still be playing; the channel turns idle when its source stops.
enum ChannelState : int32_t { kIdle = 0, kPlayingOnce = 1, kLooping = 2, kDraining = 3 };

// Command bits a channel is handed; the stop value stands alone.
constexpr uint8_t kCommandPlay = 1;
// Read only together with the play bit.
constexpr uint8_t kCommandLoop = 2;
constexpr uint8_t kCommandStop = 8;
// With the play bit it gives the starting point; without it, it moves a stream that is already
// running.
constexpr uint8_t kCommandSeek = 16;

// The target length of one pass, about 60 passes a second; both buffers together must last longer
// than this for gapless sound.
constexpr auto kServicePeriod = std::chrono::milliseconds(16);
constexpr size_t kDebugTextCapacity = 2048;

// One OpenAL source with its decoder and the two buffers that take turns in its queue. The decoder
// may hold the address of `memory`, so a channel must not move while it is open.
struct Channel {
    // Touched by the pool's thread only.
    OggVorbis_File file{};
    bool open = false;
    OggMemorySource memory;
    int32_t rate = 0;
    int32_t channels = 1;
    ALuint buffers[2] = {0, 0};
    ALuint source = 0;
    // Stays -1 for a channel that has no source.
    int32_t sourceIndex = -1;
    int32_t state = kIdle;
    int32_t startMs = 0;
    bool fromFile = false;
    std::string path;
    // Borrowed from the sound, so the compressed bytes must outlive the playback.
    const uint8_t* data = nullptr;
    uint32_t size = 0;

    // Guarded by the pool's lock.
    bool active = false;
    // Bits left since the thread's last pass; 0 means nothing to do.
    uint8_t command = 0;
    // Read by the thread when it takes a play command, so the sound must still exist then.
    AudioSound* pending = nullptr;
    // Buffers finished since the last start or seek.
    int32_t buffersPlayed = 0;
    float startSeconds = 0.0f;
};

// The channels served by one thread, with what that thread shares with callers. `lock` covers the
// message text, `quit` and the guarded part of each channel.
struct Pool {
    std::mutex lock;
    std::string debugText;
    bool quit = false;
    bool initialised = false;
    std::vector<Channel> channels;
    // The pool's own index, which is also its lowest source index; it marks the pool's console
    // messages.
    int32_t firstSource = 0;
    // Room for two buffers' worth of samples, shared by all the pool's channels. That works
    // because alBufferData copies the samples before the next fill.
    std::vector<uint8_t> decode;
    int32_t half = 0;
    // The commands copied out under the lock, so that the slow decoding runs without holding it.
    std::vector<uint8_t> snapshot;
    std::thread thread;
};

struct OggAudio {
    // Held by pointer because a pool contains a mutex and its running thread keeps its address, so
    // it can't be moved.
    std::vector<std::unique_ptr<Pool>> pools;
    int32_t poolCount = 0;
    int32_t channelsPerPool = 0;
};

OggAudio g_Ogg;

// A message from the pool's thread, shown on the console by the next tick.
void PoolMessage(Pool& pool, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    std::lock_guard guard(pool.lock);
    // Text that would reach the capacity is dropped whole: with 2000 characters waiting, a message
    // of 48 is lost and one of 47 fits.
    if (pool.debugText.size() + std::strlen(text) < kDebugTextCapacity) pool.debugText += text;
}

// Takes the lock itself, so the caller must not hold it: the mutex is not recursive.
void Deactivate(Pool& pool, Channel& channel) {
    std::lock_guard guard(pool.lock);
    channel.active = false;
}

// Expects a stopped source, since OpenAL only gives back processed buffers and stopping marks the
// whole queue as processed.
void UnqueueAll(Channel& channel) {
    ALint queued = 0;
    OpenAl().alGetSourcei(channel.source, AL_BUFFERS_QUEUED, &queued);
    for (ALint i = 0; i < queued; ++i) {
        ALuint buffer = 0;
        OpenAl().alSourceUnqueueBuffers(channel.source, 1, &buffer);
    }
    OpenAl().alGetError();
}

void CloseDecoder(Channel& channel) {
    if (channel.open) Tremor().ov_clear(&channel.file);
    channel.open = false;
}

// Stops the source first so its buffers can be unqueued, then clears the decoder. It leaves
// `active` alone: a restart passes through here and must still read as active, so callers that end
// playback also call Deactivate.
void StopChannel(Pool& pool, Channel& channel) {
    if (channel.state == kIdle) return;
    OpenAl().alSourceStop(channel.source);
    UnqueueAll(channel);
    CloseDecoder(channel);
    channel.state = kIdle;
    std::lock_guard guard(pool.lock);
    channel.buffersPlayed = 0;
}

// Decodes up to one buffer's worth into the pool's next half and loads it into
// `buffer`; the bytes loaded (0: nothing).
int32_t FillBuffer(Pool& pool, Channel& channel, ALuint buffer, bool looping) {
    // Half 0 starts at the block's beginning, half 1 kOggBufferBytes further on.
    uint8_t* half = pool.decode.data() + static_cast<size_t>(pool.half) * kOggBufferBytes;
    int32_t filled = 0;
    int bitstream = 0;
    while (filled < kOggBufferBytes) {
        const long got = Tremor().ov_read(&channel.file, reinterpret_cast<char*>(half + filled),
                                          kOggBufferBytes - filled, &bitstream);
        if (got < 0) {
            PoolMessage(pool, "ov_read error: %d\n", static_cast<int>(got));
            // Drops what this call had decoded, so the caller sees an empty fill and ends the
            // stream.
            filled = 0;
            break;
        }
        if (got == 0) {
            if (!looping) break;
            // Rewinds and goes on filling the same buffer, so the end and the start of a loop join
            // without a gap.
            const int rewound = Tremor().ov_raw_seek(&channel.file, 0);
            if (rewound != 0) {
                PoolMessage(pool, "ov_raw_seek error %d\n", rewound);
                break;
            }
            continue;
        }
        filled += static_cast<int32_t>(got);
    }
    // The last buffer of a stream may be partly full; only its real bytes are loaded.
    if (filled > 0) {
        OpenAl().alBufferData(buffer, channel.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, half, filled,
                              channel.rate);
    }
    pool.half ^= 1;
    return filled;
}

// Fills and queues both buffers and plays; false when the first got nothing.
bool QueueFirstBuffers(Pool& pool, Channel& channel) {
    pool.half = 0;
    const bool looping = channel.state == kLooping;
    if (FillBuffer(pool, channel, channel.buffers[0], looping) == 0) return false;
    const bool second = FillBuffer(pool, channel, channel.buffers[1], looping) > 0;
    // A sound that fits in one buffer leaves the second empty, and an empty one is not queued.
    OpenAl().alSourceQueueBuffers(channel.source, second ? 2 : 1, channel.buffers);
    OpenAl().alSourcePlay(channel.source);
    return true;
}

bool OpenDecoder(Pool& pool, Channel& channel) {
    std::string why;
    if (TremorLibrary_Get(&why) == nullptr) {
        PoolMessage(pool, "%s\n", why.c_str());
        return false;
    }
    if (channel.fromFile) {
        FILE* file = std::fopen(channel.path.c_str(), "rb");
        if (file == nullptr) {
            PoolMessage(pool, "Could not open Ogg file %s\n", channel.path.c_str());
            return false;
        }
        const int opened = Tremor_OpenFile(file, &channel.file);
        if (opened != 0) {
            // Closed here only because opening failed; after a success the file is left to the
            // decoder.
            std::fclose(file);
            PoolMessage(pool, "ov_open error %d\n", opened);
            return false;
        }
    } else {
        // The decoder keeps the address of this member, which is why it lives in the channel and
        // not on the stack.
        channel.memory = {channel.data, channel.size, 0};
        const int opened =
            Tremor().ov_open_callbacks(&channel.memory, &channel.file, nullptr, 0, OggMemory_Callbacks());
        if (opened != 0) {
            PoolMessage(pool, "ov_open_callbacks error %d\n", opened);
            return false;
        }
    }
    // Set before the header is checked, because CloseDecoder clears only a decoder marked open.
    channel.open = true;
    const vorbis_info* info = Tremor().ov_info(&channel.file, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2) {
        PoolMessage(pool, "Ogg stream %s: only mono and stereo are played\n", channel.path.c_str());
        CloseDecoder(channel);
        return false;
    }
    channel.rate = static_cast<int32_t>(info->rate);
    channel.channels = info->channels;
    return true;
}

// Expects an idle channel, as opening would overwrite a decoder still in use; ServiceChannel stops
// a busy one first.
void StartChannel(Pool& pool, Channel& channel, bool loop, int32_t startMs) {
    if (!OpenDecoder(pool, channel)) {
        Deactivate(pool, channel);
        return;
    }
    // Set before the buffers are filled: QueueFirstBuffers reads the looping choice from it, and
    // StopChannel would skip the clean-up of an idle channel.
    channel.state = loop ? kLooping : kPlayingOnce;
    {
        std::lock_guard guard(pool.lock);
        channel.buffersPlayed = 0;
    }
    // Clears an older error so that the checks below report their own calls.
    OpenAl().alGetError();
    // A source holding a single static buffer refuses queued ones, so that buffer is detached
    // first.
    OpenAl().alSourcei(channel.source, AL_BUFFER, 0);
    if (const ALenum error = OpenAl().alGetError(); error != AL_NO_ERROR) {
        PoolMessage(pool, "AL Error %x detaching buffer", error);
    }
    // Looping is done while decoding. With the source's own looping on, its buffers would never
    // count as processed and none would be refilled.
    OpenAl().alSourcei(channel.source, AL_LOOPING, AL_FALSE);
    if (const ALenum error = OpenAl().alGetError(); error != AL_NO_ERROR) {
        PoolMessage(pool, "AL Error %x set looping to false", error);
    }
    // Tremor's ov_time_seek counts in milliseconds.
    if (startMs > 0) Tremor().ov_time_seek(&channel.file, startMs);
    if (!QueueFirstBuffers(pool, channel)) {
        StopChannel(pool, channel);
        Deactivate(pool, channel);
    }
}

// Throws away the queued sound and starts again from the new place with the same decoder. An idle
// channel has no decoder to move, so the call does nothing.
void SeekChannel(Pool& pool, Channel& channel, int32_t ms) {
    if (channel.state == kIdle) return;
    ALint state = AL_INITIAL;
    // Read before the stop, which would hide that the source was paused.
    OpenAl().alGetSourcei(channel.source, AL_SOURCE_STATE, &state);
    OpenAl().alSourceStop(channel.source);
    UnqueueAll(channel);
    {
        std::lock_guard guard(pool.lock);
        channel.buffersPlayed = 0;
    }
    Tremor().ov_time_seek(&channel.file, ms);
    if (!QueueFirstBuffers(pool, channel)) {
        StopChannel(pool, channel);
        Deactivate(pool, channel);
        return;
    }
    OpenAl().alSourcei(channel.source, AL_SAMPLE_OFFSET, 0);
    // Queueing the first buffers starts the source, so a paused one is paused again.
    if (state == AL_PAUSED) OpenAl().alSourcePause(channel.source);
    OpenAl().alGetError();
}

// Takes back each played buffer, refills and requeues it. For a one-shot sound of 2.5 buffers, the
// first returned buffer takes the remaining half, the second gets nothing and starts the draining,
// and the third brings the count to 3 before the stop resets it.
void RefillChannel(Pool& pool, Channel& channel) {
    const bool looping = channel.state == kLooping;
    ALint processed = 0;
    OpenAl().alGetSourcei(channel.source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        OpenAl().alSourceUnqueueBuffers(channel.source, 1, &buffer);
        {
            std::lock_guard guard(pool.lock);
            ++channel.buffersPlayed;
        }
        // Once draining, the decoder is not asked again and returned buffers stay out of the
        // queue, so the source runs out and stops.
        if (channel.state == kDraining || FillBuffer(pool, channel, buffer, looping) == 0) {
            channel.state = kDraining;
        } else {
            OpenAl().alSourceQueueBuffers(channel.source, 1, &buffer);
        }
    }
    ALint state = AL_INITIAL;
    OpenAl().alGetSourcei(channel.source, AL_SOURCE_STATE, &state);
    // A source that is playing or paused needs nothing more.
    if (state != AL_STOPPED) return;
    if (channel.state == kDraining) {
        StopChannel(pool, channel);
        Deactivate(pool, channel);
    } else {
        OpenAl().alSourcePlay(channel.source);  // it ran dry before this pass refilled it
    }
    OpenAl().alGetError();
}

// Takes the pending commands; true when the thread is asked to quit.
bool TakeCommands(Pool& pool) {
    // Held over the whole copy, so a command, its sound and its start time come from the same
    // moment.
    std::lock_guard guard(pool.lock);
    for (size_t i = 0; i < pool.channels.size(); ++i) {
        Channel& channel = pool.channels[i];
        pool.snapshot[i] = channel.command;
        // Other commands leave these fields alone, as they still describe the stream that is
        // running.
        if (channel.command & kCommandPlay) {
            const AudioSound* sound = channel.pending;
            channel.fromFile = sound != nullptr && sound->streamFromFile;
            channel.path = sound != nullptr ? sound->resolvedPath.value_or(sound->fileName) : std::string();
            channel.data = sound != nullptr ? sound->compressedData : nullptr;
            channel.size = sound != nullptr ? sound->compressedSize : 0;
        }
        // 2.5 seconds become 2500. The value is copied on each pass but used only with the seek
        // bit.
        channel.startMs = static_cast<int32_t>(channel.startSeconds * 1000.0f);
        // Cleared under the same lock as the copy, so a command given later waits for the next
        // pass and is not lost.
        channel.command = 0;
    }
    return pool.quit;
}

// Carries out one command, then tops up the buffers. Command 19 (1 + 2 + 16) stops a busy channel
// and starts the new sound looping at `startMs`; 16 alone moves the running stream; 0 only
// refills.
void ServiceChannel(Pool& pool, Channel& channel, uint8_t command) {
    const bool play = (command & kCommandPlay) != 0;
    if ((play || command == kCommandStop) && channel.state != kIdle) StopChannel(pool, channel);
    if (command == kCommandStop) Deactivate(pool, channel);
    if (play) {
        StartChannel(pool, channel, (command & kCommandLoop) != 0, (command & kCommandSeek) ? channel.startMs : 0);
    } else if (command & kCommandSeek) {
        SeekChannel(pool, channel, channel.startMs);
    }
    if (channel.state != kIdle) RefillChannel(pool, channel);
}

void PoolThread(Pool* pool) {
    for (;;) {
        const auto passStart = std::chrono::steady_clock::now();
        if (TakeCommands(*pool)) break;
        for (size_t i = 0; i < pool->channels.size(); ++i) {
            Channel& channel = pool->channels[i];
            if (channel.source == 0) continue;
            // An idle channel with no command is skipped, so it costs no OpenAL calls.
            if (pool->snapshot[i] != 0 || channel.state != kIdle) ServiceChannel(*pool, channel, pool->snapshot[i]);
        }
        const auto spent = std::chrono::steady_clock::now() - passStart;
        // Sleeps for what is left of the period: after 5 ms of work, 11 ms. A longer pass goes
        // straight on to the next.
        if (spent < kServicePeriod) std::this_thread::sleep_for(kServicePeriod - spent);
    }
    // The channels are stopped on this thread, which owns their decoders, before FreePool's join
    // returns.
    for (Channel& channel : pool->channels) {
        StopChannel(*pool, channel);
        Deactivate(*pool, channel);
    }
}

// Binds the pool's channels to their sources (only sources that exist: the
// source count need not be a multiple of the pool count) and starts its thread.
bool InitialisePool(int32_t index) {
    Pool& pool = *g_Ogg.pools[static_cast<size_t>(index)];
    if (pool.initialised) return true;
    pool.firstSource = index;
    pool.channels = std::vector<Channel>(static_cast<size_t>(g_Ogg.channelsPerPool));
    for (int32_t k = 0; k < g_Ogg.channelsPerPool; ++k) {
        Channel& channel = pool.channels[static_cast<size_t>(k)];
        // Sources are dealt out in turn: with 4 pools, pool 1 gets sources 1, 5, 9 and so on.
        const int32_t sourceIndex = index + k * g_Ogg.poolCount;
        channel.source = Audio_SourceAt(sourceIndex);
        if (channel.source == 0) continue;
        channel.sourceIndex = sourceIndex;
        OpenAl().alGetError();
        OpenAl().alGenBuffers(2, channel.buffers);
        if (const ALenum error = OpenAl().alGetError(); error != AL_NO_ERROR) {
            g_NormalConsole->Output("OpenAL error: %d (%s)\n", error, "SOggChannel alGenBuffers");
        }
    }
    pool.decode.assign(static_cast<size_t>(kOggBufferBytes) * 2, 0);
    pool.snapshot.assign(pool.channels.size(), 0);
    pool.quit = false;
    try {
        // Started last, since the thread uses the channels, the decode block and the snapshot at
        // once.
        pool.thread = std::thread(&PoolThread, &pool);
    } catch (const std::system_error& error) {
        g_NormalConsole->Output("Error %d creating ogg thread\n", error.code().value());
        for (Channel& channel : pool.channels) {
            if (channel.source != 0) OpenAl().alDeleteBuffers(2, channel.buffers);
        }
        // The pool stays uninitialised, so the next play on one of its sources tries again.
        pool.channels.clear();
        return false;
    }
    pool.initialised = true;
    return true;
}

// A pool that never started has no thread or buffers to free.
void FreePool(Pool& pool) {
    if (!pool.initialised) return;
    {
        std::lock_guard guard(pool.lock);
        // The lock is released before the join; the thread needs it to see `quit`, and holding it
        // would block both for ever.
        pool.quit = true;
    }
    pool.thread.join();
    for (Channel& channel : pool.channels) {
        // Deleted only after the thread has unqueued them, because OpenAL refuses to delete a
        // buffer still attached to a source.
        if (channel.source != 0) OpenAl().alDeleteBuffers(2, channel.buffers);
    }
    pool.channels.clear();
    pool.initialised = false;
}

// The pool and channel of a source index; null when out of range.
Channel* ChannelOf(int32_t sourceIndex, Pool** poolOut, bool initialise) {
    if (sourceIndex < 0 || g_Ogg.poolCount <= 0) return nullptr;
    // The reverse of the dealing in InitialisePool: with 4 pools, source 9 is channel 2 of pool 1,
    // as 1 + 2 * 4 = 9.
    const int32_t poolIndex = sourceIndex % g_Ogg.poolCount;
    const int32_t channelIndex = sourceIndex / g_Ogg.poolCount;
    if (channelIndex >= g_Ogg.channelsPerPool) return nullptr;
    Pool& pool = *g_Ogg.pools[static_cast<size_t>(poolIndex)];
    // Only a play request starts a pool; the other calls get null for one that has not started.
    if (!pool.initialised && !(initialise && InitialisePool(poolIndex))) return nullptr;
    *poolOut = &pool;
    return &pool.channels[static_cast<size_t>(channelIndex)];
}

// An opened stream for reading the sound's figures, cleared on scope exit.
struct InfoStream {
    OggVorbis_File file{};
    bool open = false;
    ~InfoStream() {
        if (open) Tremor().ov_clear(&file);
    }
};

}  // namespace

// Prepares empty pools; each starts its thread at the first play on one of its sources.
// `poolCount` must be above 0, as it is divided by.
void OggAudio_Init(int32_t poolCount, int32_t sourceCount) {
    OggAudio_Reset();
    g_Ogg.poolCount = poolCount;
    // Rounds up: 10 sources in 4 pools give 3 channels each, 12 in all, and the places for sources
    // 10 and 11 stay without a source.
    g_Ogg.channelsPerPool = (sourceCount + poolCount - 1) / poolCount;
    for (int32_t i = 0; i < poolCount; ++i) g_Ogg.pools.push_back(std::make_unique<Pool>());
}

// The threads end first, then their last messages are printed, and only then do the pools that
// hold that text go.
void OggAudio_Reset() {
    for (auto& pool : g_Ogg.pools) FreePool(*pool);
    OggAudio_FlushMessages();
    g_Ogg.pools.clear();
    g_Ogg.poolCount = 0;
    g_Ogg.channelsPerPool = 0;
}

// Keeps the path once found. A file that is missing leaves it unset, so a later call looks again.
bool OggAudio_ResolveSoundFile(AudioSound& sound) {
    if (!sound.streamFromFile) return true;
    if (sound.resolvedPath) return true;
    char path[kResolvedPathCapacity];
    if (ReadPathFileExists(sound.fileName.c_str()) && ResolveReadPath(path, sizeof path, sound.fileName.c_str())) {
        sound.resolvedPath = std::string(path);
    }
    return sound.resolvedPath.has_value();
}

bool OggAudio_PlaySound(int32_t sourceIndex, AudioSound& sound, bool loop, float startSeconds) {
    if (sound.streamFromFile && !sound.resolvedPath) {
        g_NormalConsole->Output("COggAudio::PlaySound- could not find audio file for sound %s\n",
                                sound.fileName.c_str());
        return false;
    }
    Pool* pool = nullptr;
    Channel* channel = ChannelOf(sourceIndex, &pool, true);
    if (channel == nullptr || channel->source == 0) return false;
    std::lock_guard guard(pool->lock);
    // Replaces any command still waiting, so a play overrides a stop the thread has not yet taken.
    channel->command = kCommandPlay | (loop ? kCommandLoop : 0);
    if (startSeconds > 0.0f) {
        channel->command |= kCommandSeek;
        channel->startSeconds = startSeconds;
    } else {
        channel->startSeconds = 0.0f;
    }
    channel->pending = &sound;
    // Set here and not by the thread, so the channel reads as active before the next pass has
    // opened the stream.
    channel->active = true;
    channel->buffersPlayed = 0;
    return true;
}

// Replaces a waiting play as well. The channel reads as active until the thread has carried out
// the stop.
void OggAudio_Stop(int32_t sourceIndex) {
    Pool* pool = nullptr;
    Channel* channel = ChannelOf(sourceIndex, &pool, false);
    if (channel == nullptr) return;
    std::lock_guard guard(pool->lock);
    channel->command = kCommandStop;
}

void OggAudio_SetPosition(int32_t sourceIndex, float seconds) {
    Pool* pool = nullptr;
    Channel* channel = ChannelOf(sourceIndex, &pool, false);
    if (channel == nullptr) return;
    std::lock_guard guard(pool->lock);
    // Added to the waiting bits, so a play not yet taken (1) becomes 17 and starts at this
    // position.
    channel->command |= kCommandSeek;
    channel->startSeconds = seconds;
}

// Works on the source at once, without a command. The pool's thread leaves a paused source paused
// when it refills.
void OggAudio_Pause(int32_t sourceIndex) {
    const ALuint source = Audio_SourceAt(sourceIndex);
    if (source == 0) return;
    ALint state = AL_INITIAL;
    OpenAl().alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state == AL_PLAYING) OpenAl().alSourcePause(source);
}

void OggAudio_Resume(int32_t sourceIndex) {
    const ALuint source = Audio_SourceAt(sourceIndex);
    if (source == 0) return;
    ALint state = AL_INITIAL;
    OpenAl().alGetSourcei(source, AL_SOURCE_STATE, &state);
    // Only a paused source is resumed, since alSourcePlay on a playing one would start it again
    // from its beginning.
    if (state == AL_PAUSED) OpenAl().alSourcePlay(source);
}

bool OggAudio_ChannelActive(int32_t sourceIndex) {
    Pool* pool = nullptr;
    Channel* channel = ChannelOf(sourceIndex, &pool, false);
    if (channel == nullptr) return false;
    std::lock_guard guard(pool->lock);
    return channel->active;
}

// Reads both values under one lock so they belong together; on false the outputs are untouched.
bool OggAudio_ChannelPosition(int32_t sourceIndex, int32_t& buffersPlayed, float& startSeconds) {
    Pool* pool = nullptr;
    Channel* channel = ChannelOf(sourceIndex, &pool, false);
    if (channel == nullptr) return false;
    std::lock_guard guard(pool->lock);
    buffersPlayed = channel->buffersPlayed;
    startSeconds = channel->startSeconds;
    return true;
}

void OggAudio_FlushMessages() {
    for (auto& pool : g_Ogg.pools) {
        std::string text;
        {
            std::lock_guard guard(pool->lock);
            // Swapped out under the lock and printed after it, so console output does not hold up
            // the pool's thread.
            text.swap(pool->debugText);
        }
        if (!text.empty()) g_NormalConsole->Output("(%d): %s", pool->firstSource, text.c_str());
    }
}

// Opens the stream just long enough to read its figures. The sound's length, rate and channel
// fields stay as they were when it cannot be opened or its rate is not positive.
void OggAudio_SoundInfo(AudioSound& sound) {
    InfoStream stream;
    OggMemorySource memory{sound.compressedData, sound.compressedSize, 0};
    if (sound.streamFromFile) {
        if (!OggAudio_ResolveSoundFile(sound) || TremorLibrary_Get() == nullptr) return;
        FILE* file = std::fopen(sound.resolvedPath->c_str(), "rb");
        if (file == nullptr) return;
        if (Tremor_OpenFile(file, &stream.file) != 0) {
            std::fclose(file);
            return;
        }
    } else {
        if (sound.compressedData == nullptr || TremorLibrary_Get() == nullptr) return;
        if (Tremor().ov_open_callbacks(&memory, &stream.file, nullptr, 0, OggMemory_Callbacks()) != 0) return;
    }
    stream.open = true;
    const vorbis_info* info = Tremor().ov_info(&stream.file, -1);
    if (info == nullptr || info->rate <= 0) return;
    const ogg_int64_t total = Tremor().ov_pcm_total(&stream.file, -1);
    // The decoder answers with a negative number when the total is unknown; that is stored as 0.
    sound.totalSamples = total > 0 ? total : 0;
    // 441000 samples at 44100 Hz give 10 seconds.
    sound.length = total > 0 ? static_cast<float>(static_cast<double>(total) / static_cast<double>(info->rate)) : 0.0f;
    sound.sampleRate = static_cast<int32_t>(info->rate);
    sound.channels = info->channels;
}
