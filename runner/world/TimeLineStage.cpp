// The time-line stage of the step: every instance that runs a time line moves
// its position by its speed and performs the moments the position passes.
#include "world/LiveInstance.h"
#include "world/Room.h"
#include "world/TimeLine.h"

#include <bit>

namespace {

bool RunsATimeLine(const CLiveInstance* instance, uint64_t stageStart) {
    if (instance->marked || instance->deactivated || instance->creation_stamp > stageStart) return false;
    if (!instance->timeline_running || instance->timeline_index < 0) return false;
    const CTimeLine* timeLine = TimeLine_Get(instance->timeline_index);
    return timeLine != nullptr && timeLine->MomentCount() > 0;
}

// Whether moment code wrote the position (compared bit for bit, so that a
// position that is not a number still counts as unchanged).
bool PositionChanged(const CLiveInstance* instance, float before) {
    return std::bit_cast<uint32_t>(instance->timeline_position) != std::bit_cast<uint32_t>(before);
}

void PerformIncreasing(CLiveInstance* instance, int32_t index, int32_t from, int32_t end) {
    for (int32_t moment = from; moment < end; ++moment) Event_RunTimelineMoment(instance, instance, index, moment);
}

void PerformDecreasing(CLiveInstance* instance, int32_t index, int32_t from, int32_t end) {
    for (int32_t moment = from; moment > end; --moment) Event_RunTimelineMoment(instance, instance, index, moment);
}

// The last moment's step of the time line as it is after the moments ran
// (moment code may have changed or deleted it); false when it has none.
bool LastMomentStep(int32_t index, int32_t* step) {
    const CTimeLine* timeLine = TimeLine_Get(index);
    if (timeLine == nullptr || timeLine->MomentCount() == 0) return false;
    *step = timeLine->MomentTime(timeLine->MomentCount() - 1);
    return true;
}

// After a moving run: the position goes to the target unless a moment's code
// moved it, and the previous position is where the run started.
void SettlePosition(CLiveInstance* instance, float position, float target) {
    if (!PositionChanged(instance, position)) instance->timeline_position = target;
    instance->timeline_positionprevious = position;
}

// Speed 0: the moments between the previous position and the position (game
// code moved it); the position stays.
void HoldPosition(CLiveInstance* instance, const CTimeLine* timeLine, int32_t index) {
    const int32_t from = timeLine->FirstAtOrAfter(instance->timeline_positionprevious);
    const int32_t end = timeLine->FirstAtOrAfter(instance->timeline_position);
    PerformIncreasing(instance, index, from, end);
    instance->timeline_positionprevious = instance->timeline_position;
}

void MoveForward(CLiveInstance* instance, const CTimeLine* timeLine, int32_t index) {
    const float position = instance->timeline_position;
    const float target = position + instance->timeline_speed;
    PerformIncreasing(instance, index, timeLine->FirstAtOrAfter(position), timeLine->FirstAtOrAfter(target));
    SettlePosition(instance, position, target);
    int32_t lastStep = 0;
    if (instance->timeline_loop && LastMomentStep(index, &lastStep) && instance->timeline_position > lastStep) {
        instance->timeline_position = 0;
    }
}

// Backwards the moments with steps in (position + speed, position] run, the
// mirror of the forward run over [position, position + speed).
void MoveBackward(CLiveInstance* instance, const CTimeLine* timeLine, int32_t index) {
    const float position = instance->timeline_position;
    const float target = position + instance->timeline_speed;
    PerformDecreasing(instance, index, timeLine->LastAtOrBefore(position), timeLine->LastAtOrBefore(target));
    SettlePosition(instance, position, target);
    int32_t lastStep = 0;
    if (instance->timeline_loop && instance->timeline_position < 0 && LastMomentStep(index, &lastStep)) {
        instance->timeline_position = static_cast<float>(lastStep);
    }
}

void AdvanceTimeLine(CLiveInstance* instance) {
    const int32_t index = instance->timeline_index;
    const CTimeLine* timeLine = TimeLine_Get(index);
    const float speed = instance->timeline_speed;
    if (speed > 0) MoveForward(instance, timeLine, index);
    else if (speed < 0) MoveBackward(instance, timeLine, index);
    else HoldPosition(instance, timeLine, index);
}

}  // namespace

void HandleTimelines() {
    const uint64_t stageStart = g_EventStageCounter++;
    if (Run_Room == nullptr) return;
    CLiveInstance* next = nullptr;
    for (CLiveInstance* instance = Run_Room->active.first; instance != nullptr; instance = next) {
        next = instance->chain_next;
        if (RunsATimeLine(instance, stageStart)) AdvanceTimeLine(instance);
    }
}
