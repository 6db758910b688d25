// Collision queries over rooms of 10^3 to 10^5 instances whose sprite has a
// precise (ellipse) mask: collision_rectangle and place_meeting, each asked
// where the boxes of a few instances meet but no mask pixel does, so every
// query walks the whole chain and runs the pixel tests of its neighbours.
#include "benchmark/benchmark.h"
#include "resources/Sprite.h"
#include "world/Collision.h"
#include "world/InstanceLifecycle.h"
#include "world/ObjectType.h"
#include "world/PendingLists.h"
#include "world/Room.h"

namespace {

constexpr int32_t kSprite = 0;
constexpr int32_t kSize = 16;
constexpr int32_t kColumns = 100;
constexpr int32_t kSpacing = 40;

class CollisionWorld {
public:
    explicit CollisionWorld(int32_t count) {
        Object_InitMap();
        Object_Insert(new CObjectType(0));
        Object_LinkParents();
        auto* sprite = new CSprite();
        sprite->width = sprite->height = kSize;
        sprite->frameCount = 1;
        sprite->box = {0, 0, kSize - 1, kSize - 1};
        sprite->masks.resize(1);
        Sprite_BuildMask(nullptr, sprite->masks[0], {}, kSize, kSize, sprite->box, kMaskKindEllipse, 0);
        sprite->hasMasks = true;
        Sprite_SetSlot(kSprite, sprite, "spr_ball");
        g_LastInstanceId = 100000;
        Run_Room = &room;
        for (int32_t i = 0; i < count; ++i) {
            CLiveInstance* instance = CreateInstance(0, static_cast<float>((i % kColumns) * kSpacing),
                                                     static_cast<float>((i / kColumns) * kSpacing));
            instance->SetSpriteIndex(kSprite);
        }
        mover = CreateInstance(0, 0, 0);
        mover->SetSpriteIndex(kSprite);
    }
    ~CollisionWorld() {
        Run_Room = nullptr;
        ObjectChangeList.Reset();
        DepthChangeList.Reset();
        ActivationList.Reset();
        room.Free();
        Object_FreeAll();
        Sprite_FreeAll();
    }
    CollisionWorld(const CollisionWorld&) = delete;
    CollisionWorld& operator=(const CollisionWorld&) = delete;

    CRoomData room;
    CLiveInstance* mover = nullptr;
};

// The corner square between four balls: inside their boxes, outside their circles.
constexpr float kGap = kSpacing * 5 - 2.0f;

void BM_CollisionRectanglePrecise(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    CollisionWorld world(count);
    int64_t found = 0;
    for (auto _ : state) {
        const CLiveInstance* hit = FindCollision(CollisionShape::Rectangle, nullptr, kGap + 15, kGap + 15, kGap + 16,
                                                 kGap + 16, kInstanceAll, true, false);
        found += hit != nullptr ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hits"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CollisionRectanglePrecise)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_PlaceMeetingPrecise(benchmark::State& state) {
    const auto count = static_cast<int32_t>(state.range(0));
    CollisionWorld world(count);
    int64_t found = 0;
    for (auto _ : state) {
        // The mover's box overlaps four neighbours' boxes by a corner; no mask pixels meet.
        const CLiveInstance* hit = FindInstanceAtPlace(world.mover, kGap + 13, kGap + 13, kInstanceAll);
        found += hit != nullptr ? 1 : 0;
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hits"] = static_cast<double>(found);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PlaceMeetingPrecise)->Arg(1000)->Arg(10000)->Arg(100000);

}  // namespace
