// Art drawn as SVG, rendered with librsvg: the drawing is laid over a strip
// `frames` frames wide and cut into frames of width x height.
#pragma once

#include "media/RgbaImage.h"

#include <string>

typedef struct _RsvgHandle RsvgHandle;

namespace media {

class SvgDrawing {
public:
    SvgDrawing() = default;
    ~SvgDrawing();
    SvgDrawing(const SvgDrawing&) = delete;
    SvgDrawing& operator=(const SvgDrawing&) = delete;

    // False (with `error`) when the file is not a readable SVG.
    bool Open(const std::string& svgFile, std::string* error);

    // Frame `frame` of `frames`: the strip's region x = frame*width ..
    // (frame+1)*width. False (with `error`) when it cannot be rendered.
    bool RenderFrame(int frame, int frames, int width, int height, RgbaImage* out, std::string* error);

    // The drawing's square window at (x, y), `side` of its own units wide,
    // rendered at size x size. False (with `error`) when the window leaves the
    // drawing or it cannot be rendered.
    bool RenderSquare(double x, double y, double side, int size, RgbaImage* out, std::string* error);

private:
    bool Render(int width, int height, double left, double top, double viewportWidth, double viewportHeight, RgbaImage* out,
                std::string* error);

    RsvgHandle* handle_ = nullptr;
    std::string file_;
};

}  // namespace media
