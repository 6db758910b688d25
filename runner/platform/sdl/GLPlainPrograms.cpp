/*
 * Draws the common case with small shader programs specialised by preprocessor defines instead of
 * run-time switches. Draw chooses a variant from the colour source, the shading and the matrices,
 * has Prepare build it at first use, sends the matrices that differ from that variant's last ones
 * and issues the range. A variant that fails to build is remembered, and Draw answers false for it
 * so that the caller can draw another way. A current GL context is needed throughout, including
 * for Destroy.
 */
#include "platform/sdl/GLPlainPrograms.h"

#include <cmath>
#include <cstring>

#include "core/Console.h"
#include "platform/sdl/GLPrograms.h"

namespace {

// The transform and clip-space fix are the general program's, in the same
// order of operations, so that both programs place every pixel alike.
constexpr char kVertexSource[] = R"(layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 texCoord;
uniform mat4 world;
uniform mat4 view;
uniform mat4 projection;
INTERPOLATION out vec4 vertexColour;
#ifdef TEXTURED
out vec2 vertexTexCoord;
#endif
void main() {
#ifdef WORLD_IS_IDENTITY
    vec4 eye = view * vec4(position, 1.0);
#else
    vec4 eye = view * world * vec4(position, 1.0);
#endif
    vec4 clip = projection * eye;
    vertexColour = colour;
#ifdef TEXTURED
    vertexTexCoord = texCoord;
#endif
    gl_Position = vec4(clip.x, -clip.y, 2.0 * clip.z - clip.w, clip.w);
}
)";

// TEXTURE_ONLY is tested first because that variant defines TEXTURED as well. In it vertexColour
// is declared but not read.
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
        // Both defines are needed: the sampler and the texture coordinates are declared under
        // TEXTURED alone.
        case PlainColour::TextureOnly: return "#define TEXTURED\n#define TEXTURE_ONLY\n";
        case PlainColour::Vertex: break;
    }
    return "";
}

GLuint Compile(GLenum kind, const char* defines, const char* interpolation, const char* world, const char* source) {
    // The version line has to come first in the joined text. The pieces are joined without line
    // breaks, so each define brings its own, and the one for INTERPOLATION is ended by the
    // interpolation piece.
    const char* const pieces[] = {"#version 330 core\n", defines, world, "#define INTERPOLATION ", interpolation, source};
    return GLStage_Compile(kind, pieces, "Plain draw");
}

GLuint Link(PlainColour colour, bool flat, bool worldIsIdentity) {
    const char* defines = DefinesOf(colour);
    // With a bare line end INTERPOLATION expands to nothing, which is smooth. Both stages get the
    // same text, so the vertex output and the fragment input agree.
    const char* interpolation = flat ? "flat\n" : "\n";
    const char* world = worldIsIdentity ? "#define WORLD_IS_IDENTITY\n" : "";
    return GLProgram_Link(Compile(GL_VERTEX_SHADER, defines, interpolation, world, kVertexSource),
                          Compile(GL_FRAGMENT_SHADER, defines, interpolation, world, kFragmentSource), "Plain draw");
}

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The product of a finite matrix and the identity (every entry +0 or 1) is that
// matrix exactly: each entry is one product by 1 plus products by +0. Then the
// program may leave the world matrix out and place every vertex alike.
bool WorldDropsOut(const float world[16], const float view[16]) {
    // Compares bytes, not values: an entry of -0 counts as different and keeps the world matrix in
    // the program.
    if (std::memcmp(world, kIdentity, sizeof kIdentity) != 0) return false;
    for (int i = 0; i < 16; ++i) {
        // Infinity times 0 is NaN, so with such a view matrix the full product would differ from
        // the view alone.
        if (!std::isfinite(view[i])) return false;
    }
    return true;
}

}  // namespace

GLPlainPrograms::Variant* GLPlainPrograms::Prepare(PlainColour colour, bool flat, bool worldIsIdentity) {
    // Gives each combination its own slot from 0 to 11: TextureOnly (2), flat, with an identity
    // world is 2 * 4 + 2 + 1 = 11. A new colour source needs a larger kVariants.
    Variant& variant = m_variants[static_cast<int>(colour) * 4 + (flat ? 2 : 0) + (worldIsIdentity ? 1 : 0)];
    if (variant.program != 0 || variant.failed) return variant.program != 0 ? &variant : nullptr;
    variant.program = Link(colour, flat, worldIsIdentity);
    if (variant.program == 0) {
        // Without this mark every later draw would compile the variant again and log the same
        // error.
        variant.failed = true;
        return nullptr;
    }
    variant.matrices[0] = glGetUniformLocation(variant.program, "world");
    variant.matrices[1] = glGetUniformLocation(variant.program, "view");
    variant.matrices[2] = glGetUniformLocation(variant.program, "projection");
    // glUniform1i acts on the program in use, so it is selected before the sampler is tied to
    // texture unit 0.
    glUseProgram(variant.program);
    if (colour != PlainColour::Vertex) glUniform1i(glGetUniformLocation(variant.program, "baseTexture"), 0);
    return &variant;
}

bool GLPlainPrograms::Draw(PlainColour colour, bool flat, const float world[16], const float view[16],
                           const float projection[16], const GLDrawRange& range) {
    const bool worldIsIdentity = WorldDropsOut(world, view);
    Variant* variant = Prepare(colour, flat, worldIsIdentity);
    if (variant == nullptr) return false;
    glUseProgram(variant->program);
    const float* matrices[3] = {world, view, projection};
    for (int i = 0; i < 3; ++i) {
        if (variant->matrices[i] < 0) continue;  // left out of this variant
        float* last = variant->lastMatrices[i];
        // Uniform values stay with their program while others are in use, so each variant compares
        // with what it was sent itself, not with the last draw overall.
        if (variant->sent && std::memcmp(matrices[i], last, sizeof(float) * 16) == 0) continue;
        glUniformMatrix4fv(variant->matrices[i], 1, GL_FALSE, matrices[i]);
        std::memcpy(last, matrices[i], sizeof(float) * 16);
    }
    // Set after the loop, so that the first draw sends all of the variant's matrices without
    // trusting the zeroed copies.
    variant->sent = true;
    GLDrawRange_Issue(range);
    return true;
}

void GLPlainPrograms::Destroy() {
    for (Variant& variant : m_variants) {
        if (variant.program != 0) glDeleteProgram(variant.program);
        // Also clears the failure mark, the uniform locations and the sent flag, so the next draw
        // builds the variant afresh.
        variant = Variant{};
    }
}
