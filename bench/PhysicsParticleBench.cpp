// The particle step per particle: a pool of particles ten deep at rest spacing
// settling on a wide floor, each with its neighbours, stepped one frame per
// iteration. Flat cost per particle means the neighbour search stays local.
#include "physics/PhysicsParticles.h"
#include "physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

void BM_ParticleStepPerParticle(benchmark::State& state) {
    const int32_t count = static_cast<int32_t>(state.range(0));
    const uint32_t flags = static_cast<uint32_t>(state.range(1));
    auto world = std::make_unique<CRoomPhysicsWorld>(0.1f, 60);
    b2BodyDef floorDef;
    b2Body* floor = world->world->CreateBody(&floorDef);
    b2PolygonShape box;
    box.SetAsBox(500, 1, b2Vec2(0, 1), 0);
    floor->CreateFixture(&box, 0);
    CParticleSystem& particles = world->Particles();
    particles.SetRadius(0.1f);
    // A pool ten particles deep at any count, a lattice stride apart, just above the floor.
    const int32_t wide = count / 10;
    for (int32_t i = 0; i < count; ++i) {
        const b2Vec2 at(-0.15f * static_cast<float>(wide) / 2 + 0.15f * static_cast<float>(i % wide),
                        -0.15f * static_cast<float>(i / wide) - 0.1f);
        particles.Create(flags, at, b2Vec2(0, 0), {255, 255, 255, 255}, 0);
    }
    for (int32_t i = 0; i < 30; ++i) world->Update(60);  // past the first settling
    for (auto _ : state) world->Update(60);
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["pairs per particle"] = static_cast<double>(particles.ContactCount()) / count;
}
BENCHMARK(BM_ParticleStepPerParticle)
    ->ArgsProduct({{1000, 10000}, {0, kParticleViscous | kParticleTensile | kParticleColourMixing}})
    ->Iterations(300)  // the same five seconds of settling at every count
    ->Unit(benchmark::kMicrosecond);

}  // namespace
