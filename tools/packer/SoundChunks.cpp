/*
 * Writes sound entries, audio data and group names as three separate lists. A sound entry carries
 * no audio itself, just the numbers audioIndex and group, which go out as given, unchecked against
 * the other two lists.
 */
#include "packer/SoundChunks.h"

#include "core/ContainerFormat.h"
#include "packer/ChunkLists.h"

namespace packer {

namespace {

void WriteSoundEntry(ChunkOut& out, const SoundRecord& sound) {
    out.OptionalStringRef(sound.name);       // kSoundEntryWordName
    out.U32(sound.kind);                     // kSoundEntryWordKind
    out.OptionalStringRef(sound.extension);  // kSoundEntryWordExtension
    out.OptionalStringRef(sound.fileName);   // kSoundEntryWordFileName
    out.U32(sound.effects);                  // kSoundEntryWordEffects
    out.F32(sound.volume);                   // kSoundEntryWordVolume
    out.F32(sound.pan);                      // kSoundEntryWordPan
    out.I32(sound.group);                    // kSoundEntryWordGroup
    out.I32(sound.audioIndex);               // kSoundEntryWordAudioIndex
}

}  // namespace

void WriteSoundChunk(ChunkOut& out, const std::vector<std::optional<SoundRecord>>& sounds) {
    WriteResourceList(out, sounds, [&](const SoundRecord& sound) { WriteSoundEntry(out, sound); });
}

void WriteAudioDataChunk(ChunkOut& out, const std::vector<std::optional<std::vector<uint8_t>>>& data) {
    WriteResourceList(out, data, [&](const std::vector<uint8_t>& bytes) {
        out.U32(static_cast<uint32_t>(bytes.size()));
        out.Bytes(bytes);
        // The size written above counts the data without this padding, which brings the next entry
        // to its boundary.
        out.AlignTo(kAudioEntryAlignment);
    });
}

void WriteAudioGroupChunk(ChunkOut& out, const std::vector<OptionalText>& groups) {
    // An absent name is handled inside the entry, so a group without one still counts in the list.
    WriteRefList(out, groups.size(), [&](size_t i) { out.OptionalStringRef(groups[i]); });  // kAudioGroupEntryWordName
}

}  // namespace packer
