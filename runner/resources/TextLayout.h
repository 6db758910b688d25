// Text layout: splitting a text into lines (hash line breaks, CR/LF pairs,
// word wrapping by a font's advances), measuring, and the text state that
// drawing shares (current font, alignments).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CFontFW;

// The wrap width that means "do not wrap".
inline constexpr int32_t kTextNoWrap = 10000000;

class TextLines {
public:
    int32_t Count() const { return static_cast<int32_t>(m_starts.size()); }
    // The line's UTF-16 units, ending in 0.
    const uint16_t* Line(int32_t index) const { return m_units.data() + m_starts[static_cast<size_t>(index)]; }

private:
    friend void SplitTextLines(TextLines& lines, const char* text, int32_t wrapWidth, const CFontFW* font);
    std::vector<uint16_t> m_units;
    std::vector<size_t> m_starts;
};

// Splits `text` (UTF-8; '#' breaks a line, "\#" is a '#') into `lines`. A null
// text leaves `lines` as they are; a negative wrap width does not wrap. Wrapping
// measures with `font` (a null font measures every character 0).
void SplitTextLines(TextLines& lines, const char* text, int32_t wrapWidth, const CFontFW* font);

// The measuring font: the current font when valid, else the default font (null
// while there is none).
const CFontFW* Text_MeasuringFont();
void Text_SetFont(int32_t index);
int32_t Text_GetFont();
void Text_SetHAlign(int32_t align);
void Text_SetVAlign(int32_t align);
int32_t Text_GetHAlign();
int32_t Text_GetVAlign();
// Widest line; 0 for no lines.
int32_t Text_Width(const char* text, int32_t separation, int32_t wrapWidth);
// Line height + (lines - 1) x separation (the line height for a negative
// separation); 0 for no lines.
int32_t Text_Height(const char* text, int32_t separation, int32_t wrapWidth);
// How far a block of `lineCount` lines moves up for the vertical alignment.
int32_t Text_BlockShift(int32_t lineCount, int32_t separation);
// A line's x offset for the horizontal alignment.
int32_t Text_LineShift(int32_t lineWidth);
void Text_Reset();
