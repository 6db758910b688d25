// Fonts added at run time from font files (any face FreeType opens): every
// mapped character gets a glyph record, and glyphs are rasterised on demand
// into a glyph-cache texture whose cells are reused oldest first.
#pragma once

#include <cstdint>

// A new font named "__newfont<index>"; a file that is missing or cannot be
// opened gives a font without glyphs (its message on the console).
int32_t Font_Add(const char* fileName, int32_t size, bool bold, bool italic, int32_t first, int32_t last);
// False when the index is out of range; the slot's name stays.
bool Font_Replace(int32_t index, const char* fileName, int32_t size, bool bold, bool italic, int32_t first,
                  int32_t last);
// Overrides the cache page's edge (0: from the face's metrics), so tests can
// make a cache of a few cells.
void FileFont_SetPageEdgeForTests(int32_t edge);
