// InitGraphicsFunctions: the graphics family of built-ins, registered group by
// group in a fixed order, which fixes their rows in the built-in table. Each
// group is filled by the work that implements it; an empty group registers
// nothing. Groups of higher areas (the room's tiles) are installed by the app's wiring.
#pragma once

#include <cstdint>

enum class GraphicsFunctionGroup : int32_t {
    DisplayAndWindow,  // display built-ins, draw_enable_drawevent, window built-ins
    Screen,
    Colour,
    RenderState,
    Shapes,
    Primitives,
    TextureQueries,
    Text,
    Sprites,
    Backgrounds,
    ShaderCornerId,
    Tiles,
    Surfaces,
    Skeletons,
    VectorSpriteSettings,  // draw_enable_swf_aa, draw_set_swf_aa_level, draw_get_swf_aa_level
    Count,
};

void GraphicsFunctions_SetGroup(GraphicsFunctionGroup group, void (*registerGroup)());
void InitGraphicsFunctions();

// The groups of the display and window built-ins.
void RegisterDisplayFunctions();
void RegisterVectorSpriteSettingFunctions();


// Pixel operations of the screen and surface savers: blocks of width x height
// pixels B, G, R, A.
void Pixels_SetOpaque(uint8_t* pixels, int32_t width, int32_t height);
void Pixels_SwapRedBlue(uint8_t* pixels, int32_t width, int32_t height);
