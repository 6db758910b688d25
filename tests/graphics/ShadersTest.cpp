// The shader table and built-ins on the recording device: which shader the
// device draws with, the register blocks uniforms receive, and the messages.
#include "DisplayTestSupport.h"
#include "DrawingTestSupport.h"

#include <cmath>
#include <cstring>
#include <string>

#include "code/ErrorState.h"
#include "code/RuntimeError.h"
#include "graphics/Shaders.h"
#include "support/BuiltinCallByName.h"
#include "support/CapturingConsole.h"
#include "support/RegisteredRows.h"

namespace {

// Neither text declares in_Position or fw_BaseTexture. The declarations come from the preludes
// placed before the game's text at compile time, so these constants are not complete shaders on
// their own.
constexpr char kPlainVertex[] = "void main() { gl_Position = vec4(in_Position, 1.0); }\n";
constexpr char kPlainFragment[] = "out vec4 colour;\nvoid main() { colour = texture(fw_BaseTexture, vec2(0.0)); }\n";

// The registers of a logged constants call, as floats or integers.
std::vector<float> FloatsOf(const DeviceCall& call) {
    // The log holds raw bytes, four per value and four values per register, so a call of n
    // registers gives 4 * n floats.
    std::vector<float> values(call.bytes.size() / 4);
    std::memcpy(values.data(), call.bytes.data(), values.size() * 4);
    return values;
}
// Boolean constants are read with this too, because they are logged as integers: true in one
// register appears as 1, 0, 0, 0.
std::vector<int32_t> IntsOf(const DeviceCall& call) {
    std::vector<int32_t> values(call.bytes.size() / 4);
    std::memcpy(values.data(), call.bytes.data(), values.size() * 4);
    return values;
}

// Drives the shader built-ins by name, as a game would, and reads their effect from the recording
// device's log. The fixture also owns the shader texts and the last result, and it captures both
// consoles so that messages can be compared.
class ShadersTest : public DrawingTest {
protected:
    // The base class comes first because the shader code needs its device. Shaders, the function
    // table and the error state are global, so they are brought to a known start here and cleaned
    // again in TearDown. Dialogs are switched off because several tests raise errors on purpose.
    void SetUp() override {
        DrawingTest::SetUp();
        Shader_Reset();
        Code_Function_FreeTable();
        InitShaderFunctions();
        Code_Error_ResetState();
        Code_ShowErrorDialogs = false;
    }
    void TearDown() override {
        // The last result may own memory, so it is released before the tables are emptied. The
        // base class goes last, in reverse of SetUp.
        TaggedValue_Release(&result);
        Shader_Reset();
        Code_Function_FreeTable();
        Code_Error_ResetState();
        Code_ShowErrorDialogs = true;
        DrawingTest::TearDown();
    }

    // A compiled shader from the two GLSL texts; its index.
    int32_t MakeShader(const char* name, const std::string& vertex, const std::string& fragment, int32_t type = 1) {
        // Each text lives in its own heap string. When the vector grows, only the pointers move,
        // so vertexText stays valid after the second push_back and both texts last until the
        // fixture is destroyed.
        texts.push_back(std::make_unique<std::string>(vertex));
        const char* vertexText = texts.back()->c_str();
        texts.push_back(std::make_unique<std::string>(fragment));
        ShaderDefinition definition;
        definition.name = name;
        definition.type = type;
        definition.sources[kShaderTextGlslVertex] = vertexText;
        definition.sources[kShaderTextGlslFragment] = texts.back()->c_str();
        CShader* shader = Shader_Create(definition);
        // The outcome isn't checked here: a shader that fails to compile keeps its place and its
        // id, which the tests of compile failures use.
        Shader_Compile(shader);
        return shader->id;
    }

    // A shader whose fragment stage uses the declared uniforms.
    int32_t ShaderWith(const std::string& declarations, const std::string& uses, int32_t type = 1) {
        // The text is put together as declarations, the output variable and a main that assigns
        // the expression in uses. Names should appear in uses as well as in declarations, because
        // a uniform the text never uses may get no entry.
        return MakeShader("shd_test", kPlainVertex,
                          declarations + "out vec4 colour;\nvoid main() { colour = " + uses + "; }\n", type);
    }

    // The result starts at -99, a value none of these built-ins is expected to return, so a call
    // that leaves it untouched is noticed. The old value is released first because it may own
    // memory.
    double Call(const char* name, std::initializer_list<CallArg> args) {
        TaggedValue_Release(&result);
        result = TaggedValue_Real(-99);
        CallBuiltinByName(name, args, result);
        return result.real;
    }

    // An array value whose first row holds the numbers.
    static CallArg Row(const std::vector<double>& numbers) {
        // The value starts undefined and becomes an array with the first cell written. An empty
        // list would therefore stay undefined, which is why EmptyArray builds its value by hand.
        // CallArg::Of has to be given the array before the local share is released.
        CTaggedValue array = TaggedValue_Undefined();
        for (size_t i = 0; i < numbers.size(); ++i) {
            const CTaggedValue cell = TaggedValue_Real(numbers[i]);
            SharedArray_SetCell(&array, &cell, static_cast<int32_t>(i));
        }
        CallArg arg = CallArg::Of(array);
        TaggedValue_Release(&array);
        return arg;
    }
    static CallArg EmptyArray() {
        CTaggedValue array = TaggedValue_Undefined();
        array.kind = KIND_ARRAY;
        array.arr = nullptr;
        return CallArg::Of(array);
    }

    std::vector<DeviceCall> Constants() const { return device.CallsOf(DeviceCallKind::ShaderConstants); }

    // The position of the first logged call of a kind (the call count when none).
    size_t FirstOf(DeviceCallKind kind) const {
        // Returning the call count for a missing kind makes comparisons of order strict on one
        // side: FirstOf(Draw) < FirstOf(SetShader) fails if there was no draw. It still passes if
        // there was no shader change, so the tests check that separately.
        const std::vector<DeviceCall>& calls = device.Calls();
        for (size_t i = 0; i < calls.size(); ++i) {
            if (calls[i].kind == kind) return i;
        }
        return calls.size();
    }

    // Leaves three vertices in the open batch.
    void PendingTriangle() {
        // The vertices are reserved but not flushed, so a draw in the log afterwards means that
        // the code under test flushed the batch. 24 is the size of one vertex in bytes, and the
        // memory is cleared so that no undefined bytes are drawn.
        void* vertices = ReserveVertices(PrimitiveKind::TriangleList, nullptr, 24, 3);
        ASSERT_NE(vertices, nullptr);
        std::memset(vertices, 0, 24 * 3);
    }

    bool ErrorSaid(const std::string& text) const { return errors.text.find(text) != std::string::npos; }

    CTaggedValue result = TaggedValue_Real(0);
    std::vector<std::unique_ptr<std::string>> texts;
    CapturingConsole errors{g_ErrorConsole};
    CapturingConsole normal{g_NormalConsole};
};

TEST_F(ShadersTest, RowsAreRegisteredInTheirOrderWithTheirCounts) {
    // A count of -1 means that the number of arguments varies. The two single-register setters
    // need it because they take a uniform and one to four values, and they check the count
    // themselves.
    const RegisteredRow rows[] = {
        {"shader_set", 1},          {"shader_reset", 0},
        {"shader_is_compiled", 1},  {"shader_get_uniform", 2},
        {"shader_get_sampler_index", 2}, {"shader_set_uniform_i", -1},
        {"shader_set_uniform_f", -1}, {"shader_set_uniform_i_array", 2},
        {"shader_set_uniform_f_array", 2}, {"shader_set_uniform_matrix", 1},
        {"shader_set_uniform_matrix_array", 2}, {"shaders_are_supported", 0},
        {"texture_set_stage", 2},   {"texture_get_texel_width", 1},
        {"texture_get_texel_height", 1},
    };
    ExpectRegisteredRows(rows);
}

TEST_F(ShadersTest, ShaderSetOfNoShaderWithNoneCurrentTouchesNothing) {
    // The open batch is the probe: if shader_set flushed before noticing that nothing changes, a
    // draw would appear in the log.
    PendingTriangle();
    EXPECT_EQ(Call("shader_set", {-1}), -1.0);
    EXPECT_TRUE(device.Calls().empty()) << "no draw and no device shader change";
    EXPECT_EQ(Shader_Current(), nullptr);
}

TEST_F(ShadersTest, ShaderSetAppliesOnceAndNoShaderGoesBackToFixedFunction) {
    const int32_t shader = MakeShader("shd_a", kPlainVertex, kPlainFragment);
    // Cleared after compiling, so that the log holds just what shader_set causes.
    device.ClearCalls();
    PendingTriangle();
    Call("shader_set", {shader});
    ASSERT_LT(FirstOf(DeviceCallKind::Draw), FirstOf(DeviceCallKind::SetShader))
        << "the pending batch is drawn with the old shader";
    ASSERT_EQ(device.CallsOf(DeviceCallKind::SetShader).size(), 1u);
    EXPECT_NE(device.CurrentShader(), kNoDeviceShader);
    EXPECT_EQ(Shader_BaseTextureStage(), 0);

    device.ClearCalls();
    Call("shader_set", {shader});
    EXPECT_TRUE(device.CallsOf(DeviceCallKind::SetShader).empty()) << "the same shader again changes nothing";

    // With a shader current, -1 is a real change and sends one call that selects no device shader.
    // The base texture is then expected on stage 0 again, as the fixed-function pipeline uses it.
    Call("shader_set", {-1});
    ASSERT_EQ(device.CallsOf(DeviceCallKind::SetShader).size(), 1u);
    EXPECT_EQ(device.CurrentShader(), kNoDeviceShader);
    EXPECT_EQ(Shader_BaseTextureStage(), 0);
}

// The waiting triangle was queued under the shader, so it must be drawn before the shader is taken
// away; in the other order it would appear with the wrong pipeline.
TEST_F(ShadersTest, ShaderResetDrawsThePendingBatchFirst) {
    Call("shader_set", {MakeShader("shd_a", kPlainVertex, kPlainFragment)});
    device.ClearCalls();
    PendingTriangle();
    Call("shader_reset", {});
    ASSERT_LT(FirstOf(DeviceCallKind::Draw), FirstOf(DeviceCallKind::SetShader));
    ASSERT_EQ(device.CallsOf(DeviceCallKind::SetShader).size(), 1u);
    EXPECT_EQ(device.CallsOf(DeviceCallKind::SetShader)[0].a, kNoDeviceShader);
}

TEST_F(ShadersTest, ArgumentChecksReportTheirMessagesAndKeepTheDefault) {
    const int32_t shader = MakeShader("shd_a", kPlainVertex, kPlainFragment);
    // The table relies on exactly one shader: handle 0 is valid and handle 1, equal to the count,
    // is the first one that isn't.
    ASSERT_EQ(Shader_Count(), 1);
    // The messages are matched as the built-ins report them, and some carry another function's
    // name: shader_reset and shader_is_compiled report as shader_set, and
    // shader_set_uniform_matrix_array as shader_set_uniform_matrix. Queries such as
    // shader_is_compiled default to 0, the others to -1.
    const struct {
        const char* name;
        std::vector<CallArg> args;
        double expected;
        const char* message;
    } cases[] = {
        {"shader_set", {}, -1, "shader_set: Illegal argument count"},
        {"shader_set", {"0"}, -1, "Illegal argument type"},
        {"shader_set", {1}, -1, "Illegal shader handle"},  // equal to the count
        {"shader_set", {-2}, -1, "Illegal shader handle"},
        {"shader_reset", {1}, -1, "shader_set: Illegal argument count"},
        {"shader_is_compiled", {1}, 0, "Illegal shader handle"},
        {"shader_is_compiled", {shader, 1}, 0, "shader_set: Illegal argument count"},
        {"shader_get_uniform", {shader}, -1, "shader_get_uniform: Illegal argument count"},
        {"shader_get_uniform", {shader, 3}, -1, "Illegal argument type"},
        {"shader_get_uniform", {5, "time"}, -1, "Illegal shader handle"},
        {"shader_get_sampler_index", {shader}, -1, "shader_get_sampler_index: Illegal argument count"},
        {"shader_set_uniform_i", {0}, -1, "shader_set_uniform_i: Illegal argument count"},
        {"shader_set_uniform_i", {0, 1, 2, 3, 4, 5}, -1, "shader_set_uniform_i: Illegal argument count"},
        {"shader_set_uniform_f", {0, "1"}, -1, "Illegal argument type"},
        {"shader_set_uniform_f", {0}, -1, "shader_set_uniform_f: Illegal argument count"},
        {"shader_set_uniform_f_array", {0, 1}, -1, "Illegal argument type"},
        {"shader_set_uniform_i_array", {0, EmptyArray()}, -1, "Illegal array count"},
        {"shader_set_uniform_matrix", {"0"}, -1, "Illegal argument type"},
        {"shader_set_uniform_matrix_array", {0}, -1, "shader_set_uniform_matrix: Illegal argument count"},
        {"shader_set_uniform_matrix_array", {0, Row(std::vector<double>(15, 1.0))}, -1, "Illegal array count"},
        {"shaders_are_supported", {1}, 0, "shaders_are_supported: Illegal argument count"},
        {"texture_set_stage", {0}, -1, "texture_set_stage: Illegal argument count"},
        {"texture_set_stage", {0, "tex"}, -1, "Illegal argument type"},
    };
    for (const auto& c : cases) {
        // The last text is cleared for each row, or a message left by the row before could satisfy
        // the search. The result is set to -99 to prove that the built-in wrote its default.
        Code_Error_SetLastText(nullptr);
        TaggedValue_Release(&result);
        result = TaggedValue_Real(-99);
        CallBuiltinByName(c.name, c.args, result);
        EXPECT_EQ(result.real, c.expected) << c.name;
        // The text may still be null when nothing was reported. It is replaced by an empty string,
        // since building a std::string from null is undefined.
        EXPECT_EQ(std::string(Code_Error_LastText() != nullptr ? Code_Error_LastText() : "").find(c.message) !=
                      std::string::npos,
                  true)
            << c.name << " should report " << c.message;
    }
    EXPECT_FALSE(Code_Aborting) << "argument errors are not fatal";
}

TEST_F(ShadersTest, UniformLookupTriesTheUnderscoreNameFirst) {
    // Both _time and time are declared, so the lookup of "time" shows which is tried first. The
    // name speed has no underscored twin and must be found by the second attempt.
    const int32_t shader = ShaderWith("uniform vec4 _time;\nuniform vec4 time;\nuniform float speed;\n",
                                      "_time + time + vec4(speed) + texture(fw_BaseTexture, vec2(0.0))");
    const double underscored = Call("shader_get_uniform", {shader, "time"});
    const CShader* record = Shader_Get(shader);
    ASSERT_GE(underscored, 0.0);
    // The number returned to the game is an index into the shader's uniform list, so the entry
    // found can be checked by its name.
    EXPECT_EQ(record->deviceData->uniforms[static_cast<size_t>(underscored)].name, "_time");
    const double plain = Call("shader_get_uniform", {shader, "speed"});
    ASSERT_GE(plain, 0.0);
    EXPECT_EQ(record->deviceData->uniforms[static_cast<size_t>(plain)].name, "speed");
    EXPECT_EQ(Call("shader_get_uniform", {shader, "missing"}), -1.0);
    EXPECT_EQ(Call("shader_get_uniform", {shader, std::string(2000, 't')}), -1.0) << "longer than the lookup buffer";
    EXPECT_EQ(Call("shader_get_sampler_index", {shader, "fw_BaseTexture"}), 0.0);
    EXPECT_EQ(Call("shader_get_sampler_index", {shader, "time"}), 0.0) << "the register of a non-sampler entry";
}

// Both stages declare tint, which gives two possible entries for one name. The lookup must return
// the one that belongs to the vertex stage.
TEST_F(ShadersTest, ANameOfBothStagesFindsTheVertexConstant) {
    const int32_t shader =
        MakeShader("shd_both", "uniform vec4 tint;\nvoid main() { gl_Position = tint; }\n",
                   "uniform vec4 tint;\nout vec4 colour;\nvoid main() { colour = tint; }\n");
    const int32_t uniform = static_cast<int32_t>(Call("shader_get_uniform", {shader, "tint"}));
    ASSERT_GE(uniform, 0);
    EXPECT_TRUE(Shader_Get(shader)->deviceData->uniforms[static_cast<size_t>(uniform)].vertexStage);
}

TEST_F(ShadersTest, SingleRegisterSettersFillMissingComponentsWithZero) {
    const int32_t shader = ShaderWith("uniform vec4 _colour;\nuniform ivec4 steps;\n", "_colour + vec4(steps)");
    Call("shader_set", {shader});
    const int32_t colour = static_cast<int32_t>(Call("shader_get_uniform", {shader, "colour"}));
    const int32_t steps = static_cast<int32_t>(Call("shader_get_uniform", {shader, "steps"}));
    device.ClearCalls();
    Call("shader_set_uniform_f", {colour, 1});
    ASSERT_EQ(Constants().size(), 1u);
    // Constants() builds a new vector on each call, so the entry is copied; a reference into that
    // temporary would dangle after this line.
    const DeviceCall f = Constants()[0];
    EXPECT_EQ(f.a, static_cast<uint32_t>(ShaderConstantKind::Float));
    EXPECT_EQ(f.c, Shader_Get(shader)->deviceData->uniforms[static_cast<size_t>(colour)].registerIndex);
    EXPECT_EQ(f.d, 1u);
    EXPECT_EQ(FloatsOf(f), (std::vector<float>{1, 0, 0, 0}));

    device.ClearCalls();
    // Truncation goes towards zero, so -2.7 becomes -2, where rounding down would give -3. The
    // fourth component wasn't given and is sent as 0.
    Call("shader_set_uniform_i", {steps, 2.7, -2.7, 3});
    ASSERT_EQ(Constants().size(), 1u);
    EXPECT_EQ(Constants()[0].a, static_cast<uint32_t>(ShaderConstantKind::Int));
    EXPECT_EQ(IntsOf(Constants()[0]), (std::vector<int32_t>{2, -2, 3, 0})) << "values truncated";
}

TEST_F(ShadersTest, SettersDoNothingForBadIndicesOrWithoutACurrentShader) {
    const int32_t shader = ShaderWith("uniform vec4 tint;\n", "tint");
    const float values[4] = {1, 2, 3, 4};
    // This has to run before shader_set, because a valid index is refused here purely for lack of
    // a current shader.
    EXPECT_FALSE(Shader_SetUniformF(0, 4, values)) << "no shader current";
    Call("shader_set", {shader});
    device.ClearCalls();
    // The count is the first index past the end, so together with -1 it tests both borders of the
    // valid range.
    const int32_t count = static_cast<int32_t>(Shader_Get(shader)->deviceData->uniforms.size());
    EXPECT_FALSE(Shader_SetUniformF(-1, 4, values));
    EXPECT_FALSE(Shader_SetUniformF(count, 4, values));
    EXPECT_TRUE(Constants().empty());
}

TEST_F(ShadersTest, ASetterAppliesTheRequestedShaderAndDrawsThePendingBatchFirst) {
    const int32_t shader = ShaderWith("uniform vec4 tint;\n", "tint");
    // A request alone sends nothing to the device. The setter has to complete it, because
    // constants sent before the shader is in place would go to the shader before it.
    Shader_Request(Shader_Get(shader));
    PendingTriangle();
    // Clearing the log doesn't touch the open batch, so the triangle is still waiting when the
    // setter runs. The expected order is draw, shader change, constants.
    device.ClearCalls();
    const float values[4] = {1, 2, 3, 4};
    const int32_t tint = Shader_FindUniform(Shader_Get(shader), "tint");
    EXPECT_TRUE(Shader_SetUniformF(tint, 4, values));
    EXPECT_LT(FirstOf(DeviceCallKind::Draw), FirstOf(DeviceCallKind::SetShader));
    EXPECT_LT(FirstOf(DeviceCallKind::SetShader), FirstOf(DeviceCallKind::ShaderConstants));
    EXPECT_EQ(Constants().size(), 1u);
}

TEST_F(ShadersTest, ArrayLayoutsFollowTheUniformsShape) {
    const int32_t shader =
        ShaderWith("uniform vec2 offsets[3];\nuniform vec4 tints[2];\nuniform mat4 shape;\nuniform int counts[2];\n",
                   "vec4(offsets[0], 0, 0) + tints[0] + shape[0] + vec4(counts[0])");
    Call("shader_set", {shader});
    const auto uniform = [&](const char* name) { return static_cast<int32_t>(Call("shader_get_uniform", {shader, name})); };
    // An array element starts a new register, so vec2 values are padded: 1, 2, 3 fill two
    // registers as 1, 2, 0, 0 and 3, 0, 0, 0. Twelve values for tints[2] are cut to the 2
    // registers it owns, and six values leave the last two components at 0.
    const struct {
        const char* uniform;
        std::vector<double> values;
        uint32_t registers;
        std::vector<float> expected;
    } cases[] = {
        {"offsets", {1, 2, 3, 4, 5, 6}, 3, {1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0, 0}},
        {"offsets", {1, 2, 3}, 2, {1, 2, 0, 0, 3, 0, 0, 0}},
        {"tints", {1, 2, 3, 4, 5, 6, 7, 8}, 2, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"tints", std::vector<double>(12, 1.0), 2, std::vector<float>(8, 1.0f)},  // at most its registers
        {"tints", {1, 2, 3, 4, 5, 6}, 2, {1, 2, 3, 4, 5, 6, 0, 0}},
        // A square matrix of a type 1 shader is transposed.
        {"shape", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 4,
         {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}},
    };
    for (const auto& c : cases) {
        device.ClearCalls();
        Call("shader_set_uniform_f_array", {uniform(c.uniform), Row(c.values)});
        ASSERT_EQ(Constants().size(), 1u) << c.uniform;
        EXPECT_EQ(Constants()[0].d, c.registers) << c.uniform;
        EXPECT_EQ(FloatsOf(Constants()[0]), c.expected) << c.uniform;
    }
    device.ClearCalls();
    // An int element also takes a whole register: 1.9 and -1.9 are truncated to 1 and -1 and land
    // at positions 0 and 4.
    Call("shader_set_uniform_i_array", {uniform("counts"), Row({1.9, -1.9})});
    ASSERT_EQ(Constants().size(), 1u);
    EXPECT_EQ(Constants()[0].a, static_cast<uint32_t>(ShaderConstantKind::Int));
    EXPECT_EQ(IntsOf(Constants()[0]), (std::vector<int32_t>{1, 0, 0, 0, -1, 0, 0, 0}));
}

TEST_F(ShadersTest, MatrixArraysSendWholeMatricesTransposedForTypeOne) {
    // 20 values hold one matrix of 16 and a rest of 4. The rest is dropped, although bones has
    // room for a second matrix. The transposed list reads the numbers 1 to 16 by columns: 1, 5, 9,
    // 13 and so on.
    std::vector<double> twenty(20);
    for (size_t i = 0; i < twenty.size(); ++i) twenty[i] = static_cast<double>(i + 1);
    const std::vector<float> transposed = {1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16};
    const std::vector<float> asStored(twenty.begin(), twenty.begin() + 16);
    // The same values are sent for both shader types: type 1 receives them transposed, type 2 in
    // the order they were given.
    for (const int32_t type : {1, 2}) {
        const int32_t shader = ShaderWith("uniform mat4 bones[2];\n", "bones[0][0]", type);
        Call("shader_set", {shader});
        device.ClearCalls();
        Call("shader_set_uniform_matrix_array", {Call("shader_get_uniform", {shader, "bones"}), Row(twenty)});
        ASSERT_EQ(Constants().size(), 1u);
        EXPECT_EQ(Constants()[0].d, 4u) << "20 values are one matrix";
        EXPECT_EQ(FloatsOf(Constants()[0]), type == 1 ? transposed : asStored) << "type " << type;
    }
}

TEST_F(ShadersTest, ShaderSetUniformMatrixSendsTheWorldMatrix) {
    const int32_t shader = ShaderWith("uniform mat4 model;\n", "model[0]");
    Call("shader_set", {shader});
    Matrix4 world = Matrix_Identity();
    // Element 12 is row 3, column 0. After transposing it is row 0, column 3, which is index 3 of
    // the values sent.
    world.m[12] = 7.0f;  // a translation, row-major
    Graphics_SetMatrix(kMatrixWorld, world.m);
    device.ClearCalls();
    Call("shader_set_uniform_matrix", {Call("shader_get_uniform", {shader, "model"})});
    ASSERT_EQ(Constants().size(), 1u);
    const std::vector<float> values = FloatsOf(Constants()[0]);
    ASSERT_EQ(values.size(), 16u);
    EXPECT_EQ(values[3], 7.0f) << "transposed: the translation ends row 0";
}

TEST_F(ShadersTest, BuiltinUniformsArriveWhenAShaderIsAppliedAndMatricesWhenTheyChange) {
    // The light state is set before the shader becomes current, because the built-in uniforms take
    // their values at the moment the shader is applied.
    ShaderLightState lights;
    lights.ambientColour = 0x80FF4020u;
    lights.lightingEnabled = true;
    lights.colours[1][0] = 0.5f;
    lights.enabled[1] = 1.0f;
    lights.colours[2][0] = 0.7f;  // a disabled light gives no colour
    Shader_SetLightState(lights);
    // The vertex text uses the matrices and light colours, the fragment text the ambient colour
    // and the lighting switch. These four uniforms get an index; the light directions and the base
    // texture stay at -1 and are not sent.
    const int32_t shader = MakeShader(
        "shd_lit", "void main() { gl_Position = fw_Matrices[4] * vec4(in_Position, 1.0) + fw_Lights_Colour[0]; }\n",
        "out vec4 colour;\nvoid main() { colour = fw_AmbientColour * float(fw_LightingEnabled); }\n");
    const CShader* record = Shader_Get(shader);
    ASSERT_GE(record->matricesUniform, 0);
    ASSERT_GE(record->ambientColourUniform, 0);
    ASSERT_GE(record->lightingEnabledUniform, 0);
    ASSERT_GE(record->lightsColourUniform, 0);
    EXPECT_EQ(record->lightsDirectionUniform, -1) << "the texts never use it";
    EXPECT_EQ(record->baseTextureSampler, -1);
    device.ClearCalls();
    Call("shader_set", {shader});
    const std::vector<DeviceCall> constants = Constants();
    // The checks below go by position: matrices, ambient colour, light colours, lighting switch.
    // Five matrices of four registers give the 20.
    ASSERT_EQ(constants.size(), 4u);
    EXPECT_EQ(constants[0].d, 20u) << "five matrices first";
    // The colour's bytes are sent from the lowest up and divided by 255: 0x80FF4020 gives 0x20,
    // 0x40, 0xFF and then the alpha 0x80.
    EXPECT_EQ(FloatsOf(constants[1]),
              (std::vector<float>{0x20 / 255.0f, 0x40 / 255.0f, 1.0f, 0x80 / 255.0f}));
    const std::vector<float> colours = FloatsOf(constants[2]);
    // Eight lights with four floats each give 32, so light 1 starts at index 4 and light 2 at
    // index 8. Light 2 has a colour of 0.7 but isn't enabled, so 0 is sent.
    ASSERT_EQ(colours.size(), 32u);
    EXPECT_EQ(colours[4], 0.5f);
    EXPECT_EQ(colours[8], 0.0f);
    EXPECT_EQ(constants[3].a, static_cast<uint32_t>(ShaderConstantKind::Bool));
    EXPECT_EQ(IntsOf(constants[3]), (std::vector<int32_t>{1, 0, 0, 0}));
    EXPECT_EQ(Shader_BaseTextureStage(), -1) << "no base-texture sampler";

    device.ClearCalls();
    const Matrix4 identity = Matrix_Identity();
    // Setting one matrix sends the whole block of five again, without another shader_set.
    Graphics_SetMatrix(kMatrixView, identity.m);
    ASSERT_EQ(Constants().size(), 1u) << "the matrices are sent again";
    EXPECT_EQ(Constants()[0].d, 20u);
}

TEST_F(ShadersTest, WithoutABaseTextureSamplerBatchedDrawsBindNoTexture) {
    const int32_t page = MakePage(4, 4);
    const int32_t shader = ShaderWith("uniform vec4 tint;\n", "tint");
    Call("shader_set", {shader});
    device.ClearCalls();
    // The batch does name a texture, so the missing bind can be put down to the shader, which has
    // no base-texture sampler.
    void* vertices = ReserveVertices(PrimitiveKind::TriangleList, Texture_GetHandle(page), 24, 3);
    ASSERT_NE(vertices, nullptr);
    std::memset(vertices, 0, 24 * 3);
    GraphicsFlush();
    EXPECT_EQ(device.CallsOf(DeviceCallKind::Draw).size(), 1u);
    EXPECT_TRUE(device.CallsOf(DeviceCallKind::SetTexture).empty());
}

TEST_F(ShadersTest, CompileFailuresKeepTheShaderAndReportByStage) {
    // The recording device fails a text that begins with #error and reports the rest of that line,
    // which lets the test choose the message.
    const int32_t vertexFailure = MakeShader("shd_v", "#error 0:1 bad vertex\n", kPlainFragment);
    EXPECT_TRUE(normal.text.find("Error in vertex shader \"shd_v\":\n\n 0:1 bad vertex\n") != std::string::npos)
        << normal.text;
    EXPECT_FALSE(Code_Aborting) << "a vertex failure is only reported when the shader is used";
    EXPECT_EQ(Shader_Count(), 1);
    EXPECT_EQ(Call("shader_is_compiled", {vertexFailure}), 0.0);
    EXPECT_EQ(Call("shader_get_uniform", {vertexFailure, "time"}), -1.0);
    // Using the broken shader is what turns the stored vertex failure into a fatal error, with the
    // compiler's message included.
    Call("shader_set", {vertexFailure});
    ASSERT_NE(Code_Error_LastText(), nullptr);
    EXPECT_NE(std::string(Code_Error_LastText()).find("FATAL ERROR in Vertex Shader compilation\n\nShaderName: shd_v\n\n\n"
                                                      "0:1 bad vertex"),
              std::string::npos)
        << Code_Error_LastText();
    EXPECT_TRUE(Code_Aborting);

    // The first half left the abort flag and an error text behind. Both must be gone, or the
    // checks of the fragment failure could pass on old state.
    Code_Error_ResetState();
    Code_ShowErrorDialogs = false;
    const int32_t fragmentFailure = MakeShader("shd_f", kPlainVertex, "#error 0:2 bad fragment\n");
    // The two stages word their console message differently: the vertex one has a colon after the
    // name and this one doesn't. Both are matched exactly, including the blank line.
    EXPECT_TRUE(normal.text.find("Error in fragment shader \"shd_f\"\n\n 0:2 bad fragment\n") != std::string::npos);
    ASSERT_NE(Code_Error_LastText(), nullptr) << "a fragment failure is fatal at once";
    EXPECT_NE(std::string(Code_Error_LastText()).find("FATAL ERROR in Fragment Shader compilation\n\nShaderName: shd_f"),
              std::string::npos);
    EXPECT_EQ(Call("shader_is_compiled", {fragmentFailure}), 0.0);
    EXPECT_EQ(Shader_Get(fragmentFailure)->failedStage, kShaderStageFragment);
}

TEST_F(ShadersTest, CompiledTextsCarryThePreludeBeforeTheGameText) {
    MakeShader("shd_a", kPlainVertex, kPlainFragment);
    // The text given to the device is the prelude followed directly by the game's text, unchanged.
    // The searches below make sure that the prelude declares the names the game's text relies on.
    EXPECT_EQ(device.LastVertexText(), Shader_VertexPrelude() + kPlainVertex);
    EXPECT_EQ(device.LastFragmentText(), Shader_FragmentPrelude() + kPlainFragment);
    EXPECT_NE(device.LastVertexText().find("in vec3 in_Position;"), std::string::npos);
    EXPECT_NE(device.LastFragmentText().find("uniform sampler2D fw_BaseTexture;"), std::string::npos);
}

TEST_F(ShadersTest, TextureStagesAndTexelSizes) {
    const int32_t page = MakePage(30, 20);  // a 32 x 32 device texture
    const double handle = Texture_ToHandle(page);
    // A handle of -1 names no texture, and a texel size of 1.0 is the answer for that.
    EXPECT_EQ(Call("texture_get_texel_width", {-1}), 1.0);
    EXPECT_EQ(Call("texture_get_texel_height", {-1}), 1.0);
    // The size comes from the device texture, not from the page: for the 30 by 20 page it is 1 /
    // 32 in both directions, not 1 / 30 and 1 / 20.
    EXPECT_EQ(Call("texture_get_texel_width", {handle}), 1.0 / Texture_GetHandle(page)->deviceWidth);
    EXPECT_EQ(Call("texture_get_texel_height", {handle}), 1.0 / Texture_GetHandle(page)->deviceHeight);

    device.ClearCalls();
    Call("texture_set_stage", {9, handle});
    Call("texture_set_stage", {-1, handle});
    EXPECT_TRUE(device.Calls().empty()) << "stages outside 0 to 8 do nothing";
    // Stage 8 raises no error but logs no bind either: the two binds counted below are those of
    // stages 3 and 0.
    Call("texture_set_stage", {8, handle});
    EXPECT_EQ(Code_Error_LastText(), nullptr) << "stage 8 is accepted";
    Call("texture_set_stage", {3, handle});
    // A handle of -1 is a valid request here and clears the stage, so it is logged as a bind of no
    // texture.
    Call("texture_set_stage", {0, -1});
    const std::vector<DeviceCall> binds = device.CallsOf(DeviceCallKind::SetTexture);
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(binds[0].a, 3u);
    EXPECT_EQ(binds[0].b, Texture_GetHandle(page)->handle);
    EXPECT_EQ(binds[1].a, 0u);
    EXPECT_EQ(binds[1].b, kNoDeviceTexture);
}

// Built on the display fixture because the answer depends on the capabilities of an opened device.
// It registers the shader built-ins again for each test and removes them before the display is
// torn down.
class ShaderSupportTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        Code_Function_FreeTable();
        InitShaderFunctions();
    }
    void TearDown() override {
        TaggedValue_Release(&result);
        Code_Function_FreeTable();
        DisplayTest::TearDown();
    }
    CTaggedValue result = TaggedValue_Real(0);
};

TEST_F(ShaderSupportTest, ShadersAreSupportedFromShaderModelTwo) {
    ASSERT_TRUE(Open(64, 64));
    // The low 16 bits hold the version as major and minor byte: 0x0200 is 2.0, 0x0101 is 1.1 and
    // 0x0104 is 1.4. Vertex and pixel version must both reach 2.0, so one old stage is enough for
    // a 0.
    const struct {
        uint32_t vertex;
        uint32_t pixel;
        double expected;
    } cases[] = {{0xFFFE0300, 0xFFFF0300, 1}, {0xFFFE0200, 0xFFFF0200, 1}, {0xFFFE0101, 0xFFFF0300, 0},
                 {0xFFFE0300, 0xFFFF0104, 0}};
    for (const auto& c : cases) {
        // The capabilities are copied, changed in two fields and set again, so the others keep the
        // values of the opened device.
        DeviceCaps caps = Device().Caps();
        caps.vertexShaderVersion = c.vertex;
        caps.pixelShaderVersion = c.pixel;
        Device().SetCaps(caps);
        const std::vector<CallArg> none;
        CallBuiltinByName("shaders_are_supported", none, result);
        EXPECT_EQ(result.real, c.expected) << std::hex << c.vertex << " " << c.pixel;
    }
}

}  // namespace
