// The highscore_* built-ins and draw_highscore: the runner's table of ten
// scores, and the settings of the high-score window, which this platform
// does not show.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Registered in the interaction family's order, between load_info and
// show_message_ext.
void RegisterHighScoreFunctions();

// Draws the ten entries in the box (x1, y1)-(x2, y2): each name at the left of
// its row and its value against the right edge, in the current font and colour.
void HighScore_Draw(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// What highscore_show_ext and the highscore_set_* built-ins stored.
struct HighScoreWindowSettings {
    double background = 0.0;
    bool border = false;
    double newColour = 0.0;
    double otherColour = 0.0;
    double textColour = 0.0;
    std::optional<std::string> caption, nobody, escape;
    std::optional<std::string> fontName;
    double fontSize = 0.0;
};
const HighScoreWindowSettings& HighScore_WindowSettings();
void HighScore_ResetWindowSettings();
