#include "media/PlaceholderImage.h"

#include "media/NameHash.h"

#include <algorithm>
#include <cmath>

namespace media {

namespace {

// Hue is in degrees, the others 0 to 1. c is the gap between the strongest and weakest channel, x
// places the middle one, and m lifts the three so that the strongest equals value. Hue 90 at full
// saturation and value gives h 1.5, x 0.5 and the colour (128, 255, 0).
Rgba FromHsv(double hue, double saturation, double value) {
    const double c = value * saturation;
    const double h = std::fmod(hue / 60.0, 6.0);
    const double x = c * (1.0 - std::fabs(std::fmod(h, 2.0) - 1.0));
    double r = 0, g = 0, b = 0;
    if (h < 1) { r = c; g = x; }
    else if (h < 2) { r = x; g = c; }
    else if (h < 3) { g = c; b = x; }
    else if (h < 4) { g = x; b = c; }
    else if (h < 5) { r = x; b = c; }
    else { r = c; b = x; }
    const double m = value - c;
    auto byte = [m](double v) { return static_cast<uint8_t>(std::lround((v + m) * 255.0)); };
    return Rgba{byte(r), byte(g), byte(b), 255};
}

Rgba Scaled(Rgba colour, double factor) {
    auto scale = [factor](uint8_t v) { return static_cast<uint8_t>(std::clamp(v * factor, 0.0, 255.0)); };
    return Rgba{scale(colour.r), scale(colour.g), scale(colour.b), 255};
}

// Light text on dark colours, dark text on light ones.
Rgba TextColour(Rgba background) {
    const int luma = (background.r * 299 + background.g * 587 + background.b * 114) / 1000;
    return luma < 140 ? Rgba{255, 255, 255, 255} : Rgba{16, 16, 16, 255};
}

constexpr int kSmallestLabel = 6;

}  // namespace

Rgba Placeholder_Colour(const std::string& name) {
    const uint32_t hash = NameHash(name);
    const double hue = hash % 360;
    // Saturation runs from 0.35 to 0.74 and value from 0.45 to 0.84, which keeps the colours away
    // from grey and black.
    const double saturation = 0.35 + ((hash >> 9) % 40) / 100.0;
    const double value = 0.45 + ((hash >> 17) % 40) / 100.0;
    return FromHsv(hue, saturation, value);
}

RgbaImage Placeholder_Frame(const std::string& name, int width, int height, int frame, TextStamp& text) {
    RgbaImage image(width, height);
    const Rgba colour = Placeholder_Colour(name);
    image.Fill(colour);
    image.Outline(Scaled(colour, 0.45));
    if (!text.Ready()) return image;
    const Rgba ink = TextColour(colour);
    const int labelSize = std::clamp(height / 4, kSmallestLabel, 10);
    if (height >= labelSize + 2 && width >= 8) text.Draw(image, name, 2, 1, labelSize, ink);
    const std::string number = std::to_string(frame);
    const int numberSize = std::clamp(height / 3, kSmallestLabel, 16);
    // Either two rows of label size fit, or the frame is wide enough for both texts to share a
    // row: 24 x 10 passes only by the second test.
    if (height >= 2 * labelSize + 2 || (height >= numberSize + 2 && width >= 24)) {
        const int numberWidth = text.Measure(number, numberSize);
        text.Draw(image, number, width - numberWidth - 2, height - numberSize - 3, numberSize, ink);
    }
    return image;
}

}  // namespace media
