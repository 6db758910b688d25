// The picture saves of game code (background_save, sprite_save, surface_save)
// on a full disk: each keeps the picture it saved last, byte for byte, and
// says which file and why; with room again the new picture is in place. Run on
// a full tmpfs over the save area and with the injected write error.
#include "graphics/Surfaces.h"
#include "resources/Background.h"
#include "resources/Sprite.h"
#include "support/FullDisk.h"
#include "support/ResourceBuiltinTest.h"
#include "world/DrawingFunctionGroups.h"

#include <string>
#include <vector>

namespace {

class PictureSavesFullDisk : public ResourceBuiltinTest {
protected:
    PictureSavesFullDisk() : ResourceBuiltinTest("picture-saves") {}
    void SetUp() override {
        ResourceBuiltinTest::SetUp();
        RegisterSurfaceFunctions();
        Sprite_FreeAll();
        Background_ResetList();
    }
    void TearDown() override {
        FileReplacement_SetFault(nullptr);
        Sprite_FreeAll();
        Background_ResetList();
        Surfaces_Reset();
        ResourceBuiltinTest::TearDown();
    }

    void Run(FullDiskCase c) {
        c.takeMessages = [this] {
            std::string text = m_console->text;
            m_console->text.clear();
            return text;
        };
        FullDisk_Run(c, m_saves.Path());
    }

    // A 2 x 2 surface of one colour.
    int32_t SurfaceOf(uint32_t colour) {
        const int32_t surface = Surface_Create(2, 2, -1);
        const std::vector<uint32_t> pixels(4, colour);
        device.UpdateTexture(Texture_GetHandle(Surface_GetTexture(surface))->handle, 0, 0, 2, 2, pixels.data(), 8);
        return surface;
    }
    void SaveBackground(uint32_t colour) {
        const double background = Real("background_create_colour", {2, 2, static_cast<double>(colour)});
        Real("background_save", {background, "wall.png"});
        Real("background_delete", {background});
    }
    void SaveSprite(uint32_t colour) {
        const int32_t surface = SurfaceOf(colour);
        const double sprite = Real("sprite_create_from_surface", {surface, 0, 0, 2, 2, 0, 0, 0, 0});
        Real("sprite_save", {sprite, 0, "craft.png"});
        Real("sprite_delete", {sprite});
        Real("surface_free", {surface});
    }
    void SaveSurface(uint32_t colour) {
        const int32_t surface = SurfaceOf(colour);
        Real("surface_save", {surface, "surface.png"});
        Real("surface_free", {surface});
    }
};

TEST_F(PictureSavesFullDisk, EachPictureSaveKeepsTheLastPictureOnAFullDisk) {
    Run({"background_save", SavePath("wall.png"), [&] { SaveBackground(0x0000FF); }, [&] { SaveBackground(0x00FF00); }});
    Run({"sprite_save", SavePath("craft.png"), [&] { SaveSprite(0xFF102030); }, [&] { SaveSprite(0xFF405060); }});
    Run({"surface_save", SavePath("surface.png"), [&] { SaveSurface(0xFF102030); }, [&] { SaveSurface(0xFF706050); }});
}

}  // namespace
