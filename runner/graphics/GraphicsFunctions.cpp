/*
 * Keeps a table of registration functions indexed by group and runs it from first to last,
 * skipping empty slots. A group installed after InitGraphicsFunctions has run stays unregistered
 * until it runs again.
 */
#include "graphics/GraphicsFunctions.h"

#include "core/HookCensus.h"
#include "graphics/DrawingFunctions.h"

namespace {

// The enum value is the index, so entries must stand in enum order, and the census names below
// follow the same order.
void (*g_Groups[static_cast<int32_t>(GraphicsFunctionGroup::Count)])() = {
    &RegisterDisplayFunctions,
    nullptr,  // screen (the world's)
    &RegisterColourFunctions,
    &RegisterRenderStateFunctions,
    nullptr,  // shapes (the world's)
    &RegisterPrimitiveFunctions,
    nullptr, nullptr, nullptr, nullptr,  // texture queries, text, sprites, backgrounds (the world's)
    &RegisterShaderCornerIdFunction,
    nullptr, nullptr, nullptr,  // tiles, surfaces, skeletons (the world's)
    &RegisterVectorSpriteSettingFunctions,
};
HOOK_CENSUS_TABLE(g_Groups, "graphics.FunctionGroups", displayAndWindow, screen, colour, renderState, shapes, primitives,
                  textureQueries, text, sprites, backgrounds, shaderCornerId, tiles, surfaces, skeletons,
                  vectorSpriteSettings);

}  // namespace

void GraphicsFunctions_SetGroup(GraphicsFunctionGroup group, void (*registerGroup)()) {
    const int32_t index = static_cast<int32_t>(group);
    // Null empties a slot; a value outside the table, Count included, is ignored.
    if (index >= 0 && index < static_cast<int32_t>(GraphicsFunctionGroup::Count)) g_Groups[index] = registerGroup;
}

void InitGraphicsFunctions() {
    for (void (*registerGroup)() : g_Groups) {
        if (registerGroup != nullptr) registerGroup();
    }
}
