// The game's table of paths and the PATH chunk.
#include "world/Path.h"

#include "code/RuntimeError.h"
#include "load/ContainerCheck.h"
#include "core/ContainerView.h"

#include <bit>
#include <cstring>
#include <algorithm>
#include <memory>

namespace {

struct PathSlot {
    std::unique_ptr<CMotionPath> path;
    std::string name;
};

std::vector<PathSlot>& Table() {
    static std::vector<PathSlot> table;
    return table;
}

uint64_t PointOffset(uint32_t entry, uint32_t point) {
    return uint64_t{entry} + kPathEntryHeadBytes + uint64_t{point} * kPathPointBytes;
}

float FloatAt(const ContainerView& container, uint64_t offset) {
    return std::bit_cast<float>(container.WordUnchecked(offset));
}

std::string NewPathName(int32_t index) { return "__newpath" + std::to_string(index); }

}  // namespace

bool CMotionPath::LoadFromChunk(const ContainerView& container, uint32_t entry) {
    uint32_t count = 0;
    if (!container.Word(uint64_t{entry} + kPathEntryWordPointCount * kWordBytes, &count) ||
        !container.Contains(PointOffset(entry, 0), uint64_t{count} * kPathPointBytes)) {
        return false;
    }
    const int32_t kind = static_cast<int32_t>(container.WordUnchecked(entry + kPathEntryWordKind * kWordBytes));
    m_kind = kind == kPathKindSmooth ? kPathKindSmooth : kPathKindStraight;
    m_closed = container.WordUnchecked(entry + kPathEntryWordClosed * kWordBytes) != 0;
    const int32_t precision =
        static_cast<int32_t>(container.WordUnchecked(entry + kPathEntryWordPrecision * kWordBytes));
    m_precision = std::clamp(precision, 0, kPathMaxPrecision);
    m_points.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = PointOffset(entry, i);
        m_points[i] = {FloatAt(container, at), FloatAt(container, at + 4), FloatAt(container, at + 8)};
    }
    Rebuild();
    return true;
}

bool Path_CheckChunk(const ChunkCheck& check) {
    ContainerList paths;
    if (!check.BodyList("path list", &paths)) return false;
    for (uint32_t i = 0; i < paths.count; ++i) {
        uint32_t entry = 0;
        if (!check.ListRecord(paths, i, kPathEntryHeadBytes, "path", &entry)) return false;
        if (entry == kNoReference) continue;
        if (!check.StringReference(check.view.WordUnchecked(entry), true, "a path")) return false;
        const uint32_t count = check.view.WordUnchecked(uint64_t{entry} + kPathEntryWordPointCount * kWordBytes);
        if (!check.view.Contains(PointOffset(entry, 0), uint64_t{count} * kPathPointBytes)) {
            return check.Fail("path %u counts %u points, more than the container holds after it.", i, count);
        }
    }
    return true;
}

void Path_Init() { Path_FreeAll(); }

bool Path_LoadChunk(const ContainerView& container, uint32_t bodyOffset) {
    Path_FreeAll();
    ContainerList list;
    if (!container.List(bodyOffset, container.Size(), &list)) return false;
    std::vector<PathSlot>& table = Table();
    table.resize(list.count);
    for (uint32_t i = 0; i < list.count; ++i) {
        const uint32_t entry = container.WordUnchecked(list.ReferenceOffset(i));
        if (entry == kNoReference) continue;
        auto path = std::make_unique<CMotionPath>();
        if (!path->LoadFromChunk(container, entry)) continue;
        const char* name = container.String(container.WordUnchecked(entry));
        table[i].name = name != nullptr ? name : "";
        table[i].path = std::move(path);
    }
    return true;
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
        if (table[i].path != nullptr && table[i].name == name) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t Path_Count() { return static_cast<int32_t>(Table().size()); }

int32_t Path_Add() {
    std::vector<PathSlot>& table = Table();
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
    if (slot.path == nullptr) slot.path = std::make_unique<CMotionPath>();
    slot.path->Assign(*Path_Get(source));
    return true;
}

void Path_FreeAll() {
    Table().clear();
    Table().shrink_to_fit();
}
