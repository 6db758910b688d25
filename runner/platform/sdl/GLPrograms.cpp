/*
 * Compiles and links GLSL programs, and draws with a general one whose uniforms switch texturing,
 * alpha test, fog and lighting on and off. GLStage_Compile and GLProgram_Link also serve the plain
 * programs; a failed stage is passed on as 0 and makes the link fail in turn. GLPrograms::Draw
 * builds the smooth program at first need and the flat one when a draw asks for it, sends the
 * draw's uniforms and issues the range. All of it needs a current GL context.
 */
#include "platform/sdl/GLPrograms.h"

#include "core/Console.h"

namespace {

// Matrices arrive row-major for row vectors; read column-major they are the
// transposes, so column-vector products in reverse order give the same result.
// The classic clip space has depth 0..1 and y up with row 0 at the top of the
// target; GL's has depth -1..1 and row 0 at y = -1, hence the two adjustments.
constexpr char kVertexSource[] = R"(layout(location = 0) in vec3 position;
layout(location = 1) in vec4 colour;
layout(location = 2) in vec2 texCoord;
layout(location = 3) in vec3 normal;
uniform mat4 world;
uniform mat4 view;
uniform mat4 projection;
uniform bool lighting;
uniform vec3 ambientLight;
uniform int lightCount;
uniform vec4 lightDiffuse[8];
uniform vec4 lightVector[8];
uniform vec3 lightAttenuation[8];
INTERPOLATION out vec4 vertexColour;
out vec2 vertexTexCoord;
out float eyeDistance;
out float depth;
// Diffuse lighting in world space: w of lightDiffuse marks a point light, whose
// lightVector is its position and range; a directional light's is the way it shines.
vec4 Lit(vec4 colour, vec3 at) {
    vec3 n = mat3(world) * normal;
    float size = length(n);
    if (size > 0.0) n /= size;
    vec3 sum = vec3(0.0);
    for (int i = 0; i < lightCount; ++i) {
        vec3 towards = -lightVector[i].xyz;
        float attenuation = 1.0;
        if (lightDiffuse[i].w > 0.5) {
            vec3 apart = lightVector[i].xyz - at;
            float distance = length(apart);
            if (distance > lightVector[i].w) continue;
            towards = distance > 0.0 ? apart / distance : vec3(0.0);
            vec3 a = lightAttenuation[i];
            attenuation = 1.0 / max(a.x + a.y * distance + a.z * distance * distance, 1e-6);
        }
        sum += lightDiffuse[i].rgb * max(dot(n, towards), 0.0) * attenuation;
    }
    return vec4(clamp(ambientLight + colour.rgb * sum, 0.0, 1.0), colour.a);
}
void main() {
    vec4 at = world * vec4(position, 1.0);
    vec4 eye = view * at;
    vec4 clip = projection * eye;
    eyeDistance = length(eye.xyz);
    depth = clip.z / clip.w;
    vertexColour = lighting ? Lit(colour, at.xyz) : colour;
    vertexTexCoord = texCoord;
    gl_Position = vec4(clip.x, -clip.y, 2.0 * clip.z - clip.w, clip.w);
}
)";

// The alpha test runs before fog and on whole steps from 0 to 255: an alpha of 0.5 becomes
// floor(128.0) = 128 and is compared with the reference. Function codes outside 1 to 7 pass
// everything. Fog mode 1 measures by depth, other non-zero modes by distance from the eye. With
// fogStart 10 and fogEnd 20, a distance of 15 gives (20 - 15) / 10 = 0.5, half fog colour and half
// surface; alpha is left as it was.
constexpr char kFragmentSource[] = R"(INTERPOLATION in vec4 vertexColour;
in vec2 vertexTexCoord;
in float eyeDistance;
in float depth;
uniform sampler2D baseTexture;
uniform bool textured;
uniform bool textureOnly;
uniform bool alphaTest;
uniform int alphaFunction;
uniform float alphaReference;
uniform int fogMode;
uniform vec4 fogColour;
uniform float fogStart;
uniform float fogEnd;
out vec4 fragmentColour;
bool Passes(float a, float reference) {
    if (alphaFunction == 1) return false;
    if (alphaFunction == 2) return a < reference;
    if (alphaFunction == 3) return a == reference;
    if (alphaFunction == 4) return a <= reference;
    if (alphaFunction == 5) return a > reference;
    if (alphaFunction == 6) return a != reference;
    if (alphaFunction == 7) return a >= reference;
    return true;
}
void main() {
    vec4 result = vertexColour;
    if (textured) {
        vec4 texel = texture(baseTexture, vertexTexCoord);
        result = textureOnly ? texel : texel * vertexColour;
    }
    if (alphaTest && !Passes(floor(result.a * 255.0 + 0.5), alphaReference)) discard;
    if (fogMode != 0) {
        float distance = fogMode == 1 ? depth : eyeDistance;
        float amount = clamp((fogEnd - distance) / max(fogEnd - fogStart, 1e-6), 0.0, 1.0);
        result.rgb = mix(fogColour.rgb, result.rgb, amount);
    }
    fragmentColour = result;
}
)";

// The interpolation text ends the define line and must be the same in both stages. A plain line
// end gives smooth colours; "flat" gives a whole primitive the colour of one of its vertices. A
// stage that fails to compile arrives at the link as 0.
GLuint Link(const char* interpolation) {
    const char* const vertex[] = {"#version 330 core\n#define INTERPOLATION ", interpolation, kVertexSource};
    const char* const fragment[] = {"#version 330 core\n#define INTERPOLATION ", interpolation, kFragmentSource};
    return GLProgram_Link(GLStage_Compile(GL_VERTEX_SHADER, vertex, "Default"),
                          GLStage_Compile(GL_FRAGMENT_SHADER, fragment, "Default"), "Default");
}

// Looks up the uniforms once per program, since smooth and flat may place them differently. A name
// the linker dropped gives -1, which the glUniform calls ignore.
void Locate(GLuint program, GLPrograms::Locations* l) {
    l->world = glGetUniformLocation(program, "world");
    l->view = glGetUniformLocation(program, "view");
    l->projection = glGetUniformLocation(program, "projection");
    l->textured = glGetUniformLocation(program, "textured");
    l->textureOnly = glGetUniformLocation(program, "textureOnly");
    l->alphaTest = glGetUniformLocation(program, "alphaTest");
    l->alphaFunction = glGetUniformLocation(program, "alphaFunction");
    l->alphaReference = glGetUniformLocation(program, "alphaReference");
    l->fogMode = glGetUniformLocation(program, "fogMode");
    l->fogColour = glGetUniformLocation(program, "fogColour");
    l->fogStart = glGetUniformLocation(program, "fogStart");
    l->fogEnd = glGetUniformLocation(program, "fogEnd");
    l->sampler = glGetUniformLocation(program, "baseTexture");
    l->lighting = glGetUniformLocation(program, "lighting");
    l->ambientLight = glGetUniformLocation(program, "ambientLight");
    l->lightCount = glGetUniformLocation(program, "lightCount");
    l->lightDiffuse = glGetUniformLocation(program, "lightDiffuse");
    l->lightVector = glGetUniformLocation(program, "lightVector");
    l->lightAttenuation = glGetUniformLocation(program, "lightAttenuation");
    // Needed for setting the sampler, and it leaves this program in use; the build methods
    // therefore record it in m_current right after.
    glUseProgram(program);
    glUniform1i(l->sampler, 0);
}

}  // namespace

// Joins the pieces into one source and returns the shader, which the caller then owns, or 0 after
// logging the compiler's message. The word in what only names the program in the log.
GLuint GLStage_Compile(GLenum kind, std::span<const char* const> pieces, const char* what) {
    const GLuint shader = glCreateShader(kind);
    // Null lengths mean that each piece is read up to its terminating zero. GL adds nothing
    // between pieces, so line ends must be part of them.
    glShaderSource(shader, static_cast<GLsizei>(pieces.size()), pieces.data(), nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == 0) {
        // Longer messages are cut to fit. The zero fill leaves an empty string if GL writes
        // nothing.
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        g_ErrorConsole->Output("%s shader failed to compile: %s\n", what, log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Takes over both shaders whatever the outcome, so callers must not use or delete them afterwards.
// Returns the program, which the caller owns, or 0.
GLuint GLProgram_Link(GLuint vertex, GLuint fragment, const char* what) {
    // One stage may have compiled while the other did not; the good one is deleted here or it
    // would leak. Nothing is logged, as GLStage_Compile has already reported the failure.
    if (vertex == 0 || fragment == 0) {
        if (vertex != 0) glDeleteShader(vertex);
        if (fragment != 0) glDeleteShader(fragment);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    // A shader attached to a program is only marked for deletion and goes away with the program,
    // so this can be done before the link status is read.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0) {
        g_ErrorConsole->Output("%s program failed to link\n", what);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// Most frames draw with the plain programs alone (no alpha test, fog or
// lighting), so this one is compiled at its first draw rather than when the
// device is made (5 to 7 ms of the start). Should it not build, the draws that
// need it are left out; the compiler's log says why.
bool GLPrograms::BuildSmooth() {
    if (m_program != 0) return true;
    if (m_failed) return false;
    m_program = Link("\n");
    if (m_program == 0) {
        // Keeps later draws from compiling and logging the same failure again. Destroy clears the
        // mark.
        m_failed = true;
        return false;
    }
    Locate(m_program, &m_locations);
    m_current = m_program;
    return true;
}

// Flat shading is rare, so its program is compiled at its first draw rather
// than at start-up. Should it not build, draws keep the smooth program.
bool GLPrograms::BuildFlat() {
    if (m_flatProgram != 0) return true;
    if (m_flatFailed) return false;
    m_flatProgram = Link("flat\n");
    if (m_flatProgram == 0) {
        // Marks the failure so that the compile and the message below happen once, not at every
        // flat draw.
        m_flatFailed = true;
        g_ErrorConsole->Output("Flat shading is drawn smooth: its program did not build\n");
        return false;
    }
    Locate(m_flatProgram, &m_flatLocations);
    m_current = m_flatProgram;
    return true;
}

// Forgets failures as well as programs, so the next draw tries both builds anew. Zero in m_current
// matches no built program, and the next draw has to select one.
void GLPrograms::Destroy() {
    if (m_program != 0) glDeleteProgram(m_program);
    if (m_flatProgram != 0) glDeleteProgram(m_flatProgram);
    m_program = m_flatProgram = 0;
    m_failed = m_flatFailed = false;
    m_current = 0;
}

// Draws one range with the general program. The smooth program is required even for a flat draw,
// because it is the fallback; if it cannot be built, nothing is drawn.
void GLPrograms::Draw(const DrawUniforms& u, const GLDrawRange& range) {
    if (!BuildSmooth()) return;
    // BuildFlat runs only when the draw asks for flat shading, so a session without such draws
    // never compiles that program.
    const bool flat = u.flat && BuildFlat();
    const GLuint program = flat ? m_flatProgram : m_program;
    // The locations must come from the same program as the one selected; a location is meaningful
    // only for its own program.
    const Locations& l = flat ? m_flatLocations : m_locations;
    if (program != m_current) {
        glUseProgram(program);
        m_current = program;
    }
    // From here on the values are sent at every draw without comparing. Smooth and flat each hold
    // their own uniforms, so a value sent to one is not seen by the other.
    glUniformMatrix4fv(l.world, 1, GL_FALSE, u.world);
    glUniformMatrix4fv(l.view, 1, GL_FALSE, u.view);
    glUniformMatrix4fv(l.projection, 1, GL_FALSE, u.projection);
    glUniform1i(l.textured, u.textured ? 1 : 0);
    glUniform1i(l.textureOnly, u.textureOnly ? 1 : 0);
    glUniform1i(l.alphaTest, u.alphaTest ? 1 : 0);
    // The code is passed on unchanged and has to match the numbers that Passes tests in the
    // fragment source.
    glUniform1i(l.alphaFunction, static_cast<GLint>(u.alphaFunction));
    // Stays on the 0 to 255 scale, because the shader scales the alpha up rather than the
    // reference down.
    glUniform1f(l.alphaReference, static_cast<float>(u.alphaReference));
    glUniform1i(l.fogMode, u.fogMode);
    // Splits a colour with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0xFF8000
    // gives 1.0, about 0.502 and 0. The top byte is ignored, and the shader does not read the
    // fourth component.
    glUniform4f(l.fogColour, ((u.fogColour >> 16) & 0xFF) / 255.0f, ((u.fogColour >> 8) & 0xFF) / 255.0f,
                (u.fogColour & 0xFF) / 255.0f, 1.0f);
    glUniform1f(l.fogStart, u.fogStart);
    glUniform1f(l.fogEnd, u.fogEnd);
    const GLLighting* lit = u.lighting;
    // Null lighting passes the vertex colours through unlit. Light values from an earlier draw may
    // remain in the program, but the shader does not read them while this is 0.
    glUniform1i(l.lighting, lit != nullptr ? 1 : 0);
    if (lit != nullptr) {
        glUniform3fv(l.ambientLight, 1, lit->ambient);
        // The shader arrays hold 8 lights and its loop runs up to this count, so it must not
        // exceed 8.
        glUniform1i(l.lightCount, lit->count);
        // With no lights the arrays are left alone and the surface gets the ambient light only.
        if (lit->count > 0) {
            // Sends count rows in one call, which relies on the rows lying one after another in
            // memory: 4 floats a light here and for the vectors, 3 for the attenuation.
            glUniform4fv(l.lightDiffuse, lit->count, &lit->diffuse[0][0]);
            glUniform4fv(l.lightVector, lit->count, &lit->vector[0][0]);
            glUniform3fv(l.lightAttenuation, lit->count, &lit->attenuation[0][0]);
        }
    }
    GLDrawRange_Issue(range);
}
