// The physics step per body: a world of resting and falling boxes, stepped
// one frame per iteration.
#include "physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_PhysicsStepPerBody(benchmark::State& state) {
    const int32_t count = static_cast<int32_t>(state.range(0));
    auto world = std::make_unique<CRoomPhysicsWorld>(0.1f, 60);
    b2PolygonShape box;
    box.SetAsBox(0.4f, 0.4f);
    PhysicsFixtureFilter* filter = world->NewFilter({1, 1, 0});
    for (int32_t i = 0; i < count; ++i) {
        b2BodyDef def;
        def.type = b2_dynamicBody;
        // Columns far apart: each body meets only its neighbours.
        def.position.Set(static_cast<float>(i % 100) * 2.0f, static_cast<float>(i / 100) * 2.0f);
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.density = 1;
        fixture.userData.pointer = reinterpret_cast<uintptr_t>(filter);
        world->world->CreateBody(&def)->CreateFixture(&fixture);
    }
    for (auto _ : state) world->Update(60);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PhysicsStepPerBody)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
