// The game's own GLSL programs on the OpenGL device: compiled from the texts
// the runner hands over, their active uniforms laid out as constant registers
// (one namespace for both stages), and register writes turned into uniform
// uploads. The vertex stage gets the device's clip-space fix appended.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/RenderDevice.h"

inline constexpr GLuint kAttributeNormal = 3;

class GLShaderPrograms {
public:
    GLShaderPrograms() = default;
    GLShaderPrograms(const GLShaderPrograms&) = delete;
    GLShaderPrograms& operator=(const GLShaderPrograms&) = delete;

    DeviceShaderHandle Create(std::string_view vertexText, std::string_view fragmentText, DeviceShaderError* error);
    void Release(DeviceShaderHandle handle);
    void ReleaseAll();
    bool Uniforms(DeviceShaderHandle handle, std::vector<DeviceShaderUniform>* uniforms) const;
    // The GL program of a live handle, else 0.
    GLuint ProgramOf(DeviceShaderHandle handle) const;
    // Writes registers of the program's uniform that holds `firstRegister` and
    // uploads it; leaves the program in use.
    void SetConstants(DeviceShaderHandle handle, ShaderConstantKind kind, uint32_t firstRegister,
                      const void* registers, uint32_t count);

private:
    struct Uniform {
        DeviceShaderUniform layout;
        GLint location = -1;
        GLenum type = 0;
        // The uniform's registers, four components each, in its own kind.
        std::vector<uint32_t> shadow;
    };
    struct Program {
        GLuint program = 0;
        uint32_t generation = 0;
        bool alive = false;
        std::vector<Uniform> uniforms;
    };

    const Program* Find(DeviceShaderHandle handle) const;
    Program* Find(DeviceShaderHandle handle);
    static void Describe(Program& program);
    void Upload(const Uniform& uniform);

    std::vector<Program> m_programs = std::vector<Program>(1);  // slot 0 stays unused
    std::vector<uint32_t> m_packed;  // reused by every upload
};
