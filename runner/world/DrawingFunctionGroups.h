// The drawing built-ins that need the world (the calling instance, the room,
// sprites, backgrounds, fonts and paths): their groups of InitGraphicsFunctions,
// and the native-argument entries compiled game code calls.
#pragma once

#include <cstdint>

class CLiveInstance;

// The world's groups (the app's wiring installs them with the tiles' group).
void RegisterScreenFunctions();
void RegisterShapeFunctions();
void RegisterTextureFunctions();
void RegisterTextFunctions();
void RegisterSpriteDrawFunctions();
void RegisterBackgroundDrawFunctions();
void RegisterSurfaceFunctions();
void RegisterSkeletonFunctions();

// Native-argument entries.
int32_t make_colour_rgb_direct(int32_t red, int32_t green, int32_t blue);
void draw_set_blend_mode_direct(int32_t mode);
void draw_set_font_direct(int32_t font);
void draw_set_halign_direct(int32_t align);
void draw_set_valign_direct(int32_t align);
void draw_self_direct(CLiveInstance* self);
void draw_sprite_ext_direct(CLiveInstance* self, int32_t sprite, int32_t frame, float x, float y, float xscale,
                            float yscale, float angle, uint32_t colour, float alpha);
bool surface_set_target_direct(int32_t id);
