// The light and model built-ins of the 3D family. Light indices outside 0..7
// are reported (not fatal); model built-ins report nothing and do nothing for
// an id that names no model. Model values are read as numbers without reports.
#include "code/RuntimeError.h"
#include "core/Console.h"
#include "graphics/D3DFunctions.h"
#include "graphics/DrawingArgs.h"
#include "graphics/internal/Lights.h"
#include "graphics/Models.h"

namespace {

constexpr const char* kLightIndexMessage = "Light index out of range - must be between 0 and 7 (inclusive)";

bool IsReal(const CTaggedValue& value) { return value.Kind() == KIND_REAL; }

// An argument's number, 0 for anything that is not one.
double Number(int32_t argc, const CTaggedValue* args, int32_t index) {
    // The index is checked first, so a short call reads 0 for its missing arguments instead of
    // running past the array.
    return index < argc ? Arg_NumberOf(args[index]).value_or(0.0) : 0.0;
}

float Real(int32_t argc, const CTaggedValue* args, int32_t index) {
    return static_cast<float>(Number(argc, args, index));
}

// The value passes through float before rounding, so whole numbers are exact only up to 16777216:
// 16777217 arrives as 16777216, while the 24-bit colour 16777215 is kept.
int32_t Rounded(int32_t argc, const CTaggedValue* args, int32_t index) {
    return DoubleToInt32Round(static_cast<double>(Real(argc, args, index)));
}

// Lights ------------------------------------------------------------------------------

void ReportBadLight(bool done) {
    if (!done) Code_Error_Report(kLightIndexMessage, false);
}

// Unlike the other light built-ins, this one leaves the result alone, and an argument that is not
// a real leaves the ambient colour as it was. Going through 64 bits gives 4294967295 room before
// it is cut to the 32-bit 0xFFFFFFFF.
RUNNER_BUILTIN(F_LightDefineAmbient) {
    if (argc >= 1 && IsReal(args[0])) Light_SetAmbient(static_cast<uint32_t>(DoubleToInt64(args[0].real)));
}

// The argument readers are not given argc, so the call must carry the five arguments stated in
// kLightRows. The same holds for the point and enable built-ins with their own counts.
RUNNER_BUILTIN(F_LightDefineDirection) {
    // The result is -1 whether or not the light is accepted; a bad index shows only in the report.
    DrawResult_Real(result, -1.0);
    ReportBadLight(Light_DefineDirection(DrawArg_Truncated(args, 0), DrawArg_Float(args, 1), DrawArg_Float(args, 2),
                                         DrawArg_Float(args, 3), DrawArg_Colour(args, 4)));
}

RUNNER_BUILTIN(F_LightDefinePoint) {
    DrawResult_Real(result, -1.0);
    ReportBadLight(Light_DefinePoint(DrawArg_Truncated(args, 0), DrawArg_Float(args, 1), DrawArg_Float(args, 2),
                                     DrawArg_Float(args, 3), DrawArg_Float(args, 4), DrawArg_Colour(args, 5)));
}

RUNNER_BUILTIN(F_LightEnable) {
    DrawResult_Real(result, -1.0);
    ReportBadLight(Light_Enable(DrawArg_Truncated(args, 0), DrawArg_Flag(args, 1)));
}

// Models ------------------------------------------------------------------------------

C3DModel* ModelOf(int32_t argc, const CTaggedValue* args) { return Model_Get(Rounded(argc, args, 0)); }

// Records a command whose values are the arguments from 1 on; integer values
// (colours, closed, steps) are rounded, a closed flag is 1 from 0.5 up.
void Record(int32_t argc, const CTaggedValue* args, ModelCommandKind kind) {
    C3DModel* model = ModelOf(argc, args);
    if (model == nullptr) return;
    ModelCommand command;
    command.kind = static_cast<int32_t>(kind);
    const bool round = kind == ModelCommandKind::Cylinder || kind == ModelCommandKind::Cone;
    // Value i comes from argument i + 1, because argument 0 is the model id. Values with no
    // argument keep what ModelCommand starts with, and arguments past kModelValueCount are
    // dropped.
    for (int32_t i = 0; i < kModelValueCount && i + 1 < argc; ++i) {
        if (!ModelCommand_IsInteger(command.kind, i)) {
            command.values[i].real = Real(argc, args, i + 1);
        } else if (round && i == 8) {
            // Value 8 of a cylinder or cone is argument 9, the closed flag. The threshold forces
            // it to 0 or 1: 2 becomes 1 and -1 becomes 0, where plain rounding would keep both.
            command.values[i].integer = Real(argc, args, i + 1) >= 0.5f ? 1 : 0;
        } else {
            command.values[i].integer = Rounded(argc, args, i + 1);
        }
    }
    // This replaces what the loop stored: the primitive kind is a whole number held in the real
    // field, so 4.4 is recorded as 4.0 and a missing argument as 0.
    if (kind == ModelCommandKind::PrimitiveBegin) command.values[0].real = static_cast<float>(Rounded(argc, args, 1));
    model->AddCommand(command);
}

// A built-in's signature has no room for the command kind, so each kind gets its own instance with
// the kind fixed at compile time. The result is left untouched.
template <ModelCommandKind kKind>
void F_ModelRecord(CTaggedValue&, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    Record(argc, args, kKind);
}

RUNNER_BUILTIN(F_ModelCreate) { DrawResult_Real(result, Model_Create()); }
RUNNER_BUILTIN(F_ModelDestroy) { Model_Destroy(Rounded(argc, args, 0)); }
RUNNER_BUILTIN(F_ModelClear) {
    if (C3DModel* model = ModelOf(argc, args)) model->Clear();
}

RUNNER_BUILTIN(F_ModelLoad) {
    // Three outcomes reach the caller: -1 for arguments of the wrong number or type, 0 when the
    // load fails and 1 when it succeeds.
    DrawResult_Real(result, -1.0);
    if (argc < 2 || !IsReal(args[0]) || args[1].Kind() != KIND_STRING) return;
    const char* name = Arg_ReadString(args, 1);
    // An id that names no model still gets here, and Model_Load then receives a null model.
    const bool found = Model_Load(ModelOf(argc, args), name);
    if (!found) g_NormalConsole->Output("d3d_model_load - unable to find file %s\n", name);
    DrawResult_Real(result, found ? 1.0 : 0.0);
}

RUNNER_BUILTIN(F_ModelSave) {
    // The result stays -1 even after a save, so the caller cannot tell from it whether a file was
    // written.
    DrawResult_Real(result, -1.0);
    if (argc < 2 || !IsReal(args[0]) || args[1].Kind() != KIND_STRING) return;
    if (const C3DModel* model = ModelOf(argc, args)) Model_Save(*model, Arg_ReadString(args, 1));
}

RUNNER_BUILTIN(F_ModelDraw) {
    C3DModel* model = ModelOf(argc, args);
    if (model == nullptr) return;
    // The texture is optional, with -1 standing for none given. It is not read through Rounded,
    // whose float step would lose the low digits of a large value.
    const int64_t texture = argc > 4 ? Arg_ReadIntOrPointer(args, 4) : -1;
    model->Draw(Real(argc, args, 1), Real(argc, args, 2), Real(argc, args, 3), texture);
}

using K = ModelCommandKind;

// The last number in a row is the built-in's argument count, which the readers without argc above
// depend on.
constexpr BuiltinRow kLightRows[] = {
    {"d3d_light_define_ambient", &F_LightDefineAmbient, 1},
    {"d3d_light_define_direction", &F_LightDefineDirection, 5},
    {"d3d_light_define_point", &F_LightDefinePoint, 6},
    {"d3d_light_enable", &F_LightEnable, 2},
};

// The counts include the model id, so a cylinder's 11 are the id and ten values. The color and
// colour spellings share one instance and must keep equal counts.
constexpr BuiltinRow kModelRows[] = {
    {"d3d_model_create", &F_ModelCreate, 0},
    {"d3d_model_destroy", &F_ModelDestroy, 1},
    {"d3d_model_clear", &F_ModelClear, 1},
    {"d3d_model_load", &F_ModelLoad, 2},
    {"d3d_model_save", &F_ModelSave, 2},
    {"d3d_model_draw", &F_ModelDraw, 5},
    {"d3d_model_primitive_begin", &F_ModelRecord<K::PrimitiveBegin>, 2},
    {"d3d_model_primitive_end", &F_ModelRecord<K::PrimitiveEnd>, 1},
    {"d3d_model_vertex", &F_ModelRecord<K::Vertex>, 4},
    {"d3d_model_vertex_color", &F_ModelRecord<K::VertexColour>, 6},
    {"d3d_model_vertex_colour", &F_ModelRecord<K::VertexColour>, 6},
    {"d3d_model_vertex_texture", &F_ModelRecord<K::VertexTexture>, 6},
    {"d3d_model_vertex_texture_color", &F_ModelRecord<K::VertexTextureColour>, 8},
    {"d3d_model_vertex_texture_colour", &F_ModelRecord<K::VertexTextureColour>, 8},
    {"d3d_model_vertex_normal", &F_ModelRecord<K::VertexNormal>, 7},
    {"d3d_model_vertex_normal_color", &F_ModelRecord<K::VertexNormalColour>, 9},
    {"d3d_model_vertex_normal_colour", &F_ModelRecord<K::VertexNormalColour>, 9},
    {"d3d_model_vertex_normal_texture", &F_ModelRecord<K::VertexNormalTexture>, 9},
    {"d3d_model_vertex_normal_texture_color", &F_ModelRecord<K::VertexNormalTextureColour>, 11},
    {"d3d_model_vertex_normal_texture_colour", &F_ModelRecord<K::VertexNormalTextureColour>, 11},
    {"d3d_model_block", &F_ModelRecord<K::Block>, 9},
    {"d3d_model_cylinder", &F_ModelRecord<K::Cylinder>, 11},
    {"d3d_model_cone", &F_ModelRecord<K::Cone>, 11},
    {"d3d_model_ellipsoid", &F_ModelRecord<K::Ellipsoid>, 10},
    {"d3d_model_wall", &F_ModelRecord<K::Wall>, 9},
    {"d3d_model_floor", &F_ModelRecord<K::Floor>, 9},
};

}  // namespace

void RegisterLightAndModelFunctions() {
    // Registration order decides the rows in the built-in table, so moving these calls or
    // inserting a row shifts the ones that follow.
    Code_Function_RegisterRows(kLightRows);
    Code_Function_RegisterRows(kModelRows);
}
