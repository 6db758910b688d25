// The path built-ins of game code, over the path table.
#include "world/PathFunctions.h"

#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "code/StringResult.h"
#include "core/TaggedValue.h"
#include "world/internal/MotionFunctionRows.h"
#include "world/Path.h"
#include "world/WorldBuiltinArgs.h"

#include <span>

namespace {

using Args = CTaggedValue*;

// The position defaults to 0 because the built-ins that take a path have its index as their first
// argument.
int32_t IndexArg(int32_t argc, const CTaggedValue* args, int32_t at = 0) { return WorldArg_Rounded(argc, args, at); }
float Arg(int32_t argc, const CTaggedValue* args, int32_t at) { return WorldArg_Float(argc, args, at); }
// Null for an index without a path, so each caller must test the result before using it.
CMotionPath* PathArg(int32_t argc, const CTaggedValue* args, int32_t at = 0) { return Path_Get(IndexArg(argc, args, at)); }
void SetReal(CTaggedValue& result, double value) { TaggedValue_SetReal(&result, value); }

void F_PathExists(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    SetReal(result, Path_IsValid(IndexArg(argc, args)) ? 1 : 0);
}

void F_PathGetName(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // The temporary string lives until the end of this statement, so its text may be passed on
    // here but not kept as a pointer. An invalid index yields the table's placeholder name, not an
    // error.
    StringResult_SetText(result, Path_GetName(IndexArg(argc, args)).c_str());
}

// A value of the path, -1 when it does not exist.
template <double (*Read)(const CMotionPath&)>
void F_PathValue(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // The reader is a template argument, so each row of the table gets its own function with the
    // common built-in signature. Readers take a reference and need no check for a missing path.
    const CMotionPath* path = PathArg(argc, args);
    SetReal(result, path != nullptr ? Read(*path) : -1.0);
}

double Length(const CMotionPath& p) { return p.GetLength(); }
double Kind(const CMotionPath& p) { return p.GetKind(); }
// Game code receives the flag as a number, 1 or 0.
double Closed(const CMotionPath& p) { return p.GetClosed() ? 1 : 0; }
double Precision(const CMotionPath& p) { return p.GetPrecision(); }
double Count(const CMotionPath& p) { return p.GetCount(); }

// A value of point n, or at fraction pos, -1 when the path does not exist.
template <double (*Read)(const CMotionPath&, const CTaggedValue* args, int32_t argc)>
void F_PathAt(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // As in F_PathValue, but the reader also gets the arguments, and takes the point number or
    // fraction from position 1.
    const CMotionPath* path = PathArg(argc, args);
    SetReal(result, path != nullptr ? Read(*path, args, argc) : -1.0);
}

// A point number outside the path is not reported as -1: GetPoint answers with x 0, y 0 and speed
// 1. Only a missing path gives -1.
double PointX(const CMotionPath& p, const CTaggedValue* a, int32_t n) { return p.GetPoint(IndexArg(n, a, 1)).x; }
double PointY(const CMotionPath& p, const CTaggedValue* a, int32_t n) { return p.GetPoint(IndexArg(n, a, 1)).y; }
double PointSpeed(const CMotionPath& p, const CTaggedValue* a, int32_t n) { return p.GetPoint(IndexArg(n, a, 1)).speed; }
// The fraction runs over the path's length, not over its point numbers. Values at or below 0 give
// the start and values from 1 the end, while a path without computed points gives x 0, y 0 and
// speed 100.
double AtX(const CMotionPath& p, const CTaggedValue* a, int32_t n) { return p.GetX(Arg(n, a, 1)); }
double AtY(const CMotionPath& p, const CTaggedValue* a, int32_t n) { return p.GetY(Arg(n, a, 1)); }
double AtSpeed(const CMotionPath& p, const CTaggedValue* a, int32_t n) { return p.GetSpeed(Arg(n, a, 1)); }

// An edit of an existing path; nothing for a missing one.
template <void (*Edit)(CMotionPath&, const CTaggedValue* args, int32_t argc)>
void F_PathEdit(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // The result is left unwritten, since edits have no value to return. Each edit rebuilds the
    // polyline before returning, unless it ignores its index or clears the path, so a read that
    // follows sees the new shape.
    if (CMotionPath* path = PathArg(argc, args)) Edit(*path, args, argc);
}

// Kind 1 is smooth; any other number makes the path straight.
void SetKind(CMotionPath& p, const CTaggedValue* a, int32_t n) { p.SetKind(IndexArg(n, a, 1)); }
void SetClosed(CMotionPath& p, const CTaggedValue* a, int32_t n) { p.SetClosed(WorldArg_FlagFromHalf(n, a, 1)); }
// Values outside 0 to 8 are brought to the nearest limit by the path.
void SetPrecision(CMotionPath& p, const CTaggedValue* a, int32_t n) { p.SetPrecision(IndexArg(n, a, 1)); }
// The new point's index, which the path returns, is dropped: game code gets no value from this
// call.
void AddPoint(CMotionPath& p, const CTaggedValue* a, int32_t n) { p.AddPoint(Arg(n, a, 1), Arg(n, a, 2), Arg(n, a, 3)); }
// The new point goes before the one now at that index, and an index equal to the count puts it at
// the end.
void InsertPoint(CMotionPath& p, const CTaggedValue* a, int32_t n) {
    p.InsertPoint(IndexArg(n, a, 1), Arg(n, a, 2), Arg(n, a, 3), Arg(n, a, 4));
}
void ChangePoint(CMotionPath& p, const CTaggedValue* a, int32_t n) {
    p.ChangePoint(IndexArg(n, a, 1), Arg(n, a, 2), Arg(n, a, 3), Arg(n, a, 4));
}
void DeletePoint(CMotionPath& p, const CTaggedValue* a, int32_t n) { p.DeletePoint(IndexArg(n, a, 1)); }
// Removes the points but keeps the path in the table with its kind, closing and precision.
void ClearPoints(CMotionPath& p, const CTaggedValue*, int32_t) { p.Clear(); }
void Reverse(CMotionPath& p, const CTaggedValue*, int32_t) { p.Reverse(); }
void Mirror(CMotionPath& p, const CTaggedValue*, int32_t) { p.Mirror(); }
void Flip(CMotionPath& p, const CTaggedValue*, int32_t) { p.Flip(); }
// The angle is in degrees and turns the points about the middle of their bounding box, as
// mirroring, flipping and rescaling also do.
void Rotate(CMotionPath& p, const CTaggedValue* a, int32_t n) { p.Rotate(Arg(n, a, 1)); }
void Rescale(CMotionPath& p, const CTaggedValue* a, int32_t n) { p.Scale(Arg(n, a, 1), Arg(n, a, 2)); }
void Shift(CMotionPath& p, const CTaggedValue* a, int32_t n) { p.Shift(Arg(n, a, 1), Arg(n, a, 2)); }

// The result is the index that the path table returns for the new path, which the other built-ins
// then take as their first argument.
void F_PathAdd(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, Args) { SetReal(result, Path_Add()); }

void F_PathDuplicate(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // Set first so that the result is 0 when no existing index comes back and the line below is
    // skipped.
    SetReal(result, 0);
    if (const auto index = WorldArg_ExistingIndex(argc, args, Path_IsValid, "Trying to duplicate non-existing path."))
        SetReal(result, Path_Duplicate(*index));
}

void F_PathAssign(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // The first argument is the path written to, the second the one copied from. The table makes
    // the check for both, so one message covers every refusal.
    if (!Path_Assign(IndexArg(argc, args, 0), IndexArg(argc, args, 1))) {
        Code_Error_Report("Error assigning a path.", false);
    }
}

void F_PathAppend(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // Both paths are looked up before either is tested. When both are missing, only the target is
    // reported.
    CMotionPath* target = PathArg(argc, args, 0);
    const CMotionPath* source = PathArg(argc, args, 1);
    if (target == nullptr) {
        Code_Error_Report("Appending to non-existing path.", false);
    } else if (source == nullptr) {
        Code_Error_Report("Appending a non-existing path.", false);
    } else {
        // Source and target may be the same path, which doubles its points: Append copies them
        // before it inserts.
        target->Append(*source);
    }
}

void F_PathDelete(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, Args args) {
    // The result is 1 only when the table confirms the deletion; an index without a path leaves
    // this 0.
    SetReal(result, 0);
    if (const auto index = WorldArg_ExistingIndex(argc, args, Path_IsValid, "Trying to delete non-existing path."))
        SetReal(result, Path_Delete(*index) ? 1 : 0);
}

// Each row holds the name used by game code, the handler and the number of arguments, the path
// itself included: path_add_point has 4, for path, x, y and speed. The number must cover the
// highest position its handler reads. Two names share F_PathGetName.
constexpr BuiltinRow kPathRows[] = {
    {"path_name", F_PathGetName, 1},
    {"path_exists", F_PathExists, 1},
    {"path_get_name", F_PathGetName, 1},
    {"path_get_length", F_PathValue<&Length>, 1},
    {"path_get_kind", F_PathValue<&Kind>, 1},
    {"path_get_closed", F_PathValue<&Closed>, 1},
    {"path_get_precision", F_PathValue<&Precision>, 1},
    {"path_get_number", F_PathValue<&Count>, 1},
    {"path_get_point_x", F_PathAt<&PointX>, 2},
    {"path_get_point_y", F_PathAt<&PointY>, 2},
    {"path_get_point_speed", F_PathAt<&PointSpeed>, 2},
    {"path_get_x", F_PathAt<&AtX>, 2},
    {"path_get_y", F_PathAt<&AtY>, 2},
    {"path_get_speed", F_PathAt<&AtSpeed>, 2},
    {"path_set_kind", F_PathEdit<&SetKind>, 2},
    {"path_set_closed", F_PathEdit<&SetClosed>, 2},
    {"path_set_precision", F_PathEdit<&SetPrecision>, 2},
    {"path_add", F_PathAdd, 0},
    {"path_duplicate", F_PathDuplicate, 1},
    {"path_assign", F_PathAssign, 2},
    {"path_append", F_PathAppend, 2},
    {"path_delete", F_PathDelete, 1},
    {"path_add_point", F_PathEdit<&AddPoint>, 4},
    {"path_insert_point", F_PathEdit<&InsertPoint>, 5},
    {"path_change_point", F_PathEdit<&ChangePoint>, 5},
    {"path_delete_point", F_PathEdit<&DeletePoint>, 2},
    {"path_clear_points", F_PathEdit<&ClearPoints>, 1},
    {"path_reverse", F_PathEdit<&Reverse>, 1},
    {"path_mirror", F_PathEdit<&Mirror>, 1},
    {"path_flip", F_PathEdit<&Flip>, 1},
    {"path_rotate", F_PathEdit<&Rotate>, 2},
    {"path_rescale", F_PathEdit<&Rescale>, 3},
    {"path_shift", F_PathEdit<&Shift>, 3},
};

}  // namespace

// Must run before game code can find these functions by name. The table has static storage, so its
// rows stay valid after this call.
void Function_Path_Register() {
    Code_Function_RegisterRows(kPathRows);
}
