/*
 * Plays several streamed sounds in step by mixing them into one OpenAL source per group. Calls
 * from the game fill layers and set request flags under the group's lock. A worker thread takes
 * the flags, decodes a block of each audible layer, sums the blocks and keeps two buffers queued.
 * Gains and console text cross between the threads under the same lock. Sounds should be added
 * before the start, because the worker counts its layers only then.
 */
#include "audio/internal/AudioSyncGroups.h"

#include "audio/AudioDebugViews.h"
#include "audio/AudioEngine.h"
#include "audio/internal/AudioErrors.h"
#include "audio/AudioGroups.h"
#include "audio/AudioSound.h"
#include "audio/OggDecode.h"
#include "audio/internal/OggStreaming.h"
#include "core/Console.h"
#include "core/Timer.h"
#include "audio/OpenAlLibrary.h"
#include "audio/TremorLibrary.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr int32_t kBlockBytes = kOggBufferBytes;
// Samples are 16 bits wide. Both channels of a stereo frame count, so this is a number of values,
// not of frames.
constexpr int32_t kBlockValues = kBlockBytes / 2;
// Below this gain a layer is not decoded at all; it keeps its decoder open and catches up by
// seeking when it is heard again.
constexpr float kAudibleGain = 0.01f;
constexpr auto kServicePeriod = std::chrono::milliseconds(16);
constexpr size_t kDebugTextCapacity = 2048;

// An idle layer has no open decoder. Draining lasts only from a failed mix to the close that
// follows it in the same update.
enum LayerState : int32_t { kIdle = 0, kOnce = 1, kLooping = 2, kDraining = 3 };

// One sound of a group: its own decoder and decode block.
struct Layer {
    // Touched by the group's thread only.
    OggVorbis_File file{};
    bool open = false;
    // An open decoder keeps a pointer to this, so a layer must not move in memory while it is
    // open; the layer list is sized once and never resized.
    OggMemorySource memory;
    int32_t state = kIdle;
    std::vector<int16_t> decoded = std::vector<int16_t>(kBlockValues);
    // The gain at which the last block ended, from which the next block's ramp starts.
    float lastGain = 1.0f;
    int64_t totalSamples = 0;
    int32_t channels = 1;
    int32_t rate = 44100;
    bool fromFile = false;
    std::string path;
    const uint8_t* data = nullptr;
    uint32_t size = 0;

    // Guarded by the group's lock.
    bool pending = false;
    bool active = false;
    int32_t soundId = -1;
    float gain = 1.0f;  // the sound's gain, copied by the main thread's tick
    int64_t position = 0;  // the decoder's sample frame after the last block
};

// Shared by the game's calls and the worker. It is held through a pointer because the thread keeps
// its address, which must stay the same while the list of groups grows.
struct SyncGroup {
    std::mutex lock;
    std::string debugText;
    bool quit = false;
    bool loop = false;
    bool playing = false;
    // Set by the game's calls and taken once by the worker, so repeated requests within one pass
    // count as one.
    bool startRequest = false, stopRequest = false, pauseRequest = false, resumeRequest = false;
    int32_t soundsAdded = 0;
    std::vector<Layer> layers = std::vector<Layer>(kSyncGroupChannels);
    // Belongs to the worker. It may be lower than soundsAdded, which counts sounds added after the
    // last start as well.
    int32_t layersInPlay = 0;
    // The sample frame at which the next block to be mixed starts.
    int64_t counter = 0;
    // The start frame of the newest block mixed; atomic because the position query reads it
    // without the lock.
    std::atomic<int64_t> refillCounter{0};
    std::vector<int16_t> mix = std::vector<int16_t>(kBlockValues);
    ALenum format = AL_FORMAT_MONO16;
    int32_t channels = 1;
    int32_t rate = 44100;
    std::atomic<int32_t> underruns{0};  // counted by the group's thread
    int32_t index = -1;
    ALuint source = 0;
    ALuint buffers[2] = {0, 0};
    std::thread thread;
};

std::vector<std::unique_ptr<SyncGroup>> g_SyncGroups;

SyncGroup* GroupAt(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(g_SyncGroups.size())) return nullptr;
    return g_SyncGroups[static_cast<size_t>(index)].get();
}

// The worker leaves its text here for the main thread to print. A line that would reach the
// capacity is dropped whole. It takes the lock, which is not recursive, so callers must not hold
// it.
void GroupText(SyncGroup& group, const std::string& line) {
    std::lock_guard guard(group.lock);
    if (group.debugText.size() + line.size() < kDebugTextCapacity) group.debugText += line;
}

void GroupMessage(SyncGroup& group, const char* text, int code) {
    char line[128];
    std::snprintf(line, sizeof line, text, code);
    GroupText(group, line);
}

void FlushMessages(SyncGroup& group) {
    std::string text;
    {
        std::lock_guard guard(group.lock);
        // Swapped out under the lock and printed after it, so console output does not hold up the
        // worker.
        text.swap(group.debugText);
    }
    if (!text.empty()) g_NormalConsole->Output("%s", text.c_str());
}

// May be called for a layer that never opened. It takes the lock itself, so callers must not hold
// it.
void CloseLayer(SyncGroup& group, Layer& layer) {
    if (layer.open) Tremor().ov_clear(&layer.file);
    layer.open = false;
    layer.state = kIdle;
    std::lock_guard guard(group.lock);
    layer.active = false;
}

float LayerGain(SyncGroup& group, const Layer& layer) {
    std::lock_guard guard(group.lock);
    return layer.gain;
}

void PublishPosition(SyncGroup& group, Layer& layer) {
    // The decoder belongs to the worker, so it is asked outside the lock and only the result is
    // stored under it.
    const int64_t position = Tremor().ov_pcm_tell(&layer.file);
    std::lock_guard guard(group.lock);
    layer.position = position;
}

// Decodes one block of the layer and adds it into the mix, its gain moving
// linearly from the last gain mixed to the current one; false when nothing
// was decoded.
bool MixBlock(SyncGroup& group, Layer& layer, bool looping) {
    auto* bytes = reinterpret_cast<char*>(layer.decoded.data());
    int32_t filled = 0;
    int bitstream = 0;
    // One read may return fewer bytes than asked for, so reading goes on until the block is full
    // or the stream ends.
    while (filled < kBlockBytes) {
        const long got = Tremor().ov_read(&layer.file, bytes + filled, kBlockBytes - filled, &bitstream);
        // Any negative result ends the mix, and both callers then close the layer.
        if (got < 0) {
            GroupMessage(group, "ov_read error: %d\n", static_cast<int>(got));
            return false;
        }
        // Zero marks the end of the stream. A looping layer rewinds and goes on filling the same
        // block, so the loop has no gap.
        if (got == 0) {
            if (!looping) break;
            const int rewound = Tremor().ov_raw_seek(&layer.file, 0);
            if (rewound != 0) {
                GroupMessage(group, "ov_raw_seek error %d\n", rewound);
                break;
            }
            continue;
        }
        filled += static_cast<int32_t>(got);
    }
    // Done before the test for an empty block, so the position is also right when the stream has
    // just ended.
    PublishPosition(group, layer);
    if (filled == 0) return false;
    const float target = LayerGain(group, layer);
    const int32_t values = filled / 2;
    // The ramp is spread over a whole block. With 1000 values, going from 0.5 to 1.0 gives a step
    // of 0.0005, so value 200 is mixed at 0.6. Without it a change of gain would click at the
    // block's edge.
    const float step = (target - layer.lastGain) / static_cast<float>(kBlockValues);
    for (int32_t i = 0; i < values; ++i) {
        const float gain = layer.lastGain + step * static_cast<float>(i);
        const long sum = std::lround(group.mix[static_cast<size_t>(i)] + layer.decoded[static_cast<size_t>(i)] * gain);
        // The sum is limited after each layer: 30000 in the mix plus 10000 at gain 0.5 makes
        // 35000, stored as 32767.
        group.mix[static_cast<size_t>(i)] = static_cast<int16_t>(std::clamp(sum, -32767L, 32767L));
    }
    layer.lastGain = target;
    return true;
}

bool OpenLayer(SyncGroup& group, Layer& layer) {
    std::string why;
    if (TremorLibrary_Get(&why) == nullptr) {
        GroupText(group, why + "\n");
        return false;
    }
    if (layer.fromFile) {
        FILE* file = std::fopen(layer.path.c_str(), "rb");
        if (file == nullptr) return false;
        if (Tremor_OpenFile(file, &layer.file) != 0) {
            // Closed here only when opening failed; an opened layer is released through ov_clear
            // alone.
            std::fclose(file);
            return false;
        }
    } else {
        // Filled in afresh for every open, so a restarted layer reads from the beginning of its
        // data.
        layer.memory = {layer.data, layer.size, 0};
        if (Tremor().ov_open_callbacks(&layer.memory, &layer.file, nullptr, 0, OggMemory_Callbacks()) != 0) {
            return false;
        }
    }
    // Set before the channel check, because closing the layer clears the decoder only when this
    // flag is set.
    layer.open = true;
    const vorbis_info* info = Tremor().ov_info(&layer.file, -1);
    if (info == nullptr || info->channels < 1 || info->channels > 2) {
        GroupMessage(group, "Ogg stream with %d channels: only mono and stereo are played\n", info ? info->channels : 0);
        CloseLayer(group, layer);
        return false;
    }
    layer.channels = info->channels;
    layer.rate = static_cast<int32_t>(info->rate);
    // Can be an error code below zero; the update skips layers without a positive length, since it
    // divides by this value.
    layer.totalSamples = Tremor().ov_pcm_total(&layer.file, -1);
    return true;
}

// Opens every layer in play from its start and mixes the first block.
void OpenLayers(SyncGroup& group) {
    for (int32_t i = 0; i < group.layersInPlay; ++i) {
        Layer& layer = group.layers[static_cast<size_t>(i)];
        // Stopping a group leaves its decoders open, so a restart clears them here first.
        if (layer.open) Tremor().ov_clear(&layer.file);
        layer.open = false;
        layer.state = kIdle;
        // Starting from the current gain keeps the first block free of a fade-in.
        layer.lastGain = LayerGain(group, layer);
        if (!OpenLayer(group, layer)) continue;
        layer.state = kLooping;
        // A silent layer stays open without being decoded, ready to join later.
        if (layer.lastGain >= kAudibleGain && !MixBlock(group, layer, true)) CloseLayer(group, layer);
    }
}

// Mixes one block of every layer in play at the group's position; a layer
// that was silent seeks to that position first, so it joins in step.
void UpdateLayers(SyncGroup& group) {
    for (int32_t i = 0; i < group.layersInPlay; ++i) {
        Layer& layer = group.layers[static_cast<size_t>(i)];
        if (layer.state == kIdle || layer.totalSamples <= 0) continue;
        if (LayerGain(group, layer) < kAudibleGain) {
            // When the layer becomes audible again, its first block ramps up from silence.
            layer.lastGain = 0.0f;
            continue;
        }
        // The group's time wraps at the layer's own length: at frame 250000 a layer of 100000
        // frames belongs at 50000. A layer already there is not seeked, which is the usual case
        // within a loop.
        const int64_t target = group.counter % layer.totalSamples;
        if (Tremor().ov_pcm_tell(&layer.file) != target) Tremor().ov_pcm_seek(&layer.file, target);
        if (!MixBlock(group, layer, group.loop)) layer.state = kDraining;
        if (layer.state == kDraining) CloseLayer(group, layer);
    }
}

// A value takes two bytes, so a block of 4096 bytes would be 2048 mono or 1024 stereo frames.
int64_t FramesPerBlock(const SyncGroup& group) { return kBlockBytes / (group.channels * 2); }

void LoadMix(SyncGroup& group, ALuint buffer) {
    OpenAl().alBufferData(buffer, group.format, group.mix.data(), kBlockBytes, group.rate);
    // OpenAL has copied the samples by now. The mix must return to zero because layers are added
    // onto what it holds.
    std::fill(group.mix.begin(), group.mix.end(), int16_t{0});
}

// Restarts from frame zero, whatever the group was doing, with both buffers filled before the
// source plays.
void StartGroup(SyncGroup& group) {
    // Stopping marks every queued buffer as processed, which is what allows all of them to be
    // unqueued below.
    OpenAl().alSourceStop(group.source);
    ALint queued = 0;
    OpenAl().alGetSourcei(group.source, AL_BUFFERS_QUEUED, &queued);
    for (ALint i = 0; i < queued; ++i) {
        ALuint buffer = 0;
        OpenAl().alSourceUnqueueBuffers(group.source, 1, &buffer);
    }
    std::fill(group.mix.begin(), group.mix.end(), int16_t{0});
    group.counter = 0;
    group.refillCounter = 0;
    {
        std::lock_guard guard(group.lock);
        group.layersInPlay = 0;
        for (int32_t i = 0; i < kSyncGroupChannels; ++i) {
            // Pending flags stay set, so a restart plays all the sounds again. The worker opens
            // only the layers counted here, and sounds added later wait for the next start.
            if (group.layers[static_cast<size_t>(i)].pending) group.layersInPlay = i + 1;
        }
    }
    OpenLayers(group);
    // The first layer settles the format for the whole group. Other layers are added value by
    // value without conversion, so they need the same channel count and rate to sound right.
    const Layer& first = group.layers[0];
    group.channels = first.channels;
    group.rate = first.rate;
    group.format = first.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16;
    LoadMix(group, group.buffers[0]);
    // Moved on before the second block, whose layers are placed by this counter.
    group.counter += FramesPerBlock(group);
    UpdateLayers(group);
    LoadMix(group, group.buffers[1]);
    group.refillCounter = group.counter;
    group.counter += FramesPerBlock(group);
    OpenAl().alSourceQueueBuffers(group.source, 2, group.buffers);
    OpenAl().alSourcePlay(group.source);
    // The source was created silent and gets its full gain with the first start; the layers' own
    // gains are already in the mix.
    OpenAl().alSourcef(group.source, AL_GAIN, 1.0f);
    OpenAl().alGetError();
}

void StopGroup(SyncGroup& group) {
    OpenAl().alSourceStop(group.source);
    ALint queued = 0;
    OpenAl().alGetSourcei(group.source, AL_BUFFERS_QUEUED, &queued);
    for (ALint i = 0; i < queued; ++i) {
        ALuint buffer = 0;
        OpenAl().alSourceUnqueueBuffers(group.source, 1, &buffer);
    }
    // With no layers in play the worker does not take the stopped source for one that ran dry and
    // start it again. The decoders stay open until the next start or the end of the thread.
    group.layersInPlay = 0;
    OpenAl().alGetError();
}

// Refills each buffer the source has finished and puts it back at the end of the queue, so
// playback continues with the other one meanwhile.
void RefillGroup(SyncGroup& group, bool ranDry) {
    ALint processed = 0;
    OpenAl().alGetSourcei(group.source, AL_BUFFERS_PROCESSED, &processed);
    for (ALint i = 0; i < processed; ++i) {
        ALuint buffer = 0;
        OpenAl().alSourceUnqueueBuffers(group.source, 1, &buffer);
        // Noted before the counter moves on, so it names the start of the block being mixed now.
        group.refillCounter = group.counter;
        UpdateLayers(group);
        LoadMix(group, buffer);
        group.counter += FramesPerBlock(group);
        OpenAl().alSourceQueueBuffers(group.source, 1, &buffer);
    }
    // A source that used up its queue stops by itself and does not resume when buffers are added,
    // so it is played again and the gap is counted.
    if (ranDry) {
        OpenAl().alSourcePlay(group.source);
        ++group.underruns;
    }
    OpenAl().alGetError();
}

// The worker's loop: take the requests, do one piece of work, then apply pause and resume and
// sleep out the period.
void SyncThread(SyncGroup* group) {
    for (;;) {
        const auto passStart = std::chrono::steady_clock::now();
        bool start, stop, pause, resume, quit;
        {
            // The flags are read and cleared in one locked step, so no request is lost or served
            // twice. The work is done after the lock is released, because its helpers take the
            // lock themselves.
            std::lock_guard guard(group->lock);
            start = std::exchange(group->startRequest, false);
            stop = std::exchange(group->stopRequest, false);
            pause = std::exchange(group->pauseRequest, false);
            resume = std::exchange(group->resumeRequest, false);
            quit = group->quit;
        }
        if (quit) break;
        ALint state = AL_INITIAL;
        OpenAl().alGetSourcei(group->source, AL_SOURCE_STATE, &state);
        const int64_t workStart = Timer_GetMicroseconds();
        // A start comes before a stop taken in the same pass, and either one replaces the refill.
        if (start) {
            StartGroup(*group);
            Audio_RecordTimingEntry(group->index, kTimingOpenColour, workStart, Timer_GetMicroseconds());
        } else if (stop) {
            StopGroup(*group);
        } else if ((group->layersInPlay > 0 && state == AL_STOPPED) || state == AL_PLAYING) {
            RefillGroup(*group, state == AL_STOPPED);
            Audio_RecordTimingEntry(group->index, kTimingMixColour, workStart, Timer_GetMicroseconds());
        }
        // Read again because the work above may have started or stopped the source; a pause
        // requested along with a start thus takes effect.
        OpenAl().alGetSourcei(group->source, AL_SOURCE_STATE, &state);
        if (pause && state == AL_PLAYING) OpenAl().alSourcePause(group->source);
        if (resume && state == AL_PAUSED) OpenAl().alSourcePlay(group->source);
        const auto spent = std::chrono::steady_clock::now() - passStart;
        // Work counts towards the period: after 5 ms of mixing the thread sleeps 11 ms. A pass
        // that took longer goes on at once.
        if (spent < kServicePeriod) {
            const int64_t sleepStart = Timer_GetMicroseconds();
            std::this_thread::sleep_for(kServicePeriod - spent);
            Audio_RecordTimingEntry(group->index, kTimingSleepColour, sleepStart, Timer_GetMicroseconds());
        }
    }
    OpenAl().alSourceStop(group->source);
    // The decoders belong to this thread, so it closes them before it ends.
    for (Layer& layer : group->layers) {
        if (layer.state != kIdle) CloseLayer(*group, layer);
    }
}

// The group's source, buffers and worker; false (logged) when it cannot run.
bool InitialiseGroup(SyncGroup& group) {
    // Clears any older error, so the test below speaks only of the new source.
    OpenAl().alGetError();
    OpenAl().alGenSources(1, &group.source);
    if (OpenAl().alGetError() != AL_NO_ERROR) {
        group.source = 0;  // no device: the group is kept, silent
        return true;
    }
    OpenAl().alSourcef(group.source, AL_GAIN, 0.0f);
    // Together with the default position this puts the source at the listener, so the group is
    // heard the same wherever the listener is.
    OpenAl().alSourcei(group.source, AL_SOURCE_RELATIVE, AL_TRUE);
    OpenAl().alGenBuffers(2, group.buffers);
    try {
        group.thread = std::thread(&SyncThread, &group);
    } catch (const std::system_error& error) {
        // The source and buffers exist by now; the caller releases them when this returns false.
        g_NormalConsole->Output("Error %d creating ogg thread\n", error.code().value());
        return false;
    }
    return true;
}

// Also used for a group whose worker never started, which is why the thread and each OpenAL name
// are tested first.
void ReleaseGroup(SyncGroup& group) {
    if (group.thread.joinable()) {
        {
            std::lock_guard guard(group.lock);
            group.quit = true;
        }
        // Joined without holding the lock, since the worker needs it to see the quit flag and to
        // close its layers. Nothing may touch the source or buffers until it has ended.
        group.thread.join();
    }
    FlushMessages(group);
    if (group.source != 0) {
        // Detaches the queued buffers, because OpenAL refuses to delete a buffer that is still
        // attached to a source.
        OpenAl().alSourcei(group.source, AL_BUFFER, 0);
        OpenAl().alDeleteSources(1, &group.source);
    }
    if (group.buffers[0] != 0) OpenAl().alDeleteBuffers(2, group.buffers);
    OpenAl().alGetError();
}

}  // namespace

int32_t Audio_CreateSyncGroup(bool loop) {
    auto group = std::make_unique<SyncGroup>();
    group->loop = loop;
    const auto free = std::find(g_SyncGroups.begin(), g_SyncGroups.end(), nullptr);
    const auto index = static_cast<int32_t>(free - g_SyncGroups.begin());
    // Set before the worker starts, since the worker passes it on with its timing entries.
    group->index = index;
    if (!Audio_IsOff() && !InitialiseGroup(*group)) {
        ReleaseGroup(*group);
        return -1;
    }
    Audio_CheckError("Audio_CreateSyncGroup");
    if (free == g_SyncGroups.end()) {
        g_SyncGroups.push_back(std::move(group));
    } else {
        *free = std::move(group);
    }
    return index;
}

void Audio_DestroySyncGroup(int32_t group) {
    SyncGroup* record = GroupAt(group);
    if (record == nullptr) return;
    ReleaseGroup(*record);
    // The slot stays as a null entry, so the other groups keep their numbers, and the next new
    // group takes the first such slot.
    g_SyncGroups[static_cast<size_t>(group)].reset();
}

// Returns -1 when the group or sound is refused, and 0 once the file lookup is reached, whether or
// not the sound was added.
int32_t Audio_PlayInSyncGroup(int32_t group, int32_t soundId) {
    if (Audio_RefusesPlay()) return -1;
    SyncGroup* record = GroupAt(group);
    if (record == nullptr) return -1;  // a group that does not exist
    AudioSound* sound = Audio_FindSound(soundId);
    if (sound == nullptr) {
        g_NormalConsole->Output("Error: no sound exists for soundid %d\n", soundId);
        return -1;
    }
    // A layer runs its own decoder over compressed data, which sounds that are not streamed do not
    // offer.
    if (!sound->IsStreamed()) {
        g_NormalConsole->Output("Error: cannot play uncompressed sounds in a sync group\n");
        return -1;
    }
    if (!AudioGroup_IsLoaded(sound->group)) {
        g_NormalConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), sound->group);
        return -1;
    }
    // Comes before the copy below, which takes the path it resolved, and before the lock, so a
    // file search does not hold up the worker.
    if (!OggAudio_ResolveSoundFile(*sound)) {
        g_NormalConsole->Output("COggAudio::PlaySound- could not find audio file for sound %s\n",
                                sound->fileName.c_str());
        return 0;
    }
    std::lock_guard guard(record->lock);
    if (record->soundsAdded >= kSyncGroupChannels) {
        g_NormalConsole->Output("Too many sounds added to sync group, not adding this one.\n");
        return 0;
    }
    // Layers are filled in order and never given back, so the valid ones are always 0 to
    // soundsAdded - 1.
    Layer& layer = record->layers[static_cast<size_t>(record->soundsAdded++)];
    layer.pending = true;
    layer.active = true;
    layer.soundId = soundId;
    layer.gain = sound->gain;
    // What the worker opens, copied here: it never reads the sound lists.
    layer.fromFile = sound->streamFromFile;
    layer.path = sound->resolvedPath.value_or(sound->fileName);
    // Only the pointer is copied, so the compressed bytes must outlast the layer's decoder.
    layer.data = sound->compressedData;
    layer.size = sound->compressedSize;
    return 0;
}

namespace {

// Runs `change` on the group's record under its lock; nothing for an unknown group.
template <typename Change>
void ChangeGroup(int32_t group, Change change) {
    SyncGroup* record = GroupAt(group);
    if (record == nullptr) return;
    std::lock_guard guard(record->lock);
    change(*record);
}

}  // namespace

void Audio_StartSyncGroup(int32_t group) {
    ChangeGroup(group, [](SyncGroup& record) {
        // An empty group is not started and does not report that it is playing.
        if (record.soundsAdded == 0) return;
        record.startRequest = true;
        record.playing = true;
    });
}

void Audio_StopSyncGroup(int32_t group) {
    ChangeGroup(group, [](SyncGroup& record) {
        record.stopRequest = true;
        // Changes at once, while the worker silences the source on its next pass.
        record.playing = false;
    });
}

void Audio_PauseSyncGroup(int32_t group) {
    ChangeGroup(group, [](SyncGroup& record) { record.pauseRequest = true; });
}

void Audio_ResumeSyncGroup(int32_t group) {
    ChangeGroup(group, [](SyncGroup& record) { record.resumeRequest = true; });
}

bool Audio_SyncGroupIsPlaying(int32_t group) {
    SyncGroup* record = Audio_Refuses() ? nullptr : GroupAt(group);
    if (record == nullptr) return false;
    std::lock_guard guard(record->lock);
    // Reflects what the game asked for, not the source's state: it stays true through a pause.
    return record->playing;
}

double Audio_SyncGroupTrackPosition(int32_t group) {
    SyncGroup* record = GroupAt(group);
    if (record == nullptr) return -1.0;
    ALint offset = 0;
    if (record->source != 0) OpenAl().alGetSourcei(record->source, AL_SAMPLE_OFFSET, &offset);
    int32_t soundId = -1;
    {
        std::lock_guard guard(record->lock);
        // The first sound stands for the group's rate, as its layer does in the worker. An empty
        // group leaves -1, which finds no sound and falls back to 44100.
        if (record->soundsAdded > 0) soundId = record->layers[0].soundId;
    }
    AudioSound* sound = Audio_FindSound(soundId);
    if (sound != nullptr && sound->sampleRate <= 0) OggAudio_SoundInfo(*sound);
    const int32_t rate = sound != nullptr && sound->sampleRate > 0 ? sound->sampleRate : 44100;
    // Frames divided by the rate: a block start of 44100 plus an offset of 22050 at 44100 Hz gives
    // 1.5 seconds.
    return static_cast<double>(record->refillCounter.load() + offset) / rate;
}

int32_t Audio_SyncGroupSoundCount(int32_t group) {
    SyncGroup* record = GroupAt(group);
    if (record == nullptr) return -1;
    std::lock_guard guard(record->lock);
    return record->soundsAdded;
}

int64_t Audio_SyncGroupLayerPosition(int32_t group, int32_t index) {
    SyncGroup* record = GroupAt(group);
    if (record == nullptr || index < 0 || index >= kSyncGroupChannels) return -1;
    std::lock_guard guard(record->lock);
    // Zero until the layer's first block has been decoded, and unchanged while the layer is
    // silent.
    return record->layers[static_cast<size_t>(index)].position;
}

bool Audio_SyncGroupDebugView(int32_t group, SyncGroupDebugView* view) {
    SyncGroup* record = GroupAt(group);
    if (record == nullptr) return false;
    view->source = record->source;
    view->sampleCounter = record->refillCounter.load();
    std::lock_guard guard(record->lock);
    view->soundsAdded = record->soundsAdded;
    view->underruns = record->underruns.load();
    view->soundIds.clear();
    for (int32_t i = 0; i < record->soundsAdded; ++i) {
        view->soundIds.push_back(record->layers[static_cast<size_t>(i)].soundId);
    }
    return true;
}

void Audio_SyncGroupsTick() {
    for (auto& group : g_SyncGroups) {
        if (group == nullptr) continue;
        // Comes before the lock below, which it takes itself.
        FlushMessages(*group);
        std::lock_guard guard(group->lock);
        for (int32_t i = 0; i < group->soundsAdded; ++i) {
            Layer& layer = group->layers[static_cast<size_t>(i)];
            // The gain is copied here because the worker must not read the sound lists. If the
            // sound is gone, the layer keeps its last gain.
            if (const AudioSound* sound = Audio_FindSound(layer.soundId)) layer.gain = sound->gain;
        }
    }
}

void Audio_FreeSyncGroups() {
    for (auto& group : g_SyncGroups) {
        // Each worker is joined before the list is cleared, since destroying a running thread
        // object would end the program.
        if (group != nullptr) ReleaseGroup(*group);
    }
    g_SyncGroups.clear();
    g_SyncGroups.shrink_to_fit();
}
