/*
 * Splits text into lines, measures them and keeps the font and alignments that drawing shares in
 * one static record. SplitTextLines turns hash breaks into line ends, decodes the text into one
 * buffer of 16-bit units and lets Splitter overwrite the line ends with 0 and note where each line
 * starts, so lines are pointers into that buffer. Width and height split the text again on each
 * call, using the measuring font; the shift functions turn the alignments into offsets.
 */
#include "resources/TextLayout.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/TextRoutines.h"
#include "core/Utf8.h"
#include "resources/DefaultFont.h"
#include "resources/Font.h"

namespace {

constexpr uint16_t kCR = 13;
constexpr uint16_t kLF = 10;
constexpr uint16_t kSpace = 32;

struct TextState {
    int32_t font = -1;
    int32_t hAlign = 0;
    int32_t vAlign = 0;
};

TextState& State() {
    static TextState state;
    return state;
}

int32_t AlignmentOf(int32_t value) { return value == 1 || value == 2 ? value : 0; }

int32_t AdvanceOf(const CFontFW* font, uint16_t c) { return font != nullptr ? font->GetAdvance(c) : 0; }

// The scan of one text: line ends are written as 0 into `u` and the starts kept.
class Splitter {
public:
    Splitter(std::vector<uint16_t>& units, std::vector<size_t>& starts, size_t count, const CFontFW* font)
        : u(units), starts(starts), n(count), font(font) {}

    // CR LF or LF CR counts as one end, two equal units as two: a, CR, LF, b gives starts 0 and 3,
    // while a, LF, LF, b has an empty line between. A final line end adds no further line.
    void Plain() {
        size_t s = 0;
        while (s < n) {
            size_t i = s;
            while (i < n && u[i] != kCR && u[i] != kLF) ++i;
            if (i < n) {
                const uint16_t end = u[i];
                u[i] = 0;
                const bool pair = i + 1 < n && ((end == kCR && u[i + 1] == kLF) || (end == kLF && u[i + 1] == kCR));
                if (pair) ++i;
            }
            starts.push_back(s);
            s = i + 1;
        }
    }

    void Wrapped(int32_t width) {
        size_t s = 0;
        while (s < n) {
            size_t i = s;
            while (i < n && u[i] == kSpace) ++i;
            int32_t w = 0;
            while (i < n && w < width && u[i] != kCR) w += AdvanceOf(font, u[i++]);
            // The scan stops once the width is reached, so only an overshoot gives the last
            // character back: with advances of 10, width 30 holds three characters and width 25
            // two.
            if (w > width) --i;
            size_t end = 0;
            size_t next = 0;
            if (i < n && u[i] == kCR) {
                end = i;
                next = i + 1;
            } else if (i == s) {
                return;  // the first character is wider than the line
            } else if (i >= n || u[i] == kSpace) {
                end = FirstOfSpaceRun(s, i);
                next = end + 1;
            } else if (size_t space = SpaceBefore(s, i); space != SIZE_MAX) {
                // The end goes to the first space of the run and the next line starts after its
                // last: for a, b, two spaces, c, d with advances of 1 and width 5, end is 2 and
                // next is 4.
                end = FirstOfSpaceRun(s, space);
                next = space + 1;
            } else {
                end = s;  // a word longer than the line stays whole
                while (end < n && u[end] != kSpace && u[end] != kCR) ++end;
                next = end + 1;
            }
            // An empty line is stepped over, not recorded, so two CRs in a row break only once
            // here, unlike in Plain.
            if (end == s) {
                ++s;
                continue;
            }
            if (end < n) u[end] = 0;
            starts.push_back(s);
            s = next;
        }
    }

private:
    // The first space of the run that ends just before `i` (or holds it).
    size_t FirstOfSpaceRun(size_t s, size_t i) const {
        while (i > s && u[i - 1] == kSpace) --i;
        return i;
    }
    // The last space in [s, i), or SIZE_MAX.
    size_t SpaceBefore(size_t s, size_t i) const {
        for (size_t j = i; j > s; --j) {
            if (u[j - 1] == kSpace) return j - 1;
        }
        return SIZE_MAX;
    }

    std::vector<uint16_t>& u;
    std::vector<size_t>& starts;
    size_t n;
    const CFontFW* font;
};

}  // namespace

void SplitTextLines(TextLines& lines, const char* text, int32_t wrapWidth, const CFontFW* font) {
    if (text == nullptr) return;
    if (wrapWidth < 0) wrapWidth = kTextNoWrap;
    lines.m_units.clear();
    lines.m_starts.clear();
    // The conversion rewrites its text in place, so it works on a copy.
    std::string copy(text);
    const int32_t count = String_ConvertHashNewlines(copy.data());
    if (count <= 0) return;
    const char* p = copy.c_str();
    for (int32_t i = 0; i < count; ++i) lines.m_units.push_back(static_cast<uint16_t>(Utf8_DecodeChar(p)));
    lines.m_units.push_back(0);
    Splitter splitter(lines.m_units, lines.m_starts, static_cast<size_t>(count), font);
    if (wrapWidth == kTextNoWrap) {
        splitter.Plain();
    } else {
        splitter.Wrapped(wrapWidth);
    }
}

const CFontFW* Text_MeasuringFont() {
    if (const CFontFW* font = Font_Get(State().font)) return font;
    return Font_CreateDefault();
}

// An invalid index is kept as -1, which makes Text_MeasuringFont fall back to the default font.
void Text_SetFont(int32_t index) { State().font = Font_IsValid(index) ? index : -1; }
int32_t Text_GetFont() { return State().font; }
void Text_SetHAlign(int32_t align) { State().hAlign = AlignmentOf(align); }
void Text_SetVAlign(int32_t align) { State().vAlign = AlignmentOf(align); }
int32_t Text_GetHAlign() { return State().hAlign; }
int32_t Text_GetVAlign() { return State().vAlign; }

int32_t Text_Width(const char* text, int32_t, int32_t wrapWidth) {
    const CFontFW* font = Text_MeasuringFont();
    TextLines lines;
    SplitTextLines(lines, text, wrapWidth, font);
    int32_t widest = 0;
    for (int32_t i = 0; i < lines.Count() && font != nullptr; ++i) {
        widest = std::max(widest, font->LineWidth(lines.Line(i)));
    }
    return widest;
}

int32_t Text_Height(const char* text, int32_t separation, int32_t wrapWidth) {
    const CFontFW* font = Text_MeasuringFont();
    TextLines lines;
    SplitTextLines(lines, text, wrapWidth, font);
    if (lines.Count() == 0) return 0;
    const int32_t lineHeight = font != nullptr ? font->GetLineHeight() : 0;
    if (separation < 0) separation = lineHeight;
    // Three lines of height 16 with separation 20 give 16 + 2 x 20 = 56.
    return lineHeight + (lines.Count() - 1) * separation;
}

// Counts a full separation for the last line too, unlike Text_Height.
int32_t Text_BlockShift(int32_t lineCount, int32_t separation) {
    switch (State().vAlign) {
        case 1: return (lineCount * separation) / 2;
        case 2: return lineCount * separation;
        default: return 0;
    }
}

// Negative because it is added to x, while the block shift is subtracted from y.
int32_t Text_LineShift(int32_t lineWidth) {
    switch (State().hAlign) {
        case 1: return -(lineWidth / 2);
        case 2: return -lineWidth;
        default: return 0;
    }
}

void Text_Reset() {
    State() = TextState{};
    Font_DeleteDefault();
}
