// The device's programs for the common draw: no alpha test, no fog. Each of
// the three colour sources (vertex colour, texel times vertex colour, texel
// alone), smooth or flat, is its own program without branches, made at its
// first use (the device draws the vertex colour alone with the
// texel-times-colour one over a white texel, so that llvmpipe sets both up
// with one compiled routine), with its matrices sent only when they changed; the program is
// put in use at every draw. Each also has a variant without the world matrix,
// taken while it is the identity (most 2D drawing): a product of two matrices
// less for every vertex. Software rasterisers pay per pixel for every
// branch and varying.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>

#include "platform/sdl/GLQuadCorners.h"

enum class PlainColour : uint8_t { Vertex = 0, TextureModulated = 1, TextureOnly = 2 };

class GLPlainPrograms {
public:
    GLPlainPrograms() = default;
    GLPlainPrograms(const GLPlainPrograms&) = delete;
    GLPlainPrograms& operator=(const GLPlainPrograms&) = delete;

    void Destroy();
    // Draws with the program of the colour source and shading; false when it
    // could not be made (the caller draws with the general program).
    bool Draw(PlainColour colour, bool flat, const float world[16], const float view[16], const float projection[16],
              const GLDrawRange& range);

private:
    // Colour source x shading x whether the world matrix is left out.
    static constexpr int kVariants = 12;
    struct Variant {
        GLuint program = 0;
        GLint matrices[3] = {-1, -1, -1};  // world, view, projection
        bool failed = false;
        bool sent = false;
        float lastMatrices[3][16] = {};
    };
    Variant* Prepare(PlainColour colour, bool flat, bool worldIsIdentity);

    Variant m_variants[kVariants];
};
