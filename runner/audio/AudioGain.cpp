/*
 * Sets and reads the gain, pitch, length and position of sounds and voices. One identifier serves
 * both: values below kAudioFirstVoiceId name a sound record, higher ones a voice, and the
 * operations branch on that. An immediate change is stored in the record and sent to the OpenAL
 * source, while a timed gain change stores only a step and a step count. Positions come from the
 * source itself, except for streamed voices, where they are computed from the buffers already
 * played.
 */
#include "audio/internal/AudioGain.h"

#include "audio/internal/AudioEmitters.h"
#include "audio/AudioEngine.h"
#include "audio/internal/AudioErrors.h"
#include "audio/AudioSound.h"
#include "audio/internal/OggStreaming.h"
#include "core/Console.h"
#include "audio/OpenAlLibrary.h"

#include <algorithm>
#include <cmath>

namespace {

// An active voice that is not stopping, for the voice id; else null.
AudioVoice* LiveVoice(int32_t id) {
    AudioVoice* voice = Audio_FindVoice(id);
    return voice != nullptr && voice->active && !voice->IsStopping() ? voice : nullptr;
}

// The source gets the product of voice, sound and emitter gain, so 0.5 * 0.8 * 1.0 gives 0.4. It
// is held at 0 or above because OpenAL rejects a negative gain.
void SetSourceGain(const AudioVoice& voice, float soundGain) {
    if (const ALuint source = Audio_VoiceSource(voice)) {
        OpenAl().alSourcef(source, AL_GAIN,
                           std::max(voice.gain * soundGain * AudioEmitter_GainOf(voice.emitter), 0.0f));
    }
}

void SetSoundGain(int32_t id, AudioSound& sound, float gain, int32_t timeMs) {
    // A fade leaves the current gain and the sources alone and records just the step: from 0.2 to
    // 0.8 in 30 steps is 0.02 each. A new fade replaces one still running, starting from the gain
    // reached so far.
    if (timeMs != 0) {
        const int32_t steps = Audio_FadeSteps(timeMs);
        sound.gainStep = (gain - sound.gain) / static_cast<float>(steps);
        sound.gainStepsLeft = steps;
        return;
    }
    // An equal gain can be skipped only when no fade is pending; otherwise the fade would go on
    // and move the gain away again.
    if (sound.gain == gain && sound.gainStepsLeft == 0) return;
    sound.gain = gain;
    sound.gainStepsLeft = 0;
    for (AudioVoice* voice : Audio_Voices()) {
        // Stopping voices are left out, so that a new sound gain does not disturb their soft stop.
        if (voice->soundId == id && voice->active && !voice->IsStopping()) SetSourceGain(*voice, gain);
    }
}

void SetVoiceGain(AudioVoice& voice, float gain, int32_t timeMs) {
    if (timeMs != 0) {
        const int32_t steps = Audio_FadeSteps(timeMs);
        voice.gainStep = (gain - voice.gain) / static_cast<float>(steps);
        voice.gainStepsLeft = steps;
        return;
    }
    voice.gain = gain;
    voice.gainStepsLeft = 0;
    // A voice whose sound record is gone counts as having sound gain 1.
    const AudioSound* sound = Audio_FindSound(voice.soundId);
    SetSourceGain(voice, sound != nullptr ? sound->gain : 1.0f);
}

// Finds (once) the length of a sound from its OpenAL buffer.
float BufferLength(AudioSound& sound) {
    // A negative length means not known yet; once found it is kept in the record and never
    // measured again.
    if (sound.length >= 0.0f) return sound.length;
    if (sound.IsStreamed()) {
        OggAudio_SoundInfo(sound);
        return sound.length;
    }
    const uint32_t buffer = sound.Buffer();
    if (buffer == kAudioNoBuffer) return sound.length;
    // Clears an older error, so that the check after the four queries reports on them alone.
    OpenAl().alGetError();
    ALint size = 0, bits = 0, channels = 0, frequency = 0;
    OpenAl().alGetBufferi(buffer, AL_SIZE, &size);
    OpenAl().alGetBufferi(buffer, AL_BITS, &bits);
    OpenAl().alGetBufferi(buffer, AL_CHANNELS, &channels);
    OpenAl().alGetBufferi(buffer, AL_FREQUENCY, &frequency);
    // The failure is not stored, so the next call measures again. The tests also keep the
    // divisions below from dividing by zero, bits / 8 included.
    if (OpenAl().alGetError() != AL_NO_ERROR || channels <= 0 || bits < 8 || frequency <= 0) return -1.0f;
    // AL_SIZE is in bytes: 176400 bytes of 16-bit stereo are 176400 / 2 / 2 = 44100 samples per
    // channel, one second at 44100 Hz.
    const int32_t samples = size / channels / (bits / 8);
    sound.length = static_cast<float>(samples) / static_cast<float>(frequency);
    return sound.length;
}

// The sound an identifier names, or the sound of the voice it names.
AudioSound* SoundOf(int32_t id) {
    if (id < kAudioFirstVoiceId) return Audio_FindSound(id);
    const AudioVoice* voice = Audio_FindVoice(id);
    return voice != nullptr ? Audio_FindSound(voice->soundId) : nullptr;
}

// A streamed voice's position from the buffers its channel has played and the
// source's offset into the current one. A looping voice wraps only when its
// length is known.
float StreamedTrackPosition(const AudioVoice& voice) {
    if (voice.stopped) return 0.0f;
    // Not checked for null here: the caller, Audio_GetTrackPos, has already made sure the sound
    // exists.
    AudioSound* sound = Audio_FindSound(voice.soundId);
    if (sound->sampleRate <= 0) OggAudio_SoundInfo(*sound);
    ALint sampleOffset = 0;
    OpenAl().alGetSourcei(Audio_VoiceSource(voice), AL_SAMPLE_OFFSET, &sampleOffset);
    int32_t buffersPlayed = 0;
    float startSeconds = 0.0f;
    if (!OggAudio_ChannelPosition(voice.sourceIndex, buffersPlayed, startSeconds) || sound->sampleRate <= 0) {
        return 0.0f;
    }
    // A frame is one 16-bit sample per channel, so stereo takes 4 bytes. A channel count of 0 is
    // treated as mono.
    const double framesPerBuffer = kOggBufferBytes / (std::max(sound->channels, 1) * 2);
    // With 1000 frames per buffer, 3 buffers played, an offset of 500 and a rate of 1000 Hz this
    // gives 3.5 seconds, plus the second the stream started from.
    const double position =
        (framesPerBuffer * buffersPlayed + sampleOffset) / sound->sampleRate + static_cast<double>(startSeconds);
    // At position 25 of a sound 10 seconds long, a looping voice answers 5 and another one 10.
    if (sound->length > 0.0f && position > sound->length) {
        return voice.loop ? static_cast<float>(std::fmod(position, static_cast<double>(sound->length))) : sound->length;
    }
    return static_cast<float>(position);
}

}  // namespace

// Turns a fade time into room frames: at speed 30 a frame is 1000 / 30 = 33 ms, so 500 ms make 15
// steps. A speed of 0 or less counts as one frame per second, and a speed above 1000 is held at 1
// ms per frame. The result is at least 1, which callers rely on when they divide by it.
int32_t Audio_FadeSteps(int32_t timeMs) {
    const int32_t speed = Audio_RoomSpeed();
    const int32_t msPerFrame = std::max(speed > 0 ? 1000 / speed : 1000, 1);
    return std::max(timeMs / msPerFrame, 1);
}

void Audio_SetGain(int32_t id, float gain, int32_t timeMs) {
    if (Audio_Refuses()) return;
    if (id < kAudioFirstVoiceId) {
        if (AudioSound* sound = Audio_FindSound(id)) SetSoundGain(id, *sound, gain, timeMs);
    } else if (AudioVoice* voice = LiveVoice(id)) {
        SetVoiceGain(*voice, gain, timeMs);
    }
}

float Audio_GetGain(int32_t id) {
    if (Audio_Refuses()) return 0.0f;
    if (id < kAudioFirstVoiceId) {
        const AudioSound* sound = Audio_FindSound(id);
        return sound != nullptr ? sound->gain : 0.0f;
    }
    const AudioVoice* voice = LiveVoice(id);
    return voice != nullptr ? voice->gain : 0.0f;
}

void Audio_SetPitch(int32_t id, float pitch) {
    if (Audio_Refuses()) return;
    // Clamped before the branch, so the stored and the audible pitch agree for sounds and voices
    // alike.
    pitch = std::clamp(pitch, kAudioMinimumPitch, kAudioMaximumPitch);
    if (id < kAudioFirstVoiceId) {
        if (AudioSound* sound = Audio_FindSound(id)) sound->pitch = pitch;
        for (AudioVoice* voice : Audio_Voices()) {
            if (voice->soundId != id || !voice->active || voice->IsStopping()) continue;
            if (const ALuint source = Audio_VoiceSource(*voice)) {
                OpenAl().alSourcef(source, AL_PITCH, pitch * AudioEmitter_PitchOf(voice->emitter));
            }
        }
    } else if (AudioVoice* voice = LiveVoice(id)) {
        voice->pitch = pitch;
        if (const ALuint source = Audio_VoiceSource(*voice)) OpenAl().alSourcef(source, AL_PITCH, pitch);
    }
}

float Audio_GetPitch(int32_t id) {
    if (Audio_Refuses()) return 1.0f;
    if (id < kAudioFirstVoiceId) {
        const AudioSound* sound = Audio_FindSound(id);
        return sound != nullptr ? sound->pitch : 1.0f;
    }
    const AudioVoice* voice = LiveVoice(id);
    return voice != nullptr ? voice->pitch : 1.0f;
}

float Audio_SoundLength(int32_t id) {
    if (Audio_Refuses()) return -1.0f;
    // Also accepts a voice that is stopping, since the length belongs to the sound and not to its
    // playback.
    AudioSound* sound = SoundOf(id);
    return sound != nullptr ? BufferLength(*sound) : -1.0f;
}

void Audio_SetTrackPosition(int32_t id, float seconds) {
    if (Audio_Refuses()) return;
    seconds = std::max(seconds, 0.0f);
    // Must come before the sound branch, which would otherwise take a queue id for an ordinary
    // sound.
    if (id >= kAudioPlayQueueBase && id < kAudioStreamBase) {
        g_NormalConsole->Output("Error: audio_sound_set_track_position not supported on sound queues.\n");
        return;
    }
    if (id < kAudioFirstVoiceId) {
        AudioSound* sound = Audio_FindSound(id);
        // An offset at or past the end is ignored and the old one stays. So is each offset while
        // the length is unknown, as no second from 0 up is below -1.
        if (sound != nullptr && seconds < BufferLength(*sound)) sound->startOffset = seconds;
        return;
    }
    const AudioVoice* voice = Audio_FindVoice(id);
    if (voice == nullptr || !voice->active) return;
    if (voice->streamed) return OggAudio_SetPosition(voice->sourceIndex, seconds);
    const int32_t state = Audio_VoiceSourceState(*voice);
    // A source that is neither playing nor paused keeps its position.
    if (state != AL_PLAYING && state != AL_PAUSED) return;
    OpenAl().alSourcef(Audio_VoiceSource(*voice), AL_SEC_OFFSET, seconds);
    Audio_CheckError("Set track position failed");
}

namespace {

bool IsPlayQueueId(int32_t id) { return id >= kAudioPlayQueueBase && id < kAudioStreamBase; }

// The voice whose position `id` asks for: a voice by its own id, a play queue
// by the voice that carries it; none for other sounds.
const AudioVoice* TrackedVoice(int32_t id) {
    if (IsPlayQueueId(id)) {
        const AudioSound* queue = Audio_FindSound(id);
        return queue != nullptr ? queue->queueVoice : nullptr;
    }
    return Audio_FindVoice(id);
}

}  // namespace

float Audio_GetTrackPos(int32_t id) {
    if (Audio_Refuses()) return 0.0f;
    // Play queues are left out because their position is that of the voice carrying them, not a
    // stored start offset.
    if (id >= 0 && id < kAudioFirstVoiceId && !IsPlayQueueId(id)) {
        const AudioSound* sound = Audio_FindSound(id);
        return sound != nullptr ? sound->startOffset : 0.0f;
    }
    const AudioVoice* voice = TrackedVoice(id);
    // The sound lookup here is what StreamedTrackPosition depends on.
    if (voice == nullptr || !voice->active || Audio_FindSound(voice->soundId) == nullptr) return 0.0f;
    if (voice->streamed) return StreamedTrackPosition(*voice);
    ALfloat offset = 0.0f;
    OpenAl().alGetSourcef(Audio_VoiceSource(*voice), AL_SEC_OFFSET, &offset);
    return offset;
}
