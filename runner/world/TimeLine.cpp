/*
 * Keeps the global list of time lines and runs single moments from it. Slots are filled by the
 * chunk reader, through TimeLine_SizeList and then TimeLine_SetSlot, or by TimeLine_Add; deleting
 * empties a slot without shifting the others, so indices stay stable. Each time line holds two
 * parallel arrays sorted by step. Event_RunTimelineMoment sets g_EventContext, runs the event or
 * script and restores the context. Since that code may edit the time line it came from, a depth
 * counter holds back event deletion until the outermost moment ends.
 */
#include "world/TimeLine.h"

#include "code/ErrorState.h"
#include "code/RuntimeError.h"
#include "code/Script.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "world/EventCode.h"
#include "world/EventContext.h"
#include "world/ObjectType.h"
#include "world/Room.h"

#include <cstdio>

namespace {

// One slot of the time-line list. A container time line's name points into
// the container; the name of an added time line is an owned copy.
struct TimeLineSlot {
    // Null marks an empty slot; otherwise the slot owns the object and EmptySlot deletes it.
    CTimeLine* timeLine = nullptr;
    const char* name = nullptr;
    bool ownsName = false;
};

std::vector<TimeLineSlot> g_TimeLines;

// Moment code may delete the event that is running it (timeline_moment_clear,
// timeline_clear, timeline_delete): while any moment runs, deleted events are
// kept here and freed once the outermost moment has finished.
int32_t g_MomentRunDepth = 0;
std::vector<CEvent*> g_RetiredEvents;

// Accepts null, so callers can pass the Event() of a script moment without checking its kind.
void DeleteMomentEvent(CEvent* event) {
    if (event == nullptr) return;
    if (g_MomentRunDepth > 0) {
        g_RetiredEvents.push_back(event);
        return;
    }
    delete event;
}

void FreeRetiredEvents() {
    std::vector<CEvent*> retired;
    // The global list is emptied before the first delete, so it never holds a pointer to a freed
    // event.
    retired.swap(g_RetiredEvents);  // leaves no block behind
    for (CEvent* event : retired) delete event;
}

void EmptySlot(TimeLineSlot& slot) {
    delete slot.timeLine;
    if (slot.ownsName) MemoryManager_FreeBlock(const_cast<char*>(slot.name));
    // Back to the defaults, so emptying the slot a second time deletes null and frees no name.
    slot = TimeLineSlot{};
}

void FreeEverySlot() {
    for (TimeLineSlot& slot : g_TimeLines) EmptySlot(slot);
    // Swapping with a temporary also gives back the capacity, which clear() would keep.
    std::vector<TimeLineSlot>().swap(g_TimeLines);
}

void ReportMomentScriptFailure() {
    if (!Code_ErrorFlag) return;
    Code_Error_Report(Code_ErrorText, false);
    // Lowered after the report so that a later moment does not report the same failure again.
    Code_ErrorFlag = false;
}

void RunMomentCode(MomentCode code, CLiveInstance* self, CLiveInstance* other) {
    if (code.IsScript()) {
        CTaggedValue result = TaggedValue_Undefined();
        if (!Script_RunWithArgs(code.ScriptIndex(), self, other, 0, &result, nullptr)) ReportMomentScriptFailure();
        // The script's return value is unused but still has to be released, after a failure as
        // well.
        TaggedValue_Release(&result);
        return;
    }
    code.Event()->Execute(self, other);
}

bool HasCodeToRun(MomentCode code) {
    // Must come first: a null code is not a script, so the next line would call HasCode through a
    // null event.
    if (code.IsNull()) return false;
    return code.IsScript() || code.Event()->HasCode();
}

}  // namespace

// ---------------------------------------------------------------------------
// MomentCode

MomentCode MomentCode::FromEvent(CEvent* event) {
    MomentCode code;
    // Relies on event addresses being even, since the lowest bit marks a script. A null event
    // gives the null code.
    code.m_value = reinterpret_cast<uintptr_t>(event);
    return code;
}

MomentCode MomentCode::FromScript(int32_t scriptIndex) {
    MomentCode code;
    // Script 5 is stored as 11 and script 0 as 1, so index 0 stays distinct from the null code.
    // Widening before the doubling avoids 32-bit overflow.
    code.m_value = static_cast<uintptr_t>(int64_t{scriptIndex} * 2 + 1);
    return code;
}

CEvent* MomentCode::Event() const { return IsScript() ? nullptr : reinterpret_cast<CEvent*>(m_value); }

// The shift drops the marker bit: 11 gives 5 again.
int32_t MomentCode::ScriptIndex() const { return static_cast<int32_t>(static_cast<int64_t>(m_value) >> 1); }

// ---------------------------------------------------------------------------
// CTimeLine

CTimeLine::~CTimeLine() { Clear(); }

void CTimeLine::Clear() {
    for (MomentCode code : m_codes) DeleteMomentEvent(code.Event());
    std::vector<MomentCode>().swap(m_codes);
    std::vector<int32_t>().swap(m_times);
}

MomentCode CTimeLine::MomentEvent(int32_t index) const {
    if (index < 0 || index >= MomentCount()) return MomentCode{};
    return m_codes[static_cast<size_t>(index)];
}

int32_t CTimeLine::MomentTime(int32_t index) const {
    if (index < 0 || index >= MomentCount()) return 0;
    return m_times[static_cast<size_t>(index)];
}

int32_t CTimeLine::IndexOfTime(int32_t step) const {
    for (int32_t i = 0; i < MomentCount(); ++i) {
        if (m_times[static_cast<size_t>(i)] == step) return i;
    }
    return -1;
}

int32_t CTimeLine::FirstAtOrAfter(double position) const {
    for (int32_t i = 0; i < MomentCount(); ++i) {
        // With steps 10, 20, 30, position 20 gives index 1, 20.5 gives 2 and 31 gives 3, the
        // count. The negated test lets a position that is not a number stop at the first moment.
        if (!(m_times[static_cast<size_t>(i)] < position)) return i;
    }
    return MomentCount();
}

int32_t CTimeLine::LastAtOrBefore(double position) const {
    for (int32_t i = MomentCount() - 1; i >= 0; --i) {
        // With steps 10, 20, 30, position 20.5 gives index 1 and 5 gives -1. A position that is
        // not a number stops at the last moment.
        if (!(m_times[static_cast<size_t>(i)] > position)) return i;
    }
    return -1;
}

void CTimeLine::InsertMoment(int32_t step, MomentCode code) {
    // After the last moment with a smaller step, first when there is none.
    size_t at = 0;
    while (at < m_times.size() && m_times[at] < step) ++at;
    // Both arrays take the new element at the same place, which keeps them parallel. Adding step
    // 20 to 10, 30 inserts at 1.
    m_times.insert(m_times.begin() + static_cast<std::ptrdiff_t>(at), step);
    m_codes.insert(m_codes.begin() + static_cast<std::ptrdiff_t>(at), code);
}

void CTimeLine::RemoveMoment(int32_t index) {
    const auto at = static_cast<std::ptrdiff_t>(index);
    // The index must be in range, as nothing here checks it. The event is fetched before the
    // erase, which moves later codes into its place.
    DeleteMomentEvent(m_codes[static_cast<size_t>(index)].Event());
    m_codes.erase(m_codes.begin() + at);
    m_times.erase(m_times.begin() + at);
}

bool CTimeLine::AddScript(int32_t step, int32_t scriptIndex) {
    if (IndexOfTime(step) >= 0) return false;
    InsertMoment(step, MomentCode::FromScript(scriptIndex));
    return true;
}

bool CTimeLine::AddEvent(int32_t step, CEvent* event) {
    if (event == nullptr) return false;
    if (IndexOfTime(step) >= 0) {
        DeleteMomentEvent(event);
        return false;
    }
    InsertMoment(step, MomentCode::FromEvent(event));
    return true;
}

bool CTimeLine::ClearMoment(int32_t step) {
    if (m_times.empty()) return false;
    int32_t index = FirstAtOrAfter(step);
    // Past the last step the index is pulled back to a real moment, so the comparison reads inside
    // the array. With steps 10, 20 and step 25, index 2 becomes 1, and 20 differs from 25.
    if (index == MomentCount()) index = MomentCount() - 1;
    if (m_times[static_cast<size_t>(index)] != step) return false;
    RemoveMoment(index);
    return true;
}

bool CTimeLine::Compile() {
    for (int32_t i = 0; i < MomentCount(); ++i) {
        CEvent* event = m_codes[static_cast<size_t>(i)].Event();
        if (event == nullptr) continue;  // a script compiles with the scripts
        // Only type and number are set here; TimeLine_Prepare sets the object and restores the
        // whole context afterwards.
        g_EventContext.type = kTimeLineEventType;
        g_EventContext.number = m_times[static_cast<size_t>(i)];
        if (!event->Compile()) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// The list

void TimeLine_InitLists() { FreeEverySlot(); }

void TimeLine_FreeLists() {
    FreeEverySlot();
    // During a running moment the retired events must outlive this call; the outermost
    // Event_RunTimelineMoment frees them.
    if (g_MomentRunDepth == 0) FreeRetiredEvents();
}

int32_t TimeLine_Count() { return static_cast<int32_t>(g_TimeLines.size()); }

bool TimeLine_IsValid(int32_t index) { return TimeLine_Get(index) != nullptr; }

CTimeLine* TimeLine_Get(int32_t index) {
    if (index < 0 || index >= TimeLine_Count()) return nullptr;
    return g_TimeLines[static_cast<size_t>(index)].timeLine;
}

const char* TimeLine_SlotName(int32_t index) {
    if (index < 0 || index >= TimeLine_Count()) return nullptr;
    return g_TimeLines[static_cast<size_t>(index)].name;
}

// The chunk reader fills the list through these two.
void TimeLine_SizeList(int32_t count) {
    FreeEverySlot();
    if (count > 0) g_TimeLines.resize(static_cast<size_t>(count));
}

void TimeLine_SetSlot(int32_t index, CTimeLine* timeLine, const char* containerName) {
    TimeLineSlot& slot = g_TimeLines[static_cast<size_t>(index)];
    // The index must lie within the size given to TimeLine_SizeList. Emptying also resets
    // ownsName, so the container's name is never freed.
    EmptySlot(slot);
    slot.timeLine = timeLine;
    slot.name = containerName;
}

int32_t TimeLine_Add() {
    // Empty slots count too: with three slots, one of them deleted, the new time line is
    // "__newtimeline3" at index 3.
    const int32_t index = TimeLine_Count();
    char name[32];
    std::snprintf(name, sizeof name, "__newtimeline%d", index);
    TimeLineSlot slot;
    slot.timeLine = new CTimeLine();
    slot.name = VM_CopyString(name);
    slot.ownsName = true;
    g_TimeLines.push_back(slot);
    return index;
}

bool TimeLine_Delete(int32_t index) {
    if (!TimeLine_IsValid(index)) return false;
    EmptySlot(g_TimeLines[static_cast<size_t>(index)]);
    return true;
}

bool TimeLine_Prepare() {
    const EventContext saved = g_EventContext;
    bool result = true;
    for (int32_t index = 0; index < TimeLine_Count() && result; ++index) {
        CTimeLine* timeLine = TimeLine_Get(index);
        if (timeLine == nullptr) continue;
        g_EventContext.object = index;
        result = timeLine->Compile();
    }
    g_EventContext = saved;
    return result;
}

// ---------------------------------------------------------------------------
// Running a moment

void Event_RunTimelineMoment(CLiveInstance* self, CLiveInstance* other, int32_t index, int32_t moment) {
    if (New_Room != kNewRoomNone) return;
    CTimeLine* timeLine = TimeLine_Get(index);
    if (timeLine == nullptr) return;
    // Copied out by value because the code about to run may delete the time line; timeLine is not
    // touched after RunMomentCode.
    const MomentCode code = timeLine->MomentEvent(moment);
    if (!HasCodeToRun(code)) return;
    const EventContext saved = g_EventContext;
    g_EventContext.object = index;
    g_EventContext.type = kTimeLineEventType;
    g_EventContext.number = timeLine->MomentTime(moment);
    ++g_MomentRunDepth;
    RunMomentCode(code, self, other);
    // A moment can run inside another, so only the return to depth 0 proves that no event on the
    // stack is still needed.
    if (--g_MomentRunDepth == 0) FreeRetiredEvents();
    g_EventContext = saved;
}
