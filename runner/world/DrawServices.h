// The drawing, text and effect operations that world code (the motion grid's
// picture and the drawing actions) asks of the graphics and resources layers.
// The graphics layer installs them when it starts; an entry left null draws
// nothing. Colours are 24-bit blue-green-red values.
#pragma once

#include <cstdint>

struct DrawServices {
    void (*setColour)(uint32_t colour) = nullptr;
    uint32_t (*getColour)() = nullptr;
    void (*line)(float x1, float y1, float x2, float y2) = nullptr;
    void (*rectangle)(float x1, float y1, float x2, float y2, bool outline) = nullptr;
    void (*rectangleColour)(float x1, float y1, float x2, float y2, uint32_t topLeft, uint32_t topRight,
                            uint32_t bottomRight, uint32_t bottomLeft, bool outline) = nullptr;
    void (*ellipse)(float x1, float y1, float x2, float y2, bool outline) = nullptr;
    void (*ellipseColour)(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline) = nullptr;
    void (*arrow)(float x1, float y1, float x2, float y2, float size) = nullptr;
    void (*healthbar)(float x1, float y1, float x2, float y2, double amount, uint32_t back, uint32_t low,
                      uint32_t middle, uint32_t high, int32_t direction, bool showBack, bool showBorder) = nullptr;
    void (*sprite)(int32_t sprite, int32_t frame, float x, float y) = nullptr;  // unscaled, white, opaque
    void (*backgroundTiled)(int32_t background, float x, float y, bool tiled, int32_t roomWidth,
                            int32_t roomHeight) = nullptr;
    void (*text)(float x, float y, const char* text) = nullptr;
    void (*textTransformed)(float x, float y, const char* text, float xscale, float yscale, float angle) = nullptr;
    void (*setFont)(int32_t font) = nullptr;
    void (*setHAlign)(int32_t align) = nullptr;
    void (*highscoreTable)(int32_t x1, int32_t y1, int32_t x2, int32_t y2) = nullptr;
    void (*effect)(bool below, int32_t kind, float x, float y, int32_t size, uint32_t colour) = nullptr;
    // The room drawn and the frame ended and begun again (a sleep that redraws).
    void (*redrawRoom)() = nullptr;
};
extern DrawServices g_DrawServices;
