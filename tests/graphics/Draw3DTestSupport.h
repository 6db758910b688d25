// The 3D drawing fixture: a recording device with fresh 3D primitive, light
// and model state, and helpers that read 36-byte vertices back.
#pragma once

#include <cstring>
#include <vector>

#include "DrawingTestSupport.h"
#include "graphics/internal/Lights.h"
#include "graphics/Models.h"
#include "graphics/Primitives3D.h"

inline std::vector<Vertex36> Vertices36Of(const std::vector<uint8_t>& bytes) {
    std::vector<Vertex36> vertices(bytes.size() / sizeof(Vertex36));
    std::memcpy(vertices.data(), bytes.data(), vertices.size() * sizeof(Vertex36));
    return vertices;
}

// One finished primitive as the 3D layer hands it on.
struct CapturedPrimitive {
    PrimitiveKind kind;
    std::vector<Vertex36> vertices;
};

class Draw3DTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        D3DPrimitive_Reset();
        Lights_Reset();
    }
    void TearDown() override {
        Model_FreeAll();
        D3DPrimitive_Reset();
        Lights_Reset();
        DrawingTest::TearDown();
    }

    // From now on finished primitives are captured instead of drawn.
    void Capture() {
        D3DPrimitive_SetRecorder(
            [](void* context, PrimitiveKind kind, int32_t count, const Vertex36* v) {
                static_cast<std::vector<CapturedPrimitive>*>(context)->push_back({kind, {v, v + count}});
            },
            &captured);
    }

    std::vector<CapturedPrimitive> captured;
};
