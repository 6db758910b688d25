// The TMLN chunk: its check before anything is read, and its reader.
#include "load/internal/TimeLineChunk.h"

#include "core/Console.h"
#include "core/ContainerFormat.h"
#include "load/internal/ContainerCheck.h"
#include "world/EventCode.h"
#include "world/TimeLine.h"

namespace {

// 64-bit arithmetic keeps a large moment count from wrapping. Moment 0 starts right after the
// head, so this also gives the start of the range to test.
uint64_t MomentOffset(uint32_t entry, uint32_t moment) {
    return uint64_t{entry} + kTimeLineEntryHeadBytes + uint64_t{moment} * kTimeLineMomentBytes;
}

// A moment's code: an action list inside the container with at least one
// action, whose first action record is whole.
bool CheckMomentActions(const ChunkCheck& check, uint32_t timeLine, uint32_t moment, uint32_t actions) {
    // The list is measured against the whole container and not the chunk, so a moment's actions
    // may be stored elsewhere.
    ContainerList list;
    if (actions == kNoReference || !check.view.List(actions, check.view.Size(), &list)) {
        return check.Fail("moment %u of time line %u: its action list (reference %u) lies outside the container.",
                          moment, timeLine, actions);
    }
    if (list.count == 0) return check.Fail("moment %u of time line %u has no action.", moment, timeLine);
    // Reference 0 exists because an empty list was refused just above. Later actions in the list
    // are not examined.
    const uint32_t record = check.view.WordUnchecked(list.ReferenceOffset(0));
    if (check.view.Record(record, kActionRecordBytes) == nullptr) {
        return check.Fail("moment %u of time line %u: its action record (reference %u, %u bytes) lies outside the "
                          "container.",
                          moment, timeLine, record, kActionRecordBytes);
    }
    // Only in source-text mode does the action record hold a text reference that must be tested.
    if (!check.sourceTextMode) return true;
    const uint32_t text = check.view.WordUnchecked(uint64_t{record} + kActionRecordWordSourceText * kWordBytes);
    return check.StringReference(text, true, "a moment's source text");
}

bool CheckTimeLineEntry(const ChunkCheck& check, uint32_t index, uint32_t entry) {
    const uint64_t head = entry;
    if (!check.StringReference(check.view.WordUnchecked(head + kTimeLineEntryWordName * kWordBytes), false,
                               "a time line")) {
        return false;
    }
    const uint32_t moments = check.view.WordUnchecked(head + kTimeLineEntryWordMomentCount * kWordBytes);
    // Testing the full range first makes the unchecked reads in the loop valid, and stops a false
    // count from driving the loop past the container's end.
    if (!check.view.Contains(MomentOffset(entry, 0), uint64_t{moments} * kTimeLineMomentBytes)) {
        return check.Fail("time line %u counts %u moments, more than the container holds after it.", index, moments);
    }
    for (uint32_t moment = 0; moment < moments; ++moment) {
        const uint32_t actions =
            check.view.WordUnchecked(MomentOffset(entry, moment) + kTimeLineMomentWordActions * kWordBytes);
        if (!CheckMomentActions(check, index, moment, actions)) return false;
    }
    return true;
}

}  // namespace

bool TimeLine_CheckChunk(const ChunkCheck& check) {
    ContainerList timeLines;
    if (!check.BodyList("time-line list", &timeLines)) return false;
    for (uint32_t i = 0; i < timeLines.count; ++i) {
        uint32_t entry = 0;
        if (!check.ListRecord(timeLines, i, kTimeLineEntryHeadBytes, "time line", &entry)) return false;
        // An empty slot is accepted; the reader skips it as well.
        if (entry != kNoReference && !CheckTimeLineEntry(check, i, entry)) return false;
    }
    return true;
}

// Either loads every moment or leaves the time line empty: the old contents go first, and a
// failure part-way clears what was added so far.
bool CTimeLine::Load(const ContainerView& container, uint32_t entryOffset) {
    Clear();
    uint32_t moments = 0;
    // The range is tested again here, so the unchecked reads below do not depend on an earlier
    // check of the chunk.
    if (!container.Word(uint64_t{entryOffset} + kTimeLineEntryWordMomentCount * kWordBytes, &moments) ||
        !container.Contains(MomentOffset(entryOffset, 0), uint64_t{moments} * kTimeLineMomentBytes)) {
        return false;
    }
    // Reserved only after the range test, so the size is bounded by what the container can really
    // hold.
    m_codes.reserve(moments);
    m_times.reserve(moments);
    for (uint32_t moment = 0; moment < moments; ++moment) {
        const uint64_t pair = MomentOffset(entryOffset, moment);
        const uint32_t step = container.WordUnchecked(pair + kTimeLineMomentWordStep * kWordBytes);
        const uint32_t actions = container.WordUnchecked(pair + kTimeLineMomentWordActions * kWordBytes);
        auto* event = new CEvent();
        if (!event->Load(container.At(actions, kListCountBytes))) {
            // The event has not yet been handed to m_codes, so Clear would not reach it and it
            // must be deleted here.
            delete event;
            Clear();
            return false;
        }
        // The two vectors run in parallel: index n in both belongs to the same moment, so they
        // must grow together.
        m_times.push_back(static_cast<int32_t>(step));
        m_codes.push_back(MomentCode::FromEvent(event));
    }
    return true;
}

// One bad time line does not stop the rest. If entry 1 of 3 fails, slots 0 and 2 are still filled,
// slot 1 stays as TimeLine_SizeList left it, and the result is false.
bool TimeLine_LoadChunk(const ContainerView& container, const ContainerChunk& chunk) {
    ContainerList list;
    // The list must end within its own chunk, a tighter limit than the one used for action lists.
    if (!container.List(chunk.bodyOffset, chunk.EndOffset(), &list)) {
        g_NormalConsole->Output("TimeLine_LoadChunk: the time-line list does not fit its chunk\n");
        // Sizing to zero keeps the time-line list in a defined state after the failure.
        TimeLine_SizeList(0);
        return false;
    }
    TimeLine_SizeList(static_cast<int32_t>(list.count));
    bool result = true;
    for (uint32_t i = 0; i < list.count; ++i) {
        const uint32_t entry = container.WordUnchecked(list.ReferenceOffset(i));
        if (entry == kNoReference) continue;
        auto* timeLine = new CTimeLine();
        const char* name = nullptr;
        uint32_t nameReference = 0;
        // The name is the entry's first word. If that cannot be read, the name stays null and Load
        // decides whether the entry is usable.
        if (container.Word(entry, &nameReference)) name = container.String(nameReference);
        if (!timeLine->Load(container, entry)) {
            g_NormalConsole->Output("TimeLine_LoadChunk: time line %u lies outside the game data\n", i);
            delete timeLine;
            result = false;
            continue;
        }
        // Reached only after a complete load, so a partly read time line is never put in a slot.
        TimeLine_SetSlot(static_cast<int32_t>(i), timeLine, name);
    }
    return result;
}
