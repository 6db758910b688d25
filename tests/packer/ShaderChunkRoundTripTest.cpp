// The SHDR chunk the packer writes, read back by the runner's shader reader on
// the recording device; and the game's own shader texts through the manifest.
#include "LoadedContainer.h"
#include "core/ContainerFormat.h"
#include "core/LittleEndian.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/RecordingDevice.h"
#include "graphics/Shaders.h"
#include "packer/ContainerBytes.h"
#include "packer/ContainerPacker.h"
#include "packer/FixtureGame.h"
#include "packer/Manifest.h"
#include "support/TempFolder.h"

#include <string>
#include <vector>

namespace {

using packer::FixtureGame;
using packer::ShaderRecord;

// The uniform is declared as _time but looked up as "time" below, so the lookup must allow for the
// leading underscore.
constexpr char kVertex[] = "uniform float _time;\nvoid main() { gl_Position = vec4(in_Position * _time, 1.0); }\n";
// Sampling fw_BaseTexture is what gives the loaded shader its base texture sampler, checked as 0
// below.
constexpr char kFragment[] = "out vec4 c;\nvoid main() { c = texture(fw_BaseTexture, vec2(0.0)); }\n";

// Runs the shader reader against a device that records its calls, so a test can count what was
// released. The shader table and the current device are global, so both are put in place before a
// test and cleared after it.
class ShaderRoundTrip : public LoadedContainerTest {
protected:
    void SetUp() override {
        LoadedContainerTest::SetUp();
        UseCompiledGameOf(1);
        // The device must be set before a container is loaded, since loading creates the shaders
        // on it.
        Graphics_SetDevice(&device);
        Shader_Reset();
    }
    void TearDown() override {
        // Shaders are dropped while the device is still set, so their release goes to the device
        // that made them. Only then is the pointer cleared; it must not outlast the device member,
        // which dies with the test object.
        Shader_Reset();
        Graphics_SetDevice(nullptr);
        LoadedContainerTest::TearDown();
    }

    static ShaderRecord Glsl(const char* name) {
        ShaderRecord shader;
        shader.name = name;
        // Just the two GLSL slots are filled. The remaining texts stay empty and are expected to
        // come back as null pointers.
        shader.texts[packer::kShaderGlslVertexSlot] = kVertex;
        shader.texts[packer::kShaderGlslFragmentSlot] = kFragment;
        return shader;
    }

    // The entry offsets of the SHDR chunk.
    static std::vector<uint32_t> EntryOffsets(const std::vector<uint8_t>& bytes) {
        const std::optional<ContainerChunk> chunk = packer::FindChunk(bytes, kTagSHDR);
        std::vector<uint32_t> offsets;
        if (!chunk) return offsets;
        // The chunk body is a count followed by that many offsets from the start of the container.
        // Empty slots are kept as 0, so positions in the result match the packer's list, not the
        // runner's shader indices. Without a chunk the result is empty.
        const uint32_t count = static_cast<uint32_t>(LoadLittleEndian(&bytes[chunk->bodyOffset], 4));
        for (uint32_t i = 0; i < count; ++i)
            offsets.push_back(static_cast<uint32_t>(LoadLittleEndian(&bytes[chunk->bodyOffset + 4 + 4 * i], 4)));
        return offsets;
    }

    RecordingDevice device{64, 64};
};

TEST_F(ShaderRoundTrip, EntriesComeBackWithTheirTextsAttributesAndIndices) {
    FixtureGame game;
    ShaderRecord bare;
    bare.name = "shd_bare";  // no GLSL texts
    // Four slots with three shaders: the gap lets the test see that the runner closes up the
    // table, and the bare entry that a shader without texts still takes a place.
    game.game.shaders = {Glsl("shd_first"), std::nullopt, bare, Glsl("shd_last")};
    const std::vector<uint8_t> bytes = game.Build();
    ASSERT_TRUE(Load(bytes)) << errors.text;

    const std::vector<uint32_t> offsets = EntryOffsets(bytes);
    ASSERT_EQ(offsets.size(), 4u);
    EXPECT_EQ(offsets[1], 0u);
    // Slot 1 writes no entry, so entries 0 and 2 lie next to each other and the distance between
    // their offsets is the size of one entry, 27 words.
    EXPECT_EQ(offsets[2] - offsets[0], 108u) << "an entry with three attributes is 108 bytes";
    // The top bit is a flag put on top of the type. The loader has to strip it, which is why type
    // reads back as plain 1 below.
    EXPECT_EQ(LoadLittleEndian(&bytes[offsets[0] + 4], 4), 0x80000001u) << "type 1 with the precompiled block";
    EXPECT_EQ(LoadLittleEndian(&bytes[offsets[0] + 56], 4), 2u) << "precompiled-data version 2";

    // Unlike rooms and sprites, shaders are not indexed by slot: shd_last sits in slot 3 and comes
    // back as shader 2.
    ASSERT_EQ(Shader_Count(), 3) << "the empty slot makes no shader";
    const CShader* first = Shader_Get(0);
    EXPECT_STREQ(first->name, "shd_first");
    EXPECT_EQ(first->id, 0);
    EXPECT_EQ(first->type, 1);
    EXPECT_STREQ(first->sources[kShaderTextGlslVertex], kVertex);
    EXPECT_STREQ(first->sources[kShaderTextGlslFragment], kFragment);
    EXPECT_EQ(first->sources[kShaderTextHlslVertex], nullptr);
    EXPECT_EQ(first->sources[kShaderTextHlslFragment], nullptr);
    ASSERT_EQ(first->attributeCount, 3);
    EXPECT_STREQ(first->attributeNames[0], "in_Position");
    EXPECT_STREQ(first->attributeNames[2], "in_TextureCoord");
    // The entry announces the precompiled block, yet the packer puts no data in it, so the
    // pointers must all be null.
    for (const uint8_t* block : first->precompiled) EXPECT_EQ(block, nullptr);
    EXPECT_FALSE(first->hasError);
    EXPECT_GE(Shader_FindUniform(first, "time"), 0);
    EXPECT_EQ(first->baseTextureSampler, 0);

    const CShader* bareShader = Shader_Get(1);
    EXPECT_STREQ(bareShader->name, "shd_bare");
    // A shader without GLSL texts is kept and marked with an error instead of being dropped, so
    // the shaders after it keep their ids.
    EXPECT_TRUE(bareShader->hasError);
    EXPECT_EQ(bareShader->errorText, "Invalid shader");
    EXPECT_TRUE(NormalSays("Invalid shader (is it marked as incompatible type for this target?) \"shd_bare\":\n"));
    EXPECT_STREQ(Shader_Get(2)->name, "shd_last");
    EXPECT_EQ(Shader_Get(2)->id, 2);
}

TEST_F(ShaderRoundTrip, ReadingTheChunkAgainReplacesTheTable) {
    FixtureGame game;
    game.game.shaders = {Glsl("shd_a"), Glsl("shd_b")};
    ASSERT_TRUE(Load(game.Build())) << errors.text;
    ASSERT_EQ(Shader_Count(), 2);
    // Makes a shader of the first container current. Without this step the later check that no
    // shader is current would pass even if loading left the old one in place.
    Shader_Request(Shader_Get(1));
    Shader_Apply();
    FixtureGame other;
    other.game.shaders = {Glsl("shd_c")};
    ASSERT_TRUE(Load(other.Build())) << errors.text;
    ASSERT_EQ(Shader_Count(), 1);
    EXPECT_STREQ(Shader_Get(0)->name, "shd_c");
    EXPECT_EQ(Shader_Current(), nullptr);
    // Both shaders of the first container were released, the current one included; shd_c is still
    // alive.
    EXPECT_EQ(device.CallsOf(DeviceCallKind::ReleaseShader).size(), 2u);
}

TEST_F(ShaderRoundTrip, NoShaderOutlivesItsContainer) {
    FixtureGame game;
    game.game.shaders = {Glsl("shd_a")};
    ASSERT_TRUE(Load(game.Build())) << errors.text;
    ASSERT_EQ(Shader_Count(), 1);
    // The fixture game has no shaders, so this load has to empty the table rather than leave the
    // previous one standing.
    ASSERT_TRUE(Load(FixtureGame().Build())) << errors.text;
    EXPECT_EQ(Shader_Count(), 0) << "a container without shaders leaves none";
    ASSERT_TRUE(Load(game.Build())) << errors.text;
    // Covers the other way a container ends: freed without another one being loaded.
    Form_Free();
    EXPECT_EQ(Shader_Count(), 0) << "the records point into the container's texts";
}

TEST_F(ShaderRoundTrip, DamagedEntriesArePassedOver) {
    FixtureGame game;
    game.game.shaders = {Glsl("shd_a"), Glsl("shd_b")};
    std::vector<uint8_t> bytes = game.Build();
    // The offsets count from the start of the container, so the fields can be overwritten in
    // place. The attribute count lies 40 bytes into an entry and the GLSL vertex text's offset 16.
    // A count of 0x40000000 times four is 2 to the power of 32, which would wrap to 0 in 32-bit
    // arithmetic and look harmless.
    const std::vector<uint32_t> offsets = EntryOffsets(bytes);
    ASSERT_EQ(offsets.size(), 2u);
    // The first entry's attribute count promises more than the container holds.
    StoreLittleEndian(&bytes[offsets[0] + 40], 0x40000000u, 4);
    // The second entry's GLSL vertex text points outside the container.
    StoreLittleEndian(&bytes[offsets[1] + 16], 0xFFFFFFF0u, 4);
    // Damage to a shader does not fail the load. The first entry cannot be walked and is skipped,
    // while the second loses just the text that cannot be reached.
    ASSERT_TRUE(Load(bytes)) << errors.text;
    ASSERT_EQ(Shader_Count(), 1);
    // The skipped entry leaves no gap: shd_b moves up to index 0.
    EXPECT_STREQ(Shader_Get(0)->name, "shd_b");
    EXPECT_EQ(Shader_Get(0)->sources[kShaderTextGlslVertex], nullptr);
    EXPECT_EQ(Shader_Get(0)->errorText, "Invalid shader");
}

// The game's shaders: each one's uniforms are the names the game sets.
TEST_F(ShaderRoundTrip, TheGamesShadersDeclareTheUniformsTheGameSets) {
    // Manifest_Load takes a file, so the manifest is written to a temporary folder. The shader
    // paths in it start from the test directory set at build time, not from the working directory.
    TempFolder folder("shader-manifest");
    const std::string contentDir = std::string(TRV2_PACKER_TEST_DIR) + "/../../content/shaders/";
    std::string json = "{\"shaders\": [";
    const char* names[] = {"scanlines", "shd_hoz_blur", "shd_vert_blur", "shd_wave", "shd_grayscale"};
    for (const char* name : names) {
        // Comparing pointers is enough here, because name is a copy of an element of names: it
        // equals names[0] in the first round only, which gets no comma.
        if (name != names[0]) json += ",";
        json += std::string("{\"name\": \"") + name + "\", \"vertex\": \"" + contentDir + name +
                ".vert\", \"fragment\": \"" + contentDir + name + ".frag\"}";
    }
    json += "]}";
    packer::Manifest manifest;
    std::string error;
    ASSERT_TRUE(packer::Manifest_Load(folder.Write("game.json", json), "", &manifest, &error)) << error;
    FixtureGame game;
    // Just the shaders are taken over; everything else in the container comes from the fixture
    // game.
    game.game.shaders = manifest.game.shaders;
    ASSERT_TRUE(Load(game.Build())) << errors.text;
    ASSERT_EQ(Shader_Count(), 5);
    // Parallel to names: entry i lists the uniforms of shader i, so both lists have to be changed
    // together. The loop below relies on there being five of each.
    const std::vector<std::vector<const char*>> uniforms = {{"time", "time2"},
                                                            {"sigma", "blurSize"},
                                                            {"sigma", "blurSize"},
                                                            {"time", "wave_amount", "wave_distortion", "wave_speed", "alpha"},
                                                            {"randoxxx"}};
    for (int32_t index = 0; index < 5; ++index) {
        const CShader* shader = Shader_Get(index);
        EXPECT_STREQ(shader->name, names[index]);
        EXPECT_FALSE(shader->hasError) << names[index];
        EXPECT_EQ(shader->baseTextureSampler, 0) << names[index] << " samples the base texture";
        EXPECT_GE(shader->matricesUniform, 0) << names[index];
        for (const char* uniform : uniforms[static_cast<size_t>(index)])
            EXPECT_GE(Shader_FindUniform(shader, uniform), 0) << names[index] << " " << uniform;
    }
}

}  // namespace
