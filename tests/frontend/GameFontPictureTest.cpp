// The game's three fonts from the embedded container, drawn on llvmpipe by the
// text built-ins the game calls: plain (draw_text), scaled and turned
// (draw_text_transformed) and shaded from four colours (draw_text_colour),
// each with a line break, against one golden image per font. The game runs
// for real for two frames; the font sheet is then drawn in a scene of its own.
// The fonts hold the characters 32 to 127 only, so the game's Spanish texts
// are written without accents, and so are the sheets' texts.
// TRV2_WRITE_GOLDEN=1 writes the golden images instead.
#include "GameDescriptor.h"
#include "GameResourceIds.h"
#include "core/MemoryManager.h"
#include "graphics/Display.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/PixelReadback.h"
#include "graphics/PngDecode.h"
#include "graphics/PngEncode.h"
#include "graphics/Transforms.h"
#include "game/GameRunFixture.h"
#include "support/BuiltinCallByName.h"
#include "app/FrameLoop.h"
#include "app/ProcessEntry.h"
#include "world/TestControls.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSheetWidth = 640;
constexpr int32_t kSheetHeight = 400;
constexpr int32_t kPictureFrame = 2;
constexpr uint32_t kBackground = 0xFF302418u;  // a dark brown, in the device order A, R, G, B
constexpr int kChannelTolerance = 24;

// One font's sheet: the font, its golden image and texts of the kind the game draws with it.
struct FontSheet {
    int32_t font;
    const char* golden;
    const char* plain;        // draw_text, '#' breaks the line
    const char* transformed;  // draw_text_transformed
    const char* coloured;     // draw_text_colour, LF breaks the line
};

const FontSheet kSheets[] = {
    {fwl::font::puntos_FNT, "font_puntos.png", "0123456789#PUNTOS 004250", "x3 VIDAS#SCORE 99", "HI 1000000\nP1 P2 <-->"},
    {fwl::font::titulo_FNT, "font_titulo.png", "PUNTUACIONES#Pulsa una tecla", "OPCIONES#Creditos",
     "Game Over\nAa Gg Qq Yy"},
    {fwl::font::menu_FNT, "font_menu.png", "Inicio 1 Jugador#Opciones", "Salir#Exit", "Puntuaciones\n(12,5%) ?!"},
};

// Test names and messages show the sheet by its golden image.
void PrintTo(const FontSheet& sheet, std::ostream* out) { *out << sheet.golden; }

const FontSheet* s_sheet = nullptr;
int32_t s_frame = 0;
std::vector<uint8_t> s_picture;  // R, G, B, A rows, top first

void Call(const char* name, std::initializer_list<CallArg> arguments) {
    CTaggedValue result = TaggedValue_Undefined();
    CallBuiltinByName(name, arguments, result);
    TaggedValue_Release(&result);
}

double LineHeight() {
    CTaggedValue result = TaggedValue_Undefined();
    CallBuiltinByName("string_height", {"M"}, result);
    const double height = result.Kind() == KIND_REAL ? result.real : 0;
    TaggedValue_Release(&result);
    return height;
}

// The sheet: plain white text at the top, the same font at 0.75 x 1.25 turned
// by 8 degrees below it, and a text shaded red, yellow, green and blue at the bottom.
// The quality screen's lines are drawn at 0.8 into a view of 1080 x 720 shown
// in a low-quality surface of 960 x 540: the menu font at 0.71 x 0.6.
constexpr int kProbeLetters = 4;
constexpr double kProbeScaleX = 0.8 * 960 / 1080, kProbeScaleY = 0.8 * 540 / 720;
bool s_strokeProbe = false;

void DrawSheet() {
    const FontSheet& sheet = *s_sheet;
    Graphics_SetViewport(0, 0, kSheetWidth, kSheetHeight);
    View_SetProjection(0, 0, kSheetWidth, kSheetHeight, 0);
    if (s_strokeProbe) {
        ClearScreen(kBackground, 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
        Call("draw_set_font", {sheet.font});
        Call("draw_set_halign", {0});
        Call("draw_set_valign", {0});
        Call("draw_set_alpha", {1});
        Call("draw_set_colour", {0xFFFFFF});
        Call("draw_text_transformed", {16, 16, std::string(kProbeLetters, 'H').c_str(), kProbeScaleX, kProbeScaleY, 0});
        GraphicsFlush();
        return;
    }
    ClearScreen(kBackground, 1.0f, 0, kClearTarget | kClearDepth | kClearStencil);
    Call("draw_set_font", {sheet.font});
    Call("draw_set_halign", {0});
    Call("draw_set_valign", {0});
    Call("draw_set_alpha", {1});
    Call("draw_set_colour", {0xFFFFFF});
    const double line = LineHeight();
    Call("draw_text", {16, 8, sheet.plain});
    const double turnedTop = 8 + 2 * line + 40;  // the turned lines rise to the right
    Call("draw_text_transformed", {24, turnedTop, sheet.transformed, 0.75, 1.25, 8});
    const double colouredTop = turnedTop + 2.5 * line + 16;
    Call("draw_text_colour", {16, colouredTop, sheet.coloured, 0x0000FF, 0x00FFFF, 0x00FF00, 0xFF0000, 1});
    GraphicsFlush();
}

void KeepPicture() {
    int32_t width = kSheetWidth, height = kSheetHeight;
    uint8_t* block = Screen_ReadPixels(kSheetWidth, kSheetHeight, 0, 0, &width, &height);
    if (block == nullptr || width != kSheetWidth || height != kSheetHeight) {
        if (block != nullptr) MemoryManager_FreeBlock(block);
        return;
    }
    s_picture.assign(block, block + static_cast<size_t>(width) * height * 4);
    MemoryManager_FreeBlock(block);
    for (size_t i = 0; i + 3 < s_picture.size(); i += 4) std::swap(s_picture[i], s_picture[i + 2]);
}

// The game's frames run as they are; after the picture frame a scene of the
// sheet's own is drawn on the same device and read back.
int32_t RunFrameThenTheSheet() {
    const int32_t speed = RunFrame();
    if (++s_frame != kPictureFrame || !Start_Frame()) return speed;
    DrawSheet();
    KeepPicture();
    End_Frame(false);
    return speed;
}

std::string GoldenPath(const FontSheet& sheet) { return std::string(TRV2_GOLDEN_DIR) + "/" + sheet.golden; }

bool WritingGolden() {
    const char* write = std::getenv("TRV2_WRITE_GOLDEN");
    return write != nullptr && std::string(write) == "1";
}

class GameFontPicture : public RunnerRunTest, public ::testing::WithParamInterface<FontSheet> {
protected:
    void SetUp() override {
        RunnerRunTest::SetUp();
        Runner_SetFrameRoutine(&RunFrameThenTheSheet);
        s_sheet = &GetParam();
        s_frame = 0;
        s_picture.clear();
        TestControls_Set(SteadyControls(kPictureFrame + 1));
    }
    void TearDown() override {
        Runner_SetFrameRoutine(&RunFrame);
        TestControls_Forget();
        s_sheet = nullptr;
        RunnerRunTest::TearDown();
    }

    int RunTheGame() {
        const TempFolder home;
        const HomeIn homeEnvironment(home.Path());
        return Run({}, &FillCompiledGameInfo);
    }
};

TEST_P(GameFontPicture, MatchesItsGoldenImage) {
    const FontSheet& sheet = GetParam();
    EXPECT_EQ(RunTheGame(), 0) << errors.Text();
    ASSERT_EQ(s_picture.size(), static_cast<size_t>(kSheetWidth) * kSheetHeight * 4)
        << "the sheet was read back; frames drawn: " << s_frame << "; " << errors.Text();
    const std::string path = GoldenPath(sheet);
    if (WritingGolden()) {
        ASSERT_TRUE(Png_WriteFile(path.c_str(), s_picture.data(), kSheetWidth, kSheetHeight));
        return;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    DecodedImage golden;
    ASSERT_TRUE(Png_Decode(file.data(), static_cast<uint32_t>(file.size()), &golden)) << path;
    ASSERT_EQ(golden.width, kSheetWidth);
    ASSERT_EQ(golden.height, kSheetHeight);
    // Ink: the golden pixels that differ from its top left one, the
    // background. Most of the sheet is background, so the share of differing
    // pixels is taken of the ink: a glyph missing or out of place is well over the limit.
    const uint8_t* background = golden.pixels.data();
    int64_t ink = 0, off = 0;
    for (size_t i = 0; i + 3 < s_picture.size(); i += 4) {
        // The decoded golden image is B, G, R, A.
        const uint8_t expected[3] = {golden.pixels[i + 2], golden.pixels[i + 1], golden.pixels[i]};
        int worst = 0;
        bool isInk = false;
        for (size_t c = 0; c < 3; ++c) {
            worst = std::max(worst, std::abs(int(s_picture[i + c]) - int(expected[c])));
            isInk = isInk || golden.pixels[i + c] != background[c];
        }
        ink += isInk ? 1 : 0;
        off += worst > kChannelTolerance ? 1 : 0;
    }
    ASSERT_GT(ink, 2000) << "the golden image holds text";
    EXPECT_LE(off, ink / 200) << off << " pixels of " << ink << " inked ones differ from " << path;
    if (off > ink / 200) {
        const std::string actual = (std::filesystem::temp_directory_path() / ("actual-" + std::string(sheet.golden))).string();
        Png_WriteFile(actual.c_str(), s_picture.data(), kSheetWidth, kSheetHeight);
        ADD_FAILURE() << "the picture drawn is " << actual;
    }
}

// Text drawn scaled down keeps its strokes: the container asks for filtered
// textures (its interpolation option), so the crossbar of every H survives
// the quality screen's scale; sampled point by point it falls between rows.
class ScaledGameText : public GameFontPicture {};

TEST_P(ScaledGameText, KeepsTheCrossbarOfEveryH) {
    s_strokeProbe = true;
    const int status = RunTheGame();
    s_strokeProbe = false;
    EXPECT_EQ(status, 0) << errors.Text();
    ASSERT_EQ(s_picture.size(), static_cast<size_t>(kSheetWidth) * kSheetHeight * 4);
    auto ink = [&](int x, int y) {
        const uint8_t* p = &s_picture[(static_cast<size_t>(y) * kSheetWidth + x) * 4];
        int worst = 0;  // against the corner pixel, which is background
        for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int(p[c]) - int(s_picture[c])));
        return worst > 60;
    };
    int left = kSheetWidth, right = -1, top = kSheetHeight, bottom = -1;
    for (int y = 0; y < kSheetHeight; ++y) {
        for (int x = 0; x < kSheetWidth; ++x) {
            if (!ink(x, y)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    ASSERT_GT(right, left) << "the letters were drawn";
    const int cell = (right - left + 1) / kProbeLetters;
    for (int letter = 0; letter < kProbeLetters; ++letter) {
        // The middle column of the letter, between its stems, over the letter's middle rows.
        const int x = left + letter * cell + cell / 2;
        bool crossbar = false;
        for (int y = top + (bottom - top) / 4; y <= bottom - (bottom - top) / 4 && !crossbar; ++y) crossbar = ink(x, y);
        EXPECT_TRUE(crossbar) << "H number " << letter + 1 << " lost its crossbar (column " << x << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(TheMenuFont, ScaledGameText, ::testing::Values(kSheets[2]),
                         [](const ::testing::TestParamInfo<FontSheet>&) { return std::string("menu"); });

INSTANTIATE_TEST_SUITE_P(TheGamesFonts, GameFontPicture, ::testing::ValuesIn(kSheets),
                         [](const ::testing::TestParamInfo<FontSheet>& info) {
                             std::string name = info.param.golden;
                             name = name.substr(0, name.find('.'));
                             name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
                             return name;
                         });

}  // namespace
