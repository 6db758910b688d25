#include "audio/SoundChunks.h"

#include "audio/AudioGroups.h"
#include "audio/AudioSound.h"
#include "core/Console.h"
#include "core/LittleEndian.h"
#include "world/ContainerFormat.h"

#include <bit>
#include <optional>
#include <vector>

namespace {

// Bytes of a file checked before each read: `span` is the whole file (the
// container), offsets count from its start.
class CheckedBytes {
public:
    explicit CheckedBytes(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    bool Contains(uint64_t offset, uint64_t length) const {
        return offset <= m_bytes.size() && length <= m_bytes.size() - offset;
    }
    uint32_t Word(uint64_t offset) const {
        return static_cast<uint32_t>(LoadLittleEndian(m_bytes.data() + offset, kWordBytes));
    }
    // The text a string reference points at: its length word and its NUL must
    // lie inside. Null for reference 0; `damaged` is set for a reference that
    // points elsewhere.
    const char* String(uint32_t reference, bool* damaged) const {
        if (reference == kNoReference) return nullptr;
        if (reference >= kStringLengthBytes && Contains(reference - kStringLengthBytes, kStringLengthBytes)) {
            const uint64_t nul = uint64_t{reference} + Word(reference - kStringLengthBytes);
            if (Contains(nul, 1) && m_bytes[nul] == 0) return reinterpret_cast<const char*>(m_bytes.data() + reference);
        }
        *damaged = true;
        return nullptr;
    }
    const uint8_t* At(uint64_t offset) const { return m_bytes.data() + offset; }

private:
    std::span<const uint8_t> m_bytes;
};

// Where `body` starts inside `file`, or nothing when it does not lie inside.
std::optional<uint64_t> BodyOffset(std::span<const uint8_t> body, std::span<const uint8_t> file) {
    if (body.data() == nullptr || file.data() == nullptr || body.data() < file.data()) return std::nullopt;
    const uint64_t offset = static_cast<uint64_t>(body.data() - file.data());
    if (offset > file.size() || body.size() > file.size() - offset) return std::nullopt;
    return offset;
}

// The list's count when {count, references} fits the body.
std::optional<uint32_t> ListCount(std::span<const uint8_t> body) {
    if (body.size() < kListCountBytes) return std::nullopt;
    const uint32_t count = static_cast<uint32_t>(LoadLittleEndian(body.data(), kWordBytes));
    if (ListBytes(count) > body.size()) return std::nullopt;
    return count;
}

uint32_t ListReference(std::span<const uint8_t> body, uint32_t index) {
    return static_cast<uint32_t>(LoadLittleEndian(body.data() + ListBytes(index), kWordBytes));
}

// Fills a record from the SOND entry at `entry`; null when a string of it is damaged.
AudioSound* RecordFromEntry(const CheckedBytes& file, uint64_t entry, const char** name) {
    auto word = [&](uint32_t index) { return file.Word(entry + uint64_t{index} * kWordBytes); };
    bool damaged = false;
    *name = file.String(word(kSoundEntryWordName), &damaged);
    const char* fileName = file.String(word(kSoundEntryWordFileName), &damaged);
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

// An AUDO entry's bytes: its count word and bytes must lie inside the chunk body.
struct AudioEntry {
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
};

std::optional<AudioEntry> EntryAt(const CheckedBytes& base, uint64_t bodyStart, uint64_t bodyEnd, uint32_t offset) {
    if (offset < bodyStart || offset > bodyEnd || bodyEnd - offset < kAudioEntrySizeBytes) return std::nullopt;
    const uint32_t size = base.Word(offset);
    if (uint64_t{size} > bodyEnd - offset - kAudioEntrySizeBytes) return std::nullopt;
    return AudioEntry{base.At(uint64_t{offset} + kAudioEntrySizeBytes), size};
}

}  // namespace

bool Audio_Load(std::span<const uint8_t> body, std::span<const uint8_t> container) {
    g_NormalConsole->Output("Audio_Load()\n");
    const std::optional<uint64_t> bodyStart = BodyOffset(body, container);
    const std::optional<uint32_t> count = bodyStart ? ListCount(body) : std::nullopt;
    if (!count) {
        g_NormalConsole->Output("Audio_Load: the sound list does not fit its chunk\n");
        Audio_ResetContainerSounds(0);
        return false;
    }
    Audio_ResetContainerSounds(*count);
    const CheckedBytes file(container);
    const uint64_t bodyEnd = *bodyStart + body.size();
    for (uint32_t i = 0; i < *count; ++i) {
        const uint32_t entry = ListReference(body, i);
        if (entry == kNoReference) continue;
        if (entry < *bodyStart || entry > bodyEnd || bodyEnd - entry < kSoundEntryBytes) {
            g_NormalConsole->Output("Audio_Load: sound %u lies outside its chunk\n", i);
            continue;
        }
        const char* name = nullptr;
        AudioSound* sound = RecordFromEntry(file, entry, &name);
        if (sound == nullptr) {
            g_NormalConsole->Output("Audio_Load: sound %u names a text outside the game data\n", i);
            continue;
        }
        Audio_SetContainerSound(i, sound, name);
    }
    return true;
}

bool Audio_WAVs(std::span<const uint8_t> body, std::span<const uint8_t> base, int32_t group) {
    g_NormalConsole->Output("Audio_WAVs()\n");
    const std::optional<uint64_t> bodyStart = BodyOffset(body, base);
    const std::optional<uint32_t> count = bodyStart ? ListCount(body) : std::nullopt;
    if (!count) {
        g_NormalConsole->Output("Audio_WAVs: the sound data list does not fit its chunk\n");
        return false;
    }
    const CheckedBytes file(base);
    const uint64_t bodyEnd = *bodyStart + body.size();
    std::vector<AudioEntry> entries(*count);
    for (uint32_t i = 0; i < *count; ++i) {
        const uint32_t offset = ListReference(body, i);
        if (offset == 0) continue;
        const std::optional<AudioEntry> entry = EntryAt(file, *bodyStart, bodyEnd, offset);
        if (!entry) {
            g_NormalConsole->Output("Audio_WAVs: sound data %u lies outside its chunk\n", i);
            continue;
        }
        entries[i] = *entry;
    }
    for (AudioSound* sound : Audio_ContainerSounds()) {
        if (sound == nullptr) continue;
        if (AudioGroup_Count() == 0) sound->group = 0;
        if (sound->group != group) continue;
        const bool inList = sound->audioIndex >= 0 && static_cast<uint32_t>(sound->audioIndex) < *count;
        const AudioEntry entry = inList ? entries[static_cast<size_t>(sound->audioIndex)] : AudioEntry{};
        sound->data = entry.bytes;
        sound->dataSize = entry.size;
    }
    return true;
}
