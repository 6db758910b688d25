/*
 * Keeps one program-wide list of backgrounds, addressed by index, and fills it from a container
 * chunk. Loading drops the old list, then follows the chunk's references to entries, whose first
 * word leads to the name. Backgrounds and names sit in two parallel vectors that must grow and
 * shrink together; a null background is a hole that keeps later indices in place. The list owns
 * its backgrounds and frees their textures on delete and reset, while a page entry points into the
 * container's bytes, which must outlive it.
 */
#include "resources/Background.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/ContainerFormat.h"
#include "core/LittleEndian.h"
#include "graphics/Textures.h"

namespace {

struct BackgroundList {
    std::vector<std::unique_ptr<CBackdrop>> backgrounds;
    std::vector<std::string> names;
};

BackgroundList& List() {
    static BackgroundList list;
    return list;
}

// A word of the container, 0 past its end.
uint32_t WordAt(std::span<const uint8_t> container, uint64_t offset) {
    // The 64-bit offset keeps the sum from wrapping for 32-bit references; a word that fits only
    // in part also reads as 0.
    if (offset + kWordBytes > container.size()) return 0;
    return static_cast<uint32_t>(LoadLittleEndian(container.data() + offset, kWordBytes));
}

// Texture ids start at 0 and -1 means none; setting it back makes a second release harmless.
void ReleaseTexture(CBackdrop& background) {
    if (background.texture >= 0) Texture_Free(background.texture);
    background.texture = -1;
}

}  // namespace

bool CBackdrop::LoadFromEntry(std::span<uint8_t> container, uint32_t entry) {
    *this = CBackdrop{};
    auto word = [&](uint32_t index) { return WordAt(container, uint64_t{entry} + uint64_t{index} * kWordBytes); };
    transparent = word(kBackgroundEntryWordTransparent) != 0;
    smooth = word(kBackgroundEntryWordSmooth) != 0;
    preload = word(kBackgroundEntryWordPreload) != 0;
    const uint32_t region = word(kBackgroundEntryWordRegion);
    // An entry that would run past the container, or lies at an odd offset, is no picture.
    pageEntry = TextureRegion_AtReference(container, region);
    // Without a region the size stays 0 by 0 from the reset above, and the load still counts as
    // done.
    if (pageEntry != nullptr) {
        width = pageEntry->boundingWidth;
        height = pageEntry->boundingHeight;
    }
    return true;
}

bool Background_DeleteSlot(int32_t index) {
    CBackdrop* background = Background_Get(index);
    if (background == nullptr) return false;
    // Destroying a CBackdrop does not free its texture, so that comes first. The vectors keep
    // their length, and so the other indices.
    ReleaseTexture(*background);
    BackgroundList& list = List();
    list.backgrounds[static_cast<size_t>(index)].reset();
    list.names[static_cast<size_t>(index)].clear();
    return true;
}

// Never lengthens the list: an index outside it gives null. A filled hole keeps its empty name.
CBackdrop* Background_Ensure(int32_t index) {
    BackgroundList& list = List();
    if (index < 0 || static_cast<size_t>(index) >= list.backgrounds.size()) return nullptr;
    auto& slot = list.backgrounds[static_cast<size_t>(index)];
    if (slot == nullptr) slot = std::make_unique<CBackdrop>();
    return slot.get();
}

void Background_ResetList() {
    BackgroundList& list = List();
    for (auto& background : list.backgrounds) {
        if (background != nullptr) ReleaseTexture(*background);
    }
    list.backgrounds.clear();
    list.backgrounds.shrink_to_fit();
    list.names.clear();
    list.names.shrink_to_fit();
}

bool Background_LoadChunk(const ContainerView& view, const ContainerChunk& chunk) {
    const std::span<uint8_t> container(view.Base(), view.Size());
    const std::span<uint8_t> body = container.subspan(chunk.bodyOffset, chunk.length);
    // The old list goes before the count is checked, so a chunk with too large a count leaves an
    // empty list.
    Background_ResetList();
    const uint32_t count = WordAt(body, 0);
    // The count cannot promise more references than the body holds.
    if (uint64_t{count} * kWordBytes > (body.size() >= kWordBytes ? body.size() - kWordBytes : 0)) return true;
    BackgroundList& list = List();
    list.backgrounds.resize(count);
    list.names.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The first word is the count, hence i + 1; the reference counts from the container's
        // start, not the chunk's.
        const uint32_t entry = WordAt(body, uint64_t{i + 1} * kWordBytes);
        // A skipped entry leaves a hole, so those after it keep their index.
        if (entry == kNoReference || uint64_t{entry} + kBackgroundEntryBytes > container.size()) continue;
        auto background = std::make_unique<CBackdrop>();
        background->LoadFromEntry(container, entry);
        const uint32_t nameRef = WordAt(container, entry);
        if (nameRef != kNoReference && nameRef < container.size()) {
            const auto* text = reinterpret_cast<const char*>(container.data() + nameRef);
            // The length is bounded by the container's end, in case the name has no terminator.
            list.names[i].assign(text, strnlen(text, container.size() - nameRef));
        }
        list.backgrounds[i] = std::move(background);
    }
    return true;
}

bool Background_IsValid(int32_t index) { return Background_Get(index) != nullptr; }

CBackdrop* Background_Get(int32_t index) {
    const BackgroundList& list = List();
    if (index < 0 || static_cast<size_t>(index) >= list.backgrounds.size()) return nullptr;
    return list.backgrounds[static_cast<size_t>(index)].get();
}

const char* Background_GetName(int32_t index) {
    // The pointer leads into the list's own string and holds only until that name or the list
    // changes.
    return Background_IsValid(index) ? List().names[static_cast<size_t>(index)].c_str() : "<undefined>";
}

int32_t Background_IndexOfName(const char* name) {
    const BackgroundList& list = List();
    for (size_t i = 0; i < list.backgrounds.size(); ++i) {
        // Holes are passed over, and of equal names the lowest index wins.
        if (list.backgrounds[i] != nullptr && list.names[i] == name) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t Background_Count() { return static_cast<int32_t>(List().backgrounds.size()); }

// Holes are not reused: a list of three gives index 3 and the name "__newbackground3".
int32_t Background_CreateEmpty() {
    BackgroundList& list = List();
    const auto index = static_cast<int32_t>(list.backgrounds.size());
    list.backgrounds.push_back(std::make_unique<CBackdrop>());
    list.names.push_back("__newbackground" + std::to_string(index));
    return index;
}

void Background_Shutdown() { Background_ResetList(); }
