/*
 * Converts colours between the game order, the device order and hue, saturation and value bytes,
 * and blends two game colours. The functions are pure and share no state. Colour_ToHSV first swaps
 * red and blue into the 0xRRGGBB word ColourHSV_FromRGB reads, and ColourHSV_ToColour returns
 * through ColourHSV_ToRGB. Rounding differs by path: HSV results round half up, blends use the
 * current rounding mode and alpha is cut down.
 */
#include "graphics/Colour.h"

#include <algorithm>
#include <cmath>

namespace {

// Adding 0.5 before truncation rounds half up, so 0.5 gives 128. The clamp keeps the narrowing
// within a byte.
uint8_t ChannelByte(double unit) {
    const double scaled = std::trunc(unit * 255.0 + 0.5);
    return static_cast<uint8_t>(std::clamp(scaled, 0.0, 255.0));
}

// A t outside 0 to 1 wraps instead of clamping: a 0, b 255 and t 2 mix to 510, whose low byte is
// 254.
uint8_t LerpChannel(uint32_t a, uint32_t b, double t) {
    const double mixed = std::nearbyint(static_cast<double>(a) * (1.0 - t) + static_cast<double>(b) * t);
    return static_cast<uint8_t>(static_cast<int64_t>(mixed) & 0xFF);
}

}  // namespace

uint8_t Colour_AlphaToByte(double alpha) {
    // NaN must leave here, because the clamp would pass it on and converting it to a byte is
    // undefined.
    if (std::isnan(alpha)) return 0;
    // The fraction is dropped, so 0.5 gives 127 rather than 128.
    return static_cast<uint8_t>(std::clamp(alpha, 0.0, 1.0) * 255.0);
}

uint32_t Colour_ToARGB(uint32_t colour, uint8_t alpha) {
    // Red and blue trade places while green stays: 0x0000FF with alpha 255 becomes 0xFFFF0000.
    return (static_cast<uint32_t>(alpha) << 24) | ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}

uint32_t Colour_SetAlpha(uint32_t deviceColour, uint8_t alpha) {
    return (deviceColour & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
}

uint32_t Colour_Lerp(uint32_t colour1, uint32_t colour2, double t) {
    const uint32_t red = LerpChannel(colour1 & 0xFF, colour2 & 0xFF, t);
    const uint32_t green = LerpChannel((colour1 >> 8) & 0xFF, (colour2 >> 8) & 0xFF, t);
    const uint32_t blue = LerpChannel((colour1 >> 16) & 0xFF, (colour2 >> 16) & 0xFF, t);
    return red | (green << 8) | (blue << 16);
}

uint32_t Colour_Merge(uint32_t colour1, uint32_t colour2, double t) { return Colour_Lerp(colour1, colour2, t); }

ColourRGB ColourRGB_Make(uint8_t red, uint8_t green, uint8_t blue) { return ColourRGB{blue, green, red}; }

uint32_t ColourRGB_ToColour(ColourRGB rgb) {
    return static_cast<uint32_t>(rgb.red) + static_cast<uint32_t>(rgb.green) * 256u + static_cast<uint32_t>(rgb.blue) * 65536u;
}

ColourHSV ColourHSV_Make(uint8_t hue, uint8_t saturation, uint8_t value) { return ColourHSV{hue, saturation, value}; }

ColourHSV ColourHSV_FromRGB(uint32_t rgbWord) {
    const double r = static_cast<double>((rgbWord >> 16) & 0xFF) / 255.0;
    const double g = static_cast<double>((rgbWord >> 8) & 0xFF) / 255.0;
    const double b = static_cast<double>(rgbWord & 0xFF) / 255.0;
    const double maximum = std::max({r, g, b});
    const double minimum = std::min({r, g, b});
    double saturation = 0.0;
    double hue = 0.0;
    // Black skips the division by the maximum, and grey skips the division by delta; both keep hue
    // 0.
    if (maximum != 0.0) {
        saturation = (maximum - minimum) / maximum;
        if (saturation != 0.0) {
            const double delta = maximum - minimum;
            if (r == maximum) {
                hue = 60.0 * (g - b) / delta;
            } else if (g == maximum) {
                hue = 120.0 + 60.0 * (b - r) / delta;
            } else {
                hue = 240.0 + 60.0 * (r - g) / delta;
            }
            // Magenta has red as its maximum and gives -60, which becomes 300 degrees.
            if (hue < 0.0) hue += 360.0;
        }
    }
    return ColourHSV{ChannelByte(hue / 360.0), ChannelByte(saturation), ChannelByte(maximum)};
}

ColourRGB ColourHSV_ToRGB(ColourHSV hsv) {
    double h = static_cast<double>(hsv.hue) * 360.0 / 255.0;
    // Hue byte 255 is a full turn, which would be sector 6; folding it to 0 leaves sector 5 as the
    // sole default case.
    if (h >= 360.0) h = 0.0;
    const double s = hsv.saturation / 255.0;
    const double v = hsv.value / 255.0;
    double red = v;
    double green = v;
    double blue = v;
    if (s != 0.0) {
        // The whole part picks the sixth of the wheel and f is the position in it. Hue byte 85 is
        // 120 degrees: sector 2 with f 0, which is pure green at full saturation and value.
        const double sector = h / 60.0;
        const int i = static_cast<int>(sector);
        const double f = sector - i;
        const double p = v * (1.0 - s);
        const double q = v * (1.0 - f * s);
        const double t = v * (1.0 - (1.0 - f) * s);
        switch (i) {
            case 0: red = v; green = t; blue = p; break;
            case 1: red = q; green = v; blue = p; break;
            case 2: red = p; green = v; blue = t; break;
            case 3: red = p; green = q; blue = v; break;
            case 4: red = t; green = p; blue = v; break;
            default: red = v; green = p; blue = q; break;
        }
    }
    return ColourRGB_Make(ChannelByte(red), ChannelByte(green), ChannelByte(blue));
}

uint32_t ColourHSV_ToColour(ColourHSV hsv) { return ColourRGB_ToColour(ColourHSV_ToRGB(hsv)); }

ColourHSV Colour_ToHSV(uint32_t colour) {
    // The game colour 0xBBGGRR as the word 0xRRGGBB.
    const uint32_t rgbWord = ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
    return ColourHSV_FromRGB(rgbWord);
}
