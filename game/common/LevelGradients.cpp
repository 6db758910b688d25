// The level gradients: the gradient background each level's degradado draws.
#include "common/LevelGradients.h"

using namespace fwl;

namespace {

struct LevelGradient {
    const char* level;
    int32_t background;
};

// A new level needs a row here, spelled exactly as in global.fase, to get a gradient.
constexpr LevelGradient kLevelGradients[] = {
    {"city", background::degCity},         {"mar", background::degMar},  {"jungla", background::degJungle},
    {"cavernas", background::degCave}, {"final", background::degFin},
};

}  // namespace

int32_t fwl::GradientOfLevel(const ValueView& levelName) {
    for (const LevelGradient& entry : kLevelGradients) {
        if (levelName == entry.level) return entry.background;
    }
    // Background indices start at 0, so -1 cannot be mistaken for one.
    return -1;
}
