/*
 * Looks up and runs the media tool's commands. Media_Run finds the first argument in a table,
 * checks the argument count there and calls the handler, which can then index its arguments
 * without checking the size again. A handler checks the numbers it takes, reads its source or
 * makes a placeholder, and writes the rendered result. Nothing is printed here: messages collect
 * in CommandOutput, and the returned status tells success from failure.
 */
#include "media/MediaCommands.h"

#include "media/MusicScore.h"
#include "media/OggWriter.h"
#include "media/ParamText.h"
#include "media/PlaceholderImage.h"
#include "media/PlaceholderTone.h"
#include "media/SoundEffect.h"
#include "media/SvgFrames.h"

#include <array>
#include <cmath>

namespace media {

namespace {

constexpr int kMaxEdge = 8192;
constexpr int kMaxFrames = 4096;
constexpr double kMaxToneSeconds = 900.0;

// Names become parts of file names: no separators, no leading dot.
bool ValidName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name[0] == '.') return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Takes plain decimal digits only: a sign, point or exponent is refused even when the value is
// whole, so "5" passes while "+5" and "5.0" fail. On failure out keeps its old value.
bool WholeNumber(const std::string& word, int low, int high, int* out) {
    double value = 0;
    if (!ParamText_Number(word, low, high, &value) || value != std::floor(value) ||
        word.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    *out = static_cast<int>(value);
    return true;
}

// Adds one prefixed line to the error text and returns 1, so a handler can report and leave in one
// statement.
int Fail(CommandOutput* output, const std::string& message) {
    output->error += "trv2-media: " + message + "\n";
    return 1;
}

// With the name door and 3 frames this writes door_0.png, door_1.png and door_2.png. A failure
// part way leaves the frames already written in place.
int ImageCommand(const std::vector<std::string>& args, CommandOutput* output) {
    const std::string& folder = args[1];
    const std::string& name = args[2];
    int width = 0, height = 0, frames = 0;
    if (!ValidName(name)) return Fail(output, "\"" + name + "\" is not a usable resource name (letters, digits, _ - .)");
    if (!WholeNumber(args[3], 1, kMaxEdge, &width) || !WholeNumber(args[4], 1, kMaxEdge, &height)) {
        return Fail(output, "width and height must be whole numbers from 1 to " + std::to_string(kMaxEdge));
    }
    if (!WholeNumber(args[5], 1, kMaxFrames, &frames)) {
        return Fail(output, "frames must be a whole number from 1 to " + std::to_string(kMaxFrames));
    }
    // Each frame is written as soon as it is made: a long strip never sits in memory whole.
    const bool drawn = args.size() == 7;
    std::string error;
    SvgDrawing drawing;
    TextStamp text;
    if (drawn && !drawing.Open(args[6], &error)) return Fail(output, error);
    // A missing label is only a notice: the frames are still made, and this alone does not change
    // the status.
    if (!drawn && !text.Ready()) output->error += "trv2-media: " + text.Problem() + "; the placeholder has no label\n";
    for (int frame = 0; frame < frames; ++frame) {
        RgbaImage image;
        if (drawn) {
            if (!drawing.RenderFrame(frame, frames, width, height, &image, &error)) return Fail(output, error);
        } else {
            image = Placeholder_Frame(name, width, height, frame, text);
        }
        const std::string path = folder + "/" + name + "_" + std::to_string(frame) + ".png";
        if (!RgbaImage_WritePng(image, path, &error)) return Fail(output, error);
    }
    // Six arguments mean that no drawing was given. The line is added only after every frame has
    // been written.
    if (args.size() == 6) output->out += "placeholder: " + name + "\n";
    return 0;
}

// An application icon: a square window onto a drawing, at one size.
int IconCommand(const std::vector<std::string>& args, CommandOutput* output) {
    int size = 0, x = 0, y = 0, side = 0;
    if (!WholeNumber(args[2], 16, 1024, &size)) return Fail(output, "the icon size must be a whole number from 16 to 1024");
    if (!WholeNumber(args[4], 0, kMaxEdge, &x) || !WholeNumber(args[5], 0, kMaxEdge, &y) ||
        !WholeNumber(args[6], 1, kMaxEdge, &side)) {
        return Fail(output, "the square's x, y and side must be whole numbers up to " + std::to_string(kMaxEdge));
    }
    std::string error;
    SvgDrawing drawing;
    RgbaImage image;
    // The chain stops at the first step that fails, so the PNG is not written unless the drawing
    // opened and rendered.
    if (!drawing.Open(args[3], &error) || !drawing.RenderSquare(x, y, side, size, &image, &error) ||
        !RgbaImage_WritePng(image, args[1], &error)) {
        return Fail(output, error);
    }
    return 0;
}

int SoundCommand(const std::vector<std::string>& args, CommandOutput* output) {
    std::vector<TextLine> lines;
    std::string error;
    SoundEffect effect;
    // The source is read and parsed before the output path is used, so a mistake in the text
    // leaves an earlier sound file as it was.
    if (!ParamText_ReadLines(args[2], &lines, &error) || !SoundEffect_Parse(lines, args[2], &effect, &error) ||
        !Ogg_WriteMono(args[1], SoundEffect_Render(effect), &error)) {
        return Fail(output, error);
    }
    return 0;
}

int MusicCommand(const std::vector<std::string>& args, CommandOutput* output) {
    std::vector<TextLine> lines;
    std::string error;
    MusicScore score;
    if (!ParamText_ReadLines(args[2], &lines, &error) || !MusicScore_Parse(lines, args[2], &score, &error) ||
        !Ogg_WriteMono(args[1], MusicScore_Render(score), &error)) {
        return Fail(output, error);
    }
    return 0;
}

int ToneCommand(const std::vector<std::string>& args, CommandOutput* output) {
    double seconds = 0;
    if (!ParamText_Number(args[2], 0.001, kMaxToneSeconds, &seconds)) {
        // The 900 is spelled out by hand and has to change together with kMaxToneSeconds.
        return Fail(output, "seconds must be a number from 0.001 to 900");
    }
    const std::string& name = args[3];
    // The name goes to the tone and the output line but not into a path, so it is not held to
    // ValidName.
    if (name.empty()) return Fail(output, "the tone needs a name");
    std::string error;
    if (!Ogg_WriteMono(args[1], PlaceholderTone_Render(name, seconds), &error)) return Fail(output, error);
    output->out += "placeholder: " + name + "\n";
    return 0;
}

struct Command {
    const char* name;
    size_t fewest, most;  // argument counts, the command's name included
    int (*run)(const std::vector<std::string>&, CommandOutput*);
};

// The lower count must cover every index a handler reads unconditionally: image reads args[5] and
// so needs 6, while its seventh argument, the drawing, is optional.
constexpr std::array<Command, 5> kCommands{{
    {"image", 6, 7, ImageCommand},
    {"icon", 7, 7, IconCommand},
    {"sound", 3, 3, SoundCommand},
    {"music", 3, 3, MusicCommand},
    {"tone", 4, 4, ToneCommand},
}};

}  // namespace

std::string Media_Usage() {
    return "usage: trv2-media image <out-dir> <name> <width> <height> <frames> [<source.svg>]\n"
           "       trv2-media icon <out.png> <size> <source.svg> <x> <y> <side>\n"
           "       trv2-media sound <out.ogg> <source.txt>\n"
           "       trv2-media music <out.ogg> <score.txt>\n"
           "       trv2-media tone <out.ogg> <seconds> <name>\n";
}

int Media_Run(const std::vector<std::string>& args, CommandOutput* output) {
    if (!args.empty()) {
        for (const Command& command : kCommands) {
            if (args[0] != command.name) continue;
            // Each name occurs once in the table, so a wrong count ends the search and leads to
            // the usage text.
            if (args.size() < command.fewest || args.size() > command.most) break;
            return command.run(args, output);
        }
    }
    output->error += Media_Usage();
    return 2;
}

}  // namespace media
