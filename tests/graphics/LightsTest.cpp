// Lights through their built-ins: the state the shaders' built-in light
// uniforms carry, index checks, and the uniforms of a current shader following
// every change.
#include "Builtin3DTestSupport.h"

#include <memory>

#include "graphics/Shaders.h"

namespace {

// Checks that light built-ins called by name end up in three places: the shared light state, the
// constants sent to a current shader, and the calls recorded by the test device. Tests call a
// built-in through Call, then read Shader_LightState or search the device's call log. UseLitShader
// has to run before LastSent, which looks up its uniform in the device's current shader. Shader
// and light state outlive a single test, so both fixture hooks reset them.
class LightsTest : public Builtin3DTest {
protected:
    void SetUp() override {
        Builtin3DTest::SetUp();
        Shader_Reset();
    }
    // Undoes SetUp in reverse order, so the shaders are reset while the base fixture is still
    // standing.
    void TearDown() override {
        Shader_Reset();
        Builtin3DTest::TearDown();
    }

    // A compiled shader whose fragment stage reads every light uniform; made current.
    void UseLitShader() {
        static const char kVertex[] = "void main() { gl_Position = vec4(in_Position, 1.0); }\n";
        // The output adds up the five light uniforms because a GLSL compiler may drop one that is
        // unused, and the uniform test needs an index for each.
        static const char kFragment[] =
            "out vec4 colour;\nvoid main() { colour = fw_Lights_Direction[0] + fw_Lights_PosRange[0] + "
            "fw_Lights_Colour[0] + fw_AmbientColour * float(fw_LightingEnabled); }\n";
        ShaderDefinition definition;
        definition.name = "shd_lit";
        definition.sources[kShaderTextGlslVertex] = kVertex;
        definition.sources[kShaderTextGlslFragment] = kFragment;
        CShader* shader = Shader_Create(definition);
        // A failed ASSERT returns from this helper only, not from the test, so the caller still
        // checks Shader_Current for null.
        ASSERT_TRUE(Shader_Compile(shader));
        Shader_Request(shader);
        Shader_Apply();
    }

    // The floats last sent to a uniform of the current shader.
    std::vector<float> LastSent(int32_t uniform) const {
        // The uniform's kind, stage and register identify its uploads in the log. A negative index
        // becomes a huge size_t, so at() throws instead of reading outside the list.
        std::vector<DeviceShaderUniform> uniforms;
        EXPECT_TRUE(device.ShaderUniforms(device.CurrentShader(), &uniforms));
        const DeviceShaderUniform& u = uniforms.at(static_cast<size_t>(uniform));
        std::vector<float> values;
        for (const DeviceCall& call : device.CallsOf(DeviceCallKind::ShaderConstants)) {
            // A call matches only if it starts at the uniform's own first register; an upload
            // starting elsewhere is passed over.
            if (call.a != static_cast<uint32_t>(u.kind) || call.c != u.registerIndex || call.b != (u.vertexStage ? 1u : 0u))
                continue;
            // Each match replaces the one before, so the latest upload wins, and the result stays
            // empty if there was none. Bytes are copied unconverted, so an integer or bool
            // register comes back as its bit pattern.
            values.assign(call.bytes.size() / 4, 0.0f);
            std::memcpy(values.data(), call.bytes.data(), values.size() * 4);
        }
        return values;
    }
};

TEST_F(LightsTest, ADirectionalLightStoresTheWayTowardsItAndItsColour) {
    EXPECT_EQ(Call("d3d_light_define_direction", {0, 0, 0, -1, 0x336699}), -1.0);
    const ShaderLightState& lights = Shader_LightState();
    // The built-in takes the way the light shines, (0, 0, -1), and the state holds the opposite,
    // with 1 in w. A negative zero from the negation still compares equal to 0.
    EXPECT_EQ(std::vector<float>(lights.directions[0], lights.directions[0] + 4), (std::vector<float>{0, 0, 1, 1}));
    // Red is the low byte of the colour number: 0x336699 gives red 0x99, green 0x66 and blue 0x33.
    EXPECT_FLOAT_EQ(lights.colours[0][0], 0x99 / 255.0f);
    EXPECT_FLOAT_EQ(lights.colours[0][1], 0x66 / 255.0f);
    EXPECT_FLOAT_EQ(lights.colours[0][2], 0x33 / 255.0f);
    EXPECT_EQ(lights.colours[0][3], 1.0f);
    EXPECT_EQ(lights.enabled[0], 0.0f) << "defined lights start off";
    // The vector (3, 0, 4) has length 5, so normalising and negating it gives (-0.6, 0, -0.8).
    Call("d3d_light_define_direction", {3, 3, 0, 4, 0xFFFFFF});
    EXPECT_FLOAT_EQ(lights.directions[3][0], -0.6f);
    EXPECT_FLOAT_EQ(lights.directions[3][2], -0.8f);
}

TEST_F(LightsTest, APointLightKeepsPositionAndRangeAndClearsItsDirection) {
    // Gives light 2 a direction first, so that the zeros expected below prove it was cleared.
    Call("d3d_light_define_direction", {2, 1, 0, 0, 0});
    Call("d3d_light_define_point", {2, 10, 20, 30, 0, 0x0000FF});
    const ShaderLightState& lights = Shader_LightState();
    EXPECT_EQ(std::vector<float>(lights.positionRanges[2], lights.positionRanges[2] + 4),
              (std::vector<float>{10, 20, 30, 0}));
    EXPECT_EQ(std::vector<float>(lights.directions[2], lights.directions[2] + 4), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(lights.colours[2][0], 1.0f);
    // The switch turns on at 0.5: 0.5 enables the light and 0.4 disables it.
    Call("d3d_light_enable", {2, 0.5});
    EXPECT_EQ(lights.enabled[2], 1.0f);
    Call("d3d_light_enable", {2, 0.4});
    EXPECT_EQ(lights.enabled[2], 0.0f);
}

TEST_F(LightsTest, IndicesOutsideZeroToSevenAreReportedAndChangeNothing) {
    // A copy, since a reference would follow the changes it is meant to be compared with.
    const ShaderLightState before = Shader_LightState();
    for (const double index : {-1.0, 8.0, 8.9}) {
        errors.text.clear();
        Call("d3d_light_enable", {index, 1});
        Call("d3d_light_define_point", {index, 1, 1, 1, 1, 0xFFFFFF});
        EXPECT_NE(errors.text.find("Light index out of range - must be between 0 and 7 (inclusive)"),
                  std::string::npos)
            << index;
    }
    Call("d3d_light_enable", {7.9, 1});  // truncated: light 7
    const ShaderLightState& after = Shader_LightState();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(after.enabled[i], before.enabled[i]);
    EXPECT_EQ(after.enabled[7], 1.0f);
    // The refused point lights had x = 1, so a bad index clamped to 0 would show here.
    EXPECT_EQ(after.positionRanges[0][0], 0.0f);
}

TEST_F(LightsTest, TheAmbientColourStartsWhiteAndTakesTheLow32BitsOfAReal) {
    EXPECT_EQ(Shader_LightState().ambientColour, 0xFFFFFFFFu);
    // The value is 2^32 + 0x10203040, too large for 32 bits; the part above them is dropped.
    Call("d3d_light_define_ambient", {4294967296.0 + 0x10203040});
    EXPECT_EQ(Shader_LightState().ambientColour, 0x10203040u);
    Call("d3d_light_define_ambient", {"red"});
    EXPECT_EQ(Shader_LightState().ambientColour, 0x10203040u) << "a text changes nothing";
}

TEST_F(LightsTest, ACurrentShaderReceivesEveryLightChangeInItsUniforms) {
    UseLitShader();
    const CShader* shader = Shader_Current();
    ASSERT_NE(shader, nullptr);
    ASSERT_GE(shader->lightsDirectionUniform, 0);
    ASSERT_GE(shader->lightsPosRangeUniform, 0);
    ASSERT_GE(shader->lightsColourUniform, 0);
    ASSERT_GE(shader->ambientColourUniform, 0);
    ASSERT_GE(shader->lightingEnabledUniform, 0);
    EXPECT_EQ(LastSent(shader->ambientColourUniform), (std::vector<float>{1, 1, 1, 1}));

    Call("d3d_light_define_direction", {1, 0, -2, 0, 0x00FF00});
    std::vector<float> directions = LastSent(shader->lightsDirectionUniform);
    ASSERT_EQ(directions.size(), 32u);
    // Light 1 occupies floats 4 to 7 of the eight lights' 32. Its direction (0, -2, 0) is
    // normalised and negated to (0, 1, 0).
    EXPECT_EQ(std::vector<float>(directions.begin() + 4, directions.begin() + 8), (std::vector<float>{0, 1, 0, 1}));
    std::vector<float> colours = LastSent(shader->lightsColourUniform);
    EXPECT_EQ(colours[5], 0.0f) << "not enabled yet: no colour";
    Call("d3d_light_enable", {1, 1});
    colours = LastSent(shader->lightsColourUniform);
    EXPECT_EQ(std::vector<float>(colours.begin() + 4, colours.begin() + 8), (std::vector<float>{0, 1, 0, 1}));

    Call("d3d_light_define_point", {4, 5, 6, 7, 100, 0xFFFFFF});
    const std::vector<float> positions = LastSent(shader->lightsPosRangeUniform);
    // Light 4 starts at float 4 * 4 = 16. It was never enabled, yet its position is sent; only the
    // colour waits for that.
    EXPECT_EQ(std::vector<float>(positions.begin() + 16, positions.begin() + 20), (std::vector<float>{5, 6, 7, 100}));

    Call("d3d_set_lighting", {1});
    const std::vector<float> enabled = LastSent(shader->lightingEnabledUniform);
    ASSERT_FALSE(enabled.empty());
    int32_t flag = 0;
    // Copies the bits back to an integer, because LastSent returned them as a float without
    // converting.
    std::memcpy(&flag, enabled.data(), sizeof flag);
    EXPECT_EQ(flag, 1) << "a bool register";
    Call("d3d_light_define_ambient", {0x000080});
    const std::vector<float> ambient = LastSent(shader->ambientColourUniform);
    EXPECT_FLOAT_EQ(ambient[0], 128 / 255.0f);
    // Ambient alpha comes from the number's top byte, here 0, whereas a light's colour gets alpha
    // 1.
    EXPECT_EQ(ambient[3], 0.0f);
}

}  // namespace

namespace {

DeviceLight LightOf(const DeviceCall& call) {
    DeviceLight light;
    std::memcpy(&light, call.bytes.data(), sizeof light);
    return light;
}

TEST_F(LightsTest, TheDeviceGetsEachLightAsItIsDefinedEnabledAndTheAmbientColour) {
    device.ClearCalls();
    Call("d3d_light_define_direction", {0, 0, 0, -1, 0x0080FF});
    Call("d3d_light_define_point", {5, 1, 2, 3, 0, 0xFFFFFF});
    Call("d3d_light_define_point", {6, 1, 2, 3, 50, 0xFFFFFF});
    Call("d3d_light_enable", {5, 1});
    Call("d3d_light_define_ambient", {0x40302010});
    const auto lights = device.CallsOf(DeviceCallKind::Light);
    ASSERT_EQ(lights.size(), 3u);
    const DeviceLight direction = LightOf(lights[0]);
    EXPECT_EQ(lights[0].a, 0u);
    EXPECT_FALSE(direction.point);
    // The device receives the direction as given, not negated as in the shader state.
    EXPECT_EQ(std::vector<float>(direction.direction, direction.direction + 3), (std::vector<float>{0, 0, -1}));
    EXPECT_FLOAT_EQ(direction.diffuse[0], 1.0f);
    EXPECT_FLOAT_EQ(direction.diffuse[1], 128 / 255.0f);
    EXPECT_EQ(direction.diffuse[2], 0.0f);
    const DeviceLight unranged = LightOf(lights[1]);
    EXPECT_TRUE(unranged.point);
    EXPECT_EQ(unranged.attenuation[0], 1.0f);
    EXPECT_EQ(unranged.attenuation[1], 0.0f) << "range 0: no linear attenuation";
    const DeviceLight ranged = LightOf(lights[2]);
    EXPECT_EQ(ranged.range, 50.0f);
    EXPECT_FLOAT_EQ(ranged.attenuation[1], 1.0f / 50);
    EXPECT_EQ(std::vector<float>(ranged.position, ranged.position + 3), (std::vector<float>{1, 2, 3}));
    const auto enables = device.CallsOf(DeviceCallKind::LightEnable);
    // Defining a light sends no enable call; the single one comes from d3d_light_enable.
    ASSERT_EQ(enables.size(), 1u);
    EXPECT_EQ(enables[0].a, 5u);
    EXPECT_EQ(enables[0].b, 1u);
    EXPECT_EQ(device.StateValue(DeviceRenderState::Ambient), 0x40102030u) << "red and blue exchanged";
}

}  // namespace
