// What the game's frame benchmarks share: stand-ins for the built-ins the game
// binds that the runner lacks, the clocks (wall, the whole process's processor
// time, the runner thread's), the frame figures (median, 95th percentile,
// processor time per frame) and, with TRV2_BENCH_FILL=1, a device that passes
// every call on to the real one and counts the pixels each draw covers, by
// target, depth and blending (the fill of each pass), printed at the end.
#pragma once

#include "GameReferences.h"
#include "app/Startup.h"
#include "code/BuiltinFunctions.h"
#include "core/TaggedValue.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/RenderStateCache.h"
#include "platform/RenderDevice.h"
#include "graphics/Textures.h"
#include "resources/Background.h"
#include "resources/Sprite.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace game_frames {

using Clock = std::chrono::steady_clock;

// Whole seconds plus nanoseconds scaled by 1e-9, so tv_sec 2 with tv_nsec 500000000 gives 2.5.
// Begin and End use only the difference of two readings of the same clock.
inline double CpuSeconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Built-ins the game binds that no family of this runner registers yet (the
// shader built-ins): the timed rooms never call them; stand-ins answering -1
// let the game bind.
inline void AnswerMinusOne(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    // The arguments are ignored, so one routine can stand in for built-ins of whatever signature.
    TaggedValue_SetReal(&result, -1);
}
inline void StandInForLackingBuiltins() {
    Code_Function_FreeTable();
    InitFWLFunctions();
    // These pointers come from the game's reference table, not from the function table, so freeing
    // the latter below leaves them alone.
    std::vector<const char*> missing;
    // The reference table has no stored length; a null entry ends it.
    for (size_t i = 0; g_GameFunctionReferences[i] != nullptr; ++i) {
        int32_t id = -1;
        const char* name = g_GameFunctionReferences[i]->name;
        if (!Code_Function_Lookup(name, &id)) missing.push_back(name);
    }
    Code_Function_FreeTable();
    for (const char* name : missing) Code_Function_Register(name, &AnswerMinusOne, -1);
}

// The timed frames of one run.
class FrameTimes {
public:
    // The start readings need no reset, since Begin overwrites them.
    void Clear() {
        m_wall.clear();
        m_processCpu = m_threadCpu = 0;
    }
    // Around one frame that counts.
    void Begin() {
        // The wall clock is read first both here and in End, so a frame's wall time takes in
        // Begin's two processor clock readings but not End's.
        m_start = Clock::now();
        m_processStart = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        m_threadStart = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    }
    // Needs a Begin before it. Wall times are kept one by one because Report needs their order
    // statistics; processor time is only summed, so it can be reported only as a mean.
    void End() {
        m_wall.push_back(std::chrono::duration<double>(Clock::now() - m_start).count());
        m_processCpu += CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - m_processStart;
        m_threadCpu += CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - m_threadStart;
    }
    // Lets a caller check before Report, which needs at least one frame: it indexes the sorted
    // times and divides by their number.
    bool Empty() const { return m_wall.empty(); }
    size_t Count() const { return m_wall.size(); }

    // Median and 95th percentile of the wall time, and processor time per
    // frame (the process, llvmpipe's threads included; the runner's thread).
    void Report(benchmark::State& state) const {
        // Sorts a copy, because the loop at the end replays the times in the order they were
        // measured.
        std::vector<double> sorted = m_wall;
        std::sort(sorted.begin(), sorted.end());
        // Nearest rank, with no interpolation: the index is ceil(q * n) - 1. With 10 frames the
        // median is index 4 (the fifth smallest) and the 95th percentile is ceil(9.5) - 1 = 9, the
        // largest. Seconds become milliseconds here.
        const auto at = [&sorted](double q) {
            const size_t i = std::min(sorted.size() - 1, static_cast<size_t>(std::ceil(q * sorted.size())) - 1);
            return sorted[i] * 1000.0;
        };
        const auto frames = static_cast<double>(m_wall.size());
        state.counters["median_ms"] = at(0.5);
        state.counters["p95_ms"] = at(0.95);
        // Sums the time of all the process's threads, so it can exceed the wall time of a frame.
        state.counters["cpu_ms"] = m_processCpu * 1000.0 / frames;
        state.counters["thread_ms"] = m_threadCpu * 1000.0 / frames;
        size_t next = 0;
        // No frame runs here: the loop hands the recorded times to the library, which uses them
        // when the benchmark is registered with manual time. The index wraps if there are more
        // iterations than frames: 3 frames and 5 iterations give 0, 1, 2, 0, 1.
        for (auto _ : state) {
            state.SetIterationTime(m_wall[next]);
            next = (next + 1) % m_wall.size();
        }
    }

private:
    // Seconds, one entry per timed frame, in the order they ran.
    std::vector<double> m_wall;
    Clock::time_point m_start;
    double m_processStart = 0, m_threadStart = 0;
    double m_processCpu = 0, m_threadCpu = 0;
};

// Only the exact text "1" turns counting on; unset, "0" or "true" leave it off.
inline bool FillCounting() {
    const char* fill = std::getenv("TRV2_BENCH_FILL");
    return fill != nullptr && std::strcmp(fill, "1") == 0;
}

// Passes every call on to the real device and counts the pixels each
// triangle covers inside the viewport, keyed by the target, the texture
// drawn and how it blends. Clears and copies count their rectangles.
class FillCountingDevice final : public IRenderDevice {
public:
    // Draws that agree in all four fields share one sum in m_pixels and one printed row.
    struct Key {
        DeviceTextureHandle target;
        DeviceTextureHandle texture;
        // Also the index into kBlend in Print, so the two must keep the same order. BlendClass
        // gives 0 to 3, Clear 4 and StretchRect 5.
        int32_t blend;  // 0 opaque, 1 alpha, 2 additive, 3 other, 4 clear, 5 copy
        // Empty for clears, copies, untextured draws and images that RegionName cannot find.
        std::string name;  // the sprite or background drawn, when known
        bool operator<(const Key& o) const {
            // Each field takes part: one left out would make the map treat different draws as
            // equal and merge their pixels.
            return std::tie(target, texture, blend, name) < std::tie(o.target, o.texture, o.blend, o.name);
        }
    };

    // The inner device is borrowed, not owned. Identity matrices give Place defined input until
    // the first SetTransform.
    explicit FillCountingDevice(IRenderDevice* inner) : m_inner(inner) {
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        std::memcpy(m_world, identity, sizeof identity);
        std::memcpy(m_view, identity, sizeof identity);
        std::memcpy(m_projection, identity, sizeof identity);
    }
    IRenderDevice* Inner() const { return m_inner; }
    void CountFrames(bool on) { m_counting = on; }
    // Tests the same flag as Add, so the frames divided by are the ones whose pixels were summed.
    // It has to be called once per frame while counting.
    void EndFrame() {
        if (m_counting) ++m_frames;
    }

    // The images on each page texture: texel rectangles and names.
    struct Region {
        // Texels on the page; right and bottom are left plus width and top plus height.
        int32_t left, top, right, bottom;
        std::string name;
    };
    using Regions = std::map<DeviceTextureHandle, std::vector<Region>>;
    // Keeps the pointer, not a copy, so the map must outlive its use here. Null turns naming off.
    void SetRegions(const Regions* regions) { m_regions = regions; }

    // The fill per frame, in windows of width x height, largest first.
    void Print(const char* title, double windowPixels) const {
        // Also keeps the divisions below from dividing by zero.
        if (m_frames == 0) return;
        std::vector<std::pair<double, Key>> rows;
        double total = 0;
        for (const auto& [key, pixels] : m_pixels) {
            // Pixels become windows per frame: 18,432,000 pixels over 10 frames in a 1280 x 720
            // window (921,600 pixels) give 2.00.
            rows.emplace_back(pixels / m_frames / windowPixels, key);
            total += pixels / m_frames / windowPixels;
        }
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        static const char* kBlend[] = {"opaque", "alpha", "additive", "other", "clear", "copy"};
        std::printf("fill %s: %.2f windows a frame over %lld frames\n", title, total, m_frames);
        for (const auto& [windows, key] : rows) {
            // The rows are sorted, so the first one below a hundredth of a window ends the list.
            // The total above still includes the rows left out.
            if (windows < 0.01) break;
            std::string who = key.name;
            // A draw without a known image name is described by its texture's size instead. Clears
            // and copies, classes 4 and 5, are kept out of this.
            if (who.empty() && key.texture != kNoDeviceTexture && key.blend < 4) who = "texture " + TargetName(key.texture);
            std::printf("  %6.2f  %-8s into %-9s %s\n", windows, kBlend[key.blend],
                        key.target == kNoDeviceTexture ? "window" : TargetName(key.target).c_str(), who.c_str());
        }
    }

    DeviceCaps Caps() const override { return m_inner->Caps(); }
    bool DisplayMode(DeviceDisplayMode* mode) const override { return m_inner->DisplayMode(mode); }
    bool Reset(const DevicePresentParams& params) override { return m_inner->Reset(params); }
    bool SupportsMultisample(uint32_t samples) const override { return m_inner->SupportsMultisample(samples); }
    void BeginScene() override { m_inner->BeginScene(); }
    void EndScene() override { m_inner->EndScene(); }
    bool Present() override { return m_inner->Present(); }
    void Clear(uint32_t flags, uint32_t colour, float depth, uint32_t stencil) override {
        // Clearing only depth or stencil adds nothing. The area is taken as the whole current
        // viewport and multiplied in double, so it cannot overflow an int32_t.
        if ((flags & kClearTarget) != 0) Add(Key{m_inner->RenderTarget(), kNoDeviceTexture, 4, {}}, double(m_viewport[2]) * m_viewport[3]);
        m_inner->Clear(flags, colour, depth, stencil);
    }
    void SetRenderState(DeviceRenderState state, uint32_t value) override {
        // The three states BlendClass needs are mirrored on their way through; the others are only
        // passed on.
        if (state == DeviceRenderState::AlphaBlendEnable) m_blendOn = value != 0;
        if (state == DeviceRenderState::SrcBlend) m_src = value;
        if (state == DeviceRenderState::DestBlend) m_dest = value;
        m_inner->SetRenderState(state, value);
    }
    void SetSamplerState(uint32_t stage, DeviceSamplerState state, uint32_t value) override {
        m_inner->SetSamplerState(stage, state, value);
    }
    void SetTextureBlend(uint32_t stage, TextureBlend blend) override { m_inner->SetTextureBlend(stage, blend); }
    void SetTransform(TransformSlot slot, const float matrix[16]) override {
        // A slot that is neither View nor Projection lands in the world matrix.
        float* target = slot == TransformSlot::View ? m_view : slot == TransformSlot::Projection ? m_projection : m_world;
        std::memcpy(target, matrix, sizeof(float) * 16);
        m_inner->SetTransform(slot, matrix);
    }
    // Kept for Place, ClippedArea and Clear. The depth range is passed on but not kept, as the
    // covered area is worked out in two dimensions.
    void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height, float minZ, float maxZ) override {
        m_viewport[0] = x;
        m_viewport[1] = y;
        m_viewport[2] = width;
        m_viewport[3] = height;
        m_inner->SetViewport(x, y, width, height, minZ, maxZ);
    }
    void SetLight(uint32_t index, const DeviceLight& light) override { m_inner->SetLight(index, light); }
    void EnableLight(uint32_t index, bool on) override { m_inner->EnableLight(index, on); }
    void SetDrawFacts(uint32_t facts) override { m_inner->SetDrawFacts(facts); }
    void DrawPrimitive(PrimitiveKind kind, uint32_t formatCode, const void* vertices, uint32_t count) override {
        // Counts with the matrices, blending, texture and target in force at this draw, which is
        // why the setters record their values as they come.
        CountTriangles(kind, formatCode, vertices, count);
        m_inner->DrawPrimitive(kind, formatCode, vertices, count);
    }
    void DeclareVertexFormat(uint32_t formatCode, uint32_t stride, const DeviceVertexElement* elements,
                             uint32_t count) override {
        m_inner->DeclareVertexFormat(formatCode, stride, elements, count);
    }
    DeviceVertexBufferHandle CreateVertexBuffer(uint32_t byteSize) override {
        return m_inner->CreateVertexBuffer(byteSize);
    }
    bool UpdateVertexBuffer(DeviceVertexBufferHandle buffer, const void* bytes, uint32_t byteCount) override {
        return m_inner->UpdateVertexBuffer(buffer, bytes, byteCount);
    }
    void ReleaseVertexBuffer(DeviceVertexBufferHandle buffer) override { m_inner->ReleaseVertexBuffer(buffer); }
    void DrawVertexBuffer(PrimitiveKind kind, uint32_t formatCode, DeviceVertexBufferHandle buffer,
                          uint32_t count) override {
        m_inner->DrawVertexBuffer(kind, formatCode, buffer, count);
    }
    DeviceTextureHandle CreateTexture(int32_t width, int32_t height, bool renderTarget) override {
        return m_inner->CreateTexture(width, height, renderTarget);
    }
    bool TextureSize(DeviceTextureHandle texture, int32_t* width, int32_t* height) const override {
        return m_inner->TextureSize(texture, width, height);
    }
    bool UpdateTexture(DeviceTextureHandle texture, int32_t x, int32_t y, int32_t width, int32_t height,
                       const void* pixels, int32_t pitch) override {
        return m_inner->UpdateTexture(texture, x, y, width, height, pixels, pitch);
    }
    void ReleaseTexture(DeviceTextureHandle texture) override { m_inner->ReleaseTexture(texture); }
    void SetTexture(uint32_t stage, DeviceTextureHandle texture) override {
        // Draws are credited to the texture of stage 0 only; other stages do not change the key.
        if (stage == 0) m_texture = texture;
        m_inner->SetTexture(stage, texture);
    }
    // The target is not mirrored here: Clear and CountTriangles ask the inner device for it when
    // they need it.
    bool SetRenderTarget(DeviceTextureHandle texture) override { return m_inner->SetRenderTarget(texture); }
    DeviceTextureHandle RenderTarget() const override { return m_inner->RenderTarget(); }
    bool SetRenderTargetSlot(int32_t slot, DeviceTextureHandle texture) override {
        return m_inner->SetRenderTargetSlot(slot, texture);
    }
    bool StretchRect(DeviceTextureHandle source, int32_t sx, int32_t sy, int32_t sw, int32_t sh,
                     DeviceTextureHandle destination, int32_t dx, int32_t dy, int32_t dw, int32_t dh) override {
        // The area is that of the destination rectangle, and the source takes the key's texture
        // field.
        Add(Key{destination, source, 5, {}}, double(dw) * dh);
        return m_inner->StretchRect(source, sx, sy, sw, sh, destination, dx, dy, dw, dh);
    }
    bool ReadPixels(DeviceTextureHandle source, int32_t x, int32_t y, int32_t width, int32_t height,
                    uint8_t* out) override {
        return m_inner->ReadPixels(source, x, y, width, height, out);
    }
    DeviceShaderHandle CreateShader(std::string_view vertexText, std::string_view fragmentText,
                                    DeviceShaderError* error) override {
        return m_inner->CreateShader(vertexText, fragmentText, error);
    }
    void ReleaseShader(DeviceShaderHandle shader) override { m_inner->ReleaseShader(shader); }
    bool ShaderUniforms(DeviceShaderHandle shader, std::vector<DeviceShaderUniform>* uniforms) const override {
        return m_inner->ShaderUniforms(shader, uniforms);
    }
    void SetShader(DeviceShaderHandle shader) override { m_inner->SetShader(shader); }
    void SetShaderConstants(ShaderConstantKind kind, bool vertexStage, uint32_t firstRegister, const void* registers,
                            uint32_t count) override {
        m_inner->SetShaderConstants(kind, vertexStage, firstRegister, registers, count);
    }

private:
    struct Point {
        float x, y;
    };

    // Scales texture coordinates to texels and looks for the image holding that point: u = 0.25 on
    // a page 1024 wide is x = 256. Gives an empty name when no regions are set, the page is not
    // listed, its size is not given or no image holds the point.
    std::string RegionName(DeviceTextureHandle texture, float u, float v) const {
        if (m_regions == nullptr) return {};
        const auto page = m_regions->find(texture);
        if (page == m_regions->end()) return {};
        int32_t w = 0, h = 0;
        if (!m_inner->TextureSize(texture, &w, &h)) return {};
        const float x = u * w, y = v * h;
        // Edges count as inside, so a point on an edge shared by two images goes to the one noted
        // first.
        for (const Region& r : page->second) {
            if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) return r.name;
        }
        return {};
    }

    // Sizes are noted while the device lives (the printing comes after it).
    std::string TargetName(DeviceTextureHandle target) const {
        // Uses only sizes noted earlier and asks the device nothing.
        const auto known = m_sizes.find(target);
        return known != m_sizes.end() ? known->second : "surface";
    }
    // Called by Add for both handles of a key, so the device is asked while counting and not while
    // printing. A size once noted is not asked for again.
    void NoteSize(DeviceTextureHandle texture) {
        if (texture == kNoDeviceTexture || m_sizes.count(texture) != 0) return;
        int32_t w = 0, h = 0;
        if (m_inner->TextureSize(texture, &w, &h)) m_sizes[texture] = std::to_string(w) + "x" + std::to_string(h);
    }

    // The single place where pixels are summed, so the flag tested here also covers Clear and
    // StretchRect, which do not test it themselves.
    void Add(const Key& key, double pixels) {
        if (!m_counting) return;
        NoteSize(key.target);
        NoteSize(key.texture);
        m_pixels[key] += pixels;
    }

    // The order of the tests matters: with blending off the factors are ignored. Alpha needs both
    // factors to match, while a destination factor of one counts as additive whatever the source
    // factor is.
    int32_t BlendClass() const {
        if (!m_blendOn) return 0;
        if (m_src == DeviceValue::kBlendSrcAlpha && m_dest == DeviceValue::kBlendInvSrcAlpha) return 1;
        if (m_dest == DeviceValue::kBlendOne) return 2;
        return 3;
    }

    // Window pixels of a vertex: clip = projection x view x world x position.
    Point Place(const float* p) const {
        float v[4] = {p[0], p[1], p[2], 1};
        // World, then view, then projection: each result is the input of the next matrix, so the
        // order cannot be changed.
        for (const float* m : {m_world, m_view, m_projection}) {
            float r[4];
            for (int row = 0; row < 4; ++row) {
                // Each column is four consecutive floats, so elements 12 to 14 hold the
                // translation: an identity matrix with m[12] = 5 moves x by 5.
                r[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
            }
            std::memcpy(v, r, sizeof r);
        }
        // A zero w would make the division below fail to give a usable point, so 1 takes its
        // place.
        const float w = v[3] != 0 ? v[3] : 1;
        // Maps -1..1 to 0..width and 0..height: x = 0 in a viewport 640 wide gives 320. The
        // viewport's own offset is left out, because ClippedArea cuts against a box that starts at
        // 0, 0. The direction of y does not matter to an area.
        return Point{(v[0] / w + 1) * 0.5f * m_viewport[2], (v[1] / w + 1) * 0.5f * m_viewport[3]};
    }

    // The area of a triangle cut to the viewport.
    double ClippedArea(Point a, Point b, Point c) const {
        // Sutherland-Hodgman clipping: the polygon is cut by the left, right, y = 0 and y = h
        // edges in turn, each pass working on the last one's output. The triangle (-2,0), (2,0),
        // (2,4) in a 10 x 10 viewport becomes (0,0), (2,0), (2,4), (0,2), and its area falls from
        // 8 to 6.
        std::vector<Point> poly{a, b, c};
        const float w = static_cast<float>(m_viewport[2]), h = static_cast<float>(m_viewport[3]);
        for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
            const auto inside = [edge, w, h](const Point& p) {
                return edge == 0 ? p.x >= 0 : edge == 1 ? p.x <= w : edge == 2 ? p.y >= 0 : p.y <= h;
            };
            const auto cut = [edge, w, h](const Point& p, const Point& q) {
                // The share of the way from p to q at which the edge is crossed. It is asked for
                // only when p and q lie on different sides, so the divisor is not zero.
                const float t = edge == 0 ? (0 - p.x) / (q.x - p.x)
                                : edge == 1 ? (w - p.x) / (q.x - p.x)
                                : edge == 2 ? (0 - p.y) / (q.y - p.y)
                                            : (h - p.y) / (q.y - p.y);
                return Point{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
            };
            std::vector<Point> out;
            for (size_t i = 0; i < poly.size(); ++i) {
                const Point& p = poly[i];
                const Point& q = poly[(i + 1) % poly.size()];
                // The corner goes in before the crossing, which keeps the points in order around
                // the outline; the area sum depends on that order.
                if (inside(p)) out.push_back(p);
                if (inside(p) != inside(q)) out.push_back(cut(p, q));
            }
            poly.swap(out);
        }
        double area = 0;
        for (size_t i = 0; i < poly.size(); ++i) {
            const Point& p = poly[i];
            const Point& q = poly[(i + 1) % poly.size()];
            // Shoelace formula: (0,0), (4,0), (0,3) sum to 12, which halves to 6. A polygon cut
            // away entirely has no points and sums to 0.
            area += double(p.x) * q.y - double(q.x) * p.y;
        }
        // The sign depends only on the winding, so dropping it counts triangles facing either way
        // alike.
        return std::abs(area) * 0.5;
    }

    void CountTriangles(PrimitiveKind kind, uint32_t formatCode, const void* vertices, uint32_t count) {
        // The offsets used below fit the fixed formats only, so custom ones are not counted.
        if (!m_counting || VertexFormat_IsCustom(formatCode)) return;
        const uint32_t stride = VertexFormat_FixedByteSize(formatCode);
        if (stride == 0) return;
        const auto* bytes = static_cast<const uint8_t*>(vertices);
        // Relies on each vertex starting with its position as three floats.
        const auto position = [bytes, stride](uint32_t i) { return reinterpret_cast<const float*>(bytes + i * stride); };
        const DeviceTextureHandle target = m_inner->RenderTarget();
        const int32_t blend = BlendClass();
        const auto triangle = [&](uint32_t i0, uint32_t i1, uint32_t i2) {
            const bool textured = formatCode != kVertexFormatColour;
            std::string name;
            if (textured) {
                // Byte offset of the texture coordinates: 12 for the position and 4 for the colour
                // make 16, and a normal adds 12 more, making 28.
                const uint32_t uv = formatCode == kVertexFormatNormalColourTexture ? 28 : 16;
                float u = 0, v = 0;
                // The mean of the three corners lies within the triangle, away from the image's
                // edges, where RegionName could pick a neighbour.
                for (uint32_t i : {i0, i1, i2}) {
                    u += reinterpret_cast<const float*>(bytes + i * stride + uv)[0] / 3;
                    v += reinterpret_cast<const float*>(bytes + i * stride + uv)[1] / 3;
                }
                name = RegionName(m_texture, u, v);
            }
            // The whole clipped area goes to one key, and triangles that overlap count each time.
            Add(Key{target, textured ? m_texture : kNoDeviceTexture, blend, name},
                ClippedArea(Place(position(i0)), Place(position(i1)), Place(position(i2))));
        };
        // Writing the tests as i + 2 < count avoids subtracting from an unsigned count, so 0 to 2
        // vertices give no triangle. Here 7 vertices give (0,1,2) and (3,4,5), and the last is
        // ignored.
        if (kind == PrimitiveKind::TriangleList) {
            for (uint32_t i = 0; i + 2 < count; i += 3) triangle(i, i + 1, i + 2);
        } else if (kind == PrimitiveKind::TriangleStrip) {
            // Each vertex after the second closes a triangle, so 5 vertices give 3. The
            // alternating winding is harmless, as ClippedArea drops the sign.
            for (uint32_t i = 0; i + 2 < count; ++i) triangle(i, i + 1, i + 2);
        } else if (kind == PrimitiveKind::TriangleFan) {
            // All triangles share vertex 0: 5 vertices give (0,1,2), (0,2,3) and (0,3,4).
            for (uint32_t i = 1; i + 1 < count; ++i) triangle(0, i, i + 1);
        }
    }

    IRenderDevice* m_inner;
    bool m_counting = false;
    long long m_frames = 0;
    // Sums over all counted frames; Print divides them by m_frames.
    std::map<Key, double> m_pixels;
    std::map<DeviceTextureHandle, std::string> m_sizes;
    float m_world[16], m_view[16], m_projection[16];
    // x, y, width and height; a single pixel until the first SetViewport.
    int32_t m_viewport[4] = {0, 0, 1, 1};
    DeviceTextureHandle m_texture = kNoDeviceTexture;
    const Regions* m_regions = nullptr;
    bool m_blendOn = true;
    uint32_t m_src = DeviceValue::kBlendSrcAlpha, m_dest = DeviceValue::kBlendInvSrcAlpha;
};

// Puts the counting device in front of the real one (the states sent again
// so that it knows them), and takes it away again.
inline FillCountingDevice* s_fill = nullptr;
inline void Fill_Install() {
    // Does nothing when counting is off, a counting device is already in place or there is no
    // device to wrap yet, so repeated calls do not stack one on another.
    if (!FillCounting() || s_fill != nullptr || Graphics_Device() == nullptr) return;
    s_fill = new FillCountingDevice(Graphics_Device());
    Graphics_SetDevice(s_fill);
    // Has to follow Graphics_SetDevice, so that the states pass through the new device and reach
    // its mirrors.
    RenderStateCache_ApplyAll();
}
inline void Fill_Remove() {
    if (s_fill == nullptr) return;
    // Restores the real device only if the counting one is still current; a device set since then
    // stays. This comes before the delete, so that the current device is not left pointing at
    // freed memory.
    if (Graphics_Device() == s_fill) Graphics_SetDevice(s_fill->Inner());
    delete s_fill;
    s_fill = nullptr;
}

// Where the sprites' and backgrounds' images lie on their pages. Only while
// the fill is counted: asking for a page's device texture makes it, and a run
// that made every page would measure memory the game does not use.
inline FillCountingDevice::Regions s_regions;
// Needs Fill_Install first; without a counting device it returns at once.
inline void NoteRegions() {
    if (s_fill == nullptr) return;
    // Starting empty keeps a second call from listing each image twice.
    s_regions.clear();
    const auto note = [](const CTextureRegion* entry, const char* name) {
        const DeviceTexture* texture = Texture_GetHandle(entry->page);
        // Images without a device texture or a name are left out, and their draws are then printed
        // by texture size.
        if (texture == nullptr || name == nullptr) return;
        // Keyed by the device handle, the same value SetTexture records, so RegionName can find
        // the page. An image at x 64 and 32 wide spans 64 to 96.
        s_regions[texture->handle].push_back(FillCountingDevice::Region{
            entry->sourceX, entry->sourceY, entry->sourceX + entry->sourceWidth, entry->sourceY + entry->sourceHeight,
            name});
    };
    for (int32_t s = 0; s < Sprite_Count(); ++s) {
        const CSprite* sprite = Sprite_Get(s);
        if (sprite == nullptr) continue;
        // Every image of a sprite is noted under the sprite's name, so on one page its frames add
        // up to one row per target and blending.
        for (const CTextureRegion* entry : sprite->pageEntries) {
            if (entry != nullptr) note(entry, sprite->name);
        }
    }
    for (int32_t b = 0; b < Background_Count(); ++b) {
        const CBackdrop* background = Background_Get(b);
        if (background != nullptr && background->pageEntry != nullptr) note(background->pageEntry, Background_GetName(b));
    }
    // The device reads this shared map directly, so a later call that refills it needs no copying.
    s_fill->SetRegions(&s_regions);
}

}  // namespace game_frames
