// The window the drawing benchmarks draw into: the SDL window and OpenGL device
// at 1080 x 720 (llvmpipe under the offscreen video driver unless a driver is
// set), without vertical sync.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>

#include "graphics/Display.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/Transforms.h"
#include "graphics/VertexBatch.h"
#include "platform/PlatformWindow.h"
#include "platform/WindowState.h"

inline constexpr int32_t kBenchWidth = 1080;
inline constexpr int32_t kBenchHeight = 720;

struct BenchWindow {
    explicit BenchWindow(const char* caption) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions options;
        options.baseWidth = kBenchWidth;
        options.baseHeight = kBenchHeight;
        options.caption = caption;
        Window_SetOptions(options);
        ok = Window_Create(kBenchWidth, kBenchHeight) && GR_D3D_Init(kBenchWidth, kBenchHeight, 0);
        Display_SetVSync(false);
    }
    ~BenchWindow() {
        Graphics_Shutdown();
        Window_Destroy();
        WindowDisplayState_Reset();
    }
    BenchWindow(const BenchWindow&) = delete;
    BenchWindow& operator=(const BenchWindow&) = delete;

    bool ok = false;
};

// Starts a frame that covers the whole window, cleared to opaque black.
inline void BeginBenchFrame() {
    Start_Frame();
    Graphics_SetViewport(0, 0, kBenchWidth, kBenchHeight);
    View_SetProjection(0, 0, kBenchWidth, kBenchHeight, 0);
    ClearScreen(0xFF000000u, 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
}

// Ends benchmark frames with a present and counts their draw calls (the
// device's counter starts again with every frame); reports the mean.
struct FrameDrawCalls {
    void EndFrame() {
        End_Frame(true);
        total += DrawCallCount();
    }
    void Report(benchmark::State& state) const {
        state.counters["draws/frame"] = static_cast<double>(total) / static_cast<double>(state.iterations());
    }

    uint64_t total = 0;
};
