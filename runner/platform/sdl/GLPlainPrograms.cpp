#include "platform/sdl/GLPlainPrograms.h"

#include <cstring>

#include "core/Console.h"
#include "platform/sdl/GLPrograms.h"

namespace {

// Matrices arrive row-major for row vectors (see GLPrograms.cpp): world x view
// x projection as row-major products, read column-major, is the column-vector
// transform. The clip-space fix is the general program's.
constexpr char kVertexSource[] = R"(layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 texCoord;
uniform mat4 transform;
INTERPOLATION out vec4 vertexColour;
#ifdef TEXTURED
out vec2 vertexTexCoord;
#endif
void main() {
    vec4 clip = transform * vec4(position, 1.0);
    vertexColour = colour;
#ifdef TEXTURED
    vertexTexCoord = texCoord;
#endif
    gl_Position = vec4(clip.x, -clip.y, 2.0 * clip.z - clip.w, clip.w);
}
)";

constexpr char kFragmentSource[] = R"(INTERPOLATION in vec4 vertexColour;
#ifdef TEXTURED
in vec2 vertexTexCoord;
uniform sampler2D baseTexture;
#endif
out vec4 fragmentColour;
void main() {
#if defined(TEXTURE_ONLY)
    fragmentColour = texture(baseTexture, vertexTexCoord);
#elif defined(TEXTURED)
    fragmentColour = texture(baseTexture, vertexTexCoord) * vertexColour;
#else
    fragmentColour = vertexColour;
#endif
}
)";

const char* DefinesOf(PlainColour colour) {
    switch (colour) {
        case PlainColour::TextureModulated: return "#define TEXTURED\n";
        case PlainColour::TextureOnly: return "#define TEXTURED\n#define TEXTURE_ONLY\n";
        case PlainColour::Vertex: break;
    }
    return "";
}

GLuint Compile(GLenum kind, const char* defines, const char* interpolation, const char* source) {
    const GLuint shader = glCreateShader(kind);
    const char* sources[5] = {"#version 330 core\n", defines, "#define INTERPOLATION ", interpolation, source};
    glShaderSource(shader, 5, sources, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == 0) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        g_ErrorConsole->Output("Plain draw shader failed to compile: %s\n", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLuint Link(PlainColour colour, bool flat) {
    const char* defines = DefinesOf(colour);
    const char* interpolation = flat ? "flat\n" : "\n";
    const GLuint vertex = Compile(GL_VERTEX_SHADER, defines, interpolation, kVertexSource);
    const GLuint fragment = Compile(GL_FRAGMENT_SHADER, defines, interpolation, kFragmentSource);
    if (vertex == 0 || fragment == 0) {
        if (vertex != 0) glDeleteShader(vertex);
        if (fragment != 0) glDeleteShader(fragment);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0) {
        g_ErrorConsole->Output("Plain draw program failed to link\n");
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// out = a x b, all row-major 4 x 4.
void Multiply(const float a[16], const float b[16], float out[16]) {
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a[row * 4 + k] * b[k * 4 + column];
            out[row * 4 + column] = sum;
        }
    }
}

}  // namespace

GLPlainPrograms::Variant* GLPlainPrograms::Prepare(PlainColour colour, bool flat) {
    Variant& variant = m_variants[static_cast<int>(colour) * 2 + (flat ? 1 : 0)];
    if (variant.program != 0 || variant.failed) return variant.program != 0 ? &variant : nullptr;
    variant.program = Link(colour, flat);
    if (variant.program == 0) {
        variant.failed = true;
        return nullptr;
    }
    variant.transform = glGetUniformLocation(variant.program, "transform");
    glUseProgram(variant.program);
    if (colour != PlainColour::Vertex) glUniform1i(glGetUniformLocation(variant.program, "baseTexture"), 0);
    return &variant;
}

bool GLPlainPrograms::Draw(PlainColour colour, bool flat, const float world[16], const float view[16],
                           const float projection[16], GLenum mode, GLsizei count) {
    Variant* variant = Prepare(colour, flat);
    if (variant == nullptr) return false;
    glUseProgram(variant->program);
    float worldView[16];
    float transform[16];
    Multiply(world, view, worldView);
    Multiply(worldView, projection, transform);
    if (!variant->sent || std::memcmp(transform, variant->lastTransform, sizeof transform) != 0) {
        glUniformMatrix4fv(variant->transform, 1, GL_FALSE, transform);
        std::memcpy(variant->lastTransform, transform, sizeof transform);
        variant->sent = true;
    }
    glDrawArrays(mode, 0, count);
    return true;
}

void GLPlainPrograms::Destroy() {
    for (Variant& variant : m_variants) {
        if (variant.program != 0) glDeleteProgram(variant.program);
        variant = Variant{};
    }
}
