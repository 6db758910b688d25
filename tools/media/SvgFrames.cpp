/*
 * Renders regions of an SVG drawing into straight-alpha images. Open must succeed first;
 * RenderFrame and RenderSquare then each work out where the whole drawing would lie, in output
 * pixels, for the wanted part to fall on the surface. Both pass that viewport to Render, which
 * lets Cairo cut off the rest and converts the result with FromCairo.
 */
#include "media/SvgFrames.h"

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <memory>

namespace media {

namespace {

struct SurfaceRelease {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextRelease {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

// Takes over the error: the text is copied before the GError is freed, so the pointer must not be
// used afterwards.
std::string TakeMessage(GError* gerror) {
    std::string message = gerror != nullptr && gerror->message != nullptr ? gerror->message : "unknown error";
    if (gerror != nullptr) g_error_free(gerror);
    return message;
}

// Cairo's pixels are premultiplied B, G, R, A words; ours are straight R, G, B, A.
RgbaImage FromCairo(cairo_surface_t* surface, int width, int height) {
    // Cairo may still hold drawing back; the pixels can be read directly only after a flush.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // The stride is in bytes and may be larger than width * 4, so rows are found through it.
    const int stride = cairo_image_surface_get_stride(surface);
    RgbaImage image(width, height);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
        for (int x = 0; x < width; ++x) {
            // Read as a whole word, alpha is in the top byte whatever the machine's byte order, so
            // the shifts below hold everywhere.
            const uint32_t word = row[x];
            const uint32_t a = word >> 24;
            auto channel = [a](uint32_t premultiplied) {
                // Undoes the premultiplication, with a / 2 added to round to nearest: 64 at alpha
                // 128 gives (16320 + 64) / 128 = 128. Alpha 0 has no colour to recover and would
                // divide by zero.
                return static_cast<uint8_t>(a == 0 ? 0 : (premultiplied * 255 + a / 2) / a);
            };
            image.Set(x, y, Rgba{channel((word >> 16) & 0xff), channel((word >> 8) & 0xff), channel(word & 0xff),
                                 static_cast<uint8_t>(a)});
        }
    }
    return image;
}

}  // namespace

SvgDrawing::~SvgDrawing() {
    if (handle_ != nullptr) g_object_unref(handle_);
}

// The new file is loaded before the old handle is released, so a failed Open leaves the previous
// drawing usable.
bool SvgDrawing::Open(const std::string& svgFile, std::string* error) {
    GError* gerror = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(svgFile.c_str(), &gerror);
    if (handle == nullptr) {
        *error = "cannot read the SVG \"" + svgFile + "\": " + TakeMessage(gerror);
        return false;
    }
    if (handle_ != nullptr) g_object_unref(handle_);
    handle_ = handle;
    file_ = svgFile;
    return true;
}

// Frames count from 0, and the index isn't checked against `frames`. For frame 2 of 4 at width 32,
// the viewport is 128 wide with its left edge at -64, so strip columns 64 to 95 land on the
// surface.
bool SvgDrawing::RenderFrame(int frame, int frames, int width, int height, RgbaImage* out, std::string* error) {
    if (handle_ == nullptr) {
        *error = "no SVG is open";
        return false;
    }
    // The whole drawing fills the strip; this frame's window onto it starts at -frame*width.
    return Render(width, height, -static_cast<double>(frame) * width, 0.0, static_cast<double>(width) * frames,
                  static_cast<double>(height), out, error);
}

bool SvgDrawing::RenderSquare(double x, double y, double side, int size, RgbaImage* out, std::string* error) {
    if (handle_ == nullptr) {
        *error = "no SVG is open";
        return false;
    }
    double drawingWidth = 0, drawingHeight = 0;
    // The square is given in the drawing's own units, so without an intrinsic size there is
    // nothing to check or scale it against.
    if (!rsvg_handle_get_intrinsic_size_in_pixels(handle_, &drawingWidth, &drawingHeight)) {
        *error = "the SVG \"" + file_ + "\" has no size of its own";
        return false;
    }
    if (side <= 0 || x < 0 || y < 0 || x + side > drawingWidth || y + side > drawingHeight) {
        *error = "the square leaves the " + std::to_string(static_cast<int>(drawingWidth)) + " x " +
                 std::to_string(static_cast<int>(drawingHeight)) + " drawing";
        return false;
    }
    // Output pixels per drawing unit. A side of 10 at size 40 gives 4, so a square at x = 5 moves
    // the viewport's left edge to -20.
    const double scale = size / side;
    return Render(size, size, -x * scale, -y * scale, drawingWidth * scale, drawingHeight * scale, out, error);
}

bool SvgDrawing::Render(int width, int height, double left, double top, double viewportWidth, double viewportHeight,
                        RgbaImage* out, std::string* error) {
    std::unique_ptr<cairo_surface_t, SurfaceRelease> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    // Cairo returns a surface object even on failure and reports the problem, such as a negative
    // size, through its status.
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        *error = "cannot make a " + std::to_string(width) + " x " + std::to_string(height) + " image";
        return false;
    }
    std::unique_ptr<cairo_t, ContextRelease> context(cairo_create(surface.get()));
    const RsvgRectangle viewport{left, top, viewportWidth, viewportHeight};
    GError* gerror = nullptr;
    // `out` is assigned only after this succeeds. Parts the drawing doesn't cover stay
    // transparent, as a new image surface starts cleared.
    if (!rsvg_handle_render_document(handle_, context.get(), &viewport, &gerror)) {
        *error = "cannot render the SVG \"" + file_ + "\": " + TakeMessage(gerror);
        return false;
    }
    *out = FromCairo(surface.get(), width, height);
    return true;
}

}  // namespace media
