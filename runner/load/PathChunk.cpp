// The paths chunk: {count, entry references}; an entry is {name, kind, closed,
// precision, point count, points of {x, y, speed}}.
#include "load/internal/PathChunk.h"

#include "world/Path.h"

#include <algorithm>
#include <bit>
#include <vector>

namespace {

// Computed in 64 bits, so a huge count or a high entry offset cannot wrap round to a small,
// valid-looking one. With `point` 0 it gives the end of the head, where both bounds tests start.
uint64_t PointOffset(uint32_t entry, uint32_t point) {
    return uint64_t{entry} + kPathEntryHeadBytes + uint64_t{point} * kPathPointBytes;
}

// Reinterprets the stored bits, with no bounds test: the caller must already have shown that the
// word lies in the container.
float FloatAt(const ContainerView& view, uint64_t offset) { return std::bit_cast<float>(view.WordUnchecked(offset)); }

int32_t EntryInt(const ContainerView& view, uint32_t entry, uint32_t word) {
    return static_cast<int32_t>(view.WordUnchecked(uint64_t{entry} + word * kWordBytes));
}

// One entry into `path`; false when its points do not fit in the container.
bool ReadPath(const ContainerView& view, uint32_t entry, CMotionPath* path) {
    // The range is tested before `path` is touched, so a false return leaves it as it was.
    uint32_t count = 0;
    if (!view.Word(uint64_t{entry} + kPathEntryWordPointCount * kWordBytes, &count) ||
        !view.Contains(PointOffset(entry, 0), uint64_t{count} * kPathPointBytes)) {
        return false;
    }
    // The shape first, while the path has no points, so that it is built once.
    path->SetKind(EntryInt(view, entry, kPathEntryWordKind));
    path->SetClosed(EntryInt(view, entry, kPathEntryWordClosed) != 0);
    path->SetPrecision(EntryInt(view, entry, kPathEntryWordPrecision));
    std::vector<PathPoint> points(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t at = PointOffset(entry, i);
        points[i] = {FloatAt(view, at), FloatAt(view, at + 4), FloatAt(view, at + 8)};
    }
    path->SetPoints(std::move(points));
    return true;
}

}  // namespace

bool Path_CheckChunk(const ChunkCheck& check) {
    ContainerList paths;
    if (!check.BodyList("path list", &paths)) return false;
    for (uint32_t i = 0; i < paths.count; ++i) {
        uint32_t entry = 0;
        if (!check.ListRecord(paths, i, kPathEntryHeadBytes, "path", &entry)) return false;
        if (entry == kNoReference) continue;
        if (!check.StringReference(check.view.WordUnchecked(entry), true, "a path")) return false;
        // The count comes from the head, which ListRecord has already been asked to cover; the
        // points after it need their own test.
        const uint32_t count = check.view.WordUnchecked(uint64_t{entry} + kPathEntryWordPointCount * kWordBytes);
        if (!check.view.Contains(PointOffset(entry, 0), uint64_t{count} * kPathPointBytes)) {
            return check.Fail("path %u counts %u points, more than the container holds after it.", i, count);
        }
    }
    return true;
}

// Old paths are freed first, so they are gone even if the list then proves unreadable. A path
// keeps its list position as its slot: with entries {A, none, B}, B goes to slot 2 and slot 1
// stays as the reset left it.
bool Path_LoadChunk(const ContainerView& view, const ContainerChunk& chunk) {
    Path_FreeAll();
    ContainerList list;
    if (!view.List(chunk.bodyOffset, view.Size(), &list)) return false;
    Path_ResetSlots(static_cast<int32_t>(list.count));
    for (uint32_t i = 0; i < list.count; ++i) {
        const uint32_t entry = view.WordUnchecked(list.ReferenceOffset(i));
        if (entry == kNoReference) continue;
        CMotionPath path;
        // A path whose points do not fit is skipped, and the load still succeeds.
        if (!ReadPath(view, entry, &path)) continue;
        Path_Put(static_cast<int32_t>(i), std::move(path), view.String(view.WordUnchecked(entry)));
    }
    return true;
}
