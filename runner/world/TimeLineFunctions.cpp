/*
 * Binds the timeline_* names of game code to the time-line list. Handlers that work on an existing
 * time line read its index from the first argument and pass the work to the TimeLine_ functions or
 * to the CTimeLine found there. For an index without a time line, the edits do nothing, size and
 * max_moment leave the result as it was, and only timeline_delete reports an error.
 */
#include "world/TimeLineFunctions.h"

#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "core/Console.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"
#include "world/TimeLine.h"
#include "world/WorldBuiltinArgs.h"

namespace {

// The time line named by the first argument, or null.
CTimeLine* TimeLineArg(int32_t argc, const CTaggedValue* args) { return TimeLine_Get(WorldArg_Rounded(argc, args, 0)); }

void F_TimelineExists(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, TimeLine_IsValid(WorldArg_Rounded(argc, args, 0)) ? 1.0 : 0.0);
}

void F_TimelineGetName(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // A deleted time line's slot has lost its name, so it reads "<undefined>" like an index out of
    // range.
    TaggedValue_SetString(&result, TimeLine_GetName(WorldArg_Rounded(argc, args, 0)));
}

void F_TimelineAdd(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    TaggedValue_SetReal(&result, TimeLine_Add());
}

void F_TimelineDelete(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // Set ahead of the check so that the error path already answers 0.
    TaggedValue_SetReal(&result, 0.0);
    const int32_t index = WorldArg_Rounded(argc, args, 0);
    if (!TimeLine_IsValid(index)) {
        Code_Error_Report("Trying to delete non-existing timeline.", false);
        return;
    }
    TaggedValue_SetReal(&result, TimeLine_Delete(index) ? 1.0 : 0.0);
}

void F_TimelineMomentClear(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // The answer of ClearMoment is dropped, so a step without a moment passes silently.
    if (CTimeLine* timeLine = TimeLineArg(argc, args)) timeLine->ClearMoment(WorldArg_Rounded(argc, args, 1));
}

void F_TimelineClear(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    // Game code may call this from a moment of the same time line; the running event is then
    // retired, not deleted on the spot.
    if (CTimeLine* timeLine = TimeLineArg(argc, args)) timeLine->Clear();
}

void F_TimelineMomentAdd(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    // The arguments are not read and no moment is added; the call only writes this line to the
    // console.
    g_NormalConsole->Output("timeline_moment_add :: deprecated function\n");
}

void F_TimelineMomentAddScript(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (CTimeLine* timeLine = TimeLineArg(argc, args)) {
        // AddScript refuses a step that already has a moment, and its answer is dropped, so the
        // earlier code stays without any notice.
        timeLine->AddScript(WorldArg_Rounded(argc, args, 1), WorldArg_Rounded(argc, args, 2));
    }
}

void F_TimelineSize(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (const CTimeLine* timeLine = TimeLineArg(argc, args)) TaggedValue_SetReal(&result, timeLine->MomentCount());
}

void F_TimelineMaxMoment(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    if (const CTimeLine* timeLine = TimeLineArg(argc, args)) {
        const int32_t count = timeLine->MomentCount();
        // Steps are kept ascending, so the last moment has the largest: adding 10, 40 and then 25
        // still answers 40. An empty time line answers 0.
        TaggedValue_SetReal(&result, count > 0 ? timeLine->MomentTime(count - 1) : 0);
    }
}

}  // namespace

void Function_TimeLine_Register() {
    // The same handler is registered again below as timeline_get_name, so a change to it affects
    // both names.
    Code_Function_Register("timeline_name", F_TimelineGetName, 1);
    Code_Function_Register("timeline_exists", F_TimelineExists, 1);
    Code_Function_Register("timeline_get_name", F_TimelineGetName, 1);
    Code_Function_Register("timeline_add", F_TimelineAdd, 0);
    Code_Function_Register("timeline_delete", F_TimelineDelete, 1);
    Code_Function_Register("timeline_moment_clear", F_TimelineMomentClear, 2);
    Code_Function_Register("timeline_clear", F_TimelineClear, 1);
    Code_Function_Register("timeline_moment_add", F_TimelineMomentAdd, 3);
    Code_Function_Register("timeline_moment_add_script", F_TimelineMomentAddScript, 3);
    Code_Function_Register("timeline_size", F_TimelineSize, 1);
    Code_Function_Register("timeline_max_moment", F_TimelineMaxMoment, 1);
}
