#include "audio/SoundPreparation.h"

#include "audio/AudioEngine.h"
#include "audio/AudioGroups.h"
#include "audio/AudioSound.h"
#include "audio/OggDecode.h"
#include "audio/SoundDecodeAhead.h"
#include "audio/OpenAlLibrary.h"
#include "audio/AlutLibrary.h"

#include <memory>

namespace {

// A buffer from a file image in memory, kept only when neither ALUT nor OpenAL
// reports an error.
uint32_t BufferFromImage(const AudioSound& sound) {
    OpenAl().alGetError();
    Alut().alutGetError();
    const ALuint buffer = Alut().alutCreateBufferFromFileImage(sound.data, static_cast<ALsizei>(sound.dataSize));
    const ALenum alutError = Alut().alutGetError();
    const ALenum alError = OpenAl().alGetError();
    if (alutError != ALUT_ERROR_NO_ERROR || alError != AL_NO_ERROR) {
        if (buffer != AL_NONE && OpenAl().alIsBuffer(buffer)) OpenAl().alDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

// At start-up a sound decoded once is opened (its refusal logged) and decoded
// ahead of its first use; an audio group's loader decodes its sounds at once.
enum class DecodeWhen : uint8_t { Now, AheadOfUse };

void DecodeAheadOfUse(AudioSound& sound) {
    auto stream = std::make_unique<OggWholeStream>();
    if (OggDecode_Open(sound, *stream)) {
        stream->Close();  // the worker opens it again: one decoder held at a time, not one per sound
        SoundDecodeAhead_Add(sound, std::move(stream));
    } else {
        sound.alBuffer = 0;
    }
}

void PrepareSound(AudioSound& sound, int32_t group, DecodeWhen when) {
    if (Audio_IsOff() || sound.data == nullptr) return;
    if (AudioGroup_Count() == 0) {
        sound.group = 0;
    } else if (sound.group != group) {
        return;
    }
    if (sound.streamFromFile) {
        sound.resolvedPath.reset();
        return;
    }
    if (sound.decodeOnLoad) {
        sound.compressedData = sound.data;
        sound.compressedSize = sound.dataSize;
        if (when == DecodeWhen::Now) {
            sound.alBuffer = DecompressOgg(sound);
        } else {
            DecodeAheadOfUse(sound);
        }
    } else if (sound.streamFromMemory) {
        sound.compressedData = sound.data;
        sound.compressedSize = sound.dataSize;
    } else {
        sound.alBuffer = BufferFromImage(sound);
    }
}

}  // namespace

bool Audio_PrepareSounds() {
    if (Audio_Refuses()) return true;
    AudioGroup_BuildSoundLists();
    for (AudioSound* sound : Audio_ContainerSounds()) {
        if (sound != nullptr) PrepareSound(*sound, 0, DecodeWhen::AheadOfUse);
    }
    SoundDecodeAhead_Start();
    return true;
}

void Audio_PrepareSound(AudioSound& sound, int32_t group) { PrepareSound(sound, group, DecodeWhen::Now); }
