// The motion-planning and motion-planning grid rows of the "Game.." family.
#include "world/internal/MotionFunctionRows.h"

#include "code/RuntimeError.h"
#include "core/TaggedValue.h"
#include "world/InstanceLifecycle.h"
#include "world/MotionGrid.h"
#include "world/internal/MotionPlanning.h"
#include "world/ObjectType.h"
#include "world/Path.h"
#include "world/Room.h"
#include "world/WorldBuiltinArgs.h"

namespace {

using Args = CTaggedValue*;

float Arg(int32_t argc, const CTaggedValue* args, int32_t index) { return WorldArg_Float(argc, args, index); }
// Ids, indices and grid coordinates go through here; the step and path planners take their
// positions as floats from Arg instead.
int32_t Near(int32_t argc, const CTaggedValue* args, int32_t index) { return WorldArg_Rounded(argc, args, index); }
void SetBool(CTaggedValue& result, bool value) { TaggedValue_SetReal(&result, value ? 1.0 : 0.0); }

// The path argument of the path planners; a missing path is reported.
CMotionPath* PathArgument(int32_t argc, const CTaggedValue* args) {
    // Expects the path index as argument 0, so it serves the linear and potential planners but not
    // F_MpGridPath, where argument 0 is the grid.
    CMotionPath* path = Path_Get(Near(argc, args, 0));
    if (path == nullptr) Code_Error_Report("Trying to assign to a non-existing path.", false);
    return path;
}

// Motion planning ---------------------------------------------------------------

using StepPlanner = bool (*)(CLiveInstance*, float, float, float, int32_t, bool);

// (goalX, goalY, stepsize, checkall) past all instances, or (goalX, goalY, stepsize, obj).
template <StepPlanner Plan, bool ByObject>
void F_MpStep(CTaggedValue& result, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    // Without a calling instance there is nothing to move, and result keeps whatever it held.
    if (self == nullptr) return;
    // Argument 3 has two meanings: an object to avoid in the ByObject form, otherwise the checkall
    // flag.
    const int32_t obj = ByObject ? Near(argc, args, 3) : kInstanceAll;
    // True in the ByObject form makes a difference only when the script passes kInstanceAll as the
    // object; IsPlaceFreeFor ignores the flag for other values.
    const bool checkAll = ByObject || WorldArg_FlagFromHalf(argc, args, 3);
    SetBool(result, Plan(self, Arg(argc, args, 0), Arg(argc, args, 1), Arg(argc, args, 2), obj, checkAll));
}

// Same scheme as F_MpStep with the path in front, so the goal, step and last argument each sit one
// place later. The path is looked up first, so a missing one is reported even when there is no
// calling instance.
template <bool ByObject>
void F_MpLinearPath(CTaggedValue& result, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    CMotionPath* path = PathArgument(argc, args);
    if (path == nullptr || self == nullptr) return;
    const int32_t obj = ByObject ? Near(argc, args, 4) : kInstanceAll;
    const bool checkAll = ByObject || WorldArg_FlagFromHalf(argc, args, 4);
    SetBool(result, MpLinearPath(self, path, Arg(argc, args, 1), Arg(argc, args, 2), Arg(argc, args, 3), obj, checkAll));
}

// The length factor takes argument 4, which pushes the object or checkall flag to 5. The factor is
// read as a double, unlike the goal and step, and a factor below 1 makes MpPotentialPath return
// false.
template <bool ByObject>
void F_MpPotentialPath(CTaggedValue& result, CLiveInstance* self, CLiveInstance*, int32_t argc, Args args) {
    CMotionPath* path = PathArgument(argc, args);
    if (path == nullptr || self == nullptr) return;
    const int32_t obj = ByObject ? Near(argc, args, 5) : kInstanceAll;
    const bool checkAll = ByObject || WorldArg_FlagFromHalf(argc, args, 5);
    SetBool(result, MpPotentialPath(self, path, Arg(argc, args, 1), Arg(argc, args, 2), Arg(argc, args, 3),
                                    WorldArg_Number(argc, args, 4), obj, checkAll));
}

void F_MpPotentialSettings(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // The order is maximum rotation, rotation step, look-ahead, rotate on spot.
    // MpPotential_SetSettings raises the first three to at least 1, so a script passing 0 gets 1.
    MpPotential_SetSettings(WorldArg_Number(argc, args, 0), WorldArg_Number(argc, args, 1),
                            WorldArg_Number(argc, args, 2), WorldArg_FlagFromHalf(argc, args, 3));
}

// Motion-planning grids (every argument to the nearest integer) -------------------

void F_MpGridCreate(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // The script receives the new grid's id, or -1 when the sizes were refused.
    TaggedValue_SetReal(&result, MPGrid_Create(Near(argc, args, 0), Near(argc, args, 1), Near(argc, args, 2),
                                               Near(argc, args, 3), Near(argc, args, 4), Near(argc, args, 5)));
}

void F_MpGridDestroy(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    MPGrid_Destroy(Near(argc, args, 0));
}

void F_MpGridClearAll(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    MPGrid_ClearAll(Near(argc, args, 0));
}

void F_MpGridClearCell(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    MPGrid_ClearCell(Near(argc, args, 0), Near(argc, args, 1), Near(argc, args, 2));
}

void F_MpGridClearRectangle(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    MPGrid_ClearRectangle(Near(argc, args, 0), Near(argc, args, 1), Near(argc, args, 2), Near(argc, args, 3),
                          Near(argc, args, 4));
}

void F_MpGridAddCell(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    MPGrid_AddCell(Near(argc, args, 0), Near(argc, args, 1), Near(argc, args, 2));
}

void F_MpGridGetCell(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // A script cannot tell a blocked cell from one outside the grid or from a missing grid; all of
    // them give -1.
    TaggedValue_SetReal(&result, MPGrid_GetCell(Near(argc, args, 0), Near(argc, args, 1), Near(argc, args, 2)));
}

void F_MpGridAddRectangle(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    MPGrid_AddRectangle(Near(argc, args, 0), Near(argc, args, 1), Near(argc, args, 2), Near(argc, args, 3),
                        Near(argc, args, 4));
}

// -1 self, -2 other, -3 the active chain, an id that instance when alive, an
// object index the object's and its descendants' instances.
void F_MpGridAddInstances(CTaggedValue&, CLiveInstance* self, CLiveInstance* other, int32_t argc, Args args) {
    // The grid id is not checked here: MPGrid_AddInstance looks it up for each instance and
    // ignores a missing grid.
    const int32_t grid = Near(argc, args, 0);
    const int32_t value = Near(argc, args, 1);
    const bool precise = WorldArg_FlagFromHalf(argc, args, 2);
    // The special negative values are tested first, then instance ids; whatever remains below
    // kFirstInstanceId is looked up as an object index.
    if (value == kInstanceSelf || value == kInstanceOther) {
        // self or other may be null here; MPGrid_AddInstance skips a null instance.
        MPGrid_AddInstance(grid, value == kInstanceSelf ? self : other, precise);
    } else if (value == kInstanceAll) {
        // The active chain belongs to the current room, so without a room there are no instances
        // to add.
        if (Run_Room == nullptr) return;
        for (CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) MPGrid_AddInstance(grid, i, precise);
    } else if (value >= kFirstInstanceId) {
        // The branch was chosen by the rounded value, but the id is read again through
        // WorldArg_Truncated, as the object index is below.
        CLiveInstance* instance = Instance_FindById(WorldArg_Truncated(argc, args, 1));
        if (instance != nullptr && Instance_IsAlive(instance)) MPGrid_AddInstance(grid, instance, precise);
    } else if (CObjectType* object = Object_FindByIndex(WorldArg_Truncated(argc, args, 1))) {
        for (auto* node = object->tree_instances.First(); node != nullptr; node = node->next)
            MPGrid_AddInstance(grid, node->item, precise);
    }
}

void F_MpGridPath(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // The path is argument 1 here, after the grid id, which is why PathArgument is not used.
    CMotionPath* path = Path_Get(Near(argc, args, 1));
    if (path == nullptr) {
        Code_Error_Report("Trying to assign to a non-existing path.", false);
        return;
    }
    // False covers a missing grid, an end outside the grid or in a blocked cell, and no route; a
    // missing path, in contrast, is reported above and sets no result.
    SetBool(result, MPGrid_Path(Near(argc, args, 0), path, Near(argc, args, 2), Near(argc, args, 3),
                                Near(argc, args, 4), Near(argc, args, 5), WorldArg_FlagFromHalf(argc, args, 6)));
}

void F_MpGridDraw(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) { MPGrid_Draw(Near(argc, args, 0)); }

void F_MpGridToDsGrid(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // The source grid comes first, then the target; MPGrid_ToDsGrid reports a missing grid or
    // sizes that differ.
    MPGrid_ToDsGrid(Near(argc, args, 0), Near(argc, args, 1));
}

// The number closing each row matches the arguments its function reads, so it has to change with
// them: mp_potential_path reads indices 0 to 5 and has 6. The plain and _object names share one
// template and differ only in ByObject.
constexpr BuiltinRow kPlanningRows[] = {
    {"mp_linear_step", F_MpStep<&MpLinearStep, false>, 4},
    {"mp_linear_path", F_MpLinearPath<false>, 5},
    {"mp_linear_step_object", F_MpStep<&MpLinearStep, true>, 4},
    {"mp_linear_path_object", F_MpLinearPath<true>, 5},
    {"mp_potential_settings", F_MpPotentialSettings, 4},
    {"mp_potential_step", F_MpStep<&MpPotentialStep, false>, 4},
    {"mp_potential_path", F_MpPotentialPath<false>, 6},
    {"mp_potential_step_object", F_MpStep<&MpPotentialStep, true>, 4},
    {"mp_potential_path_object", F_MpPotentialPath<true>, 6},
};

// These functions hold no grid state of their own; each turns its arguments into integers and
// calls the MPGrid function that does the work.
constexpr BuiltinRow kGridRows[] = {
    {"mp_grid_create", F_MpGridCreate, 6},
    {"mp_grid_destroy", F_MpGridDestroy, 1},
    {"mp_grid_clear_all", F_MpGridClearAll, 1},
    {"mp_grid_clear_cell", F_MpGridClearCell, 3},
    {"mp_grid_clear_rectangle", F_MpGridClearRectangle, 5},
    {"mp_grid_add_cell", F_MpGridAddCell, 3},
    {"mp_grid_get_cell", F_MpGridGetCell, 3},
    {"mp_grid_add_rectangle", F_MpGridAddRectangle, 5},
    {"mp_grid_add_instances", F_MpGridAddInstances, 3},
    {"mp_grid_path", F_MpGridPath, 7},
    {"mp_grid_draw", F_MpGridDraw, 1},
    {"mp_grid_to_ds_grid", F_MpGridToDsGrid, 2},
};

}  // namespace

// The returned view stays valid for the whole run, because the rows are constants with static
// storage.
std::span<const BuiltinRow> MotionPlanningFunctionRows() { return kPlanningRows; }

std::span<const BuiltinRow> MotionGridFunctionRows() { return kGridRows; }
