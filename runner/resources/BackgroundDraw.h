// Drawing a background: through its texture-page entry when it has one, else
// through its texture id. Angles are degrees.
#pragma once

#include <cstdint>

// Offers one draw call for each way of placing a background, from plain to tiled and
// four-coloured. The calls share no state, so they can come in any order, and each returns false
// when given no background.
class CBackdrop;

bool Backdrop_Draw(CBackdrop* background, float x, float y);
bool Backdrop_DrawExt(CBackdrop* background, float x, float y, float xscale, float yscale, float angle, uint32_t colour,
                      float alpha);
// Width and height are the size wanted on screen, not scales; zero or negative sizes draw nothing
// and return false.
bool Backdrop_DrawStretched(CBackdrop* background, float x, float y, float width, float height, uint32_t colour,
                            float alpha);
bool Backdrop_DrawPart(CBackdrop* background, float left, float top, float width, float height, float x, float y,
                       float xscale, float yscale, uint32_t colour, float alpha);
// The port rectangle is used only for backgrounds without a page entry.
bool Backdrop_DrawTiled(CBackdrop* background, float x, float y, float xscale, float yscale, bool hTiled, bool vTiled,
                        float portLeft, float portTop, float portWidth, float portHeight, uint32_t colour,
                        float alpha);
bool Backdrop_DrawGeneral(CBackdrop* background, float left, float top, float width, float height, float x, float y,
                          float xscale, float yscale, float angle, const uint32_t colours[4], float alpha);
