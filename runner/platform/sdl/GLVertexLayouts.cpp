/*
 * Describes vertex data to GL and keeps the buffers that hold it. GLVertexLayouts stores element
 * lists by format code, and Apply turns one into attribute pointers: known usages go to the fixed
 * locations of the standard attributes, the rest to extra locations in order. It remembers how
 * many extras are on, so that the next Apply or DisableExtras can switch them off. The pointers
 * refer to the buffer bound to GL_ARRAY_BUFFER at that moment, so it must be bound before Apply.
 * GLVertexBuffers hands out buffers through handles made of a slot and a generation.
 */
#include "platform/sdl/GLVertexLayouts.h"

#include "platform/DeviceTextureHandle.h"
#include "platform/sdl/GLPrograms.h"
#include "platform/sdl/GLShaderPrograms.h"

namespace {

// GL 3.3 promises at least 16 vertex attributes, so locations 0..15 can be used on every driver.
constexpr GLuint kAttributeLimit = 16;

// The arguments of glVertexAttribPointer. The component field is not always a count, as GL also
// takes GL_BGRA there.
struct AttributeShape {
    GLint components;
    GLenum type;
    GLboolean normalised;
};

// A colour word holds the bytes B, G, R, A; four bytes stay 0..255 each.
AttributeShape ShapeOf(VertexElementType type) {
    switch (type) {
        case VertexElementType::Float1: return {1, GL_FLOAT, GL_FALSE};
        case VertexElementType::Float2: return {2, GL_FLOAT, GL_FALSE};
        case VertexElementType::Float3: return {3, GL_FLOAT, GL_FALSE};
        case VertexElementType::Float4: return {4, GL_FLOAT, GL_FALSE};
        // GL accepts GL_BGRA with unsigned bytes only when they are normalised, so a colour byte
        // of 255 reaches the shader as 1.0.
        case VertexElementType::Colour: return {GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE};
        case VertexElementType::UByte4: return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    }
    return {1, GL_FLOAT, GL_FALSE};
}

// The default programs' attribute for the first element of a usage; -1 for the rest.
GLint StandardAttribute(const DeviceVertexElement& element) {
    // A second set, such as texture coordinates with index 1, has no standard place and goes to an
    // extra location.
    if (element.usageIndex != 0) return -1;
    switch (static_cast<VertexElementUsage>(element.usage)) {
        case VertexElementUsage::Position: return static_cast<GLint>(kAttributePosition);
        case VertexElementUsage::Colour: return static_cast<GLint>(kAttributeColour);
        case VertexElementUsage::Normal: return static_cast<GLint>(kAttributeNormal);
        case VertexElementUsage::TexCoord: return static_cast<GLint>(kAttributeTexCoord);
    }
    return -1;
}

// What a standard attribute reads when the layout lacks it: colour white, the rest 0.
void SetMissingStandard(GLuint attribute) {
    // With its array off, an attribute reads one constant value for all vertices, which is set
    // below.
    glDisableVertexAttribArray(attribute);
    if (attribute == kAttributeColour) {
        glVertexAttrib4f(attribute, 1.0f, 1.0f, 1.0f, 1.0f);
    } else {
        glVertexAttrib4f(attribute, 0.0f, 0.0f, 0.0f, 1.0f);
    }
}

}  // namespace

void GLVertexLayouts::Declare(uint32_t formatCode, uint32_t stride, const DeviceVertexElement* elements,
                              uint32_t count) {
    // The first declaration of a code stands; declaring it again changes nothing.
    if (Find(formatCode) != nullptr) return;
    Layout layout;
    layout.code = formatCode;
    layout.stride = stride;
    layout.elements.assign(elements, elements + count);
    m_layouts.push_back(std::move(layout));
}

uint32_t GLVertexLayouts::Stride(uint32_t formatCode) const {
    const Layout* layout = Find(formatCode);
    return layout != nullptr ? layout->stride : 0;
}

const GLVertexLayouts::Layout* GLVertexLayouts::Find(uint32_t formatCode) const {
    for (const Layout& layout : m_layouts) {
        if (layout.code == formatCode) return &layout;
    }
    return nullptr;
}

// Returns false for an undeclared code, before touching any GL state or *textured.
bool GLVertexLayouts::Apply(uint32_t formatCode, bool* textured) {
    const Layout* layout = Find(formatCode);
    if (layout == nullptr) return false;
    bool standardSet[kFirstExtraAttribute] = {};
    GLuint nextExtra = kFirstExtraAttribute;
    for (const DeviceVertexElement& element : layout->elements) {
        GLint attribute = StandardAttribute(element);
        // A repeated usage must not overwrite the pointer set for the first, so it moves to an
        // extra location.
        if (attribute >= 0 && standardSet[attribute]) attribute = -1;
        if (attribute < 0) {
            // Elements that find no free location are dropped. The loop goes on because a later
            // element may still have a standard one.
            if (nextExtra >= kAttributeLimit) continue;
            attribute = static_cast<GLint>(nextExtra++);
        } else {
            standardSet[attribute] = true;
        }
        const AttributeShape shape = ShapeOf(element.type);
        glEnableVertexAttribArray(static_cast<GLuint>(attribute));
        glVertexAttribPointer(static_cast<GLuint>(attribute), shape.components, shape.type, shape.normalised,
                              static_cast<GLsizei>(layout->stride), reinterpret_cast<const void*>(uintptr_t{element.offset}));
    }
    for (GLuint attribute = 0; attribute < kFirstExtraAttribute; ++attribute) {
        if (!standardSet[attribute]) SetMissingStandard(attribute);
    }
    // Switches off extras left from the previous layout. If that had 3 and this one has 1, the
    // second and third extra locations are disabled; otherwise GL would go on fetching from their
    // old pointers.
    for (GLuint attribute = nextExtra; attribute < kFirstExtraAttribute + m_extrasEnabled; ++attribute) {
        glDisableVertexAttribArray(attribute);
    }
    m_extrasEnabled = nextExtra - kFirstExtraAttribute;
    *textured = standardSet[kAttributeTexCoord];
    return true;
}

void GLVertexLayouts::DisableExtras() {
    for (GLuint attribute = 0; attribute < m_extrasEnabled; ++attribute) {
        glDisableVertexAttribArray(kFirstExtraAttribute + attribute);
    }
    m_extrasEnabled = 0;
}

DeviceVertexBufferHandle GLVertexBuffers::Create(uint32_t byteSize) {
    size_t slot = 1;
    while (slot < m_buffers.size() && m_buffers[slot].name != 0) ++slot;
    if (slot >= kTextureSlotMask) return kNoDeviceVertexBuffer;
    // An empty table first gets the unused slot 0, so that slot 1 then lies just past its end and
    // is added by the next line.
    if (m_buffers.empty()) m_buffers.emplace_back();
    if (slot == m_buffers.size()) m_buffers.emplace_back();
    Buffer& buffer = m_buffers[slot];
    glGenBuffers(1, &buffer.name);
    glBindBuffer(GL_ARRAY_BUFFER, buffer.name);
    // Reserves the size without data; the contents are undefined until Update fills them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(byteSize), nullptr, GL_STATIC_DRAW);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteBuffers(1, &buffer.name);
        // A zero name marks the slot as free, so a failed allocation leaves it for the next
        // Create.
        buffer.name = 0;
        return kNoDeviceVertexBuffer;
    }
    buffer.size = byteSize;
    buffer.generation = TextureHandle_NextGeneration(buffer.generation);
    return TextureHandle_Make(static_cast<uint32_t>(slot), buffer.generation);
}

const GLVertexBuffers::Buffer* GLVertexBuffers::Live(DeviceVertexBufferHandle handle) const {
    const uint32_t slot = TextureHandle_Slot(handle);
    if (slot == 0 || slot >= m_buffers.size()) return nullptr;
    const Buffer& buffer = m_buffers[slot];
    if (buffer.name == 0 || buffer.generation != TextureHandle_Generation(handle)) return nullptr;
    return &buffer;
}

bool GLVertexBuffers::Update(DeviceVertexBufferHandle handle, const void* bytes, uint32_t byteCount) {
    const Buffer* buffer = Live(handle);
    // The data is written from the start of the buffer and may be shorter than it, but never
    // longer.
    if (buffer == nullptr || byteCount > buffer->size) return false;
    glBindBuffer(GL_ARRAY_BUFFER, buffer->name);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(byteCount), bytes);
    return glGetError() == GL_NO_ERROR;
}

void GLVertexBuffers::Release(DeviceVertexBufferHandle handle) {
    const Buffer* live = Live(handle);
    if (live == nullptr) return;
    // Live gives a const pointer, so the record is fetched again by its slot to change it. Its
    // generation is kept for the next Create.
    Buffer& buffer = m_buffers[TextureHandle_Slot(handle)];
    glDeleteBuffers(1, &buffer.name);
    buffer.name = 0;
    buffer.size = 0;
}

GLuint GLVertexBuffers::Find(DeviceVertexBufferHandle handle) const {
    const Buffer* buffer = Live(handle);
    return buffer != nullptr ? buffer->name : 0;
}

// The slots keep their generations, so handles from before do not match buffers created later in
// the same places.
void GLVertexBuffers::ReleaseAll() {
    for (Buffer& buffer : m_buffers) {
        if (buffer.name != 0) glDeleteBuffers(1, &buffer.name);
        buffer.name = 0;
    }
}
