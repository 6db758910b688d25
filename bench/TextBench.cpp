// A HUD-sized text frame on the SDL window and OpenGL device (llvmpipe under
// the offscreen video driver, no vertical sync), present included: 2,000
// glyphs a frame in 40 lines of 50 characters, with a font rasterised from a
// font file into its glyph cache, plain and in four colours. Reports
// wall-clock milliseconds and draw calls per frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BenchWindow.h"
#include "core/SaveArea.h"
#include "graphics/VertexBatch.h"
#include "resources/Font.h"
#include "resources/TextLayout.h"
#include "resources/FileFont.h"
#include "resources/TextDraw.h"

namespace {

constexpr char kFontFolder[] = "/usr/share/fonts/truetype/dejavu";
constexpr int32_t kLines = 40;
constexpr int32_t kLineLength = 50;

// Lines of score-board text: letters, digits and punctuation of the cached set.
std::vector<std::string> HudLines() {
    std::vector<std::string> lines;
    for (int32_t i = 0; i < kLines; ++i) {
        std::string line = "SCORE " + std::to_string(100000 + i * 37) + " LIVES 3 TIME 02:" + std::to_string(10 + i);
        while (static_cast<int32_t>(line.size()) < kLineLength) line += " hud";
        line.resize(kLineLength);
        lines.push_back(line);
    }
    return lines;
}

void BM_HudText(benchmark::State& state) {
    BenchWindow window("text bench");
    if (!window.ok || !std::filesystem::exists(std::string(kFontFolder) + "/DejaVuSans.ttf")) {
        state.SkipWithError("no window or no font file");
        return;
    }
    SaveArea_UseFolder(kFontFolder);
    Font_ResetList();
    Text_SetFont(Font_Add("DejaVuSans.ttf", 14, false, false, 32, 127));
    const std::vector<std::string> lines = HudLines();
    const bool fourColours = state.range(0) != 0;
    const TextColours colours{{0xFFFFFF, 0x00FFFF, 0x0000FF, 0xFF00FF}, 1.0};
    FrameDrawCalls drawCalls;
    for (auto _ : state) {
        BeginBenchFrame();
        for (int32_t i = 0; i < kLines; ++i) {
            const float y = static_cast<float>(i * 17);
            if (fourColours) {
                Text_DrawColour(8, y, lines[static_cast<size_t>(i)].c_str(), -1, -1, colours);
            } else {
                Text_Draw(8, y, lines[static_cast<size_t>(i)].c_str(), -1, -1);
            }
        }
        drawCalls.EndFrame();
    }
    drawCalls.Report(state);
    Text_Reset();
    Font_ResetList();
    SaveArea_Reset();
}

}  // namespace

BENCHMARK(BM_HudText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
