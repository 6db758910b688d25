/*
 * Compiles shaders, keeps them in one table, switches the device between them and uploads their
 * uniforms. Shader_Create adds an entry and Shader_Compile turns its texts into a device program
 * and looks up the built-in uniforms. Shader_Request only records a choice; Shader_Apply draws the
 * pending batch, sets the program and sends the matrices and lights. The uniform setters first
 * flush and apply a waiting request, so an index refers to the shader requested last. The
 * functions share a single state object, and Shader_FreeAll invalidates the CShader pointers
 * handed out from it.
 */
#include "graphics/Shaders.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "code/ErrorState.h"
#include "code/RuntimeError.h"
#include "core/Console.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/Transforms.h"

namespace {

// Must agree with the size of fw_Matrices in the declarations below, since all five are uploaded
// in one go.
constexpr int32_t kShaderMatrixCount = 5;
// Device constants are sent in registers of four values, so narrower rows are padded to this
// width.
constexpr int32_t kRegisterComponents = 4;
// The type whose square matrices are transposed on upload.
constexpr int32_t kTransposingShaderType = 1;

// These names are looked up in each compiled program and must match the declarations below letter
// for letter; a mismatch gives -1 and the upload is silently skipped.
constexpr const char* kBaseTextureName = "fw_BaseTexture";
constexpr const char* kMatricesName = "fw_Matrices";
constexpr const char* kLightsDirectionName = "fw_Lights_Direction";
constexpr const char* kLightsPosRangeName = "fw_Lights_PosRange";
constexpr const char* kLightsColourName = "fw_Lights_Colour";
constexpr const char* kAmbientColourName = "fw_AmbientColour";
constexpr const char* kLightingEnabledName = "fw_LightingEnabled";

// The attributes a vertex of the runner carries, the built-in uniforms both
// stages may use, and the base texture. "#line 1" makes compiler messages count
// the game's own lines.
constexpr char kAttributeDeclarations[] =
    "in vec3 in_Position;\n"
    "in vec4 in_Colour;\n"
    "in vec2 in_TextureCoord;\n"
    "in vec3 in_Normal;\n";
// Shared by both stages, so that a built-in uniform has the same type and size in each. The macros
// index fw_Matrices from 0 to 4.
constexpr char kBuiltinDeclarations[] =
    "uniform mat4 fw_Matrices[5];\n"
    "uniform vec4 fw_Lights_Direction[8];\n"
    "uniform vec4 fw_Lights_PosRange[8];\n"
    "uniform vec4 fw_Lights_Colour[8];\n"
    "uniform vec4 fw_AmbientColour;\n"
    "uniform bool fw_LightingEnabled;\n"
    "#define FW_MATRIX_VIEW 0\n"
    "#define FW_MATRIX_PROJECTION 1\n"
    "#define FW_MATRIX_WORLD 2\n"
    "#define FW_MATRIX_WORLD_VIEW 3\n"
    "#define FW_MATRIX_WORLD_VIEW_PROJECTION 4\n";
// Goes into the fragment prelude only, so vertex texts have no declared base texture.
constexpr char kSamplerDeclarations[] = "uniform sampler2D fw_BaseTexture;\n";
constexpr char kLineReset[] = "#line 1\n";

constexpr const char* kNoCompilerMessage = "Shader compile failed - result\n";

struct ShaderState {
    // Owns the shaders. Entries are only appended or all cleared together, so a shader's id
    // remains its index here.
    std::vector<std::unique_ptr<CShader>> table;
    // Borrowed from the table, as is current; both must be cleared whenever the table is.
    CShader* requested = nullptr;
    CShader* current = nullptr;
    // True while requested differs from current, that is, while Shader_Apply has a switch to make.
    bool changed = false;
    int32_t baseTextureStage = 0;
    // Scratch space of FindEntry, overwritten by each lookup that gets as far as building a name.
    char lookup[kShaderLookupBufferSize] = {};
    // Survives Shader_FreeAll, so shaders loaded later still get the lights set before;
    // Shader_Reset restores the defaults.
    ShaderLightState lights;
};

ShaderState& State() {
    static ShaderState state;
    return state;
}

// Does nothing for a shader that never compiled. When the device is already gone, only the record
// on our side is deleted.
void FreeDeviceData(CShader* shader) {
    if (shader->deviceData == nullptr) return;
    IRenderDevice* device = Graphics_Device();
    if (device != nullptr && shader->deviceData->program != kNoDeviceShader)
        device->ReleaseShader(shader->deviceData->program);
    delete shader->deviceData;
    shader->deviceData = nullptr;
}

// A fatal report headed by the shader's name and failed stage.
void RaiseShaderError(const CShader& shader) {
    // The context has to be set before the report that is headed by it.
    Code_Error_SetShaderContext(shader.name != nullptr ? shader.name : "",
                                shader.failedStage == kShaderStageFragment);
    Code_Error_ReportShader(shader.errorText.c_str());
}

// Needs deviceData in place, as the lookups answer -1 without it. The sampler field receives a
// register number, the others receive positions in the uniform list.
void FindBuiltinUniforms(CShader* shader) {
    shader->baseTextureSampler = Shader_FindSampler(shader, kBaseTextureName);
    shader->matricesUniform = Shader_FindUniform(shader, kMatricesName);
    shader->lightsDirectionUniform = Shader_FindUniform(shader, kLightsDirectionName);
    shader->lightsPosRangeUniform = Shader_FindUniform(shader, kLightsPosRangeName);
    shader->lightsColourUniform = Shader_FindUniform(shader, kLightsColourName);
    shader->ambientColourUniform = Shader_FindUniform(shader, kAmbientColourName);
    shader->lightingEnabledUniform = Shader_FindUniform(shader, kLightingEnabledName);
}

// The list entry named "_" + name, else the one named name; -1 when none does
// or the name does not fit the lookup buffer.
int32_t FindEntry(const CShader* shader, const char* name) {
    if (shader == nullptr || shader->deviceData == nullptr || name == nullptr) return -1;
    const size_t length = std::strlen(name);
    // The two extra bytes are the underscore and the terminator: a four-letter name needs 6.
    if (length + 2 > kShaderLookupBufferSize) return -1;
    char* buffer = State().lookup;
    buffer[0] = '_';
    std::memcpy(buffer + 1, name, length + 1);
    const std::vector<DeviceShaderUniform>& uniforms = shader->deviceData->uniforms;
    // The whole list is searched for the prefixed name before the plain one is tried. With "tint"
    // at 0 and "_tint" at 1, asking for "tint" gives 1.
    for (const char* wanted : {static_cast<const char*>(buffer), name}) {
        for (size_t i = 0; i < uniforms.size(); ++i) {
            if (uniforms[i].name == wanted) return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// The current shader's uniform at `index` after the pending batch is drawn and
// the requested shader applied; null when nothing may be written.
const DeviceShaderUniform* WritableUniform(int32_t index) {
    // Batched quads must still be drawn with the old uniform values.
    GraphicsFlush();
    // Without this a value set right after a request would go to the shader being replaced.
    if (State().changed) Shader_Apply();
    const CShader* current = State().current;
    if (index < 0 || current == nullptr || current->deviceData == nullptr) return nullptr;
    const std::vector<DeviceShaderUniform>& uniforms = current->deviceData->uniforms;
    if (static_cast<size_t>(index) >= uniforms.size()) return nullptr;
    return &uniforms[static_cast<size_t>(index)];
}

// The count is in registers, not values. A missing device is passed over quietly, so the setters
// still answer true in that case.
void Send(const DeviceShaderUniform& uniform, ShaderConstantKind kind, const void* registers, uint32_t count) {
    IRenderDevice* device = Graphics_Device();
    if (device == nullptr || count == 0) return;
    device->SetShaderConstants(kind, uniform.vertexStage, uniform.registerIndex, registers, count);
}

template <typename Value>
bool SetSingleRegister(int32_t index, ShaderConstantKind kind, int32_t count, const float values[4]) {
    const DeviceShaderUniform* uniform = WritableUniform(index);
    if (uniform == nullptr) return false;
    // Values not given are sent as zero: two values 3 and 4 go out as {3, 4, 0, 0}, because a
    // whole register is written each time.
    Value registers[kRegisterComponents] = {};
    // Keeps a count above four from running past both arrays.
    const int32_t used = std::clamp(count, 0, kRegisterComponents);
    for (int32_t i = 0; i < used; ++i) registers[i] = static_cast<Value>(values[i]);
    Send(*uniform, kind, registers, 1);
    return true;
}

// A zeroed block of registers: on the stack when small (every built-in upload
// is), so that setting uniforms each frame allocates nothing.
template <typename Value>
class RegisterBlock {
public:
    explicit RegisterBlock(size_t values) {
        // The local array holds 64 * 4 = 256 values; the five matrices need 5 * 16 = 80 and stay
        // on the stack.
        if (values > m_local.size()) {
            m_heap.assign(values, Value{});
            m_data = m_heap.data();
        } else {
            // A std::array member starts with undefined contents here, and the padding must reach
            // the device as zeros.
            m_local.fill(Value{});
            m_data = m_local.data();
        }
    }
    Value* data() { return m_data; }
    Value& operator[](size_t index) { return m_data[index]; }

private:
    static constexpr size_t kLocalRegisters = 64;
    std::array<Value, kLocalRegisters * kRegisterComponents> m_local;
    std::vector<Value> m_heap;
    // May point into this object's own array, so a block is to be used where it was built and not
    // copied.
    Value* m_data = nullptr;
};

// Each element's square block swapped about its diagonal.
template <typename Value>
void TransposeElements(Value* block, uint32_t elements, uint32_t side) {
    for (uint32_t e = 0; e < elements; ++e) {
        // Each row takes a full register whatever the matrix size, so the second 3x3 matrix starts
        // at 1 * 3 * 4 = 12, not 9.
        Value* first = block + static_cast<size_t>(e) * side * kRegisterComponents;
        for (uint32_t i = 0; i < side; ++i) {
            // Starting beyond the diagonal swaps each pair once; starting at 0 would swap it back.
            for (uint32_t j = i + 1; j < side; ++j)
                std::swap(first[i * kRegisterComponents + j], first[j * kRegisterComponents + i]);
        }
    }
}

// Spreads tightly packed values over registers, one matrix row or vector to a register. Answers
// false when the index, the count or the pointer gives nothing to write.
template <typename Value>
bool SetArray(int32_t index, ShaderConstantKind kind, int32_t count, const Value* values) {
    const DeviceShaderUniform* uniform = WritableUniform(index);
    if (uniform == nullptr || count <= 0 || values == nullptr) return false;
    const auto total = static_cast<uint32_t>(count);
    // For vec4 data the packed values already have the register layout, so they are sent without a
    // copy. Ten vectors for an array of eight are cut to eight.
    if (uniform->columns == 4 && uniform->rows == 1 && total % 4 == 0) {
        Send(*uniform, kind, values, std::min(total / 4, uniform->registerCount));
        return true;
    }
    // The lower limit of 1 keeps a uniform that reports no rows or columns from causing a division
    // by zero.
    const uint32_t perElement = std::max(1u, uniform->rows * uniform->columns);
    const uint32_t columns = std::max(1u, uniform->columns);
    // Rounds up so that an incomplete last element is still sent, padded with zeros. Seven values
    // for a vec3 array give (7 + 2) / 3 = 3 elements.
    const uint32_t elements = (total + perElement - 1) / perElement;
    RegisterBlock<Value> block(static_cast<size_t>(elements) * uniform->rows * kRegisterComponents);
    for (uint32_t v = 0; v < total; ++v) {
        const uint32_t reg = v / columns;
        // Reached only for a uniform without rows, whose block holds no registers at all.
        if (reg >= elements * uniform->rows) break;
        // In a vec3 array value 3 has register 1 and column 0, so it goes to block[4]; block[3]
        // remains zero as padding.
        block[static_cast<size_t>(reg) * kRegisterComponents + v % columns] = values[v];
    }
    // Vectors and non-square matrices keep their order, whatever the shader type.
    if (uniform->rows > 1 && uniform->rows == uniform->columns && State().current->type == kTransposingShaderType)
        TransposeElements(block.data(), elements, uniform->rows);
    Send(*uniform, kind, block.data(), std::min(elements * uniform->rows, uniform->registerCount));
    return true;
}

void UploadMatrices(const CShader& shader) {
    // A negative index means that the program has no such uniform.
    if (shader.matricesUniform < 0) return;
    float matrices[kShaderMatrixCount][16];
    Graphics_GetShaderMatrices(matrices);
    // The setter writes to the current shader, so the one passed in must be the current one, as it
    // is for the callers here. The same holds for UploadLights.
    Shader_SetUniformMatrixArray(shader.matricesUniform, kShaderMatrixCount, &matrices[0][0]);
}

void UploadLights(const CShader& shader) {
    const ShaderLightState& lights = State().lights;
    const uint32_t ambient = lights.ambientColour;
    // The lowest byte becomes the first component: 0xFF336699 gives {0.6, 0.4, 0.2, 1.0}.
    const float ambientColour[4] = {static_cast<float>(ambient & 0xFF) / 255.0f,
                                    static_cast<float>((ambient >> 8) & 0xFF) / 255.0f,
                                    static_cast<float>((ambient >> 16) & 0xFF) / 255.0f,
                                    static_cast<float>((ambient >> 24) & 0xFF) / 255.0f};
    if (shader.ambientColourUniform >= 0) Shader_SetUniformFArray(shader.ambientColourUniform, 4, ambientColour);
    if (shader.lightsDirectionUniform >= 0)
        Shader_SetUniformFArray(shader.lightsDirectionUniform, kShaderLights * 4, &lights.directions[0][0]);
    if (shader.lightsColourUniform >= 0) {
        float colours[kShaderLights][4];
        for (int32_t light = 0; light < kShaderLights; ++light) {
            // A light whose enabled value is 0 goes out with a zero colour, while its direction
            // and position are sent regardless.
            for (int32_t c = 0; c < 4; ++c) colours[light][c] = lights.colours[light][c] * lights.enabled[light];
        }
        Shader_SetUniformFArray(shader.lightsColourUniform, kShaderLights * 4, &colours[0][0]);
    }
    if (shader.lightsPosRangeUniform >= 0)
        Shader_SetUniformFArray(shader.lightsPosRangeUniform, kShaderLights * 4, &lights.positionRanges[0][0]);
    if (shader.lightingEnabledUniform >= 0) {
        // The flag travels as a float because the setter takes floats; SetSingleRegister turns it
        // into the integer 1 or 0.
        const float enabled[4] = {lights.lightingEnabled ? 1.0f : 0.0f, 0.0f, 0.0f, 0.0f};
        Shader_SetUniformB(shader.lightingEnabledUniform, 1, enabled);
    }
}

std::string StageText(const std::string& prelude, const char* text) { return prelude + text; }

}  // namespace

// Only records the failure. Shader_SetOnDevice raises it when the shader is put to use.
void Shader_SetError(CShader* shader, std::string text, uint8_t stage) {
    shader->errorText = std::move(text);
    shader->hasError = true;
    shader->failedStage = stage;
}

CShader* Shader_Create(const ShaderDefinition& definition) {
    ShaderState& state = State();
    auto shader = std::make_unique<CShader>();
    // Taken before the append, so it equals the index the new shader gets.
    shader->id = static_cast<int32_t>(state.table.size());
    // The name and the source texts are kept as pointers, not copies, so the memory behind them
    // must outlive the table entry.
    shader->name = definition.name;
    shader->type = definition.type;
    std::copy(std::begin(definition.sources), std::end(definition.sources), shader->sources);
    std::copy(std::begin(definition.precompiled), std::end(definition.precompiled), shader->precompiled);
    std::copy(std::begin(definition.precompiledSizes), std::end(definition.precompiledSizes),
              shader->precompiledSizes);
    shader->attributeNames = definition.attributeNames;
    shader->attributeCount = static_cast<int32_t>(definition.attributeNames.size());
    state.table.push_back(std::move(shader));
    // The table holds owning pointers, so this address stays valid when the table grows, until
    // Shader_FreeAll.
    return state.table.back().get();
}

bool Shader_Compile(CShader* shader) {
    const char* vertex = shader->sources[kShaderTextGlslVertex];
    const char* fragment = shader->sources[kShaderTextGlslFragment];
    // Answers false without setting an error, which the chunk reader recognises and fills in with
    // its own message.
    if (vertex == nullptr || fragment == nullptr || vertex[0] == '\0' || fragment[0] == '\0') return false;
    IRenderDevice* device = Graphics_Device();
    if (device == nullptr) {
        Shader_SetError(shader, kNoCompilerMessage, kShaderStageVertex);
        return false;
    }
    const char* name = shader->name != nullptr ? shader->name : "";
    DeviceShaderError error;
    const DeviceShaderHandle program = device->CreateShader(StageText(Shader_VertexPrelude(), vertex),
                                                            StageText(Shader_FragmentPrelude(), fragment), &error);
    // A vertex failure is recorded and printed but not raised here; the fatal report follows when
    // the shader is set.
    if (program == kNoDeviceShader && !error.fragmentStage) {
        Shader_SetError(shader, error.log, kShaderStageVertex);
        g_NormalConsole->Output("Error in vertex shader \"%s\":\n\n %s\n", name, error.log.c_str());
        return false;
    }
    if (program == kNoDeviceShader) {
        Shader_SetError(shader, error.log, kShaderStageFragment);
        g_NormalConsole->Output("Error in fragment shader \"%s\"\n\n %s\n", name, error.log.c_str());
        // Comes after Shader_SetError because the report reads the error text and the failed stage
        // from the shader.
        RaiseShaderError(*shader);
        return false;
    }
    auto* data = new ShaderDeviceData;
    data->program = program;
    // The order of this list matters: uniform indices given to scripts are positions in it.
    device->ShaderUniforms(program, &data->uniforms);
    shader->deviceData = data;
    FindBuiltinUniforms(shader);
    return true;
}

void Shader_FreeAll() {
    ShaderState& state = State();
    // Programs are released while the shaders still exist; clearing the table first would lose
    // their handles.
    for (std::unique_ptr<CShader>& shader : state.table) FreeDeviceData(shader.get());
    state.table.clear();
    state.requested = nullptr;
    state.current = nullptr;
    state.changed = false;
    state.baseTextureStage = 0;
}

int32_t Shader_Count() { return static_cast<int32_t>(State().table.size()); }

CShader* Shader_Get(int32_t index) {
    ShaderState& state = State();
    if (index < 0 || static_cast<size_t>(index) >= state.table.size()) return nullptr;
    return state.table[static_cast<size_t>(index)].get();
}

// Compares case-sensitively and takes the first match, so of two shaders with one name the later
// is not found.
int32_t Shader_IndexOfName(const char* name) {
    if (name == nullptr) return -1;
    const ShaderState& state = State();
    for (size_t index = 0; index < state.table.size(); ++index) {
        const CShader* shader = state.table[index].get();
        if (shader != nullptr && shader->name != nullptr && std::strcmp(shader->name, name) == 0)
            return static_cast<int32_t>(index);
    }
    return -1;
}

void Shader_Request(CShader* shader) {
    ShaderState& state = State();
    if (shader == state.requested) return;
    state.requested = shader;
    // Compared with the current shader rather than the previous request: with A current,
    // requesting B and then A again clears the flag and no switch takes place.
    state.changed = state.current != state.requested;
}

void Shader_Apply() {
    // The pending batch was collected for the old shader and must be drawn before current changes.
    GraphicsFlush();
    ShaderState& state = State();
    state.current = state.requested;
    // Cleared before the uploads below, because WritableUniform calls Shader_Apply while the flag
    // is set and would otherwise recurse.
    state.changed = false;
    Shader_SetOnDevice(state.current);
    CShader* current = state.current;
    if (current == nullptr) {
        state.baseTextureStage = 0;
        return;
    }
    UploadMatrices(*current);
    // The register of fw_BaseTexture, or -1 when the program has no such sampler.
    state.baseTextureStage = current->baseTextureSampler;
    UploadLights(*current);
}

void Shader_SetOnDevice(CShader* shader) {
    IRenderDevice* device = Graphics_Device();
    // A failed shader raises its stored error here, and the device keeps the program it had.
    if (shader != nullptr && shader->hasError) {
        RaiseShaderError(*shader);
        return;
    }
    if (device == nullptr) return;
    // Null and a shader without a compiled program both select kNoDeviceShader.
    const bool compiled = shader != nullptr && shader->deviceData != nullptr;
    device->SetShader(compiled ? shader->deviceData->program : kNoDeviceShader);
}

bool Shader_Changed() { return State().changed; }
CShader* Shader_Requested() { return State().requested; }
CShader* Shader_Current() { return State().current; }
int32_t Shader_BaseTextureStage() { return State().baseTextureStage; }

int32_t Shader_FindUniform(const CShader* shader, const char* name) { return FindEntry(shader, name); }

int32_t Shader_FindSampler(const CShader* shader, const char* name) {
    const int32_t entry = FindEntry(shader, name);
    if (entry < 0) return -1;
    // The register rather than the list position, since callers use it as a texture stage.
    return static_cast<int32_t>(shader->deviceData->uniforms[static_cast<size_t>(entry)].registerIndex);
}

// Bools are carried as 32-bit integers; any fraction is cut off in the cast, so 0.5 would count as
// 0.
bool Shader_SetUniformB(int32_t uniform, int32_t count, const float values[4]) {
    return SetSingleRegister<int32_t>(uniform, ShaderConstantKind::Bool, count, values);
}

bool Shader_SetUniformI(int32_t uniform, int32_t count, const float values[4]) {
    return SetSingleRegister<int32_t>(uniform, ShaderConstantKind::Int, count, values);
}

bool Shader_SetUniformF(int32_t uniform, int32_t count, const float values[4]) {
    return SetSingleRegister<float>(uniform, ShaderConstantKind::Float, count, values);
}

bool Shader_SetUniformIArray(int32_t uniform, int32_t count, const int32_t* values) {
    return SetArray<int32_t>(uniform, ShaderConstantKind::Int, count, values);
}

bool Shader_SetUniformFArray(int32_t uniform, int32_t count, const float* values) {
    return SetArray<float>(uniform, ShaderConstantKind::Float, count, values);
}

bool Shader_SetUniformMatrixArray(int32_t uniform, int32_t matrixCount, const float* values) {
    const DeviceShaderUniform* target = WritableUniform(uniform);
    if (target == nullptr || matrixCount <= 0 || values == nullptr) return false;
    // A matrix takes four registers, so the five built-in ones are sent as 20.
    const auto registers = static_cast<uint32_t>(matrixCount) * 4;
    if (target->rows == 4 && target->columns == 4 && State().current->type == kTransposingShaderType) {
        const size_t count = static_cast<size_t>(registers) * kRegisterComponents;
        // Transposing happens in a copy, as the caller's matrices are const and may be used again.
        RegisterBlock<float> block(count);
        std::copy(values, values + count, block.data());
        TransposeElements(block.data(), static_cast<uint32_t>(matrixCount), 4);
        Send(*target, ShaderConstantKind::Float, block.data(), registers);
    } else {
        Send(*target, ShaderConstantKind::Float, values, registers);
    }
    return true;
}

// Re-sends the matrices to the shader in use. With none current nothing is needed, because
// Shader_Apply uploads them at the next switch.
void Shader_OnMatrixChanged() {
    const CShader* current = State().current;
    if (current != nullptr) UploadMatrices(*current);
}

void Shader_SetLightState(const ShaderLightState& lights) {
    ShaderState& state = State();
    // Stored even when no shader is current, so that the next Shader_Apply sends it.
    state.lights = lights;
    // A current shader sees the change from its next draw on, not only after it is set again.
    if (state.current != nullptr && Graphics_Device() != nullptr) {
        GraphicsFlush();
        UploadLights(*state.current);
    }
}
const ShaderLightState& Shader_LightState() { return State().lights; }

// Built once on the first call and reused for each compile. The line reset must remain last,
// directly before the game's text.
const std::string& Shader_VertexPrelude() {
    static const std::string prelude = std::string(kAttributeDeclarations) + kBuiltinDeclarations + kLineReset;
    return prelude;
}

const std::string& Shader_FragmentPrelude() {
    static const std::string prelude = std::string(kBuiltinDeclarations) + kSamplerDeclarations + kLineReset;
    return prelude;
}

// Goes further than Shader_FreeAll by also returning the lights to their defaults.
void Shader_Reset() {
    Shader_FreeAll();
    ShaderState& state = State();
    state.lights = ShaderLightState{};
}
