// The 3D built-ins: thin conversions of their arguments onto the render-state
// cache, the transform state, the 3D primitive and shape layer and the matrix
// arithmetic. Only the matrix, frustum, vertex-transform and alpha-blend
// built-ins check their arguments; their errors are fatal, the alpha-blend
// switch's are not.
#include "graphics/D3DFunctions.h"

#include <vector>

#include "code/RuntimeError.h"
#include "graphics/DrawState.h"
#include "graphics/DrawingArgs.h"
#include "graphics/DrawingFunctions.h"
#include "graphics/internal/Lights.h"
#include "graphics/internal/Matrices.h"
#include "graphics/Primitives3D.h"
#include "graphics/internal/Projections3D.h"
#include "graphics/RenderStateCache.h"
#include "graphics/internal/Shapes3D.h"
#include "graphics/internal/TransformStack.h"

namespace {

// The length demanded of a matrix passed in and the length of a matrix handed back.
constexpr int32_t kMatrixElements = 16;

// The planes of the latest frustum_build. They are a snapshot, so view or projection changes made
// afterwards do not reach frustum_test_sphere until the frustum is built again.
FrustumPlanes g_Frustum{};

// Returns nothing, so a built-in can write "return Fatal(...)" and leave in the same statement as
// the report. The result is not written on those paths.
void Fatal(const char* message) { Code_Error_Report(message, true); }

// The kind must be exactly KIND_REAL; a value of another kind is refused here even if it could be
// converted to a number.
bool IsReal(const CTaggedValue& value) { return value.Kind() == KIND_REAL; }

// An empty argument list passes, so callers that need a certain number of arguments test argc
// first.
bool AllReal(int32_t argc, const CTaggedValue* args) {
    for (int32_t i = 0; i < argc; ++i) {
        if (!IsReal(args[i])) return false;
    }
    return true;
}

// Reads argument i without a count or kind check of its own. The built-ins below that use it
// directly rely on having been given as many arguments as their table row states.
float F(const CTaggedValue* args, int32_t i) { return DrawArg_Float(args, i); }

// Reads three consecutive arguments starting at `first`, so the caller must have at least first +
// 3 of them. Argument first + 0 lands in out[0].
void Point(const CTaggedValue* args, int32_t first, float out[3]) {
    for (int32_t i = 0; i < 3; ++i) out[i] = F(args, first + i);
}

// Takes arguments 0 to 5 in order, which is why the shape built-ins go on reading at index 6.
ShapeBox Box(const CTaggedValue* args) { return {F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5)}; }

// A matrix slot 0..2 from a real; fatal reports otherwise.
bool MatrixSlotArgument(const CTaggedValue& value, int32_t* slot) {
    // The kind is settled before value.real is read, so the number is not taken from a value that
    // holds something else.
    if (!IsReal(value)) {
        Fatal("Illegal argument type");
        return false;
    }
    *slot = DoubleToInt32Round(value.real);
    // The range is tested after rounding: 2.4 becomes slot 2 and is accepted, while 2.6 becomes 3
    // and is reported.
    if (*slot < 0 || *slot > 2) {
        Fatal("Illegal matrix type");
        return false;
    }
    return true;
}

// The 16 numbers of an array's first row; a fatal report when it is not 16 long.
bool MatrixArgument(const CTaggedValue& value, Matrix4* out) {
    const std::vector<double> row = DrawArg_FirstRow(value);
    // The length must match exactly, so a longer row is refused as well as a shorter one. The loop
    // below then cannot read past the row, and `out` is left untouched on failure.
    if (row.size() != kMatrixElements) {
        Fatal("Illegal matrix");
        return false;
    }
    // Game arrays hold doubles and matrices hold floats, so a value can lose precision on its way
    // through matrix_set or matrix_multiply.
    for (int32_t i = 0; i < kMatrixElements; ++i) out->m[i] = static_cast<float>(row[static_cast<size_t>(i)]);
    return true;
}

// Hands the elements back in storage order, the same order MatrixArgument reads, so the result of
// one matrix built-in can be passed straight to another.
void ResultMatrix(CTaggedValue& result, const Matrix4& m) { DrawResult_Reals(result, m.m, kMatrixElements); }

// Mode and render switches --------------------------------------------------------

RUNNER_BUILTIN(F_D3DStart) { DrawResult_Real(result, Graphics_Set3DMode(true) ? 1.0 : 0.0); }
// Shares one routine with d3d_start and differs in the flag. The answer is that routine's success
// as 1 or 0, not the mode now in force.
RUNNER_BUILTIN(F_D3DEnd) { DrawResult_Real(result, Graphics_Set3DMode(false) ? 1.0 : 0.0); }
RUNNER_BUILTIN(F_D3DSetPerspective) { Graphics_SetPerspectiveFlag(DrawArg_Flag(args, 0)); }
RUNNER_BUILTIN(F_D3DSetHidden) { Graphics_SetHidden(DrawArg_Flag(args, 0)); }
RUNNER_BUILTIN(F_D3DSetDepth) { Graphics_SetDepth(F(args, 0)); }
RUNNER_BUILTIN(F_D3DSetLighting) { Light_SetLightingEnabled(DrawArg_Flag(args, 0)); }
RUNNER_BUILTIN(F_D3DSetShading) { Graphics_SetShading(DrawArg_Flag(args, 0)); }
// Start and end wrap to 16 bits, as the fog range is kept.
RUNNER_BUILTIN(F_D3DSetFog) {
    // The casts do the wrapping: a start of 70000 is kept as 4464, which is 70000 - 65536.
    Graphics_SetFog(DrawArg_Flag(args, 0), DrawArg_Colour(args, 1), static_cast<int16_t>(DrawArg_Truncated(args, 2)),
                    static_cast<int16_t>(DrawArg_Truncated(args, 3)));
}
RUNNER_BUILTIN(F_D3DSetCulling) { Graphics_SetCulling(DrawArg_Flag(args, 0)); }
RUNNER_BUILTIN(F_D3DSetZWriteEnable) { Graphics_SetZWriteEnable(DrawArg_Flag(args, 0)); }

// Primitives and shapes -------------------------------------------------------------

RUNNER_BUILTIN(F_D3DPrimitiveBegin) { D3DPrimitive_Begin(DrawArg_Rounded(args, 0), -1); }
// Differs from d3d_primitive_begin in the second value alone: that one passes a fixed -1, this one
// the caller's texture argument, read as an integer or a pointer.
RUNNER_BUILTIN(F_D3DPrimitiveBeginTexture) {
    D3DPrimitive_Begin(DrawArg_Rounded(args, 0), Arg_ReadIntOrPointer(args, 1));
}
RUNNER_BUILTIN(F_D3DPrimitiveEnd) { D3DPrimitive_End(); }
RUNNER_BUILTIN(F_D3DVertex) { D3DPrimitive_Vertex(F(args, 0), F(args, 1), F(args, 2)); }
// The vertex built-ins share one argument order: position, normal, texture coordinates, colour,
// alpha. A group that a variant lacks moves the later ones forward, so the colour is argument 3
// here but argument 8 in the full variant.
RUNNER_BUILTIN(F_D3DVertexColour) {
    D3DPrimitive_VertexColour(F(args, 0), F(args, 1), F(args, 2), DrawArg_Colour(args, 3), F(args, 4));
}
RUNNER_BUILTIN(F_D3DVertexTexture) {
    D3DPrimitive_VertexTexture(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}
RUNNER_BUILTIN(F_D3DVertexTextureColour) {
    D3DPrimitive_VertexTextureColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4),
                                     DrawArg_Colour(args, 5), F(args, 6));
}
RUNNER_BUILTIN(F_D3DVertexNormal) {
    D3DPrimitive_VertexNormal(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5));
}
RUNNER_BUILTIN(F_D3DVertexNormalColour) {
    D3DPrimitive_VertexNormalColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                                    DrawArg_Colour(args, 6), F(args, 7));
}
RUNNER_BUILTIN(F_D3DVertexNormalTexture) {
    D3DPrimitive_VertexNormalTexture(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                                     F(args, 6), F(args, 7));
}
RUNNER_BUILTIN(F_D3DVertexNormalTextureColour) {
    D3DPrimitive_VertexNormalTextureColour(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4), F(args, 5),
                                           F(args, 6), F(args, 7), DrawArg_Colour(args, 8), F(args, 9));
}

// After the box, the shapes agree on arguments 6 to 8: an integer or pointer, then two floats.
// What follows differs by shape.
RUNNER_BUILTIN(F_D3DDrawBlock) { Shape_DrawBlock(Box(args), Arg_ReadIntOrPointer(args, 6), F(args, 7), F(args, 8)); }
// Arguments 9 and 10 are a flag and a rounded count, as for the cone, so eleven arguments are
// read.
RUNNER_BUILTIN(F_D3DDrawCylinder) {
    Shape_DrawCylinder(Box(args), Arg_ReadIntOrPointer(args, 6), F(args, 7), F(args, 8), DrawArg_Flag(args, 9),
                       DrawArg_Rounded(args, 10));
}
RUNNER_BUILTIN(F_D3DDrawCone) {
    Shape_DrawCone(Box(args), Arg_ReadIntOrPointer(args, 6), F(args, 7), F(args, 8), DrawArg_Flag(args, 9),
                   DrawArg_Rounded(args, 10));
}
// Has no flag, so its rounded number sits at index 9 and not at 10 as for the cylinder and the
// cone.
RUNNER_BUILTIN(F_D3DDrawEllipsoid) {
    Shape_DrawEllipsoid(Box(args), Arg_ReadIntOrPointer(args, 6), F(args, 7), F(args, 8), DrawArg_Rounded(args, 9));
}
RUNNER_BUILTIN(F_D3DDrawWall) { Shape_DrawWall(Box(args), Arg_ReadIntOrPointer(args, 6), F(args, 7), F(args, 8)); }
RUNNER_BUILTIN(F_D3DDrawFloor) { Shape_DrawFloor(Box(args), Arg_ReadIntOrPointer(args, 6), F(args, 7), F(args, 8)); }

// Projections -----------------------------------------------------------------------

// The eye, the target and the up vector of the first nine arguments.
struct LookAtArgs {
    // Filled completely by the constructor, which needs nine arguments. The arrays live as long as
    // the object, so a built-in keeps it in a local while the projection call reads them.
    float from[3], to[3], up[3];
    explicit LookAtArgs(const CTaggedValue* args) {
        Point(args, 0, from);
        Point(args, 3, to);
        Point(args, 6, up);
    }
};

RUNNER_BUILTIN(F_D3DSetProjection) {
    const LookAtArgs look(args);
    Graphics_SetLookAt(look.from, look.to, look.up);
}
RUNNER_BUILTIN(F_D3DSetProjectionExt) {
    const LookAtArgs look(args);
    // The look-at part uses up arguments 0 to 8, so the four extra numbers begin at index 9.
    Graphics_SetProjectionExt(look.from, look.to, look.up, F(args, 9), F(args, 10), F(args, 11), F(args, 12));
}
RUNNER_BUILTIN(F_D3DSetProjectionOrtho) {
    Graphics_SetProjectionOrtho(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}
RUNNER_BUILTIN(F_D3DSetProjectionPerspective) {
    Graphics_SetProjectionPerspective(F(args, 0), F(args, 1), F(args, 2), F(args, 3), F(args, 4));
}

// World transforms ------------------------------------------------------------------

Matrix4 AxisRotation(const CTaggedValue* args) {
    // The axis is arguments 0 to 2 and the angle argument 3. Both the set and the add built-in
    // come through here, so the two cannot disagree on direction.
    float axis[3];
    Point(args, 0, axis);
    // The angle changes sign here, unlike in the X, Y and Z rotations below, which hand it on as
    // given. Dropping the minus would turn axis rotations the other way.
    return Matrix_RotationAxis(axis, -F(args, 3));
}

// The set built-ins pass their matrix to World_Set and the add built-ins pass one built by the
// same helper to World_Add, so each pair reads its arguments alike.
RUNNER_BUILTIN(F_TransformSetIdentity) { World_Set(Matrix_Identity()); }
RUNNER_BUILTIN(F_TransformSetTranslation) { World_Set(Matrix_Translation(F(args, 0), F(args, 1), F(args, 2))); }
RUNNER_BUILTIN(F_TransformSetScaling) { World_Set(Matrix_Scaling(F(args, 0), F(args, 1), F(args, 2))); }
RUNNER_BUILTIN(F_TransformSetRotationX) { World_Set(Matrix_RotationX(F(args, 0))); }
RUNNER_BUILTIN(F_TransformSetRotationY) { World_Set(Matrix_RotationY(F(args, 0))); }
RUNNER_BUILTIN(F_TransformSetRotationZ) { World_Set(Matrix_RotationZ(F(args, 0))); }
RUNNER_BUILTIN(F_TransformSetRotationAxis) { World_Set(AxisRotation(args)); }
RUNNER_BUILTIN(F_TransformAddTranslation) { World_Add(Matrix_Translation(F(args, 0), F(args, 1), F(args, 2))); }
RUNNER_BUILTIN(F_TransformAddScaling) { World_Add(Matrix_Scaling(F(args, 0), F(args, 1), F(args, 2))); }
RUNNER_BUILTIN(F_TransformAddRotationX) { World_Add(Matrix_RotationX(F(args, 0))); }
RUNNER_BUILTIN(F_TransformAddRotationY) { World_Add(Matrix_RotationY(F(args, 0))); }
RUNNER_BUILTIN(F_TransformAddRotationZ) { World_Add(Matrix_RotationZ(F(args, 0))); }
RUNNER_BUILTIN(F_TransformAddRotationAxis) { World_Add(AxisRotation(args)); }

RUNNER_BUILTIN(F_TransformStackClear) { TransformStack_Clear(); }
// The stack queries and operations turn a bool into 1 or 0 for game code;
// d3d_transform_stack_clear gives no result.
RUNNER_BUILTIN(F_TransformStackEmpty) { DrawResult_Real(result, TransformStack_IsEmpty() ? 1.0 : 0.0); }
RUNNER_BUILTIN(F_TransformStackPush) { DrawResult_Real(result, TransformStack_Push() ? 1.0 : 0.0); }
RUNNER_BUILTIN(F_TransformStackPop) { DrawResult_Real(result, TransformStack_Pop() ? 1.0 : 0.0); }
RUNNER_BUILTIN(F_TransformStackTop) { DrawResult_Real(result, TransformStack_Top() ? 1.0 : 0.0); }
RUNNER_BUILTIN(F_TransformStackDiscard) { DrawResult_Real(result, TransformStack_Discard() ? 1.0 : 0.0); }

RUNNER_BUILTIN(F_TransformVertex) {
    // The count is tested before AllReal and Point, so both read arguments that exist.
    if (argc != 3) return Fatal("Illegal argument count or type");
    if (!AllReal(argc, args)) return Fatal("Illegal argument type");
    float v[3];
    Point(args, 0, v);
    // Works in place: v goes in as the point and comes back transformed, and the same three floats
    // become the result array.
    Graphics_TransformVertex(v);
    DrawResult_Reals(result, v, 3);
}

// Matrices and the frustum ------------------------------------------------------------

RUNNER_BUILTIN(F_MatrixGet) {
    if (argc != 1) return Fatal("Illegal argument count");
    int32_t slot = 0;
    // A bad slot has already been reported by the helper, so this returns without a second
    // message.
    if (!MatrixSlotArgument(args[0], &slot)) return;
    Matrix4 m{};
    Graphics_GetMatrix(slot, m.m);
    ResultMatrix(result, m);
}

RUNNER_BUILTIN(F_MatrixSet) {
    if (argc != 2) return Fatal("Illegal argument count");
    // Both kinds are tested before either value is parsed, so a second argument that is no array
    // is reported as a wrong type and not as an illegal matrix.
    if (!IsReal(args[0]) || args[1].Kind() != KIND_ARRAY) return Fatal("Illegal argument type");
    int32_t slot = 0;
    Matrix4 m{};
    // The slot is parsed first and a failure skips the matrix, so one report is made at most.
    // Nothing is set unless both arguments are good.
    if (!MatrixSlotArgument(args[0], &slot) || !MatrixArgument(args[1], &m)) return;
    Graphics_SetMatrix(slot, m.m);
    // Marked after the new world matrix is in place. Setting the view or projection slot does not
    // mark the bounds here.
    if (slot == kMatrixWorld) View_MarkCullBoundsDirty();
}

RUNNER_BUILTIN(F_MatrixBuild) {
    if (argc != 9) return Fatal("Illegal argument count or type");
    if (!AllReal(argc, args)) return Fatal("Illegal argument type");
    // Turns degrees into radians with the sign reversed, working in double before narrowing: 90
    // becomes about -1.5708. Arguments 3 to 5 go through it, while the others are passed
    // unchanged.
    const auto radians = [&](int32_t i) { return static_cast<float>(-args[i].real * kDegreesToRadians3D); };
    ResultMatrix(result, Matrix_Build(F(args, 0), F(args, 1), F(args, 2), radians(3), radians(4), radians(5),
                                      F(args, 6), F(args, 7), F(args, 8)));
}

RUNNER_BUILTIN(F_MatrixMultiply) {
    if (argc != 2) return Fatal("Illegal argument count");
    if (args[0].Kind() != KIND_ARRAY || args[1].Kind() != KIND_ARRAY) return Fatal("Illegal argument type");
    Matrix4 a{}, b{};
    if (!MatrixArgument(args[0], &a) || !MatrixArgument(args[1], &b)) return;
    // Matrix products depend on order, so the first argument must stay on the left; swapping a and
    // b gives a different transform.
    ResultMatrix(result, Matrix_Multiply(a, b));
}

RUNNER_BUILTIN(F_FrustumBuild) {
    if (argc != 0) return Fatal("Illegal argument count or type");
    Matrix4 view{}, projection{};
    // Reads the matrices in force now, so the camera has to be set before frustum_build is called.
    Graphics_GetMatrix(kMatrixView, view.m);
    Graphics_GetMatrix(kMatrixProjection, projection.m);
    // View comes before projection in the product, and the planes are taken from the combined
    // matrix. The previous frustum is replaced as a whole.
    g_Frustum = Frustum_Build(Matrix_Multiply(view, projection));
    DrawResult_Real(result, 0.0);
}

RUNNER_BUILTIN(F_FrustumTestSphere) {
    if (argc != 4) return Fatal("Illegal argument count");
    if (!IsReal(args[0])) return Fatal("Illegal argument type");
    // Arguments 0 to 2 are the centre and argument 3 the radius, tested against the stored planes
    // and not against the current matrices.
    const bool inside = Frustum_TestSphere(g_Frustum, F(args, 0), F(args, 1), F(args, 2), F(args, 3));
    DrawResult_Real(result, inside ? 1.0 : 0.0);
}

// The alpha-blend switch --------------------------------------------------------------

RUNNER_BUILTIN(F_EnableAlphaBlend) {
    // Written first, so the early returns below also answer 0. The reports pass false because this
    // built-in's errors are not fatal.
    DrawResult_Real(result, 0.0);
    if (argc != 1) return Code_Error_Report("Illegal argument count", false);
    if (!IsReal(args[0])) return Code_Error_Report("Illegal argument type: true/false expected", false);
    // The fraction is dropped, so 0.9 switches blending off and 1.7 stores 1. The number goes in
    // as it is, without being reduced to 0 or 1.
    RenderStateCache_SetState(kStateAlphaBlendEnable, static_cast<uint32_t>(DrawArg_Truncated(args, 0)));
}

// Each row gives the game-code name, the routine and the argument count. For the routines without
// an argc check, the count must cover the highest index read: d3d_draw_cylinder reads index 10 and
// so states 11. The "color" and "colour" spellings share a routine, so a change to one serves
// both.
constexpr BuiltinRow k3DRows[] = {
    {"d3d_start", &F_D3DStart, 0},
    {"d3d_end", &F_D3DEnd, 0},
    {"d3d_set_perspective", &F_D3DSetPerspective, 1},
    {"d3d_set_hidden", &F_D3DSetHidden, 1},
    {"d3d_set_depth", &F_D3DSetDepth, 1},
    {"d3d_set_lighting", &F_D3DSetLighting, 1},
    {"d3d_set_shading", &F_D3DSetShading, 1},
    {"d3d_set_fog", &F_D3DSetFog, 4},
    {"d3d_set_culling", &F_D3DSetCulling, 1},
    {"d3d_set_zwriteenable", &F_D3DSetZWriteEnable, 1},
    {"d3d_primitive_begin", &F_D3DPrimitiveBegin, 1},
    {"d3d_primitive_begin_texture", &F_D3DPrimitiveBeginTexture, 2},
    {"d3d_primitive_end", &F_D3DPrimitiveEnd, 0},
    {"d3d_vertex", &F_D3DVertex, 3},
    {"d3d_vertex_color", &F_D3DVertexColour, 5},
    {"d3d_vertex_colour", &F_D3DVertexColour, 5},
    {"d3d_vertex_texture", &F_D3DVertexTexture, 5},
    {"d3d_vertex_texture_color", &F_D3DVertexTextureColour, 7},
    {"d3d_vertex_texture_colour", &F_D3DVertexTextureColour, 7},
    {"d3d_vertex_normal", &F_D3DVertexNormal, 6},
    {"d3d_vertex_normal_color", &F_D3DVertexNormalColour, 8},
    {"d3d_vertex_normal_colour", &F_D3DVertexNormalColour, 8},
    {"d3d_vertex_normal_texture", &F_D3DVertexNormalTexture, 8},
    {"d3d_vertex_normal_texture_color", &F_D3DVertexNormalTextureColour, 10},
    {"d3d_vertex_normal_texture_colour", &F_D3DVertexNormalTextureColour, 10},
    {"d3d_draw_block", &F_D3DDrawBlock, 9},
    {"d3d_draw_cylinder", &F_D3DDrawCylinder, 11},
    {"d3d_draw_cone", &F_D3DDrawCone, 11},
    {"d3d_draw_ellipsoid", &F_D3DDrawEllipsoid, 10},
    {"d3d_draw_wall", &F_D3DDrawWall, 9},
    {"d3d_draw_floor", &F_D3DDrawFloor, 9},
    {"d3d_set_projection", &F_D3DSetProjection, 9},
    {"d3d_set_projection_ext", &F_D3DSetProjectionExt, 13},
    {"d3d_set_projection_ortho", &F_D3DSetProjectionOrtho, 5},
    {"d3d_set_projection_perspective", &F_D3DSetProjectionPerspective, 5},
    {"d3d_transform_set_identity", &F_TransformSetIdentity, 0},
    {"d3d_transform_set_translation", &F_TransformSetTranslation, 3},
    {"d3d_transform_set_scaling", &F_TransformSetScaling, 3},
    {"d3d_transform_set_rotation_x", &F_TransformSetRotationX, 1},
    {"d3d_transform_set_rotation_y", &F_TransformSetRotationY, 1},
    {"d3d_transform_set_rotation_z", &F_TransformSetRotationZ, 1},
    {"d3d_transform_set_rotation_axis", &F_TransformSetRotationAxis, 4},
    {"d3d_transform_add_translation", &F_TransformAddTranslation, 3},
    {"d3d_transform_add_scaling", &F_TransformAddScaling, 3},
    {"d3d_transform_add_rotation_x", &F_TransformAddRotationX, 1},
    {"d3d_transform_add_rotation_y", &F_TransformAddRotationY, 1},
    {"d3d_transform_add_rotation_z", &F_TransformAddRotationZ, 1},
    {"d3d_transform_add_rotation_axis", &F_TransformAddRotationAxis, 4},
    {"d3d_transform_stack_clear", &F_TransformStackClear, 0},
    {"d3d_transform_stack_empty", &F_TransformStackEmpty, 0},
    {"d3d_transform_stack_push", &F_TransformStackPush, 0},
    {"d3d_transform_stack_pop", &F_TransformStackPop, 0},
    {"d3d_transform_stack_top", &F_TransformStackTop, 0},
    {"d3d_transform_stack_discard", &F_TransformStackDiscard, 0},
    {"d3d_transform_vertex", &F_TransformVertex, 3},
    {"matrix_get", &F_MatrixGet, 1},
    {"matrix_set", &F_MatrixSet, 2},
    {"matrix_build", &F_MatrixBuild, 9},
    {"matrix_multiply", &F_MatrixMultiply, 2},
    {"frustum_build", &F_FrustumBuild, 0},
    {"frustum_test_sphere", &F_FrustumTestSphere, 4},
};

// Kept apart from k3DRows because the lights and models are registered between the two tables.
// Both names lead to the same routine.
constexpr BuiltinRow kAlphaBlendRows[] = {
    {"Quilo_EnableAlphaBlend", &F_EnableAlphaBlend, 1},
    {"draw_enable_alphablend", &F_EnableAlphaBlend, 1},
};

}  // namespace

// The order of the four steps is the family's fixed registration order, so a new built-in must not
// be slipped in between them without regard to that.
void Init3DFunctions() {
    Code_Function_RegisterRows(k3DRows);
    RegisterLightAndModelFunctions();
    Code_Function_RegisterRows(kAlphaBlendRows);
    RegisterTextureFlushFunction();
}
