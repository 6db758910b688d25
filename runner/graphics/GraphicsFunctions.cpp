#include "graphics/GraphicsFunctions.h"

namespace {

void (*g_Groups[static_cast<int32_t>(GraphicsFunctionGroup::Count)])() = {
    &RegisterDisplayFunctions,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr,
    &RegisterVectorSpriteSettingFunctions,
};

}  // namespace

void GraphicsFunctions_SetGroup(GraphicsFunctionGroup group, void (*registerGroup)()) {
    const int32_t index = static_cast<int32_t>(group);
    if (index >= 0 && index < static_cast<int32_t>(GraphicsFunctionGroup::Count)) g_Groups[index] = registerGroup;
}

void InitGraphicsFunctions() {
    for (void (*registerGroup)() : g_Groups) {
        if (registerGroup != nullptr) registerGroup();
    }
}
