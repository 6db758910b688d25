/*
 * Computes the screen corners and texture coordinates of the quad that draws one glyph. Corners
 * run top left, top right, bottom right, bottom left, as seen before rotation.
 */
#include "resources/internal/GlyphQuad.h"

#include "core/ContainerFormat.h"

namespace {

void SetCorner(GlyphQuad& q, int corner, float x, float y) {
    q.x[corner] = x;
    q.y[corner] = y;
}

}  // namespace

GlyphQuad Font_GlyphQuad(const CFontFW& font, const FontGlyph& glyph, const GlyphPlacement& at, float texelWidth,
                         float texelHeight) {
    GlyphQuad q{};
    const float w = glyph.width * at.xs;
    const float h = glyph.height * at.ys;
    const float m = font.texelMargin;
    if (!at.rotated) {
        SetCorner(q, 0, at.left - m, at.top - m);
        SetCorner(q, 1, at.left + w + m, at.top - m);
        SetCorner(q, 2, at.left + w + m, at.top + h + m);
        SetCorner(q, 3, at.left - m, at.top + h + m);
    } else {
        // The margin widens the quad on the screen axes at every corner, as the
        // texture coordinates are widened on all four sides.
        const float trX = at.left + at.c * w, trY = at.top - at.s * w;
        // The width runs along (c, -s) and the height along (s, c). With c 1 and s 0 this matches
        // the branch above; with c 0 and s 1 a width of 10 puts the top right corner 10 above the
        // top left.
        const float blX = at.left + at.s * h, blY = at.top + at.c * h;
        SetCorner(q, 0, at.left - m, at.top - m);
        SetCorner(q, 1, trX + m, trY - m);
        SetCorner(q, 2, trX + at.s * h + m, trY + at.c * h + m);
        SetCorner(q, 3, blX - m, blY + m);
    }
    if (font.pageEntry != nullptr) {
        const float x = static_cast<float>(font.pageEntry->sourceX) + glyph.x;
        const float y = static_cast<float>(font.pageEntry->sourceY) + glyph.y;
        // With a source at 100, glyph x 4, width 8 and margin 0.5, the texels run from 103.5 to
        // 112.5 before scaling.
        q.uL = (x - m) * texelWidth;
        q.uR = (x + glyph.width + m) * texelWidth;
        q.vT = (y - m) * texelHeight;
        q.vB = (y + glyph.height + m) * texelHeight;
    } else {
        q.uL = glyph.x * texelWidth;
        q.uR = (glyph.x + glyph.width) * texelWidth;
        q.vT = glyph.y * texelHeight;
        q.vB = (glyph.y + glyph.height) * texelHeight;
    }
    return q;
}
