// Time lines: lists of moments, each a step number with code to run. An
// instance runs one time line: every step its position advances by its speed
// and the moments the position passes are performed on it. Time lines come
// from the container's TMLN chunk or are added by game code, and scripts can be
// attached to moments at run time.
#pragma once

#include <cstdint>
#include <vector>

#include "world/TimeLineNames.h"

class CEvent;
class ContainerView;
struct CLiveInstance;

// The code of one moment: an event (owned by the time line) or a script
// attached at run time (its index; the script is not owned). Stored as one
// word: the event's address, or script index × 2 + 1 (an odd value).
class MomentCode {
public:
    MomentCode() = default;
    static MomentCode FromEvent(CEvent* event);
    static MomentCode FromScript(int32_t scriptIndex);

    bool IsNull() const { return m_value == 0; }
    bool IsScript() const { return (m_value & 1u) != 0; }
    // The event, or null for a script or no code.
    CEvent* Event() const;
    // The script index; only meaningful when IsScript().
    int32_t ScriptIndex() const;

    bool operator==(const MomentCode&) const = default;

private:
    uintptr_t m_value = 0;
};

class CTimeLine {
public:
    CTimeLine() = default;
    virtual ~CTimeLine();
    CTimeLine(const CTimeLine&) = delete;
    CTimeLine& operator=(const CTimeLine&) = delete;

    // Reads the time line at `entryOffset` of the container: {name, n, n pairs
    // {step, action list}}. False (and no moments) when the entry or a moment's
    // code lies outside the container.
    bool Load(const ContainerView& container, uint32_t entryOffset);
    // Drops script references, deletes every event, leaves no moments.
    void Clear();

    int32_t MomentCount() const { return static_cast<int32_t>(m_codes.size()); }
    // The moment's code; null out of range.
    MomentCode MomentEvent(int32_t index) const;
    // The moment's step; 0 out of range.
    int32_t MomentTime(int32_t index) const;
    // The moment with exactly that step, or -1.
    int32_t IndexOfTime(int32_t step) const;
    // The first moment whose step is not below `position`; the count when
    // there is none.
    int32_t FirstAtOrAfter(double position) const;
    // The last moment whose step is not above `position`; -1 when there is none.
    int32_t LastAtOrBefore(double position) const;

    // Inserts a moment running the script so that the steps stay ascending. A
    // step that already has a moment keeps it unchanged: false.
    bool AddScript(int32_t step, int32_t scriptIndex);
    // Inserts a moment running `event` (taken over) in step order. A step that
    // already has a moment keeps it: the event is deleted and the answer is false.
    bool AddEvent(int32_t step, CEvent* event);
    // Removes the moment of exactly that step (its event deleted, a script only
    // dropped); the moments after it move down. False when there is none.
    bool ClearMoment(int32_t step);
    // Compiles every moment's event, with the moment's step as the event number
    // of error reports. Stops with false at the first failure.
    bool Compile();

private:
    void InsertMoment(int32_t step, MomentCode code);
    void RemoveMoment(int32_t index);

    std::vector<MomentCode> m_codes;  // one per moment
    std::vector<int32_t> m_times;     // ascending, parallel to m_codes
};

// The list of time lines, indexed by time-line index.

// Deletes the current lists with their time lines and starts empty ones.
void TimeLine_InitLists();
// The same at shutdown.
void TimeLine_FreeLists();

// For the chunk reader: `count` slots, all empty (the old ones freed), and a
// slot given its time line (taken over) and its name in the container.
void TimeLine_SizeList(int32_t count);
void TimeLine_SetSlot(int32_t index, CTimeLine* timeLine, const char* containerName);

// Number of slots (empty ones included).
int32_t TimeLine_Count();
bool TimeLine_IsValid(int32_t index);
CTimeLine* TimeLine_Get(int32_t index);
// The slot's name, or null for an index out of range or a slot without one.
const char* TimeLine_SlotName(int32_t index);
// The first valid time line whose name is exactly `name`, or -1.
int32_t TimeLine_IndexOfName(const char* name);
// timeline_add: a new empty time line "__newtimeline<index>" at index = count.
int32_t TimeLine_Add();
// timeline_delete: the slot is emptied in place (its time line deleted, an
// owned name freed); the other indices stay as they are. False for an invalid
// index.
bool TimeLine_Delete(int32_t index);
// Start-up: compiles every time line in index order, each made the current
// object of error reports. False at the first failure.
bool TimeLine_Prepare();

// Performs moment `moment` of time line `index` on self, unless a room change
// is pending. The event context names the time line and the moment's step
// while it runs.
void Event_RunTimelineMoment(CLiveInstance* self, CLiveInstance* other, int32_t index, int32_t moment);
// The time-line stage of the step: advances every running instance's time
// line and performs the moments its position passes.
void HandleTimelines();
