/*
 * Compiles pairs of GLSL texts into linked GL programs and lets callers set their uniforms through
 * numbered registers of four 32-bit words. Create builds and links a program, stores it in a slot
 * of m_programs and has Describe list its active uniforms; the handle it returns carries the slot
 * and a generation, which Find checks on later calls. SetConstants converts incoming words into a
 * uniform's shadow copy, and Upload packs that copy and sends the whole uniform to GL. The calls
 * that reach GL need the context to be current. Describe puts the previously used program back,
 * while SetConstants leaves its own in use.
 */
#include "platform/sdl/GLShaderPrograms.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/DeviceTextureHandle.h"
#include "platform/sdl/GLPrograms.h"

namespace {

// The macro renames the text's own main, so that the tail can define the real main and adjust
// gl_Position after the text has run. The #version line has to come first in a GLSL source, which
// is why it stands here ahead of the caller's text. In the tail, depth 0..w becomes GL's -w..w:
// with w = 1, z = 0 gives -1, 0.5 gives 0 and 1 gives 1.
constexpr char kVertexHead[] = "#version 330 core\n#define main fw_StageMain\n";
// Our targets keep row 0 at the top and depth 0..1, as the classic clip space.
constexpr char kVertexTail[] =
    "\n#undef main\n"
    "void main() {\n"
    "    fw_StageMain();\n"
    "    gl_Position = vec4(gl_Position.x, -gl_Position.y, 2.0 * gl_Position.z - gl_Position.w, gl_Position.w);\n"
    "}\n";
constexpr char kFragmentHead[] = "#version 330 core\n";

// Describe gives the sampler of this name unit 0, wherever it stands in the active list.
constexpr const char* kBaseTextureName = "fw_BaseTexture";
constexpr GLint kSamplerUnits = 8;

struct AttributeBinding {
    GLuint location;
    const char* name;
};
// Fixed locations shared by every program, so one vertex array set-up serves them all without
// asking each program where its inputs went.
constexpr AttributeBinding kAttributes[] = {{kAttributePosition, "in_Position"},
                                            {kAttributeColour, "in_Colour"},
                                            {kAttributeTexCoord, "in_TextureCoord"},
                                            {kAttributeNormal, "in_Normal"}};

struct GLTypeName {
    GLenum type;
    const char* name;
};
// Maps GL's type enums to the names ShaderType_Layout takes. An unsigned int is laid out as "int";
// Upload still tells the two apart by the GL type kept in the uniform. A type without a row here
// gets no registers, because Describe passes over it.
constexpr GLTypeName kTypeNames[] = {
    {GL_FLOAT, "float"},          {GL_FLOAT_VEC2, "vec2"},          {GL_FLOAT_VEC3, "vec3"},
    {GL_FLOAT_VEC4, "vec4"},      {GL_INT, "int"},                  {GL_INT_VEC2, "ivec2"},
    {GL_INT_VEC3, "ivec3"},       {GL_INT_VEC4, "ivec4"},           {GL_UNSIGNED_INT, "int"},
    {GL_BOOL, "bool"},            {GL_BOOL_VEC2, "bvec2"},          {GL_BOOL_VEC3, "bvec3"},
    {GL_BOOL_VEC4, "bvec4"},      {GL_FLOAT_MAT2, "mat2"},          {GL_FLOAT_MAT3, "mat3"},
    {GL_FLOAT_MAT4, "mat4"},      {GL_FLOAT_MAT2x3, "mat2x3"},      {GL_FLOAT_MAT2x4, "mat2x4"},
    {GL_FLOAT_MAT3x2, "mat3x2"},  {GL_FLOAT_MAT3x4, "mat3x4"},      {GL_FLOAT_MAT4x2, "mat4x2"},
    {GL_FLOAT_MAT4x3, "mat4x3"},  {GL_SAMPLER_2D, "sampler2D"},     {GL_SAMPLER_CUBE, "samplerCube"},
    {GL_SAMPLER_3D, "sampler3D"},
};

const char* TypeName(GLenum type) {
    for (const GLTypeName& row : kTypeNames) {
        if (row.type == type) return row.name;
    }
    return nullptr;
}

// GL's log length counts the closing NUL, so the buffer is sized with it and the trailing NULs are
// trimmed afterwards. A length of 0 gives an empty string, for which the callers put in their own
// message.
std::string ShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, log.data());
    while (!log.empty() && log.back() == '\0') log.pop_back();
    return log;
}

std::string ProgramLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(length > 0 ? length : 0), '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, log.data());
    while (!log.empty() && log.back() == '\0') log.pop_back();
    return log;
}

// 0 with the compiler's log when the text does not compile.
GLuint CompileStage(GLenum kind, const char* head, std::string_view text, const char* tail, std::string* log) {
    const GLuint shader = glCreateShader(kind);
    const char* sources[3] = {head, text.data(), tail};
    // A length of -1 tells GL the string ends with a NUL. The caller's text is a string_view,
    // which need not end with one, so its size is passed explicitly.
    const GLint lengths[3] = {-1, static_cast<GLint>(text.size()), -1};
    glShaderSource(shader, 3, sources, lengths);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != 0) return shader;
    *log = ShaderLog(shader);
    if (log->empty()) *log = "the shader did not compile";
    glDeleteShader(shader);
    return 0;
}

// A 32-bit component converted to the uniform's own kind.
uint32_t Converted(uint32_t bits, ShaderConstantKind from, ShaderConstantKind to) {
    const bool fromFloat = from == ShaderConstantKind::Float;
    const bool toFloat = to == ShaderConstantKind::Float;
    // Every kind other than Float counts as integer here, so words pass unchanged between two such
    // kinds.
    if (fromFloat == toFloat) return bits;
    if (fromFloat) {
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof value);
        // The cast cuts towards zero: 2.75 becomes 2 and -2.75 becomes -2. In the other direction
        // the integer 3 becomes the bits of 3.0f.
        const auto whole = static_cast<int32_t>(value);
        return static_cast<uint32_t>(whole);
    }
    const auto value = static_cast<float>(static_cast<int32_t>(bits));
    uint32_t out = 0;
    std::memcpy(&out, &value, sizeof out);
    return out;
}

}  // namespace

// Writes *error only on failure. Its flag is false when the vertex text failed and true for the
// fragment text, the link or a full table. Each failing path deletes the GL objects made so far,
// so nothing is left over when kNoDeviceShader is returned.
DeviceShaderHandle GLShaderPrograms::Create(std::string_view vertexText, std::string_view fragmentText,
                                            DeviceShaderError* error) {
    std::string log;
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, kVertexHead, vertexText, kVertexTail, &log);
    if (vertex == 0) {
        *error = DeviceShaderError{log, false};
        return kNoDeviceShader;
    }
    const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, kFragmentHead, fragmentText, "", &log);
    if (fragment == 0) {
        glDeleteShader(vertex);
        *error = DeviceShaderError{log, true};
        return kNoDeviceShader;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    // Locations bound by name take effect at the next link, so this has to come before
    // glLinkProgram.
    for (const AttributeBinding& attribute : kAttributes) glBindAttribLocation(program, attribute.location, attribute.name);
    glLinkProgram(program);
    // Deleting an attached shader only marks it; GL frees it once the program that holds it is
    // deleted.
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == 0) {
        log = ProgramLog(program);
        glDeleteProgram(program);
        *error = DeviceShaderError{log.empty() ? "the program did not link" : log, true};
        return kNoDeviceShader;
    }
    // Takes the first dead slot from 1 up, or the one just past the end. Slot 0 is skipped because
    // Find rejects it.
    size_t slot = 1;
    while (slot < m_programs.size() && m_programs[slot].alive) ++slot;
    if (slot >= kTextureSlotMask) {
        glDeleteProgram(program);
        *error = DeviceShaderError{"too many shader programs", true};
        return kNoDeviceShader;
    }
    if (slot == m_programs.size()) m_programs.emplace_back();
    Program& record = m_programs[slot];
    record.program = program;
    // A reused slot moves on to the next generation, so a handle to its former program no longer
    // matches in Find.
    record.generation = TextureHandle_NextGeneration(record.generation);
    record.alive = true;
    Describe(record);
    return TextureHandle_Make(static_cast<uint32_t>(slot), record.generation);
}

// Registers are given out in the order of the active list; samplers read the
// stage of their unit: the base texture stage 0, the others 1, 2, ...
void GLShaderPrograms::Describe(Program& record) {
    GLint previous = 0;
    // glUniform1i acts on the program in use, so the record's program is made current for the loop
    // and the previous one is restored at the end.
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(record.program);
    GLint count = 0;
    glGetProgramiv(record.program, GL_ACTIVE_UNIFORMS, &count);
    uint32_t nextRegister = 0;
    GLint nextUnit = 1;
    record.uniforms.clear();
    for (GLint index = 0; index < count; ++index) {
        char name[256] = {};
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(record.program, static_cast<GLuint>(index), sizeof name, &length, &size, &type, name);
        const GLint location = glGetUniformLocation(record.program, name);
        const char* typeName = TypeName(type);
        // Uniforms without a location, such as members of a uniform block, and types missing from
        // kTypeNames are skipped before they can take a register or a unit.
        if (location < 0 || typeName == nullptr) continue;
        std::string plain(name, static_cast<size_t>(length));
        // GL reports an array as "name[0]"; the layout carries the bare name. The location was
        // already looked up with the full one.
        if (plain.size() > 3 && plain.compare(plain.size() - 3, 3, "[0]") == 0) plain.resize(plain.size() - 3);
        Uniform uniform;
        uniform.layout.name = plain;
        uniform.layout.elements = static_cast<uint32_t>(size > 0 ? size : 1);
        ShaderType_Layout(typeName, &uniform.layout);
        uniform.location = location;
        uniform.type = type;
        if (uniform.layout.sampler) {
            // Only samplers other than the base texture advance the counter: samplers listed as a,
            // fw_BaseTexture, b get units 1, 0 and 2.
            const GLint unit = plain == kBaseTextureName ? 0 : nextUnit++;
            uniform.layout.registerIndex = static_cast<uint32_t>(unit);
            if (unit < kSamplerUnits) glUniform1i(location, unit);
        } else {
            uniform.layout.registerIndex = nextRegister;
            // Ranges follow each other without gaps or overlap: register counts of 4, 1 and 2
            // start at registers 0, 4 and 5. SetConstants relies on this when it stops at the
            // first match.
            nextRegister += uniform.layout.registerCount;
            // Four words per register, all zero at first. An upload sends the whole uniform, so
            // registers not yet written go up as zero.
            uniform.shadow.assign(static_cast<size_t>(uniform.layout.registerCount) * 4, 0);
        }
        record.uniforms.push_back(std::move(uniform));
    }
    glUseProgram(static_cast<GLuint>(previous));
}

// The generation stays in the record, so the next Create in this slot can move on from it. A stale
// handle or one released before does nothing.
void GLShaderPrograms::Release(DeviceShaderHandle handle) {
    Program* record = Find(handle);
    if (record == nullptr) return;
    glDeleteProgram(record->program);
    record->program = 0;
    record->alive = false;
    record->uniforms.clear();
}

void GLShaderPrograms::ReleaseAll() {
    for (Program& record : m_programs) {
        if (record.alive) glDeleteProgram(record.program);
        record.alive = false;
        record.program = 0;
        record.uniforms.clear();
    }
}

// Gives the layouts in the order Describe found them. For a handle that is not live the caller's
// vector is left as it was.
bool GLShaderPrograms::Uniforms(DeviceShaderHandle handle, std::vector<DeviceShaderUniform>* uniforms) const {
    const Program* record = Find(handle);
    if (record == nullptr) return false;
    uniforms->clear();
    for (const Uniform& uniform : record->uniforms) uniforms->push_back(uniform.layout);
    return true;
}

GLuint GLShaderPrograms::ProgramOf(DeviceShaderHandle handle) const {
    const Program* record = Find(handle);
    return record != nullptr ? record->program : 0;
}

void GLShaderPrograms::SetConstants(DeviceShaderHandle handle, ShaderConstantKind kind, uint32_t firstRegister,
                                    const void* registers, uint32_t count) {
    Program* record = Find(handle);
    if (record == nullptr || registers == nullptr) return;
    for (Uniform& uniform : record->uniforms) {
        const DeviceShaderUniform& layout = uniform.layout;
        // A sampler's registerIndex is a texture unit and not a constant register, so samplers
        // must not take part in the range test.
        if (layout.sampler || firstRegister < layout.registerIndex ||
            firstRegister >= layout.registerIndex + layout.registerCount) {
            continue;
        }
        const uint32_t offset = firstRegister - layout.registerIndex;
        // A write is clipped at the end of the uniform and does not run on into the next one. For
        // a uniform at registers 4..7, a write of 5 registers from 6 has offset 2 and stores
        // min(5, 2) = 2 registers, which is 8 words from shadow word 8.
        const uint32_t written = std::min(count, layout.registerCount - offset);
        const auto* words = static_cast<const uint32_t*>(registers);
        for (uint32_t at = 0; at < written * 4; ++at)
            uniform.shadow[offset * 4 + at] = Converted(words[at], kind, layout.kind);
        // The glUniform calls in Upload act on the program in use, so it must be selected first.
        glUseProgram(record->program);
        Upload(uniform);
        return;
    }
}

// The used components of every register, packed, as the uniform's type takes them.
void GLShaderPrograms::Upload(const Uniform& uniform) {
    // Registers are four words wide but GL expects tightly packed values. With 2 registers and 3
    // columns, shadow words 0, 1, 2, 4, 5 and 6 are sent, and words 3 and 7 are left out.
    const DeviceShaderUniform& layout = uniform.layout;
    std::vector<uint32_t>& packed = m_packed;
    packed.clear();
    packed.reserve(static_cast<size_t>(layout.registerCount) * layout.columns);
    for (uint32_t reg = 0; reg < layout.registerCount; ++reg) {
        for (uint32_t component = 0; component < layout.columns; ++component)
            packed.push_back(uniform.shadow[reg * 4 + component]);
    }
    // GL counts array elements here, not registers: a single matrix is 1 however many registers it
    // fills.
    const auto n = static_cast<GLsizei>(layout.elements);
    // The words already hold the bits of the uniform's own kind, so these pointers only view them
    // as float or int and convert nothing.
    const auto* f = reinterpret_cast<const GLfloat*>(packed.data());
    const auto* i = reinterpret_cast<const GLint*>(packed.data());
    switch (uniform.type) {
        case GL_FLOAT: glUniform1fv(uniform.location, n, f); break;
        case GL_FLOAT_VEC2: glUniform2fv(uniform.location, n, f); break;
        case GL_FLOAT_VEC3: glUniform3fv(uniform.location, n, f); break;
        case GL_FLOAT_VEC4: glUniform4fv(uniform.location, n, f); break;
        case GL_INT: case GL_BOOL: glUniform1iv(uniform.location, n, i); break;
        case GL_UNSIGNED_INT: glUniform1uiv(uniform.location, n, reinterpret_cast<const GLuint*>(packed.data())); break;
        case GL_INT_VEC2: case GL_BOOL_VEC2: glUniform2iv(uniform.location, n, i); break;
        case GL_INT_VEC3: case GL_BOOL_VEC3: glUniform3iv(uniform.location, n, i); break;
        case GL_INT_VEC4: case GL_BOOL_VEC4: glUniform4iv(uniform.location, n, i); break;
        // A register holds a row: the data is row-major.
        case GL_FLOAT_MAT2: glUniformMatrix2fv(uniform.location, n, GL_TRUE, f); break;
        case GL_FLOAT_MAT3: glUniformMatrix3fv(uniform.location, n, GL_TRUE, f); break;
        case GL_FLOAT_MAT4: glUniformMatrix4fv(uniform.location, n, GL_TRUE, f); break;
        case GL_FLOAT_MAT2x3: glUniformMatrix2x3fv(uniform.location, n, GL_TRUE, f); break;
        case GL_FLOAT_MAT2x4: glUniformMatrix2x4fv(uniform.location, n, GL_TRUE, f); break;
        case GL_FLOAT_MAT3x2: glUniformMatrix3x2fv(uniform.location, n, GL_TRUE, f); break;
        case GL_FLOAT_MAT3x4: glUniformMatrix3x4fv(uniform.location, n, GL_TRUE, f); break;
        case GL_FLOAT_MAT4x2: glUniformMatrix4x2fv(uniform.location, n, GL_TRUE, f); break;
        case GL_FLOAT_MAT4x3: glUniformMatrix4x3fv(uniform.location, n, GL_TRUE, f); break;
        // Samplers are the only listed types without a case, and SetConstants does not pass them
        // on.
        default: break;
    }
}

// Returns null for the null handle, slot 0, a slot past the table, a released program or an older
// generation. The pointer holds only until Create adds a slot, since growing the vector moves the
// records.
const GLShaderPrograms::Program* GLShaderPrograms::Find(DeviceShaderHandle handle) const {
    const uint32_t slot = TextureHandle_Slot(handle);
    if (handle == kNoDeviceShader || slot == 0 || slot >= m_programs.size()) return nullptr;
    const Program& record = m_programs[slot];
    if (!record.alive || record.generation != TextureHandle_Generation(handle)) return nullptr;
    return &record;
}

GLShaderPrograms::Program* GLShaderPrograms::Find(DeviceShaderHandle handle) {
    // Casting const away is sound because this overload is called on a non-const object.
    return const_cast<Program*>(static_cast<const GLShaderPrograms*>(this)->Find(handle));
}
