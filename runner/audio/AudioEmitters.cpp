/*
 * Plays sounds at points in space, either through numbered emitters whose settings shape the
 * voices they carry or at a one-off point. Callers hold an index into g_Emitters, and a freed
 * record stays in the list to be handed out again. A play takes a voice from the engine, resets
 * it, links it to the emitter, writes the source settings and starts it last. The link is kept at
 * both ends, in voice.emitter and in the emitter's slots, and the tick clears slots where the two
 * disagree or the sound has ended. Listener values are also stored and reported here.
 */
#include "audio/internal/AudioEmitters.h"

#include "audio/AudioEngine.h"
#include "audio/internal/AudioErrors.h"
#include "audio/AudioGroups.h"
#include "audio/internal/AudioListener.h"
#include "audio/AudioSound.h"
#include "core/Console.h"
#include "ds/DsResultMaps.h"
#include "audio/OpenAlLibrary.h"

#include <algorithm>
#include <array>
#include <memory>

namespace {

constexpr int32_t kEmitterGrowth = 8;

// The index is the emitter's public identifier, so entries must not be moved or erased while the
// engine runs. An entry can be null: growth adds empty places that get a record when they are
// first needed.
std::vector<std::unique_ptr<AudioEmitter>> g_Emitters;

// The falloff models by number.
constexpr std::array<ALenum, 7> kFalloffModels = {
    AL_NONE,
    AL_INVERSE_DISTANCE,
    AL_INVERSE_DISTANCE_CLAMPED,
    AL_LINEAR_DISTANCE,
    AL_LINEAR_DISTANCE_CLAMPED,
    AL_EXPONENT_DISTANCE,
    AL_EXPONENT_DISTANCE_CLAMPED,
};

bool AudioOn() { return !Audio_Refuses(); }

bool InRange(int32_t index) { return index >= 0 && index < static_cast<int32_t>(g_Emitters.size()); }

// Null stands both for an index out of range and for a place that has no record yet. A freed
// emitter still has its record, so callers that care must check inUse as well.
AudioEmitter* Record(int32_t index) { return InRange(index) ? g_Emitters[static_cast<size_t>(index)].get() : nullptr; }

// Voices that are already on their way out are left out, as are voices whose list position has no
// source.
bool Stoppable(const AudioVoice& voice) { return voice.active && !voice.IsStopping() && Audio_VoiceSource(voice) != 0; }

// Both ends of the link are set here. The emitter does not own the voice; the engine's voice list
// does. The mask is copied, so a later change to the emitter's mask leaves this voice alone.
void Attach(AudioEmitter& emitter, int32_t index, AudioVoice& voice) {
    voice.emitter = index;
    voice.listenerMask = emitter.listenerMask;
    for (AudioVoice*& slot : emitter.voices) {
        // Slots of ended voices are reused first, so the list grows only when each slot holds an
        // active voice.
        if (slot == nullptr || !slot->active) {
            slot = &voice;
            return;
        }
    }
    emitter.voices.push_back(&voice);
}

// The sound of a play, or null with the refusal logged (a missing sound, a
// group not loaded).
AudioSound* PlayableSound(int32_t soundId) {
    AudioSound* sound = Audio_FindSound(soundId);
    if (sound == nullptr) {
        g_NormalConsole->Output("Error: no sound exists for soundid %d\n", soundId);
        return nullptr;
    }
    if (!AudioGroup_IsLoaded(sound->group)) {
        g_NormalConsole->Output("%s: Audio Group %d is not loaded\n", Audio_GetName(soundId), sound->group);
        return nullptr;
    }
    return sound;
}

// Clears what the voice's last sound left behind, fades included. It must run before Attach,
// because it sets the emitter to -1 and would undo the link.
void PrepareVoice(AudioVoice& voice, int32_t soundId, int32_t loop, double priority) {
    voice.voiceId = Audio_NextVoiceId();
    voice.soundId = soundId;
    voice.loop = loop > 0;
    voice.priority = static_cast<float>(priority);
    voice.gain = 1.0f;
    voice.pitch = 1.0f;
    voice.gainStep = 0.0f;
    voice.gainStepsLeft = 0;
    voice.emitter = -1;
}

void SetFalloff(ALuint source, float reference, float maximum, float factor) {
    OpenAl().alSourcef(source, AL_MAX_DISTANCE, maximum);
    OpenAl().alSourcef(source, AL_REFERENCE_DISTANCE, reference);
    OpenAl().alSourcef(source, AL_ROLLOFF_FACTOR, factor);
}

// Releases a voice whose sound ended from its emitter.
bool VoiceEnded(const AudioVoice& voice) {
    if (!voice.active) return true;
    const AudioSound* sound = Audio_FindSound(voice.soundId);
    if (sound != nullptr && sound->IsStreamed()) return false;
    const int32_t state = Audio_VoiceSourceState(voice);
    return state != AL_PLAYING && state != AL_PAUSED;
}

// Slots are set to null rather than erased, so the loop's references stay valid and Attach can
// fill the gaps later.
void TickEmitter(AudioEmitter& emitter, int32_t index) {
    for (AudioVoice*& slot : emitter.voices) {
        if (slot == nullptr) continue;
        AudioVoice& voice = *slot;
        // The voice may have been handed to another play since, and its fields then belong to that
        // play. Only the slot is cleared, or the other sound would be cut off.
        if (voice.emitter != index) {
            slot = nullptr;  // taken over by a play elsewhere
            continue;
        }
        if (VoiceEnded(voice)) {
            voice.active = false;
            voice.stopCountdown = 0;
            voice.stopped = false;
            voice.emitter = -1;
            slot = nullptr;
            continue;
        }
        const ALuint source = Audio_VoiceSource(voice);
        // Position and velocity are sent again on each tick, which is how the setters' new values
        // reach sounds that are already playing.
        OpenAl().alSource3f(source, AL_POSITION, emitter.position[0], emitter.position[1], emitter.position[2]);
        OpenAl().alSource3f(source, AL_VELOCITY, emitter.velocity[0], emitter.velocity[1], emitter.velocity[2]);
        Audio_CheckErrorWith("Error updating emitter\n");
    }
}

std::unique_ptr<AudioEmitter> NewEmitter() {
    auto emitter = std::make_unique<AudioEmitter>();
    emitter->listenerMask = Audio_DefaultListenerMask();
    return emitter;
}

// There is one listener, number 0. Any other number gives null, which the callers turn into no
// action or a default result.
AudioListener* ListenerAt(int32_t listener) { return listener == 0 ? AudioListener_Get() : nullptr; }

}  // namespace

// Takes the first record not in use, making one where the place is still null, and grows the list
// only when all are taken. With 8 emitters in use, the list goes from 8 to 16, index 8 is
// returned, and 9 to 15 stay null until needed. Returns -1 while the engine switch is off.
int32_t AudioEmitter_Create() {
    if (!Audio_EngineSwitch()) return -1;
    for (size_t i = 0; i < g_Emitters.size(); ++i) {
        if (!g_Emitters[i]) g_Emitters[i] = NewEmitter();
        if (!g_Emitters[i]->inUse) {
            g_Emitters[i]->inUse = true;
            return static_cast<int32_t>(i);
        }
    }
    const size_t index = g_Emitters.size();
    g_Emitters.resize(index + kEmitterGrowth);
    g_Emitters[index] = NewEmitter();
    g_Emitters[index]->inUse = true;
    return static_cast<int32_t>(index);
}

// The record is kept for reuse and its sounds get a soft stop, which the engine's tick completes.
// The check of voice->emitter matters, since a slot can still point to a voice that now plays
// elsewhere.
void AudioEmitter_Free(int32_t index) {
    AudioEmitter* emitter = Audio_EngineSwitch() ? Record(index) : nullptr;
    if (emitter == nullptr) return;
    if (!Audio_IsOff()) {
        for (AudioVoice* voice : emitter->voices) {
            if (voice != nullptr && voice->emitter == index && Stoppable(*voice)) Audio_StopSound(voice->voiceId);
        }
    }
    emitter->inUse = false;
}

bool AudioEmitter_Exists(int32_t index) {
    const AudioEmitter* emitter = AudioOn() ? Record(index) : nullptr;
    return emitter != nullptr && emitter->inUse;
}

// Asks for the engine switch alone and does not look at inUse, so a freed emitter's record can
// still be returned.
AudioEmitter* AudioEmitter_Get(int32_t index) { return Audio_EngineSwitch() ? Record(index) : nullptr; }

// Stores the values only; the next AudioEmitter_Tick passes them to the sources, provided the
// emitter is in use.
void AudioEmitter_SetPosition(int32_t index, float x, float y, float z) {
    if (AudioEmitter* emitter = AudioEmitter_Get(index)) {
        emitter->position[0] = x;
        emitter->position[1] = y;
        emitter->position[2] = z;
    }
}

void AudioEmitter_SetVelocity(int32_t index, float x, float y, float z) {
    if (AudioEmitter* emitter = AudioEmitter_Get(index)) {
        emitter->velocity[0] = x;
        emitter->velocity[1] = y;
        emitter->velocity[2] = z;
    }
}

// A negative gain is ignored and the old one stays. Playing voices follow at the next engine tick,
// which reads the value through AudioEmitter_GainOf.
void AudioEmitter_SetGain(int32_t index, float gain) {
    AudioEmitter* emitter = AudioOn() ? Record(index) : nullptr;
    if (emitter != nullptr && gain >= 0.0f) emitter->gain = gain;
}

// Sources are updated at once because neither tick writes the pitch. The sound's own pitch is
// multiplied in: a sound at 1.5 on an emitter set to 2 plays at 3. Negative values are ignored.
void AudioEmitter_SetPitch(int32_t index, float pitch) {
    AudioEmitter* emitter = AudioOn() ? Record(index) : nullptr;
    if (emitter == nullptr || pitch < 0.0f) return;
    emitter->pitch = pitch;
    for (AudioVoice* voice : emitter->voices) {
        if (voice == nullptr || voice->emitter != index || !Stoppable(*voice)) continue;
        if (const AudioSound* sound = Audio_FindSound(voice->soundId)) {
            OpenAl().alSourcef(Audio_VoiceSource(*voice), AL_PITCH, sound->pitch * pitch);
        }
    }
}

// The record is updated even when audio is off. As with the pitch, no tick sends these values
// again, so sources in use must be changed here.
void AudioEmitter_SetFalloff(int32_t index, float reference, float maximum, float factor) {
    AudioEmitter* emitter = AudioEmitter_Get(index);
    if (emitter == nullptr) return;
    emitter->referenceDistance = reference;
    emitter->maxDistance = maximum;
    emitter->falloffFactor = factor;
    if (Audio_IsOff()) return;
    for (AudioVoice* voice : emitter->voices) {
        if (voice == nullptr || voice->emitter != index || !voice->active) continue;
        if (const ALuint source = Audio_VoiceSource(*voice)) SetFalloff(source, reference, maximum, factor);
    }
    Audio_CheckErrorWith("Error updating emitter\n");
}

// Takes effect for later plays; voices already attached keep the mask they were given.
void AudioEmitter_SetListenerMask(int32_t index, uint32_t mask) {
    if (AudioEmitter* emitter = AudioEmitter_Get(index)) emitter->listenerMask = mask;
}

float AudioEmitter_GetGain(int32_t index) {
    const AudioEmitter* emitter = AudioEmitter_Get(index);
    return emitter != nullptr ? emitter->gain : 0.0f;
}

float AudioEmitter_GetPitch(int32_t index) {
    const AudioEmitter* emitter = AudioEmitter_Get(index);
    return emitter != nullptr ? emitter->pitch : 1.0f;
}

// Coordinates 0 to 2 are the position and 3 to 5 the velocity, so 4 gives velocity[1]. Anything
// else, or a missing emitter, gives 0.
double AudioEmitter_GetCoordinate(int32_t index, int32_t coordinate) {
    const AudioEmitter* emitter = AudioEmitter_Get(index);
    if (emitter == nullptr || coordinate < 0 || coordinate > 5) return 0.0;
    return coordinate < 3 ? emitter->position[coordinate] : emitter->velocity[coordinate - 3];
}

uint32_t AudioEmitter_GetListenerMask(int32_t index) {
    const AudioEmitter* emitter = AudioOn() ? Record(index) : nullptr;
    return emitter != nullptr ? emitter->listenerMask : 1u;
}

// Meant for calculations, unlike AudioEmitter_GetGain: a voice without an emitter carries -1 and
// gets 1 here, which leaves the product in the engine's tick unchanged. The getter answers 0 in
// that case.
float AudioEmitter_GainOf(int32_t index) {
    const AudioEmitter* emitter = Record(index);
    return emitter != nullptr ? emitter->gain : 1.0f;
}

float AudioEmitter_PitchOf(int32_t index) {
    const AudioEmitter* emitter = Record(index);
    return emitter != nullptr ? emitter->pitch : 1.0f;
}

// Returns the new voice's identifier, 0 when the sound is missing or its group is not loaded, and
// -1 when audio refuses, the emitter is unusable or no voice can be had. The emitter is checked
// before a voice is allocated, because allocation may stop another sound to make room.
int32_t Audio_PlaySound(int32_t emitterIndex, int32_t soundId, int32_t loop, double priority) {
    if (Audio_RefusesPlay()) return -1;
    Audio_CheckErrorWith("Error prior to playing sample 2 %d\n");
    if (!InRange(emitterIndex)) return -1;
    AudioEmitter* emitter = Record(emitterIndex);
    if (emitter == nullptr || !emitter->inUse) {
        g_NormalConsole->Output("Audio_PlaySound Attempting to play sound on inactive emitter %d\n", emitterIndex);
        return -1;
    }
    AudioSound* sound = PlayableSound(soundId);
    if (sound == nullptr) return 0;
    AudioVoice* voice = Audio_AllocateVoice(soundId, static_cast<float>(priority));
    if (voice == nullptr) return -1;
    PrepareVoice(*voice, soundId, loop, priority);
    Attach(*emitter, emitterIndex, *voice);
    Audio_CheckErrorWith("Error prior to playing sample %d\n");
    const ALuint source = Audio_VoiceSource(*voice);
    // With the relative flag off, the position is a point in the world rather than an offset from
    // the listener. It is written on each play because the source may last have served a simple
    // sound, which turns it on.
    OpenAl().alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    // The voice's own gain was just reset to 1, so it can be left out. A sound at 0.5 on an
    // emitter at 0.8 starts at 0.4, the same value the tick will compute.
    OpenAl().alSourcef(source, AL_GAIN, std::max(sound->gain * emitter->gain, 0.0f));
    OpenAl().alSourcef(source, AL_PITCH, emitter->pitch * sound->pitch);
    SetFalloff(source, emitter->referenceDistance, emitter->maxDistance, emitter->falloffFactor);
    OpenAl().alSource3f(source, AL_POSITION, emitter->position[0], emitter->position[1], emitter->position[2]);
    OpenAl().alSource3f(source, AL_VELOCITY, emitter->velocity[0], emitter->velocity[1], emitter->velocity[2]);
    Audio_StartVoice(*sound, *voice);
    Audio_CheckErrorWith("Error playing sample %d\n");
    return voice->voiceId;
}

// The voice keeps emitter -1, so no tick moves it: the point, the falloff and the zero velocity
// hold for the whole sound.
int32_t Audio_PlaySoundAt(int32_t soundId, float x, float y, float z, float reference, float maximum, float factor,
                          int32_t loop, double priority) {
    if (Audio_RefusesPlay()) return -1;
    AudioSound* sound = PlayableSound(soundId);
    if (sound == nullptr) return 0;
    AudioVoice* voice = Audio_AllocateVoice(soundId, static_cast<float>(priority));
    if (voice == nullptr) return -1;
    Audio_CheckErrorWith("Error prior to playing sample\n");
    PrepareVoice(*voice, soundId, loop, priority);
    const ALuint source = Audio_VoiceSource(*voice);
    OpenAl().alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    OpenAl().alSourcef(source, AL_GAIN, std::max(sound->gain, 0.0f));
    OpenAl().alSourcef(source, AL_PITCH, sound->pitch);
    SetFalloff(source, reference, maximum, factor);
    OpenAl().alSource3f(source, AL_POSITION, x, y, z);
    OpenAl().alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
    Audio_CheckErrorWith("Error updating sample position\n");
    Audio_StartVoice(*sound, *voice);
    Audio_CheckErrorWith("Error playing sample\n");
    return voice->voiceId;
}

// The model applies to the whole OpenAL context, not to one emitter. An unknown number is logged
// and leaves the current model in place.
void Audio_SetFalloffModel(int32_t model) {
    if (Audio_IsOff() || !Audio_EngineSwitch()) return;
    if (model < 0 || model >= static_cast<int32_t>(kFalloffModels.size())) {
        g_NormalConsole->Output("Attempting to set audio falloff to unknown model\n");
        return;
    }
    OpenAl().alDistanceModel(kFalloffModels[static_cast<size_t>(model)]);
}

void AudioListener_SetPosition(int32_t listener, float x, float y, float z) {
    if (AudioListener* l = Audio_EngineSwitch() ? ListenerAt(listener) : nullptr) {
        l->position[0] = x;
        l->position[1] = y;
        l->position[2] = z;
    }
}

void AudioListener_SetVelocity(int32_t listener, float x, float y, float z) {
    if (AudioListener* l = Audio_EngineSwitch() ? ListenerAt(listener) : nullptr) {
        l->velocity[0] = x;
        l->velocity[1] = y;
        l->velocity[2] = z;
    }
}

// The first three values are the direction the listener faces and the last three its up direction,
// the same order OpenAL uses.
void AudioListener_SetOrientation(int32_t listener, const float values[6]) {
    if (AudioListener* l = Audio_EngineSwitch() ? ListenerAt(listener) : nullptr) {
        std::copy(values, values + 3, l->at);
        std::copy(values + 3, values + 6, l->up);
    }
}

int32_t AudioListener_GetData(int32_t listener) {
    const AudioListener* l = Audio_EngineSwitch() ? ListenerAt(listener) : nullptr;
    if (l == nullptr) return -1;
    const DsMapPairEntry pairs[] = {
        {"x", l->position[0], nullptr},  {"y", l->position[1], nullptr},  {"z", l->position[2], nullptr},
        {"vx", l->velocity[0], nullptr}, {"vy", l->velocity[1], nullptr}, {"vz", l->velocity[2], nullptr},
        {"lookat_x", l->at[0], nullptr}, {"lookat_y", l->at[1], nullptr}, {"lookat_z", l->at[2], nullptr},
        {"up_x", l->up[0], nullptr},     {"up_y", l->up[1], nullptr},     {"up_z", l->up[2], nullptr},
    };
    return DsMap_CreateFromPairList(pairs, static_cast<int32_t>(std::size(pairs)));
}

void Audio_SetMasterGain(int32_t listener, float gain) {
    if (Audio_Refuses()) return;
    AudioListener* l = ListenerAt(listener);
    if (l == nullptr) return;
    // OpenAL rejects a negative gain, so it is raised to 0. Unlike the position and orientation
    // setters, this one passes the value on at once.
    l->gain = std::max(gain, 0.0f);
    OpenAl().alListenerf(AL_GAIN, l->gain);
}

double Audio_GetMasterGain(int32_t listener) {
    const AudioListener* l = Audio_EngineSwitch() ? ListenerAt(listener) : nullptr;
    return l != nullptr ? l->gain : 0.0;
}

int32_t AudioListener_GetInfo(int32_t listener) {
    if (!Audio_EngineSwitch() || listener != 0) return -1;
    const DsMapPairEntry pairs[] = {{"name", 0.0, "default"}, {"mask", 1.0, nullptr}, {"index", 0.0, nullptr}};
    return DsMap_CreateFromPairList(pairs, static_cast<int32_t>(std::size(pairs)));
}

// Identifiers below kAudioFirstVoiceId name sounds, not voices. These, unknown voices and
// switched-off audio all give mask 1.
uint32_t Audio_GetVoiceListenerMask(int32_t voiceId) {
    if (!AudioOn() || voiceId < kAudioFirstVoiceId) return 1u;
    const AudioVoice* voice = Audio_FindVoice(voiceId);
    return voice != nullptr ? voice->listenerMask : 1u;
}

void Audio_SetVoiceListenerMask(int32_t voiceId, uint32_t mask) {
    if (!AudioOn() || voiceId < kAudioFirstVoiceId) return;
    if (AudioVoice* voice = Audio_FindVoice(voiceId)) voice->listenerMask = mask;
}

// Runs after the engine has ticked its voices, so voices freed in that pass are dropped from their
// slots in the same tick.
void AudioEmitter_Tick() {
    for (size_t i = 0; i < g_Emitters.size(); ++i) {
        if (g_Emitters[i] && g_Emitters[i]->inUse) TickEmitter(*g_Emitters[i], static_cast<int32_t>(i));
    }
}

// Frees the records but touches no voice. Indices given out before are void afterwards, and
// numbering starts again from 0.
void AudioEmitter_FreeAll() {
    g_Emitters.clear();
    g_Emitters.shrink_to_fit();
}
