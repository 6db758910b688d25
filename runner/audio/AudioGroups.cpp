#include "audio/AudioGroups.h"

#include "audio/AudioSound.h"
#include "core/Console.h"
#include "core/LittleEndian.h"
#include "world/ContainerFormat.h"

#include <memory>

namespace {

std::vector<std::unique_ptr<AudioGroup>> g_Groups;

AudioGroup* GroupAt(int32_t group) {
    if (group < 0 || group >= static_cast<int32_t>(g_Groups.size())) return nullptr;
    return g_Groups[static_cast<size_t>(group)].get();
}

uint32_t WordAt(std::span<const uint8_t> bytes, uint64_t offset) {
    return static_cast<uint32_t>(LoadLittleEndian(bytes.data() + offset, kWordBytes));
}

// The name a group entry at `entry` names, or nothing when the entry or its
// text lies outside the container.
bool EntryName(std::span<const uint8_t> container, uint32_t entry, std::string* name) {
    const uint64_t size = container.size();
    if (entry == kNoReference || entry > size || size - entry < kAudioGroupEntryBytes) return false;
    const uint32_t text = WordAt(container, uint64_t{entry} + kAudioGroupEntryWordName * kWordBytes);
    if (text == kNoReference) return true;
    if (text < kStringLengthBytes || text > size) return false;
    const uint64_t nul = uint64_t{text} + WordAt(container, text - kStringLengthBytes);
    if (nul >= size || container[nul] != 0) return false;
    name->assign(reinterpret_cast<const char*>(container.data() + text));
    return true;
}

}  // namespace

bool AudioGroup_Load(std::span<const uint8_t> body, std::span<const uint8_t> container) {
    g_NormalConsole->Output("AudioGroup_Load()\n");
    g_Groups.clear();
    const bool inside = body.data() != nullptr && container.data() != nullptr && body.data() >= container.data() &&
                        body.data() + body.size() <= container.data() + container.size();
    if (!inside || body.size() < kListCountBytes || ListBytes(WordAt(body, 0)) > body.size()) {
        g_NormalConsole->Output("AudioGroup_Load: the group list does not fit its chunk\n");
        return false;
    }
    const uint32_t count = WordAt(body, 0);
    for (uint32_t i = 0; i < count; ++i) {
        auto group = std::make_unique<AudioGroup>();
        group->id = static_cast<int32_t>(i);
        if (!EntryName(container, WordAt(body, ListBytes(i)), &group->name)) {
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
