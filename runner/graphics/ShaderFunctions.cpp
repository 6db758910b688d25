// The shader built-ins: choosing the current shader, finding and setting its
// uniforms, and binding textures to sampler stages.
#include <optional>
#include <vector>

#include "code/ArgReaders.h"
#include "code/BuiltinFunctions.h"
#include "code/RuntimeError.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"
#include "graphics/Display.h"
#include "graphics/DrawingArgs.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/Shaders.h"
#include "graphics/Textures.h"
#include "graphics/Transforms.h"

namespace {

constexpr int32_t kLastTextureStage = 8;
constexpr int32_t kMatrixValues = 16;

// Reports without leaving the built-in; the callers return afterwards, so the script gets whatever
// result was stored beforehand.
void Report(const char* message) { Code_Error_Report(message, false); }

// Strict test: KIND_INT32 and KIND_INT64 values fail it, so handles and uniform numbers must
// arrive as reals.
bool IsReal(const CTaggedValue& value) { return value.Kind() == KIND_REAL; }

// Reads the real member without looking at the kind, so IsReal must have passed for the value
// first.
int32_t IntOf(const CTaggedValue& value) { return DoubleToInt32(value.real); }

// The shader a handle names, with the handle checks of the built-ins; false
// after a report. -1 names no shader.
bool ShaderArgument(const char* countMessage, int32_t argc, const CTaggedValue* args, int32_t expected,
                    CShader** shader) {
    // The count comes first because args[0] is read right after it.
    if (argc != expected) {
        Report(countMessage);
        return false;
    }
    if (!IsReal(args[0])) {
        Report("Illegal argument type");
        return false;
    }
    const int32_t handle = IntOf(args[0]);
    *shader = Shader_Get(handle);
    // Shader_Get answers null for a negative handle and for one past the table's end, so both end
    // in this report.
    if (*shader == nullptr) {
        Report("Illegal shader handle");
        return false;
    }
    return true;
}

// {uniform, array} with the checks of the array setters; the row is empty after a report.
std::vector<double> ArrayArgument(int32_t argc, const CTaggedValue* args, const char* countMessage) {
    if (argc != 2) {
        Report(countMessage);
        return {};
    }
    // The second argument must be an array; the callers take the empty row as the sign to stop, so
    // no separate flag is needed.
    if (!IsReal(args[0]) || args[1].Kind() != KIND_ARRAY) {
        Report("Illegal argument type");
        return {};
    }
    std::vector<double> row = DrawArg_FirstRow(args[1]);
    if (row.empty()) Report("Illegal array count");
    return row;
}

// Chooses the shader for later drawing. The result is -1 on every path, so a script cannot tell
// success from failure by it.
void F_ShaderSet(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (argc != 1) {
        Report("shader_set: Illegal argument count");
        return;
    }
    if (!IsReal(args[0])) {
        Report("Illegal argument type");
        return;
    }
    const int32_t handle = IntOf(args[0]);
    // Tested before the lookup, because Shader_Get(-1) gives null and would end in the
    // illegal-handle report instead of switching the shader off.
    if (handle == -1) {
        Shader_Request(nullptr);
    } else if (CShader* shader = Shader_Get(handle)) {
        Shader_Request(shader);
    } else {
        Report("Illegal shader handle");
        return;
    }
    // Choosing the shader that is already current leaves the flag clear, so repeated calls skip
    // the flush and the uniform uploads in Shader_Apply.
    if (Shader_Changed()) Shader_Apply();
}

void F_ShaderReset(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue*) {
    TaggedValue_SetReal(&result, -1.0);
    if (argc != 0) {
        Report("shader_set: Illegal argument count");
        return;
    }
    // Draws the pending batch even when no shader is set; Shader_Apply flushes again only if there
    // is something to switch.
    GraphicsFlush();
    Shader_Request(nullptr);
    if (Shader_Changed()) Shader_Apply();
}

void F_ShaderIsCompiled(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    CShader* shader = nullptr;
    if (!ShaderArgument("shader_set: Illegal argument count", argc, args, 1, &shader)) return;
    // Judged by the error flag alone. The chunk reader also flags a shader whose texts are
    // missing, so such a shader answers 0 here although no compile was attempted.
    TaggedValue_SetReal(&result, shader->hasError ? 0.0 : 1.0);
}

// shader_get_uniform and shader_get_sampler_index.
void FindByName(CTaggedValue& result, int32_t argc, const CTaggedValue* args, const char* countMessage,
                int32_t (*find)(const CShader*, const char*)) {
    // The two lookups differ only in the function passed as find. A name that is not found gives
    // -1, the same value as a rejected call.
    TaggedValue_SetReal(&result, -1.0);
    if (argc != 2) {
        Report(countMessage);
        return;
    }
    if (!IsReal(args[0]) || args[1].Kind() != KIND_STRING) {
        Report("Illegal argument type");
        return;
    }
    const CShader* shader = Shader_Get(IntOf(args[0]));
    if (shader == nullptr) {
        Report("Illegal shader handle");
        return;
    }
    TaggedValue_SetReal(&result, find(shader, args[1].str != nullptr ? args[1].str : ""));
}

// The answer is a position in the shader's uniform list, which the shader_set_uniform built-ins
// take as their first argument. It is meaningful only while that same shader is the current one.
void F_ShaderGetUniform(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    FindByName(result, argc, args, "shader_get_uniform: Illegal argument count", &Shader_FindUniform);
}

// The answer is the sampler's register, not its place in the uniform list, so it suits
// texture_set_stage and not the uniform setters.
void F_ShaderGetSamplerIndex(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc,
                             CTaggedValue* args) {
    FindByName(result, argc, args, "shader_get_sampler_index: Illegal argument count", &Shader_FindSampler);
}

// shader_set_uniform_i and shader_set_uniform_f: a uniform and one to four values.
bool RegisterValues(int32_t argc, const CTaggedValue* args, const char* countMessage, float values[4]) {
    // The uniform plus one to four values makes two to five arguments; the upper limit also keeps
    // the copy below inside values[4].
    if (argc < 2 || argc > 5) {
        Report(countMessage);
        return false;
    }
    for (int32_t i = 0; i < argc; ++i) {
        if (!IsReal(args[i])) {
            Report("Illegal argument type");
            return false;
        }
    }
    // Argument 1 lands in values[0]. Slots past the last argument keep what the caller put there,
    // which is zero in both setters.
    for (int32_t i = 1; i < argc; ++i) values[i - 1] = static_cast<float>(args[i].real);
    return true;
}

void F_ShaderSetUniformI(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    float values[4] = {};
    // This call serves for its checks; the floats it stores are overwritten by the loop below.
    if (!RegisterValues(argc, args, "shader_set_uniform_i: Illegal argument count", values)) return;
    // Integers are the values truncated, not narrowed to float first.
    for (int32_t i = 1; i < argc; ++i) values[i - 1] = static_cast<float>(DoubleToInt32(args[i].real));
    // The uniform itself is not counted: with arguments (u, 3, 4) argc is 3, the count is 2 and
    // the register becomes {3, 4, 0, 0}.
    Shader_SetUniformI(IntOf(args[0]), argc - 1, values);
}

void F_ShaderSetUniformF(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    float values[4] = {};
    if (!RegisterValues(argc, args, "shader_set_uniform_f: Illegal argument count", values)) return;
    Shader_SetUniformF(IntOf(args[0]), argc - 1, values);
}

void F_ShaderSetUniformIArray(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc,
                              CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    const std::vector<double> row = ArrayArgument(argc, args, "Illegal argument count");
    if (row.empty()) return;
    std::vector<int32_t> values;
    values.reserve(row.size());
    // These values stay integers all the way to the device, with no pass through float as in the
    // setter for single values.
    for (double number : row) values.push_back(DoubleToInt32(number));
    Shader_SetUniformIArray(IntOf(args[0]), static_cast<int32_t>(values.size()), values.data());
}

void F_ShaderSetUniformFArray(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc,
                              CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    const std::vector<double> row = ArrayArgument(argc, args, "Illegal argument count");
    if (row.empty()) return;
    // The range constructor narrows each double to float.
    const std::vector<float> values(row.begin(), row.end());
    Shader_SetUniformFArray(IntOf(args[0]), static_cast<int32_t>(values.size()), values.data());
}

// Takes only the uniform; the value sent is the world matrix in force at the time of the call. A
// later matrix change does not update a uniform set this way, so the script has to call again.
void F_ShaderSetUniformMatrix(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc,
                              CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (argc != 1 || !IsReal(args[0])) {
        Report("Illegal argument type");
        return;
    }
    float world[kMatrixValues];
    Graphics_GetMatrix(kMatrixWorld, world);
    Shader_SetUniformMatrixArray(IntOf(args[0]), 1, world);
}

void F_ShaderSetUniformMatrixArray(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc,
                                   CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (argc != 2) {
        Report("shader_set_uniform_matrix: Illegal argument count");
        return;
    }
    if (!IsReal(args[0]) || args[1].Kind() != KIND_ARRAY) {
        Report("Illegal argument type");
        return;
    }
    const std::vector<double> row = DrawArg_FirstRow(args[1]);
    // Integer division drops an incomplete last matrix: 35 numbers give 35 / 16 * 16 = 32, so two
    // matrices are sent and three numbers ignored. Fewer than 16 give 0 and are reported.
    const size_t count = row.size() / kMatrixValues * kMatrixValues;
    if (count == 0) {
        Report("Illegal array count");
        return;
    }
    const std::vector<float> values(row.begin(), row.begin() + static_cast<std::ptrdiff_t>(count));
    // The setter counts in matrices, not in numbers, so 32 values are passed as 2.
    Shader_SetUniformMatrixArray(IntOf(args[0]), static_cast<int32_t>(count / kMatrixValues), values.data());
}

void F_ShadersAreSupported(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue*) {
    TaggedValue_SetReal(&result, 0.0);
    if (argc != 0) {
        Report("shaders_are_supported: Illegal argument count");
        return;
    }
    TaggedValue_SetReal(&result, Graphics_SupportsShaderModel2() ? 1.0 : 0.0);
}

void F_TextureSetStage(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TaggedValue_SetReal(&result, -1.0);
    if (argc != 2) {
        Report("texture_set_stage: Illegal argument count");
        return;
    }
    // An empty optional means the wrong kind of argument, while a negative number inside it means
    // no texture and is accepted.
    const std::optional<int32_t> texture = Shader_TextureArgument(args[1]);
    if (!IsReal(args[0]) || !texture) {
        Report("Illegal argument type");
        return;
    }
    const int32_t stage = IntOf(args[0]);
    // A stage outside the range is ignored without a report.
    if (stage < 0 || stage > kLastTextureStage) return;
    // Quads already batched were meant for the old texture, so they must be drawn before the
    // binding changes.
    GraphicsFlush();
    // A negative texture unbinds the stage by binding null.
    Texture_BindStage(static_cast<uint32_t>(stage), *texture >= 0 ? Texture_GetHandle(*texture) : nullptr);
}

// 1 / the device texture's edge; 1 for no texture.
void TexelSize(CTaggedValue& result, int32_t argc, const CTaggedValue* args, bool width) {
    // Stored first so that each early return below leaves 1, a value a script can multiply or
    // divide by.
    TaggedValue_SetReal(&result, 1.0);
    if (argc < 1) return;
    std::optional<int32_t> texture = Shader_TextureArgument(args[0]);
    if (!texture) {
        Arg_ReadIntOrPointer(args, 0);  // reports the wrong kind
        return;
    }
    const DeviceTexture* device = *texture >= 0 ? Texture_GetHandle(*texture) : nullptr;
    if (device == nullptr) return;
    // The size of the texture on the device counts, which need not be that of the picture placed
    // in it.
    const int32_t edge = width ? device->deviceWidth : device->deviceHeight;
    // A 256-pixel edge gives 1 / 256 = 0.00390625; the test keeps a zero edge from dividing.
    if (edge > 0) TaggedValue_SetReal(&result, 1.0 / edge);
}

void F_TextureGetTexelWidth(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TexelSize(result, argc, args, true);
}

void F_TextureGetTexelHeight(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    TexelSize(result, argc, args, false);
}

// The last column is the argument count. The two setters with -1 accept two to five arguments and
// check the range in RegisterValues; the functions also check argc themselves.
constexpr BuiltinRow kShaderFunctions[] = {
    {"shader_set", &F_ShaderSet, 1},
    {"shader_reset", &F_ShaderReset, 0},
    {"shader_is_compiled", &F_ShaderIsCompiled, 1},
    {"shader_get_uniform", &F_ShaderGetUniform, 2},
    {"shader_get_sampler_index", &F_ShaderGetSamplerIndex, 2},
    {"shader_set_uniform_i", &F_ShaderSetUniformI, -1},
    {"shader_set_uniform_f", &F_ShaderSetUniformF, -1},
    {"shader_set_uniform_i_array", &F_ShaderSetUniformIArray, 2},
    {"shader_set_uniform_f_array", &F_ShaderSetUniformFArray, 2},
    {"shader_set_uniform_matrix", &F_ShaderSetUniformMatrix, 1},
    {"shader_set_uniform_matrix_array", &F_ShaderSetUniformMatrixArray, 2},
    {"shaders_are_supported", &F_ShadersAreSupported, 0},
    {"texture_set_stage", &F_TextureSetStage, 2},
    {"texture_get_texel_width", &F_TextureGetTexelWidth, 1},
    {"texture_get_texel_height", &F_TextureGetTexelHeight, 1},
};

}  // namespace

// Turns a script value into a texture number. Other kinds give an empty optional and no report, so
// each caller can choose its own message.
std::optional<int32_t> Shader_TextureArgument(const CTaggedValue& value) {
    switch (value.Kind()) {
        case KIND_REAL:
        case KIND_INT32:
        case KIND_INT64:
            return Texture_FromHandle(Arg_NumberOf(value).value_or(-1.0));
        case KIND_POINTER:
            // The address goes through an integer type because a pointer cannot be cast to double
            // directly; it then takes the same route as a numeric handle.
            return Texture_FromHandle(static_cast<double>(reinterpret_cast<uintptr_t>(value.ptr)));
        default:
            return std::nullopt;
    }
}


// Registers the whole table at once, so a new built-in of this group needs just its function and a
// row above.
void InitShaderFunctions() {
    Code_Function_RegisterRows(kShaderFunctions);
}
