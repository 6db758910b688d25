// Colour packing and conversion. A game colour is 0xBBGGRR (red in the low
// byte); a device colour is 0xAARRGGBB.
#pragma once

#include <cstdint>

struct ColourRGB {
    uint8_t blue, green, red;
};
struct ColourHSV {
    uint8_t hue, saturation, value;  // hue 255 stands for 360 degrees
};

uint8_t Colour_AlphaToByte(double alpha);
uint32_t Colour_ToARGB(uint32_t colour, uint8_t alpha);
uint32_t Colour_SetAlpha(uint32_t deviceColour, uint8_t alpha);
uint32_t Colour_Lerp(uint32_t colour1, uint32_t colour2, double t);
uint32_t Colour_Merge(uint32_t colour1, uint32_t colour2, double t);
ColourRGB ColourRGB_Make(uint8_t red, uint8_t green, uint8_t blue);
uint32_t ColourRGB_ToColour(ColourRGB rgb);
ColourHSV ColourHSV_Make(uint8_t hue, uint8_t saturation, uint8_t value);
ColourHSV ColourHSV_FromRGB(uint32_t rgbWord);  // 0xRRGGBB
ColourRGB ColourHSV_ToRGB(ColourHSV hsv);
uint32_t ColourHSV_ToColour(ColourHSV hsv);
ColourHSV Colour_ToHSV(uint32_t colour);
