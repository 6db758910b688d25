/*
 * Turns the game data's sound chunks into sound records in two passes, once for the legacy list
 * and once for the audio engine's. The SOND pass (`Sound_Init` or `Audio_Load`) sizes the list and
 * puts each record at its position in the chunk. The AUDO pass (`Wave_Init` or `Audio_WAVs`) then
 * walks those records and attaches sample bytes through each one's `audioIndex`, so it has to run
 * second. Ranges are checked before the unchecked word reads of an entry, and a bad entry costs
 * only itself.
 */
#include "audio/SoundChunks.h"

#include "audio/AudioGroups.h"
#include "audio/AudioSound.h"
#include "audio/LegacySounds.h"
#include "core/Console.h"
#include "core/ContainerFormat.h"
#include "core/TaggedValue.h"

#include <bit>
#include <memory>
#include <vector>

namespace {

// True when `length` bytes from `offset` lie inside the chunk's body.
bool InsideBody(const ContainerChunk& chunk, uint64_t offset, uint64_t length) {
    // The order matters: `offset` is known not to pass the end before it is subtracted, so the
    // unsigned difference cannot wrap, and no sum is formed that could overflow. With a body of
    // 100 to 200, offset 190 takes length 10 but not 11.
    return offset >= chunk.bodyOffset && offset <= chunk.EndOffset() && length <= chunk.EndOffset() - offset;
}

// The text of a string reference: null for reference 0; `damaged` is set for
// a reference that points at no whole string.
const char* Text(const ContainerView& container, uint32_t reference, bool* damaged) {
    if (reference == kNoReference) return nullptr;
    const char* text = container.String(reference);
    // Only ever set, never cleared, so one flag can collect the result of several lookups.
    if (text == nullptr) *damaged = true;
    return text;
}

// Fills a record from the SOND entry at `entry`; null when a string of it is damaged.
AudioSound* RecordFromEntry(const ContainerView& container, uint64_t entry, const char** name) {
    // Reads without a bounds check: the caller must have checked that `kSoundEntryBytes` from
    // `entry` lie inside the chunk.
    auto word = [&](uint32_t index) { return container.WordUnchecked(entry + uint64_t{index} * kWordBytes); };
    bool damaged = false;
    *name = Text(container, word(kSoundEntryWordName), &damaged);
    const char* fileName = Text(container, word(kSoundEntryWordFileName), &damaged);
    if (damaged) return nullptr;
    // Allocated only after the strings have passed, so the early return has nothing to free. The
    // caller owns the record.
    auto* sound = new AudioSound();
    if (fileName != nullptr) sound->fileName = fileName;
    // The word holds the float's bit pattern, so it is reinterpreted, not converted: 0x3F800000
    // gives 1.0, where a numeric cast would give 1065353216.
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
    // The size word itself must fit before it is read.
    if (!InsideBody(chunk, offset, kAudioEntrySizeBytes)) return false;
    const uint32_t size = file.WordUnchecked(offset);
    // Widened to 64 bits so that an offset near the 32-bit limit cannot wrap round to a small one
    // and pass. On failure `*entry` is left as it was.
    if (!InsideBody(chunk, uint64_t{offset} + kAudioEntrySizeBytes, size)) return false;
    *entry = {file.At(uint64_t{offset} + kAudioEntrySizeBytes, size), size};
    return true;
}

// Every entry of an AUDO list; an entry outside the chunk stays empty, with a line.
std::vector<AudioEntry> ReadEntries(const ContainerView& file, const ContainerChunk& chunk, const ContainerList& list,
                                    const char* reader) {
    // Sized in full at the start, so positions match the `audioIndex` values even when some
    // entries stay empty.
    std::vector<AudioEntry> entries(list.count);
    for (uint32_t i = 0; i < list.count; ++i) {
        const uint32_t offset = file.WordUnchecked(list.ReferenceOffset(i));
        // Offset 0 marks an entry without data: it stays empty and no line is printed.
        if (offset != 0 && !EntryAt(file, chunk, offset, &entries[i])) {
            g_NormalConsole->Output("%s: sound data %u lies outside its chunk\n", reader, i);
        }
    }
    return entries;
}

// A legacy sound from the SOND entry at `entry`; null when a text of it is damaged.
std::unique_ptr<CSound> LegacySoundFromEntry(const ContainerView& container, uint64_t entry, const char** name) {
    auto word = [&](uint32_t index) { return container.WordUnchecked(entry + uint64_t{index} * kWordBytes); };
    bool damaged = false;
    *name = Text(container, word(kSoundEntryWordName), &damaged);
    const char* extension = Text(container, word(kSoundEntryWordExtension), &damaged);
    const char* fileName = Text(container, word(kSoundEntryWordFileName), &damaged);
    if (damaged) return nullptr;
    auto sound = std::make_unique<CSound>();
    // Kept as the raw word, where `RecordFromEntry` splits it into separate flags.
    sound->kind = static_cast<int32_t>(word(kSoundEntryWordKind));
    // An absent text becomes an empty string here, so only damaged references make the sound fail.
    sound->extension = VM_CopyString(extension != nullptr ? extension : "");
    sound->fileName = VM_CopyString(fileName != nullptr ? fileName : "");
    sound->effects = static_cast<int32_t>(word(kSoundEntryWordEffects));
    sound->volume = std::bit_cast<float>(word(kSoundEntryWordVolume));
    sound->pan = std::bit_cast<float>(word(kSoundEntryWordPan));
    // The legacy record keeps no group number: any nonzero group word becomes 1.
    sound->preload = word(kSoundEntryWordGroup) != 0 ? 1 : 0;
    sound->audioIndex = static_cast<int32_t>(word(kSoundEntryWordAudioIndex));
    return sound;
}

}  // namespace

bool Sound_Init(const ContainerView& container, const ContainerChunk& chunk) {
    g_NormalConsole->Output("Sound_Init()\n");
    ContainerList list;
    if (!container.List(chunk.bodyOffset, chunk.EndOffset(), &list)) {
        g_NormalConsole->Output("Sound_Init: the sound list does not fit its chunk\n");
        LegacySound_ResetContainerSounds(0);
        return false;
    }
    // The count includes empty and damaged entries. Skipping one below leaves its slot unfilled
    // and does not shift the later sounds' indices.
    LegacySound_ResetContainerSounds(static_cast<int32_t>(list.count));
    for (uint32_t i = 0; i < list.count; ++i) {
        const uint32_t entry = container.WordUnchecked(list.ReferenceOffset(i));
        if (entry == kNoReference) continue;
        if (!InsideBody(chunk, entry, kSoundEntryBytes)) {
            g_NormalConsole->Output("Sound_Init: sound %u lies outside its chunk\n", i);
            continue;
        }
        const char* name = nullptr;
        std::unique_ptr<CSound> sound = LegacySoundFromEntry(container, entry, &name);
        if (sound == nullptr) {
            g_NormalConsole->Output("Sound_Init: sound %u names a text outside the game data\n", i);
            continue;
        }
        LegacySound_SetContainerSound(static_cast<int32_t>(i), std::move(sound), name);
    }
    // Still true when single entries were skipped; false is only for a list that cannot be read.
    return true;
}

bool Wave_Init(const ContainerView& container, const ContainerChunk& chunk) {
    g_NormalConsole->Output("Wave_Init()\n");
    ContainerList list;
    if (!container.List(chunk.bodyOffset, chunk.EndOffset(), &list)) {
        g_NormalConsole->Output("Wave_Init: the sound data list does not fit its chunk\n");
        return false;
    }
    const std::vector<AudioEntry> entries = ReadEntries(container, chunk, list, "Wave_Init");
    for (int32_t i = 0; i < LegacySound_Count(); ++i) {
        CSound* sound = LegacySound_Get(i);
        if (sound == nullptr) continue;
        // The sign is tested before the cast to unsigned. With a count of 3, index 2 binds
        // `entries[2]`, while 3 and -1 get the empty entry: null bytes and size 0.
        const bool inList = sound->audioIndex >= 0 && static_cast<uint32_t>(sound->audioIndex) < list.count;
        const AudioEntry entry = inList ? entries[static_cast<size_t>(sound->audioIndex)] : AudioEntry{};
        // Only the pointer is stored, so the bytes behind it must outlive the sound.
        sound->audioEntry = entry.bytes;
        sound->audioSize = entry.size;
    }
    return true;
}

bool Audio_Load(const ContainerView& container, const ContainerChunk& chunk) {
    g_NormalConsole->Output("Audio_Load()\n");
    ContainerList list;
    if (!container.List(chunk.bodyOffset, chunk.EndOffset(), &list)) {
        g_NormalConsole->Output("Audio_Load: the sound list does not fit its chunk\n");
        // The list is reset on this path too, so a failed read does not skip the reset.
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
        // A raw pointer, passed on to `Audio_SetContainerSound` below and not freed here.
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
    const std::vector<AudioEntry> entries = ReadEntries(file, chunk, list, "Audio_WAVs");
    for (AudioSound* sound : Audio_ContainerSounds()) {
        if (sound == nullptr) continue;
        // Without audio groups every record is moved to group 0, and the change stays in the
        // record. A call for group 0 then binds them all, and a call for another group binds none.
        if (AudioGroup_Count() == 0) sound->group = 0;
        // Sounds of other groups keep the data they have, so each group's file can be bound by its
        // own call.
        if (sound->group != group) continue;
        const bool inList = sound->audioIndex >= 0 && static_cast<uint32_t>(sound->audioIndex) < list.count;
        // The index counts within this file's list, so the same `audioIndex` in two groups means
        // different data. One outside the list clears the sound's data.
        const AudioEntry entry = inList ? entries[static_cast<size_t>(sound->audioIndex)] : AudioEntry{};
        sound->data = entry.bytes;
        sound->dataSize = entry.size;
    }
    return true;
}

bool SoundData_LoadChunk(const ContainerView& container, const ContainerChunk& chunk) {
    return Audio_WAVs(container, chunk, kContainerAudioGroup);
}
