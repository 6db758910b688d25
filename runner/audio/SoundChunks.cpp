#include "audio/SoundChunks.h"

#include "audio/AudioGroups.h"
#include "audio/AudioSound.h"
#include "core/Console.h"
#include "core/ContainerFormat.h"

#include <bit>
#include <vector>

namespace {

// True when `length` bytes from `offset` lie inside the chunk's body.
bool InsideBody(const ContainerChunk& chunk, uint64_t offset, uint64_t length) {
    return offset >= chunk.bodyOffset && offset <= chunk.EndOffset() && length <= chunk.EndOffset() - offset;
}

// The text of a string reference: null for reference 0; `damaged` is set for
// a reference that points at no whole string.
const char* Text(const ContainerView& container, uint32_t reference, bool* damaged) {
    if (reference == kNoReference) return nullptr;
    const char* text = container.String(reference);
    if (text == nullptr) *damaged = true;
    return text;
}

// Fills a record from the SOND entry at `entry`; null when a string of it is damaged.
AudioSound* RecordFromEntry(const ContainerView& container, uint64_t entry, const char** name) {
    auto word = [&](uint32_t index) { return container.WordUnchecked(entry + uint64_t{index} * kWordBytes); };
    bool damaged = false;
    *name = Text(container, word(kSoundEntryWordName), &damaged);
    const char* fileName = Text(container, word(kSoundEntryWordFileName), &damaged);
    if (damaged) return nullptr;
    auto* sound = new AudioSound();
    if (fileName != nullptr) sound->fileName = fileName;
    sound->gain = std::bit_cast<float>(word(kSoundEntryWordVolume));
    sound->group = static_cast<int32_t>(word(kSoundEntryWordGroup));
    sound->audioIndex = static_cast<int32_t>(word(kSoundEntryWordAudioIndex));
    const SoundKindFlags flags = SoundKind_Flags(word(kSoundEntryWordKind));
    sound->streamFromFile = flags.streamFromFile;
    sound->streamFromMemory = flags.streamFromMemory;
    sound->decodeOnLoad = flags.decodeOnLoad;
    sound->sourceBuffer = 0;
    return sound;
}

// An AUDO entry's bytes: its count word and its bytes lie inside the chunk body.
struct AudioEntry {
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
};

bool EntryAt(const ContainerView& file, const ContainerChunk& chunk, uint32_t offset, AudioEntry* entry) {
    if (!InsideBody(chunk, offset, kAudioEntrySizeBytes)) return false;
    const uint32_t size = file.WordUnchecked(offset);
    if (!InsideBody(chunk, uint64_t{offset} + kAudioEntrySizeBytes, size)) return false;
    *entry = {file.At(uint64_t{offset} + kAudioEntrySizeBytes, size), size};
    return true;
}

}  // namespace

bool Audio_Load(const ContainerView& container, const ContainerChunk& chunk) {
    g_NormalConsole->Output("Audio_Load()\n");
    ContainerList list;
    if (!container.List(chunk.bodyOffset, chunk.EndOffset(), &list)) {
        g_NormalConsole->Output("Audio_Load: the sound list does not fit its chunk\n");
        Audio_ResetContainerSounds(0);
        return false;
    }
    Audio_ResetContainerSounds(list.count);
    for (uint32_t i = 0; i < list.count; ++i) {
        const uint32_t entry = container.WordUnchecked(list.ReferenceOffset(i));
        if (entry == kNoReference) continue;
        if (!InsideBody(chunk, entry, kSoundEntryBytes)) {
            g_NormalConsole->Output("Audio_Load: sound %u lies outside its chunk\n", i);
            continue;
        }
        const char* name = nullptr;
        AudioSound* sound = RecordFromEntry(container, entry, &name);
        if (sound == nullptr) {
            g_NormalConsole->Output("Audio_Load: sound %u names a text outside the game data\n", i);
            continue;
        }
        Audio_SetContainerSound(i, sound, name);
    }
    return true;
}

bool Audio_WAVs(const ContainerView& file, const ContainerChunk& chunk, int32_t group) {
    g_NormalConsole->Output("Audio_WAVs()\n");
    ContainerList list;
    if (!file.List(chunk.bodyOffset, chunk.EndOffset(), &list)) {
        g_NormalConsole->Output("Audio_WAVs: the sound data list does not fit its chunk\n");
        return false;
    }
    std::vector<AudioEntry> entries(list.count);
    for (uint32_t i = 0; i < list.count; ++i) {
        const uint32_t offset = file.WordUnchecked(list.ReferenceOffset(i));
        if (offset != 0 && !EntryAt(file, chunk, offset, &entries[i])) {
            g_NormalConsole->Output("Audio_WAVs: sound data %u lies outside its chunk\n", i);
        }
    }
    for (AudioSound* sound : Audio_ContainerSounds()) {
        if (sound == nullptr) continue;
        if (AudioGroup_Count() == 0) sound->group = 0;
        if (sound->group != group) continue;
        const bool inList = sound->audioIndex >= 0 && static_cast<uint32_t>(sound->audioIndex) < list.count;
        const AudioEntry entry = inList ? entries[static_cast<size_t>(sound->audioIndex)] : AudioEntry{};
        sound->data = entry.bytes;
        sound->dataSize = entry.size;
    }
    return true;
}
