/*
 * Runs the pool of OpenAL sources and the voices that play on them, and holds the switches that
 * decide whether audio works at all. A play allocates a voice, fills in its fields and source
 * settings, and calls Audio_StartVoice, which marks it active. From then on Audio_Tick drives it:
 * fades, the gain sent to the source, the end of a soft stop and the release of finished streams.
 * Requests to stop, pause or query take one number that may name a sound or a single voice. Voices
 * and sources are paired by list position, which each resize must keep.
 */
#include "audio/AudioEngine.h"

#include "audio/internal/AudioBufferSounds.h"
#include "audio/internal/AudioEmitters.h"
#include "audio/internal/AudioErrors.h"
#include "audio/AudioGroups.h"
#include "audio/internal/AudioListener.h"
#include "audio/internal/AudioRecording.h"
#include "audio/AudioSound.h"
#include "audio/SoundDecodeAhead.h"
#include "audio/internal/AudioSyncGroups.h"
#include "audio/internal/OggStreaming.h"
#include "core/Console.h"
#include "core/HookCensus.h"
#include "audio/OpenAlLibrary.h"

#include <algorithm>

namespace {

// A voice's sourceIndex is its position in voices and also the position of its source in sources.
// voices owns its raw pointers and grows on demand up to voiceLimit.
struct EngineState {
    bool off = false;
    bool engineSwitch = false;
    bool refusedPlayLogged = false;
    int32_t sourceCount = kAudioDefaultSourceCount;
    int32_t voiceLimit = kAudioDefaultSourceCount - 1;
    std::vector<ALuint> sources;
    std::vector<AudioVoice*> voices;
};

EngineState g_Engine;
// Counting starts one above kAudioFirstVoiceId, so that number itself is never handed out.
int32_t g_NextVoiceId = kAudioFirstVoiceId + 1;
uint32_t g_DefaultListenerMask = kAudioDefaultListenerMask;
int32_t (*g_RoomSpeed)() = nullptr;
HOOK_CENSUS_TABLE(g_RoomSpeed, "audio.RoomSpeedSource", roomSpeed);

constexpr int32_t kSpeedWithoutRoom = 30;

// OpenAL rejects a negative gain and would keep the old one, so negative values become silence.
float GainForOpenAL(float gain) { return std::max(gain, 0.0f); }

// The most sources the current device offers; 0 when it does not say.
int32_t DeviceSourceLimit() {
    ALCcontext* context = OpenAl().alcGetCurrentContext();
    ALCdevice* device = context != nullptr ? OpenAl().alcGetContextsDevice(context) : nullptr;
    if (device == nullptr) return 0;
    ALCint mono = 0, stereo = 0;
    OpenAl().alcGetIntegerv(device, ALC_MONO_SOURCES, 1, &mono);
    OpenAl().alcGetIntegerv(device, ALC_STEREO_SOURCES, 1, &stereo);
    OpenAl().alcGetError(device);
    return std::max(0, mono) + std::max(0, stereo);
}

bool CarriesPlayQueue(const AudioVoice& voice) {
    const AudioSound* sound = Audio_FindSound(voice.soundId);
    return sound != nullptr && sound->isPlayQueue && sound->queueVoice == &voice;
}

// Makes a voice available again. Voices in the play queue range are reported first, while their
// fields are still intact. Setting buffer 0 detaches the sound data, which OpenAL allows only on a
// source that is neither playing nor paused. The voiceId stays, so Audio_FindVoice can still
// return a freed voice.
void FreeVoice(AudioVoice& voice) {
    if (voice.soundId >= kAudioPlayQueueBase && voice.soundId < kAudioStreamBase) {
        AudioBufferSound_VoiceFreed(voice);
    }
    voice.active = false;
    voice.stopCountdown = 0;
    voice.stopped = false;
    if (const ALuint source = Audio_VoiceSource(voice)) OpenAl().alSourcei(source, AL_BUFFER, 0);
}

// A voice counts as playing while active and streamed, or while its source
// plays or is paused.
bool VoicePlaying(const AudioVoice& voice) {
    if (!voice.active) return false;
    // A streamed voice is trusted to its active flag, because its source can run dry and stop for
    // a moment between buffers.
    if (voice.streamed) return true;
    const int32_t state = Audio_VoiceSourceState(voice);
    return state == AL_PLAYING || state == AL_PAUSED;
}

bool VoicePaused(const AudioVoice& voice) { return voice.active && Audio_VoiceSourceState(voice) == AL_PAUSED; }

// Runs `act` on every voice the identifier names: every voice of a sound, or
// the one voice.
template <typename Act>
void ForVoicesOf(int32_t id, Act&& act) {
    for (AudioVoice* voice : g_Engine.voices) {
        const bool named = id < kAudioFirstVoiceId ? voice->soundId == id : voice->voiceId == id;
        if (named) act(*voice);
    }
}

template <typename Test>
bool AnyVoiceOf(int32_t id, Test&& test) {
    bool found = false;
    ForVoicesOf(id, [&](AudioVoice& voice) { found = found || test(voice); });
    return found;
}

// Streamed voices are paused through their channel. For the others, only a playing source is
// paused, so one that has ended keeps its state.
void PauseVoice(AudioVoice& voice) {
    if (!voice.active || Audio_FindSound(voice.soundId) == nullptr) return;
    if (voice.streamed) return OggAudio_Pause(voice.sourceIndex);
    if (Audio_VoiceSourceState(voice) != AL_PLAYING) return;
    OpenAl().alSourcePause(Audio_VoiceSource(voice));
    Audio_CheckErrorFor("Error pausing sound %d error code %d\n", voice.soundId);
}

void ResumeVoice(AudioVoice& voice) {
    if (!voice.active || Audio_FindSound(voice.soundId) == nullptr) return;
    if (voice.streamed) return OggAudio_Resume(voice.sourceIndex);
    // Calling alSourcePlay on a source that is already playing would start it again from the
    // beginning, so only a paused one may pass.
    if (Audio_VoiceSourceState(voice) != AL_PAUSED) return;
    OpenAl().alSourcePlay(Audio_VoiceSource(voice));
    Audio_CheckErrorFor("Error resuming sound %d error code %d\n", voice.soundId);
}

// Callers stop the voices first, since the buffer of a playing source cannot be changed. Detaching
// matters because OpenAL will not delete a buffer that is still attached to a source.
void DeleteSources() {
    for (ALuint source : g_Engine.sources) OpenAl().alSourcei(source, AL_BUFFER, 0);
    if (!g_Engine.sources.empty()) {
        OpenAl().alDeleteSources(static_cast<ALsizei>(g_Engine.sources.size()), g_Engine.sources.data());
    }
    g_Engine.sources.clear();
    g_Engine.sources.shrink_to_fit();
}

// Voices at list positions past the source count have no source any more.
void DropVoicesWithoutSource() {
    // Removing from the back keeps the position of each remaining voice equal to its sourceIndex.
    // With 32 voices and 16 sources, those at 16 to 31 go.
    while (static_cast<int32_t>(g_Engine.voices.size()) > g_Engine.sourceCount) {
        delete g_Engine.voices.back();
        g_Engine.voices.pop_back();
    }
}

void DeleteVoices() {
    for (AudioVoice* voice : g_Engine.voices) delete voice;
    g_Engine.voices.clear();
    g_Engine.voices.shrink_to_fit();
}

// Moves a sound's own gain one step per tick. From 0.5 with a step of 0.1 and 5 steps left it
// reaches 1.0, and the clamp keeps rounding from passing the ends.
void FadeRecord(AudioSound& sound) {
    if (sound.gainStepsLeft <= 0) return;
    sound.gain = std::clamp(sound.gain + sound.gainStep, 0.0f, 1.0f);
    --sound.gainStepsLeft;
}

// A soft stop sets the countdown to 1, and the next tick makes it 2 and stops the voice for good.
// An ordinary voice is freed by that, which resets the countdown. A streamed voice may still wait
// for its channel; one tick later it reaches 3 and goes back to 0, which lets Audio_AllocateVoice
// reuse it for another stream.
void TickVoice(AudioVoice& voice) {
    if (voice.IsStopping()) {
        ++voice.stopCountdown;
        if (voice.stopCountdown == 2) {
            Audio_StopVoice(&voice, true);
        } else if (voice.stopCountdown >= 3) {
            voice.stopCountdown = 0;
        }
        // Leaving here also keeps the silence set by the soft stop, because the gain below is not
        // written again.
        return;
    }
    if (voice.gainStepsLeft > 0) {
        voice.gain = std::clamp(voice.gain + voice.gainStep, 0.0f, 1.0f);
        --voice.gainStepsLeft;
    }
    if (const ALuint source = Audio_VoiceSource(voice)) {
        const AudioSound* sound = Audio_FindSound(voice.soundId);
        const float soundGain = sound != nullptr ? sound->gain : 1.0f;
        // Three gains multiply: a voice at 0.5, a sound at 0.8 and no emitter, which counts as 1,
        // give 0.4. Writing it each tick is what carries gain changes to playing sources.
        OpenAl().alSourcef(source, AL_GAIN, GainForOpenAL(voice.gain * soundGain * AudioEmitter_GainOf(voice.emitter)));
    }
}

// Streamed voices whose channel has finished (or was stopped) become free.
void FreeFinishedStreamedVoices() {
    OggAudio_FlushMessages();
    for (AudioVoice* voice : g_Engine.voices) {
        if (voice->active && voice->streamed && !OggAudio_ChannelActive(voice->sourceIndex)) FreeVoice(*voice);
    }
}

}  // namespace

void Audio_SetOff(bool off) { g_Engine.off = off; }
bool Audio_IsOff() { return g_Engine.off; }
// Setting the switch, even to the same value, allows one more refused play to be logged.
void Audio_SetEngineSwitch(bool on) {
    g_Engine.engineSwitch = on;
    g_Engine.refusedPlayLogged = false;
}
bool Audio_EngineSwitch() { return g_Engine.engineSwitch; }
bool Audio_Refuses() { return g_Engine.off || !g_Engine.engineSwitch; }

// For requests that start a sound. It gives the same answer as Audio_Refuses but logs the reason
// once, so a game that asks on each frame does not flood the console.
bool Audio_RefusesPlay() {
    if (!Audio_Refuses()) return false;
    if (!g_Engine.refusedPlayLogged) {
        g_Engine.refusedPlayLogged = true;
        if (g_Engine.off) {
            g_NormalConsole->Output("Audio: a sound was asked for while audio is off; no sound plays\n");
        } else {
            g_NormalConsole->Output(
                "Audio: a sound was asked for but the game's options leave the audio engine off (options flag 0x4); "
                "no sound plays\n");
        }
    }
    return true;
}

void Audio_Init() {
    if (g_Engine.off) {
        // Audio that is off also clears the switch, so later checks of either one refuse, and no
        // OpenAL call is made here.
        g_Engine.engineSwitch = false;
        return;
    }
    if (g_Engine.engineSwitch) {
        AudioListener_Create();
        g_Engine.voiceLimit = kAudioDefaultSourceCount - 1;
        Audio_CreateSources(g_Engine.voiceLimit + 1);
        OpenAl().alDistanceModel(AL_INVERSE_DISTANCE);
        OpenAl().alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
        // Three values for the facing direction, then three for up. The listener faces along
        // positive z, while OpenAL's own default is negative z.
        const float orientation[6] = {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f};
        OpenAl().alListenerfv(AL_ORIENTATION, orientation);
    }
    Audio_CheckError("Audio_Init");
}

// May end with fewer sources than asked for. If 128 are wanted and the 33rd fails, the source
// count and the voice limit both become 32, so no new voice lacks a source. The list is cleared
// without deleting anything in OpenAL, so old sources must have gone through DeleteSources before.
void Audio_CreateSources(int32_t count) {
    g_Engine.voiceLimit = count - 1;
    g_Engine.sources.clear();
    // A negative count would turn into a huge size in the cast, hence the floor of 0.
    g_Engine.sources.reserve(static_cast<size_t>(std::max(count, 0)));
    // One at a time, so that a device with fewer sources gives what it has.
    for (int32_t i = 0; i < count; ++i) {
        ALuint source = 0;
        OpenAl().alGenSources(1, &source);
        const ALenum error = OpenAl().alGetError();
        if (error != AL_NO_ERROR) {
            g_NormalConsole->Output("Error creating audio sources %d\n", error);
            break;
        }
        g_Engine.sources.push_back(source);
    }
    g_Engine.sourceCount = static_cast<int32_t>(g_Engine.sources.size());
    g_Engine.voiceLimit = g_Engine.sourceCount;
    OggAudio_Init(kOggPoolCount, g_Engine.sourceCount);
    Audio_CheckError("Audio_CreateSources");
}

// The order matters. Stopping needs the voices, their sources and the sound records it looks up,
// so it comes before all three are freed. Sources go only after the voices and stream channels are
// stopped. The counts return to their defaults for the next Audio_Init.
void Audio_Shutdown() {
    SoundDecodeAhead_Stop();
    if (!g_Engine.sources.empty()) {
        Audio_StopAll(true);
        OggAudio_Reset();
        DeleteSources();
    }
    OggAudio_Reset();
    DeleteVoices();
    AudioGroup_FreeTable();
    AudioEmitter_FreeAll();
    AudioRecording_FreeAll();
    Audio_FreeSyncGroups();
    g_DefaultListenerMask = kAudioDefaultListenerMask;
    Audio_FreeSoundLists();
    AudioListener_Free();
    g_Engine.sourceCount = kAudioDefaultSourceCount;
    g_Engine.voiceLimit = kAudioDefaultSourceCount - 1;
}

// Plays without a place in space. Returns the voice identifier, 0 for a missing sound, and -1 when
// audio refuses, the group is not loaded or no voice is free. A play queue takes its own path,
// since its voice already exists.
int32_t Audio_PlaySimpleSound(int32_t soundId, double priority, int32_t loop) {
    if (Audio_RefusesPlay()) return -1;
    AudioSound* sound = Audio_FindSound(soundId);
    if (sound == nullptr) {
        g_NormalConsole->Output("Error: no sound exists for soundid %d\n", soundId);
        return 0;
    }
    if (sound->isPlayQueue) return Audio_PlayQueue(soundId);
    if (!AudioGroup_IsLoaded(sound->group)) {
        g_NormalConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), sound->group);
        return -1;
    }
    AudioVoice* voice = Audio_AllocateVoice(soundId, static_cast<float>(priority));
    if (voice == nullptr) return -1;
    Audio_CheckErrorWith("Error before playing sample %d\n");
    voice->voiceId = g_NextVoiceId++;
    voice->soundId = soundId;
    voice->gain = 1.0f;
    voice->pitch = 1.0f;
    voice->gainStep = 0.0f;
    voice->gainStepsLeft = 0;
    voice->emitter = -1;
    voice->listenerMask = g_DefaultListenerMask;
    voice->loop = loop >= 1;
    voice->priority = static_cast<float>(priority);
    const ALuint source = Audio_VoiceSource(*voice);
    OpenAl().alSourcef(source, AL_MAX_DISTANCE, kAudioDefaultMaxDistance);
    OpenAl().alSourcef(source, AL_GAIN, GainForOpenAL(sound->gain));
    OpenAl().alSourcef(source, AL_PITCH, sound->pitch);
    // Relative to the listener at offset zero, the sound stays with the listener wherever it
    // moves, so distance does not change its volume.
    OpenAl().alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    OpenAl().alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
    OpenAl().alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    Audio_StartVoice(*sound, *voice);
    Audio_CheckErrorWith("Error playing simple sound %d\n");
    return voice->voiceId;
}

// Looks for an idle or finished voice, then adds one if the limit allows, and last takes over a
// voice of lower priority. Null means none could be had. The voice is not reserved: until
// Audio_StartVoice marks it active, a second call can return the same one. Its fields may be left
// from an earlier sound, so the caller must set them.
AudioVoice* Audio_AllocateVoice(int32_t soundId, float priority) {
    if (g_Engine.off) return nullptr;
    const AudioSound* sound = Audio_FindSound(soundId);
    const bool streamed = sound != nullptr && sound->IsStreamed();
    for (AudioVoice* voice : g_Engine.voices) {
        if (!voice->active) return voice;
        if (CarriesPlayQueue(*voice)) continue;  // its queued buffers wait for a play
        if (!voice->streamed) {
            const int32_t state = Audio_VoiceSourceState(*voice);
            // The source ended by itself but nobody has freed the voice yet, so it is freed here
            // and used at once.
            if (state == AL_STOPPED || state == AL_INITIAL) {
                FreeVoice(*voice);
                return voice;
            }
        } else if (voice->stopped && streamed && voice->stopCountdown == 0) {
            return voice;
        }
    }
    if (static_cast<int32_t>(g_Engine.voices.size()) < g_Engine.voiceLimit) {
        auto* voice = new AudioVoice();
        voice->sourceIndex = static_cast<int32_t>(g_Engine.voices.size());
        g_Engine.voices.push_back(voice);
        return voice;
    }
    AudioVoice* lowest = nullptr;
    for (AudioVoice* voice : g_Engine.voices) {
        if (voice->streamed && !streamed) continue;
        // Only a strictly lower priority gives way. A request at 10 against voices at 5, 10 and 3
        // takes the one at 3; if all were at 10 it would get null.
        if (voice->priority < priority && (lowest == nullptr || voice->priority < lowest->priority)) lowest = voice;
    }
    if (lowest != nullptr) Audio_StopVoice(lowest, true);
    return lowest;
}

// The flags at the end are set only on success, so a failed start does not mark the voice active.
// Source settings such as gain and pitch must already be written, as the sound begins here.
bool Audio_StartVoice(AudioSound& sound, AudioVoice& voice) {
    if (g_Engine.off) return false;
    const ALuint source = Audio_VoiceSource(voice);
    if (sound.isPlayQueue) {
        // The buffers are already queued on this source, so setting AL_BUFFER here would be wrong;
        // playing is enough.
        OpenAl().alSourcePlay(source);
    } else if (sound.IsStreamed()) {
        OggAudio_ResolveSoundFile(sound);
        if (!OggAudio_PlaySound(voice.sourceIndex, sound, voice.loop, sound.startOffset)) return false;
    } else if (sound.HasBuffer()) {
        OpenAl().alSourcei(source, AL_BUFFER, static_cast<ALint>(sound.Buffer()));
        Audio_CheckErrorWith("Error setting sample buffer\n");
        OpenAl().alSourcei(source, AL_LOOPING, voice.loop ? AL_TRUE : AL_FALSE);
        // The offset comes after the buffer, since it is measured within that sound, and before
        // the play, so that playback begins there.
        if (sound.startOffset > 0.0f) {
            OpenAl().alSourcef(source, AL_SEC_OFFSET, sound.startOffset);
            Audio_CheckError("set track position offset failed");
        }
        OpenAl().alSourcePlay(source);
    } else {
        return false;
    }
    voice.stopped = false;
    voice.streamed = sound.IsStreamed();
    voice.active = true;
    return true;
}

// An immediate stop ends an ordinary voice on the spot. A soft stop mutes it now and leaves the
// actual stop to the next tick, so the cut falls in silence.
void Audio_StopVoice(AudioVoice* voice, bool immediate) {
    if (voice == nullptr || g_Engine.off) return;
    const AudioSound* sound = Audio_FindSound(voice->soundId);
    // The voice of a play queue is let through even when inactive, because it can hold queued
    // buffers without having been started.
    if (!voice->active && (sound == nullptr || !sound->isPlayQueue)) return;
    if (immediate) {
        voice->stopped = true;
        if (voice->streamed) {
            // The channel's thread stops it; the tick frees the voice once it has.
            OggAudio_Stop(voice->sourceIndex);
            return;
        }
        OpenAl().alSourceStop(Audio_VoiceSource(*voice));
        Audio_CheckErrorFor("Error stopping sound %d error code %d\n", voice->soundId);
        FreeVoice(*voice);
        return;
    }
    // A second soft stop changes nothing; otherwise repeated requests would keep setting the
    // countdown back to 1 and the voice would never end.
    if (voice->stopCountdown != 0) return;
    voice->stopCountdown = 1;
    voice->gain = 0.0f;
    voice->priority = kAudioSoftStopPriority;
    if (const ALuint source = Audio_VoiceSource(*voice)) OpenAl().alSourcef(source, AL_GAIN, 0.0f);
}

void Audio_StopSound(int32_t id) {
    if (Audio_Refuses()) return;
    ForVoicesOf(id, [&](AudioVoice& voice) {
        // For a sound identifier, voices already told to stop are passed over. A voice named
        // directly always gets the request.
        if (id >= kAudioFirstVoiceId || !voice.stopped) Audio_StopVoice(&voice, false);
    });
}

void Audio_StopAll(bool immediate) {
    if (g_Engine.off) return;
    for (AudioVoice* voice : g_Engine.voices) Audio_StopVoice(voice, immediate);
}

void Audio_Pause(int32_t id) {
    if (Audio_Refuses()) return;
    ForVoicesOf(id, PauseVoice);
}

void Audio_Resume(int32_t id) {
    if (Audio_Refuses()) return;
    ForVoicesOf(id, ResumeVoice);
}

void Audio_PauseAll() {
    if (Audio_Refuses()) return;
    for (AudioVoice* voice : g_Engine.voices) PauseVoice(*voice);
}

void Audio_ResumeAll() {
    if (Audio_Refuses()) return;
    for (AudioVoice* voice : g_Engine.voices) ResumeVoice(*voice);
}

bool Audio_IsPlaying(int32_t id) { return !Audio_Refuses() && AnyVoiceOf(id, VoicePlaying); }

bool Audio_IsPaused(int32_t id) { return !Audio_Refuses() && AnyVoiceOf(id, VoicePaused); }

// The meaning depends on the number: a voice exists while it plays or is paused, a sound exists
// while its place in the container holds a record.
bool Audio_Exists(int32_t id) {
    if (Audio_Refuses()) return false;
    if (id >= kAudioFirstVoiceId) {
        const AudioVoice* voice = Audio_FindVoice(id);
        return voice != nullptr && VoicePlaying(*voice);
    }
    const auto& sounds = Audio_ContainerSounds();
    return id >= 0 && id < static_cast<int32_t>(sounds.size()) && sounds[static_cast<size_t>(id)] != nullptr;
}

int32_t Audio_GetType(int32_t id) {
    if (Audio_Refuses()) return -1;
    const AudioSound* sound = Audio_FindSound(id);
    if (sound == nullptr) return -1;
    return sound->streamFromFile ? 1 : 0;
}

// A voice identifier is first turned into that of its sound. The result is never null, so it can
// go straight into a log message.
const char* Audio_GetName(int32_t id) {
    constexpr const char* kUndefined = "<undefined>";
    if (!g_Engine.engineSwitch) return kUndefined;
    if (id >= kAudioFirstVoiceId) {
        const AudioVoice* voice = Audio_FindVoice(id);
        if (voice == nullptr) return kUndefined;
        id = voice->soundId;
    }
    const char* name = Audio_SoundName(id);
    return name != nullptr ? name : kUndefined;
}

// Changing the count stops all sounds. Voices and channels are stopped before their sources are
// deleted, and surplus voices are dropped only after the new sources exist, because the device may
// have given fewer than asked.
void Audio_SetChannelCount(int32_t count) {
    if (Audio_Refuses()) return;
    count = std::max(count, kAudioMinimumSourceCount);
    // Applied after the minimum, so the device has the last word: a request for 200 on a device
    // with 64 gives 64.
    if (const int32_t limit = DeviceSourceLimit(); limit > 0) count = std::min(count, limit);
    if (count == g_Engine.sourceCount) return;
    g_NormalConsole->Output("Audio setting channel count to %d\n", count);
    Audio_StopAll(true);
    OggAudio_Reset();
    DeleteSources();
    Audio_CreateSources(count);
    DropVoicesWithoutSource();
}

int32_t Audio_SourceCount() { return g_Engine.sourceCount; }

// Finished streams are freed before voices are ticked, so none of them gets a gain update. Sound
// fades advance before the voices, which then use the new gain in the same tick. Emitters follow,
// once the voices that ended are known.
void Audio_Tick() {
    if (!g_Engine.engineSwitch) return;
    SoundDecodeAhead_TakeFinished();
    AudioGroup_Tick();
    AudioListener_Update();
    Audio_CheckError("Audio_Tick Start");
    FreeFinishedStreamedVoices();
    Audio_SyncGroupsTick();
    Audio_ForEachFadingRecord(&FadeRecord);
    for (AudioVoice* voice : g_Engine.voices) {
        if (voice->active) TickVoice(*voice);
    }
    AudioEmitter_Tick();
    AudioRecording_Tick();
    AudioBufferSound_Tick();
    Audio_CheckError("Audio_Tick End");
}

const std::vector<AudioVoice*>& Audio_Voices() { return g_Engine.voices; }

// The voice found may have ended already, as identifiers outlive the sound until the voice is used
// again. Callers must check active where it matters.
AudioVoice* Audio_FindVoice(int32_t voiceId) {
    for (AudioVoice* voice : g_Engine.voices) {
        if (voice->voiceId == voiceId) return voice;
    }
    return nullptr;
}

uint32_t Audio_VoiceSource(const AudioVoice& voice) { return Audio_SourceAt(voice.sourceIndex); }

// Returns 0 for a position without a source, which callers use to skip their OpenAL calls.
uint32_t Audio_SourceAt(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(g_Engine.sources.size())) return 0;
    return g_Engine.sources[static_cast<size_t>(index)];
}

int32_t Audio_VoiceSourceState(const AudioVoice& voice) {
    const ALuint source = Audio_VoiceSource(voice);
    // Reporting the initial state makes a voice without a source look finished rather than
    // playing.
    if (source == 0) return AL_INITIAL;
    ALint state = AL_INITIAL;
    OpenAl().alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

int32_t Audio_NextVoiceId() { return g_NextVoiceId++; }
uint32_t Audio_DefaultListenerMask() { return g_DefaultListenerMask; }
void Audio_SetDefaultListenerMask(uint32_t mask) { g_DefaultListenerMask = mask; }

// Old identifiers can be given out again after this, and Audio_FindVoice returns the first match,
// so voices from before should be gone.
void Audio_RestartVoiceIds() { g_NextVoiceId = kAudioFirstVoiceId + 1; }

void Audio_SetRoomSpeedSource(int32_t (*roomSpeed)()) { g_RoomSpeed = roomSpeed; }

// Falls back to 30 as long as no source function has been set.
int32_t Audio_RoomSpeed() { return g_RoomSpeed != nullptr ? g_RoomSpeed() : kSpeedWithoutRoom; }
