/*
 * Owns the sound records in four lists and finds them by identifier, whose range picks the list
 * and whose offset picks the slot. Container sounds also have a parallel list of names, resized
 * and cleared along with them. Records are freed through one path that releases the OpenAL buffer
 * first, and the decode-ahead work is stopped before whole lists are freed, since it may still
 * refer to their records.
 */
#include "audio/AudioSound.h"
#include "audio/SoundDecodeAhead.h"

#include "core/ContainerFormat.h"
#include "audio/OpenAlLibrary.h"

#include <cstring>

namespace {

struct SoundLists {
    std::vector<AudioSound*> container;
    // Same length as the container list; an entry without a value is a sound stored without a
    // name.
    std::vector<std::optional<std::string>> names;
    std::vector<AudioSound*> bufferSounds;
    std::vector<AudioSound*> playQueues;
    std::vector<AudioSound*> streams;
};

SoundLists g_Lists;

AudioSound* Slot(std::vector<AudioSound*>& list, int64_t index) {
    if (index < 0 || index >= static_cast<int64_t>(list.size())) return nullptr;
    return list[static_cast<size_t>(index)];
}

void FreeRecord(AudioSound* sound) {
    if (sound == nullptr) return;
    // Asking for the buffer first takes a decode that is still pending, so the decoder is finished
    // with the record before it is deleted.
    AudioSound_DeleteBuffer(*sound);
    sound->queueVoice = nullptr;
    delete sound;
}

void FreeList(std::vector<AudioSound*>& list) {
    for (AudioSound* sound : list) FreeRecord(sound);
    list.clear();
    list.shrink_to_fit();
}

}  // namespace

SoundKindFlags SoundKind_Flags(uint32_t kind) {
    if (kind == kSoundKindUncompressed) return {false, false, false};
    // File streams set the memory flag too, so code that must tell the two apart tests
    // streamFromFile first.
    if (kind <= kSoundKindStreamedFromFileLast) return {true, true, false};
    if (kind == kSoundKindStreamedFromMemory) return {false, true, false};
    if (kind == kSoundKindDecodedOnLoad) return {false, false, true};
    return {false, false, false};  // 101 and above: uncompressed
}

AudioSound* Audio_FindSound(int32_t id) {
    if (id < 0 || id >= kAudioFirstVoiceId) return nullptr;
    // The ranges are tested from the highest base down, so each test needs only a lower bound:
    // 200003 is slot 3 of the play queues.
    if (id >= kAudioStreamBase) return Slot(g_Lists.streams, id - kAudioStreamBase);
    if (id >= kAudioPlayQueueBase) return Slot(g_Lists.playQueues, id - kAudioPlayQueueBase);
    if (id >= kAudioBufferSoundBase) return Slot(g_Lists.bufferSounds, id - kAudioBufferSoundBase);
    return Slot(g_Lists.container, id);
}

std::vector<AudioSound*>& Audio_ContainerSounds() { return g_Lists.container; }
std::vector<AudioSound*>& Audio_BufferSounds() { return g_Lists.bufferSounds; }
std::vector<AudioSound*>& Audio_PlayQueues() { return g_Lists.playQueues; }
std::vector<AudioSound*>& Audio_Streams() { return g_Lists.streams; }
void AudioSound_Free(AudioSound* sound) { FreeRecord(sound); }

// The visitor must not add to or shrink these lists, as they are being walked.
void Audio_ForEachFadingRecord(void (*visit)(AudioSound& sound)) {
    for (std::vector<AudioSound*>* list : {&g_Lists.container, &g_Lists.bufferSounds, &g_Lists.playQueues}) {
        for (AudioSound* sound : *list) {
            if (sound != nullptr) visit(*sound);
        }
    }
}

int32_t Audio_FindByName(const char* name) {
    if (name == nullptr) return -1;
    int32_t found = -1;
    for (size_t i = 0; i < g_Lists.names.size(); ++i) {
        if (g_Lists.names[i] && std::strcmp(g_Lists.names[i]->c_str(), name) == 0) found = static_cast<int32_t>(i);
    }
    return found;
}

// The pointer belongs to the name list and ends when the slot is replaced or the list is reset.
const char* Audio_SoundName(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(g_Lists.names.size())) return nullptr;
    const auto& name = g_Lists.names[static_cast<size_t>(index)];
    return name ? name->c_str() : nullptr;
}

void AudioSound_DeleteBuffer(AudioSound& sound) {
    if (sound.HasBuffer()) {
        OpenAl().alDeleteBuffers(1, &sound.alBuffer);
        OpenAl().alGetError();  // a buffer of a context that is gone is no concern here
        sound.alBuffer = kAudioNoBuffer;
    }
}

void Audio_ResetContainerSounds(uint32_t count) {
    SoundDecodeAhead_Stop();  // its records go
    FreeList(g_Lists.container);
    g_Lists.names.clear();
    g_Lists.container.assign(count, nullptr);
    g_Lists.names.assign(count, std::nullopt);
}

void Audio_SetContainerSound(uint32_t index, AudioSound* sound, const char* name) {
    // The list owns the record from the call on, so one that has no slot is freed here and the
    // caller must not use it again.
    if (index >= g_Lists.container.size()) {
        FreeRecord(sound);
        return;
    }
    FreeRecord(g_Lists.container[index]);
    g_Lists.container[index] = sound;
    g_Lists.names[index] = name != nullptr ? std::optional<std::string>(name) : std::nullopt;
}

void Audio_FreeSoundLists() {
    SoundDecodeAhead_Stop();  // its records go
    FreeList(g_Lists.container);
    FreeList(g_Lists.bufferSounds);
    FreeList(g_Lists.playQueues);
    FreeList(g_Lists.streams);
    g_Lists.names.clear();
    g_Lists.names.shrink_to_fit();
}
