// Game-described vertex layouts and device vertex buffers of the OpenGL
// device. A layout's elements feed the default programs' attributes by usage
// (the first position, colour, normal and texture coordinate set); every other
// element gets the next free attribute location from 4 on, in element order,
// where a program's own text reads it with an explicit location.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <vector>

#include "platform/RenderDevice.h"

inline constexpr GLuint kFirstExtraAttribute = 4;

class GLVertexLayouts {
public:
    // A code keeps the layout it was first declared with.
    void Declare(uint32_t formatCode, uint32_t stride, const DeviceVertexElement* elements, uint32_t count);
    // Bytes per vertex of a declared code; 0 when unknown.
    uint32_t Stride(uint32_t formatCode) const;
    // Points the attributes at the bound array buffer for the layout; false for
    // an unknown code. `textured` tells whether it carries texture coordinates.
    bool Apply(uint32_t formatCode, bool* textured);
    // Turns off the extra attributes a layout turned on (before a fixed layout).
    void DisableExtras();

private:
    struct Layout {
        uint32_t code = 0;
        uint32_t stride = 0;
        std::vector<DeviceVertexElement> elements;
    };
    const Layout* Find(uint32_t formatCode) const;

    std::vector<Layout> m_layouts;
    GLuint m_extrasEnabled = 0;
};

class GLVertexBuffers {
public:
    ~GLVertexBuffers() { ReleaseAll(); }
    DeviceVertexBufferHandle Create(uint32_t byteSize);
    bool Update(DeviceVertexBufferHandle handle, const void* bytes, uint32_t byteCount);
    void Release(DeviceVertexBufferHandle handle);
    // The buffer object a live handle names, 0 otherwise.
    GLuint Find(DeviceVertexBufferHandle handle) const;
    void ReleaseAll();

private:
    struct Buffer {
        GLuint name = 0;
        uint32_t size = 0;
        uint32_t generation = 0;
    };
    const Buffer* Live(DeviceVertexBufferHandle handle) const;

    std::vector<Buffer> m_buffers;  // slot 0 unused: handle 0 is none
};
