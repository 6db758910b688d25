// Skeleton states of 10^3 to 10^5 instances, each advanced one frame and posed
// (animation applied, world transforms and bounds updated) per iteration: the
// cost per instance must not grow with their number.
#include <memory>
#include <string>
#include <vector>

#include "benchmark/benchmark.h"
#include "resources/SkeletonSprite.h"

namespace {

// A chain of eight bones, a region on each and a hit box on the root, with one
// animation turning every bone.
std::string ChainJson() {
    std::string bones = R"({"name": "b0"})", slots, skin, timelines;
    for (int i = 0; i < 8; ++i) {
        const std::string name = "b" + std::to_string(i);
        if (i > 0) bones += R"(, {"name": ")" + name + R"(", "parent": "b)" + std::to_string(i - 1) + R"(", "x": 12})";
        slots += std::string(i > 0 ? ", " : "") + R"({"name": "s)" + std::to_string(i) + R"(", "bone": ")" + name +
                 R"(", "attachment": "part"})";
        skin += std::string(i > 0 ? ", " : "") + R"("s)" + std::to_string(i) + R"(": {"part": {"width": 12, "height": 6}})";
        timelines += std::string(i > 0 ? ", " : "") + R"(")" + name +
                     R"(": {"rotate": [{"time": 0, "angle": 0}, {"time": 0.5, "angle": 20}, {"time": 1, "angle": 0}]})";
    }
    slots += R"(, {"name": "hit", "bone": "b0", "attachment": "box"})";
    skin += R"(, "hit": {"box": {"type": "boundingbox", "vertices": [-8, -8, 8, -8, 8, 8, -8, 8]}})";
    return R"({"bones": [)" + bones + R"(], "slots": [)" + slots + R"(], "skins": {"default": {)" + skin +
           R"(}}, "animations": {"sway": {"bones": {)" + timelines + "}}}}";
}

constexpr char kAtlas[] = "page: chain.png\nsize: 64, 64\nregion: part\nxy: 0, 0\nwh: 12, 6\n";

void BM_SkeletonPose(benchmark::State& state) {
    const std::string json = ChainJson();
    // No page image exists: the atlas' size line serves.
    CSpriteSkeleton sprite;
    if (!sprite.LoadFromText(json.data(), json.size(), kAtlas, sizeof kAtlas - 1, "")) {
        state.SkipWithError(sprite.error.c_str());
        return;
    }
    std::vector<std::unique_ptr<CInstanceSkeleton>> records;
    for (int64_t i = 0; i < state.range(0); ++i) records.emplace_back(Skeleton_NewInstance(sprite));
    int32_t frame = 0;
    for (auto _ : state) {
        ++frame;
        float x = 0;
        for (auto& record : records) Skeleton_Pose(*record, {frame, x += 1, 100, 1, 1, 0}, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SkeletonPose)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
