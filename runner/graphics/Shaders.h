// The shader table: one record per shader of the container's SHDR chunk,
// compiled from its GLSL texts at load time, the requested and the current
// shader, and the uniform setters that write constant registers of the current
// shader. While a shader is current the runner feeds it its built-in uniforms
// (matrices, lights, ambient colour) and binds batched textures to the stage of
// its base-texture sampler. Main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/ContainerView.h"
#include "platform/RenderDevice.h"

inline constexpr int32_t kShaderTextCount = 8;
inline constexpr int32_t kShaderPrecompiledCount = 6;
inline constexpr int32_t kShaderPrecompiledSizeCount = 4;
inline constexpr int32_t kShaderLights = 8;
// Lookup names are built in a buffer of this size; longer names find nothing.
inline constexpr size_t kShaderLookupBufferSize = 1024;

// The text slots of an entry, in entry order.
enum ShaderTextSlot : int32_t {
    kShaderTextEsVertex = 0,
    kShaderTextEsFragment = 1,
    kShaderTextGlslVertex = 2,
    kShaderTextGlslFragment = 3,
    kShaderTextHlslVertex = 4,
    kShaderTextHlslFragment = 5,
    kShaderTextOtherVertex = 6,
    kShaderTextOtherFragment = 7,
};

enum ShaderStage : uint8_t { kShaderStageVertex = 0, kShaderStageFragment = 1 };

// The compiled program and its uniform list; a uniform index is a position in it.
struct CTaggedValue;

struct ShaderDeviceData {
    DeviceShaderHandle program = kNoDeviceShader;
    std::vector<DeviceShaderUniform> uniforms;
};

struct CShader {
    int32_t id = -1;
    const char* name = nullptr;
    int32_t type = 1;
    const char* sources[kShaderTextCount] = {};
    const uint8_t* precompiled[kShaderPrecompiledCount] = {};
    uint32_t precompiledSizes[kShaderPrecompiledSizeCount] = {};
    std::string errorText;  // empty while the shader is good
    bool hasError = false;
    uint8_t failedStage = kShaderStageVertex;
    int32_t attributeCount = 0;
    std::vector<const char*> attributeNames;
    ShaderDeviceData* deviceData = nullptr;
    int32_t baseTextureSampler = -1;
    int32_t matricesUniform = -1;
    int32_t lightsDirectionUniform = -1;
    int32_t lightsPosRangeUniform = -1;
    int32_t lightsColourUniform = -1;
    int32_t ambientColourUniform = -1;
    int32_t lightingEnabledUniform = -1;
};

// What Shader_Create is given.
struct ShaderDefinition {
    const char* name = nullptr;
    int32_t type = 1;
    const char* sources[kShaderTextCount] = {};
    const uint8_t* precompiled[kShaderPrecompiledCount] = {};
    uint32_t precompiledSizes[kShaderPrecompiledSizeCount] = {};
    std::vector<const char*> attributeNames;
};

// The light state the built-in uniforms carry (filled by the lights layer).
struct ShaderLightState {
    float colours[kShaderLights][4] = {};
    float enabled[kShaderLights] = {};
    float directions[kShaderLights][4] = {};
    float positionRanges[kShaderLights][4] = {};
    uint32_t ambientColour = 0xFFFFFFFFu;  // red in the low byte, then green, blue, alpha
    bool lightingEnabled = false;
};

// The chunk reader: frees the previous table, then creates and compiles a
// shader for every entry (an offset of 0 is skipped); damaged entries and
// texts are passed over.
bool ReadShaderChunk(const ContainerView& view, const ContainerChunk& chunk);

CShader* Shader_Create(const ShaderDefinition& definition);
// Compiles the GLSL texts; false without an error text when one is missing.
bool Shader_Compile(CShader* shader);
// The shader counts as not compiled from now on.
void Shader_SetError(CShader* shader, std::string text, uint8_t stage);
// Frees every record and its device program; nothing requested or current.
void Shader_FreeAll();
int32_t Shader_Count();
// Null outside the table.
CShader* Shader_Get(int32_t index);
// The index of the first shader of exactly this name; -1 when none.
int32_t Shader_IndexOfName(const char* name);

void Shader_Request(CShader* shader);
void Shader_Apply();
void Shader_SetOnDevice(CShader* shader);
bool Shader_Changed();
CShader* Shader_Requested();
CShader* Shader_Current();
// The stage batched textures are bound to: 0 without a current shader, else
// the current shader's base-texture sampler (-1 when it has none).
int32_t Shader_BaseTextureStage();

int32_t Shader_FindUniform(const CShader* shader, const char* name);
int32_t Shader_FindSampler(const CShader* shader, const char* name);

// Setters of the current shader's uniforms; false when nothing was written.
bool Shader_SetUniformB(int32_t uniform, int32_t count, const float values[4]);
bool Shader_SetUniformI(int32_t uniform, int32_t count, const float values[4]);
bool Shader_SetUniformF(int32_t uniform, int32_t count, const float values[4]);
bool Shader_SetUniformIArray(int32_t uniform, int32_t count, const int32_t* values);
bool Shader_SetUniformFArray(int32_t uniform, int32_t count, const float* values);
bool Shader_SetUniformMatrixArray(int32_t uniform, int32_t matrixCount, const float* values);

// The current shader gets the matrices again (a matrix changed).
void Shader_OnMatrixChanged();
// A current shader gets the new lights before its next draw.
void Shader_SetLightState(const ShaderLightState& lights);
const ShaderLightState& Shader_LightState();

// The text the runner puts before every stage's GLSL text: the attributes
// (vertex stage) and the built-in uniforms.
const std::string& Shader_VertexPrelude();
const std::string& Shader_FragmentPrelude();

// Back to the start state (tests, a new device): the table is freed.
void Shader_Reset();

// InitShaderFunctions: the shader built-ins.
void InitShaderFunctions();
// A texture argument of a built-in: a texture handle (a number) names a texture
// id (-1: none); a pointer is decoded as a handle too, never followed. nullopt
// for other kinds of value.
std::optional<int32_t> Shader_TextureArgument(const CTaggedValue& value);
