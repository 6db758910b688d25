// A recording device installed as the graphics device with fresh batching,
// texture, transform and draw state, for exact tests of the drawers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/DrawState.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/Primitives.h"
#include "graphics/RecordingDevice.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Surfaces.h"
#include "graphics/TextureRegionDraw.h"
#include "graphics/Textures.h"
#include "graphics/Transforms.h"
#include "graphics/VertexBatch.h"

// The 24-byte vertices of a logged draw.
inline std::vector<Vertex24> VerticesOf(const DeviceCall& draw) {
    std::vector<Vertex24> vertices(draw.bytes.size() / sizeof(Vertex24));
    std::memcpy(vertices.data(), draw.bytes.data(), vertices.size() * sizeof(Vertex24));
    return vertices;
}

class DrawingTest : public ::testing::Test {
protected:
    void SetUp() override {
        Graphics_SetDevice(&device);
        Graphics_DrawingFlags() = DrawingFlags{};
        RenderStateCache_Init();
        Transforms_Reset();
        VertexBatch_Reset();
        DrawState_Reset();
        Draw_Init();
        Texture_ResetBindings();
        const Matrix4 identity = Matrix_Identity();
        Graphics_SetMatrix(kMatrixWorld, identity.m);
        GraphicsFlush();
        device.ClearCalls();
    }
    void TearDown() override {
        Texture_FreeAll();
        VertexBatch_Reset();
        DrawState_Reset();
        Graphics_SetDevice(nullptr);
    }

    std::vector<DeviceCall> Draws() {
        GraphicsFlush();
        return device.CallsOf(DeviceCallKind::Draw);
    }

    // A page texture of the given size and an entry on it.
    int32_t MakePage(int32_t width, int32_t height) {
        std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0xFF);
        return Texture_CreateFromPixels(width, height, pixels.data());
    }

    RecordingDevice device{640, 480};
};

// The same with an empty surface table, a 640 x 480 viewport and projection,
// and every surface freed afterwards.
class SurfaceDrawingTest : public DrawingTest {
protected:
    void SetUp() override {
        DrawingTest::SetUp();
        Surfaces_Reset();
        Graphics_SetViewport(0, 0, 640, 480);
        View_SetProjection(0, 0, 640, 480, 0);
    }
    void TearDown() override {
        Surface_FreeAll();
        Surfaces_Reset();
        DrawingTest::TearDown();
    }
};
