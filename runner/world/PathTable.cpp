// The game's table of paths.
#include "world/Path.h"

#include "code/RuntimeError.h"

#include <algorithm>
#include <memory>

namespace {

// The index of a slot is the path's number in game code. A null `path` marks an empty slot, which
// keeps its place so that other numbers stay valid.
struct PathSlot {
    std::unique_ptr<CMotionPath> path;
    std::string name;
};

std::vector<PathSlot>& Table() {
    static std::vector<PathSlot> table;
    return table;
}

std::string NewPathName(int32_t index) { return "__newpath" + std::to_string(index); }

}  // namespace

void Path_Init() { Path_FreeAll(); }

void Path_ResetSlots(int32_t count) {
    Path_FreeAll();
    // Without the clamp a negative count would turn into a huge size_t. The table was emptied
    // first, so every slot starts without a path.
    Table().resize(static_cast<size_t>(std::max(count, 0)));
}

void Path_Put(int32_t index, CMotionPath&& path, const char* name) {
    if (index < 0 || index >= Path_Count()) return;
    PathSlot& slot = Table()[static_cast<size_t>(index)];
    // A path already in the slot is destroyed here, so pointers to it from Path_Get end with it.
    slot.path = std::make_unique<CMotionPath>(std::move(path));
    slot.name = name != nullptr ? name : "";
}

bool Path_IsValid(int32_t index) { return Path_Get(index) != nullptr; }

CMotionPath* Path_Get(int32_t index) {
    const std::vector<PathSlot>& table = Table();
    if (index < 0 || static_cast<size_t>(index) >= table.size()) return nullptr;
    return table[static_cast<size_t>(index)].path.get();
}

std::string Path_GetName(int32_t index) {
    return Path_IsValid(index) ? Table()[static_cast<size_t>(index)].name : "<undefined>";
}

int32_t Path_IndexOfName(const char* name) {
    const std::vector<PathSlot>& table = Table();
    for (size_t i = 0; i < table.size(); ++i) {
        // With duplicate names the lowest index wins. Empty slots are passed over.
        if (table[i].path != nullptr && table[i].name == name) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t Path_Count() { return static_cast<int32_t>(Table().size()); }

int32_t Path_Add() {
    std::vector<PathSlot>& table = Table();
    // Emptied slots are not reused: with slots 0 to 2 and 1 deleted, the new path is number 3,
    // named "__newpath3".
    const auto index = static_cast<int32_t>(table.size());
    table.push_back({std::make_unique<CMotionPath>(), NewPathName(index)});
    table.back().path->SetKind(kPathKindStraight);
    return index;
}

bool Path_Delete(int32_t index) {
    if (!Path_IsValid(index)) return false;
    PathSlot& slot = Table()[static_cast<size_t>(index)];
    slot.path.reset();
    slot.name.clear();
    return true;
}

int32_t Path_Duplicate(int32_t index) {
    if (!Path_IsValid(index)) return -1;
    // Path_Add can move the slots, so both paths are looked up by index afterwards. The copy keeps
    // its generated name.
    const int32_t copy = Path_Add();
    Path_Get(copy)->Assign(*Path_Get(index));
    return copy;
}

bool Path_Assign(int32_t target, int32_t source) {
    if (target == source) {
        Code_Error_Report("ERROR: Can not assign a path to itself!", false);
        return false;
    }
    if (!Path_IsValid(source) || target < 0 || target >= Path_Count()) return false;
    PathSlot& slot = Table()[static_cast<size_t>(target)];
    // An empty target slot inside the table gets a fresh path to assign into; its name is left
    // alone.
    if (slot.path == nullptr) slot.path = std::make_unique<CMotionPath>();
    slot.path->Assign(*Path_Get(source));
    return true;
}

void Path_FreeAll() {
    Table().clear();
    Table().shrink_to_fit();
}
