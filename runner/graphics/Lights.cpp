/*
 * Keeps two copies of the light settings in step: a state struct for the shaders and the lights of
 * the render device. Each definition checks the slot index, rewrites the shader copy through
 * ChangeLights and then sends a DeviceLight built from the same numbers. The shader copy changes
 * even when there is no device. Defining a light does not switch it on; Light_Enable does that per
 * slot, and Light_SetLightingEnabled is the switch for lighting as a whole.
 */
#include "graphics/internal/Lights.h"

#include <cmath>

#include "graphics/GraphicsDevice.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Shaders.h"

namespace {

constexpr float kByteToUnit = 0.003921568859368563f;

// Guards the per-light arrays of the shader state as well as the device slot, so it has to run
// before either is touched.
bool ValidIndex(int32_t index) { return index >= 0 && index < kLightCount; }

// Red, green and blue bytes of a game colour as 0..1, alpha 1.
void SetColour(float out[4], uint32_t colour) {
    out[0] = static_cast<float>(colour & 0xFFu) * kByteToUnit;
    out[1] = static_cast<float>((colour >> 8) & 0xFFu) * kByteToUnit;
    out[2] = static_cast<float>((colour >> 16) & 0xFFu) * kByteToUnit;
    out[3] = 1.0f;
}

void SendLight(int32_t index, const DeviceLight& light) {
    if (IRenderDevice* device = Graphics_Device()) device->SetLight(static_cast<uint32_t>(index), light);
}

void SetDiffuse(DeviceLight* light, uint32_t colour) {
    light->diffuse[0] = static_cast<float>(colour & 0xFFu) / 255.0f;
    light->diffuse[1] = static_cast<float>((colour >> 8) & 0xFFu) / 255.0f;
    light->diffuse[2] = static_cast<float>((colour >> 16) & 0xFFu) / 255.0f;
}

// Copies the whole state, lets the callback edit the copy and stores it back, so fields the
// callback leaves alone keep their values and each change passes through Shader_SetLightState.
template <class Change>
void ChangeLights(Change change) {
    ShaderLightState lights = Shader_LightState();
    change(lights);
    Shader_SetLightState(lights);
}

}  // namespace

void Light_SetAmbient(uint32_t colour) {
    // The shader copy keeps the game's byte order; only the device word below is swapped.
    // 0x00336699 is stored as it is here and becomes 0x00996633 for the device.
    ChangeLights([&](ShaderLightState& lights) { lights.ambientColour = colour; });
    // The device takes 0xAARRGGBB: red and blue change places.
    const uint32_t word = (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);
    RenderState_SetDirect(static_cast<uint32_t>(DeviceRenderState::Ambient), word);
}

bool Light_DefineDirection(int32_t index, float dx, float dy, float dz, uint32_t colour) {
    if (!ValidIndex(index)) return false;
    const float reciprocal = 1.0f / std::sqrt(dx * dx + dy * dy + dz * dz);
    const float n[3] = {dx * reciprocal, dy * reciprocal, dz * reciprocal};
    ChangeLights([&](ShaderLightState& lights) {
        SetColour(lights.colours[index], colour);
        // The shader gets the direction towards the light.
        float* direction = lights.directions[index];
        // The device light further down gets n itself, the way the light travels. A direction of
        // (0, 0, 2) gives n = (0, 0, 1) for the device and (0, 0, -1) here.
        for (int i = 0; i < 3; ++i) direction[i] = -n[i];
        direction[3] = 1.0f;
        // A slot may have held a point light before; its position and range are wiped so that
        // nothing of it remains.
        for (float& value : lights.positionRanges[index]) value = 0.0f;
    });
    DeviceLight light;
    SetDiffuse(&light, colour);
    for (int i = 0; i < 3; ++i) light.direction[i] = n[i];
    SendLight(index, light);
    return true;
}

bool Light_DefinePoint(int32_t index, float x, float y, float z, float range, uint32_t colour) {
    if (!ValidIndex(index)) return false;
    ChangeLights([&](ShaderLightState& lights) {
        SetColour(lights.colours[index], colour);
        // The reverse of the directional case: all four direction values go to 0, including the
        // last one, which a directional light sets to 1.
        for (float& value : lights.directions[index]) value = 0.0f;
        float* position = lights.positionRanges[index];
        position[0] = x;
        position[1] = y;
        position[2] = z;
        position[3] = range;
    });
    DeviceLight light;
    light.point = true;
    SetDiffuse(&light, colour);
    light.position[0] = x;
    light.position[1] = y;
    light.position[2] = z;
    light.range = range;
    // The factor is chosen so that factor times distance reaches 1 at the range: a range of 200
    // gives 0.005. A range of zero or less gives 0 instead of a division by zero.
    light.attenuation[1] = range > 0.0f ? 1.0f / range : 0.0f;
    SendLight(index, light);
    return true;
}

bool Light_Enable(int32_t index, bool on) {
    if (!ValidIndex(index)) return false;
    ChangeLights([&](ShaderLightState& lights) { lights.enabled[index] = on ? 1.0f : 0.0f; });
    if (IRenderDevice* device = Graphics_Device()) device->EnableLight(static_cast<uint32_t>(index), on);
    return true;
}

void Light_SetLightingEnabled(bool on) {
    ChangeLights([&](ShaderLightState& lights) { lights.lightingEnabled = on; });
    Graphics_SetLightingState(on);
}

bool Light_LightingEnabled() { return Shader_LightState().lightingEnabled; }

// Stores a fresh default state whole, without ChangeLights, because no earlier field is to
// survive.
void Lights_Reset() { Shader_SetLightState(ShaderLightState{}); }
