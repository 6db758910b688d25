// The motion-planning grid's breadth-first search over grids of 10^3 to 10^5
// cells: a path from one corner to the opposite one through a maze of walls
// with gaps, so the search numbers nearly every free cell before it arrives.
#include "benchmark/benchmark.h"
#include "world/MotionGrid.h"
#include "world/Path.h"

#include <cmath>

namespace {

constexpr int32_t kCell = 8;

void BM_GridPath(benchmark::State& state) {
    const auto cells = static_cast<int32_t>(state.range(0));
    const auto side = static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(cells))));
    const int32_t grid = MPGrid_Create(0, 0, side, side, kCell, kCell);
    // Every fourth column is a wall, open at the top or the bottom in turn.
    for (int32_t column = 2; column < side - 1; column += 4) {
        const int32_t gap = (column / 4) % 2 == 0 ? side - 1 : 0;
        for (int32_t row = 0; row < side; ++row)
            if (row != gap) MPGrid_AddCell(grid, column, row);
    }
    CMotionPath path;
    const int32_t far = side * kCell - kCell / 2;
    for (auto _ : state) benchmark::DoNotOptimize(MPGrid_Path(grid, &path, kCell / 2, kCell / 2, far, far, true));
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(side) * side);
    MPGrid_FreeAll();
}

BENCHMARK(BM_GridPath)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
