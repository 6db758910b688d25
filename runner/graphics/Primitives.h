// Untextured shapes and free primitives in the draw colour and alpha, written
// straight into the vertex batch. Colours given here are game colours (red in
// the low byte) at the draw alpha; every circular shape is built from one
// cosine and sine table of the circle precision.
#pragma once

#include <cstdint>

struct CTextureRegion;

void Draw_Init();
void Draw_SetColour(uint32_t colour);
// Clamped to 0..1, stored as a byte (truncated); the draw colour's alpha follows.
void Draw_SetAlpha(float alpha);
uint32_t Draw_GetColour();  // game form, the alpha byte in bits 24..31
float Draw_GetAlpha();
// 4..64 segments, rounded down to a multiple of 4.
void Draw_SetCirclePrecision(int32_t segments);
int32_t Draw_GetCirclePrecision();
// Clears target, depth and stencil with a device colour (alpha on top).
void Draw_Clear(uint32_t deviceColour);

void Draw_ClearAlpha(uint32_t colour, float alpha);
void Draw_Point(float x, float y);
void Draw_PointColour(float x, float y, uint32_t colour);
void Draw_LineWidthColour(float x1, float y1, float x2, float y2, float width, uint32_t colour1, uint32_t colour2);
void Draw_RoundRectColour(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight,
                          uint32_t centre, uint32_t edge, bool outline);
// The shared rim of both rounded rectangles: colours already in device form.
void Draw_RoundRectCore(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight, uint32_t centre,
                        uint32_t edge, bool outline);
void Draw_TriangleColour(float x1, float y1, float x2, float y2, float x3, float y3, uint32_t colour1,
                         uint32_t colour2, uint32_t colour3, bool outline);
void Draw_EllipseColour(float x1, float y1, float x2, float y2, uint32_t centre, uint32_t edge, bool outline);
void Draw_Button(float x1, float y1, float x2, float y2, bool up);
void Draw_VertexTextureColour(float x, float y, float u, float v, uint32_t colour, float alpha);
// A free primitive over a texture-page entry: its 0..1 coordinates map onto the entry.
bool Draw_PrimitiveBeginEntry(int32_t kind, const CTextureRegion* entry);
void Draw_Line(float x1, float y1, float x2, float y2);
void Draw_LineColour(float x1, float y1, float x2, float y2, uint32_t colour1, uint32_t colour2);
void Draw_LineWidth(float x1, float y1, float x2, float y2, float width);
void Draw_Rectangle(float x1, float y1, float x2, float y2, bool outline);
void Draw_RectangleColour(float x1, float y1, float x2, float y2, uint32_t c1, uint32_t c2, uint32_t c3, uint32_t c4,
                          bool outline);
void Draw_RoundRect(float x1, float y1, float x2, float y2, float cornerWidth, float cornerHeight, bool outline);
void Draw_Triangle(float x1, float y1, float x2, float y2, float x3, float y3, bool outline);
void Draw_Circle(float x, float y, float radius, bool outline);
void Draw_CircleColour(float x, float y, float radius, uint32_t centre, uint32_t edge, bool outline);
void Draw_Ellipse(float x1, float y1, float x2, float y2, bool outline);
void Draw_Arrow(float x1, float y1, float x2, float y2, float size);
void Draw_Healthbar(float x1, float y1, float x2, float y2, float amount, uint32_t back, uint32_t minColour,
                    uint32_t midColour, uint32_t maxColour, int32_t direction, bool showBack, bool showBorder);

// Free primitives: up to 1001 vertices between begin and end. The texture is
// -1 (none) or a texture id of the table; false for anything else.
bool Draw_PrimitiveBegin(int32_t kind, int32_t texture);
void Draw_Vertex(float x, float y);
void Draw_VertexColour(float x, float y, uint32_t colour, float alpha);
void Draw_VertexTexture(float x, float y, float u, float v);
void Draw_PrimitiveEnd();
