#include "world/CollisionBoxes.h"

#include "resources/Sprite.h"
#include "world/Collision.h"
#include "world/PendingLists.h"

bool g_CollisionBoxesKept = false;

namespace {

// The instances whose boxes changed since the copies were brought up to date.
PendingList g_Changed(kListedBoxChange);
// Raised whenever the notes are dropped: every copy made before is out of date.
uint64_t g_Generation = 1;

// A box the copy may keep: up to date, and not one the skeleton code gives anew
// at every test.
bool KeepsItsBox(const CLiveInstance* instance) {
    if (instance->bbox_dirty != 0 || instance->skeleton != nullptr) return false;
    const CSprite* sprite = Instance_CollisionSprite(instance);
    return sprite == nullptr || sprite->kind != kSpriteKindSkeleton;
}

void Take(ChainBox& entry, const CLiveInstance* instance) {
    entry.known = KeepsItsBox(instance) ? 1 : 0;
    entry.left = instance->bbox_left;
    entry.top = instance->bbox_top;
    entry.right = instance->bbox_right;
    entry.bottom = instance->bbox_bottom;
}

void Remake(InstanceChain& chain) {
    chain.boxes.clear();
    chain.boxes.reserve(static_cast<size_t>(chain.count));
    chain.ForEach([&chain](CLiveInstance* instance) {
        instance->box_slot = static_cast<uint32_t>(chain.boxes.size());
        ChainBox entry{0, 0, 0, 0, instance, 0};
        Take(entry, instance);
        chain.boxes.push_back(entry);
    });
    chain.boxesVersion = chain.version;
    chain.boxesGeneration = g_Generation;
}

void DropNotes() {
    g_Changed.Reset();
    ++g_Generation;
    g_CollisionBoxesKept = false;
}

}  // namespace

void CollisionBoxes_Note(CLiveInstance* instance) {
    if ((instance->listed & kListedBoxChange) == 0) g_Changed.Add(instance);
}

void CollisionBoxes_Forget(CLiveInstance* instance) {
    if ((instance->listed & kListedBoxChange) != 0) DropNotes();
}

bool CollisionBoxes_Prepare(InstanceChain& chain) {
    if (g_ProfilingNow) return false;
    const bool current = chain.boxesVersion == chain.version && chain.boxesGeneration == g_Generation &&
                         chain.boxes.size() == static_cast<size_t>(chain.count);
    // Many notes cost more to apply one by one than the copy costs to make.
    if (!current || static_cast<size_t>(g_Changed.Count()) * 2 > chain.boxes.size()) {
        g_Changed.Reset();
        Remake(chain);
    } else {
        g_Changed.Drain([&chain](CLiveInstance* instance) {
            const uint32_t slot = instance->box_slot;
            if (slot < chain.boxes.size() && chain.boxes[slot].instance == instance) chain.boxes[slot].known = 0;
        });
    }
    g_CollisionBoxesKept = true;
    return true;
}

void CollisionBoxes_Refresh(ChainBox& entry) { Take(entry, entry.instance); }
