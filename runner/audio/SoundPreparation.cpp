#include "audio/SoundPreparation.h"

#include "audio/AudioEngine.h"
#include "audio/AudioGroups.h"
#include "audio/AudioSound.h"
#include "audio/OggDecode.h"
#include "audio/OpenAlLibrary.h"
#include "audio/AlutLibrary.h"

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

}  // namespace

bool Audio_PrepareSounds() {
    if (Audio_Refuses()) return true;
    AudioGroup_BuildSoundLists();
    for (AudioSound* sound : Audio_ContainerSounds()) {
        if (sound != nullptr) Audio_PrepareSound(*sound, 0);
    }
    return true;
}

void Audio_PrepareSound(AudioSound& sound, int32_t group) {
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
        sound.alBuffer = DecompressOgg(sound);
    } else if (sound.streamFromMemory) {
        sound.compressedData = sound.data;
        sound.compressedSize = sound.dataSize;
    } else {
        sound.alBuffer = BufferFromImage(sound);
    }
}
