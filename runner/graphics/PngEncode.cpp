/*
 * Encodes R, G, B, A pixels as a PNG in memory and, for the file writers, puts the finished bytes
 * in place in one go. Encode owns the libpng structures and the row table, and RunStages does the
 * work that a libpng error can interrupt. The stage reached is the error result, which
 * write_png_file turns into a console line while the other entry points only report false. No file
 * is written until encoding has fully succeeded.
 */
#include "graphics/PngEncode.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <string>

#include "core/Console.h"
#include "core/FileReplacement.h"
#include "core/Folders.h"
#include "core/GameFiles.h"

namespace {

// The encoding stages, each under its own error return; the text a failed
// stage prints.
enum class Stage : uint8_t { None, WriteStruct, InfoStruct, InitIo, Header, Bytes, End };

const char* StageMessage(Stage stage) {
    switch (stage) {
        case Stage::WriteStruct: return "[write_png_file] png_create_write_struct failed\n";
        case Stage::InfoStruct: return "[write_png_file] png_create_info_struct failed\n";
        case Stage::InitIo: return "[write_png_file] Error during init_io\n";
        case Stage::Header: return "[write_png_file] Error during writing header\n";
        case Stage::Bytes: return "[write_png_file] Error during writing bytes";
        case Stage::End: return "[write_png_file] Error during end of write";
        case Stage::None: break;
    }
    return "";
}

// The pointer given to png_set_write_fn comes back here, so the output grows in the caller's
// vector as libpng produces bytes.
void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void FlushNothing(png_structp) {}
// libpng's own text is dropped; the jump lands in RunStages, where the current stage says what
// failed.
[[noreturn]] void QuietError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void WarnNothing(png_structp, png_const_charp) {}

// Runs the stages after the structures exist; libpng errors jump back to the
// stage's own return. No object with a destructor lives in this frame.
Stage RunStages(png_structp png, png_infop info, const uint8_t* pixels, int32_t width, int32_t height,
                png_bytep* rows, std::vector<uint8_t>* out) {
    // A local changed between setjmp and the jump back has no dependable value unless it is
    // volatile. Each stage is set before the calls it covers, so the return names the one that
    // failed.
    volatile Stage stage = Stage::InitIo;
    if (setjmp(png_jmpbuf(png)) != 0) return stage;
    png_set_write_fn(png, out, &AppendToVector, &FlushNothing);
    stage = Stage::Header;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    stage = Stage::Bytes;
    for (int32_t y = 0; y < height; ++y) {
        // The cast is there because libpng takes non-const row pointers; the pixels are only read,
        // and no transform changes their order.
        rows[y] = const_cast<png_bytep>(pixels + static_cast<size_t>(y) * static_cast<size_t>(width) * 4);
    }
    png_write_image(png, rows);
    stage = Stage::End;
    png_write_end(png, nullptr);
    return Stage::None;
}

Stage Encode(const uint8_t* pixels, int32_t width, int32_t height, std::vector<uint8_t>* out) {
    out->clear();
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, &QuietError, &WarnNothing);
    if (png == nullptr) return Stage::WriteStruct;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return Stage::InfoStruct;
    }
    // A negative height would become a huge unsigned size, so it counts as 0, and the extra entry
    // keeps the table non-empty. write_png_file does not check sizes itself, so a zero height gets
    // this far and libpng refuses it in the header stage.
    std::vector<png_bytep> rows(static_cast<size_t>(height > 0 ? height : 0) + 1);
    const Stage failed = RunStages(png, info, pixels, width, height, rows.data(), out);
    png_destroy_write_struct(&png, &info);
    // Bytes written before the failure are dropped, so callers never see a partial PNG.
    if (failed != Stage::None) out->clear();
    return failed;
}

}  // namespace

bool Png_Encode(const uint8_t* pixels, int32_t width, int32_t height, std::vector<uint8_t>* out) {
    out->clear();
    if (pixels == nullptr || width <= 0 || height <= 0) return false;
    return Encode(pixels, width, height, out) == Stage::None;
}

bool Png_WriteFile(const char* path, const uint8_t* pixels, int32_t width, int32_t height) {
    std::vector<uint8_t> bytes;
    // FileReplacement_WriteWhole returns the reason for a failure, so an empty string means
    // success.
    return path != nullptr && Png_Encode(pixels, width, height, &bytes) &&
           FileReplacement_WriteWhole(path, bytes.data(), bytes.size()).empty();
}

bool write_png_file(const char* name, const uint8_t* pixels, int32_t width, int32_t height) {
    char path[kResolvedPathCapacity];
    if (name == nullptr || !ResolveSavePath(path, sizeof path, name)) return false;
    // Folders are made before the pixels are checked, so a call with null pixels can still leave
    // new folders behind.
    CreateDirectoryForFile(path);
    if (pixels == nullptr) return false;
    std::vector<uint8_t> bytes;
    const Stage failed = Encode(pixels, width, height, &bytes);
    if (failed != Stage::None) {
        g_NormalConsole->Output("%s", StageMessage(failed));
        return false;
    }
    const std::string failure = FileReplacement_WriteWhole(path, bytes.data(), bytes.size());
    if (!failure.empty()) g_NormalConsole->Output("ERROR!!! :: Failed to write file: %s\n", failure.c_str());
    return failure.empty();
}
