// The device's default GLSL program: the fixed-function work of the classic
// pipeline (transforms with row vectors, texture blending, alpha test, fog,
// diffuse lighting).
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <span>

#include "platform/sdl/GLQuadCorners.h"

inline constexpr GLuint kAttributePosition = 0;
inline constexpr GLuint kAttributeColour = 1;
inline constexpr GLuint kAttributeTexCoord = 2;

inline constexpr int32_t kFogFromDepth = 1;     // table fog: the depth 0..1
inline constexpr int32_t kFogFromDistance = 2;  // vertex fog: the distance from the eye

// A stage compiled from its source pieces joined in order; on failure the log
// is written after "<what> shader failed to compile: " and 0 is answered.
GLuint GLStage_Compile(GLenum kind, std::span<const char* const> pieces, const char* what);
// The program of a vertex and a fragment stage, both deleted here; 0 when a
// stage is 0 or linking fails ("<what> program failed to link").
GLuint GLProgram_Link(GLuint vertex, GLuint fragment, const char* what);

// The enabled lights of a lit draw, packed from 0: diffuse with w 1 for a point
// light; the way a directional light shines, or a point light's position and range.
struct GLLighting {
    float ambient[3] = {0.0f, 0.0f, 0.0f};
    int32_t count = 0;
    float diffuse[8][4] = {};
    float vector[8][4] = {};
    float attenuation[8][3] = {};
};

struct DrawUniforms {
    const float* world = nullptr;
    const float* view = nullptr;
    const float* projection = nullptr;
    bool textured = false;
    bool textureOnly = false;
    bool alphaTest = false;
    uint32_t alphaFunction = 8;
    uint32_t alphaReference = 0;
    int32_t fogMode = 0;
    uint32_t fogColour = 0;
    float fogStart = 0.0f;
    float fogEnd = 1.0f;
    bool flat = false;
    const GLLighting* lighting = nullptr;  // null: unlit
};

class GLPrograms {
public:
    struct Locations {
        GLint world, view, projection, textured, textureOnly, alphaTest, alphaFunction, alphaReference, fogMode,
            fogColour, fogStart, fogEnd, sampler, lighting, ambientLight, lightCount, lightDiffuse, lightVector,
            lightAttenuation;
    };

    // Both programs are built at their first draw; a draw whose program does
    // not build is left out (the flat one falls back to the smooth one).
    void Destroy();
    void Draw(const DrawUniforms& uniforms, const GLDrawRange& range);
    // Another program was put in use behind our back.
    void Forget() { m_current = 0; }

private:
    bool BuildSmooth();
    bool BuildFlat();

    GLuint m_program = 0;
    bool m_failed = false;
    GLuint m_flatProgram = 0;
    bool m_flatFailed = false;
    Locations m_locations{};
    Locations m_flatLocations{};
    GLuint m_current = 0;
};
