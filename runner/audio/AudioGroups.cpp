#include "audio/AudioGroups.h"

#include "audio/AudioSound.h"
#include "core/Console.h"
#include "core/ContainerFormat.h"

#include <memory>

namespace {

std::vector<std::unique_ptr<AudioGroup>> g_Groups;

AudioGroup* GroupAt(int32_t group) {
    if (group < 0 || group >= static_cast<int32_t>(g_Groups.size())) return nullptr;
    return g_Groups[static_cast<size_t>(group)].get();
}

// The name of the group entry at `entry`: false when the entry or its text
// lies outside the container (a reference 0 is no name).
bool EntryName(const ContainerView& container, uint32_t entry, std::string* name) {
    uint32_t text = 0;
    if (container.Record(entry, kAudioGroupEntryBytes) == nullptr ||
        !container.Word(uint64_t{entry} + kAudioGroupEntryWordName * kWordBytes, &text)) {
        return false;
    }
    if (text == kNoReference) return true;
    const char* characters = container.String(text);
    if (characters == nullptr) return false;
    name->assign(characters);
    return true;
}

}  // namespace

bool AudioGroup_Load(const ContainerView& container, const ContainerChunk& chunk) {
    g_NormalConsole->Output("AudioGroup_Load()\n");
    g_Groups.clear();
    ContainerList list;
    if (!container.List(chunk.bodyOffset, chunk.EndOffset(), &list)) {
        g_NormalConsole->Output("AudioGroup_Load: the group list does not fit its chunk\n");
        return false;
    }
    for (uint32_t i = 0; i < list.count; ++i) {
        auto group = std::make_unique<AudioGroup>();
        group->id = static_cast<int32_t>(i);
        if (!EntryName(container, container.WordUnchecked(list.ReferenceOffset(i)), &group->name)) {
            g_NormalConsole->Output("AudioGroup_Load: audio group %u lies outside the game data\n", i);
        }
        g_Groups.push_back(std::move(group));
    }
    return true;
}

int32_t AudioGroup_Count() { return static_cast<int32_t>(g_Groups.size()); }

bool AudioGroup_IsLoaded(int32_t group) {
    if (group == 0) return true;
    const AudioGroup* record = GroupAt(group);
    return record != nullptr && record->state == AudioGroupState::Loaded;
}

const char* AudioGroup_Name(int32_t group) {
    const AudioGroup* record = GroupAt(group);
    return record != nullptr ? record->name.c_str() : "<undefined>";
}

void AudioGroup_BuildSoundLists() {
    if (g_Groups.empty()) return;
    for (auto& group : g_Groups) {
        group->soundCount = 0;
        group->sounds.clear();
    }
    for (AudioSound* sound : Audio_ContainerSounds()) {
        if (AudioGroup* group = sound != nullptr ? GroupAt(sound->group) : nullptr) {
            ++group->soundCount;
            group->sounds.push_back(sound);
        }
    }
}

void AudioGroup_FreeTable() {
    g_Groups.clear();
    g_Groups.shrink_to_fit();
}
