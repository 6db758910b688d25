// Surface sizes on the OpenGL device: a surface keeps its exact size up to the
// device's largest texture and is refused beyond it, and the application
// surface's id answers its size while no surface holds it.
#include "SdlTestSupport.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/Console.h"
#include "core/MemoryManager.h"
#include "graphics/DrawState.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/Primitives.h"
#include "graphics/Surfaces.h"
#include "graphics/Textures.h"
#include "support/BuiltinCallByName.h"
#include "support/CapturingConsole.h"
#include "world/Room.h"
#include "world/RoomDraw.h"

namespace {

class SurfaceSizeTest : public SdlWindowTest {
protected:
    void SetUp() override {
        SdlWindowTest::SetUp();
        Surfaces_Reset();  // no application surface made yet, whatever ran before
        Open(32, 32);
        ASSERT_TRUE(Start_Frame());
        Draw_Init();
        DrawState_Reset();
        Code_Function_FreeTable();
        InitGraphicsFunctions();
        AppSurface_Reset();
    }
    void TearDown() override {
        TaggedValue_Release(&result);
        Code_Function_FreeTable();
        Run_Room = nullptr;
        AppSurface_Reset();
        Surface_FreeAll();
        Texture_FreeAll();
        Surfaces_Reset();
        SdlWindowTest::TearDown();
    }

    double Call(const char* name, std::initializer_list<CallArg> args) {
        TaggedValue_Release(&result);
        result = TaggedValue_Real(-99);
        CallBuiltinByName(name, std::span<const CallArg>(args.begin(), args.size()), result);
        return result.real;
    }

    static int32_t LargestTexture() {
        GLint largest = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        return largest;
    }

    CTaggedValue result = TaggedValue_Real(0);
};

// 6000 is wider than the 4096 of a page texture and within what llvmpipe
// holds: the surface is 6000 wide on the device too, and what is drawn at its
// right end reads back.
TEST_F(SurfaceSizeTest, ASurfaceWiderThanAPageTextureKeepsItsExactSize) {
    ASSERT_GE(LargestTexture(), 6000) << "the device holds 6000-wide textures";
    const auto surface = static_cast<int32_t>(Call("surface_create", {6000, 8}));
    ASSERT_GE(surface, 0);
    EXPECT_EQ(Call("surface_get_width", {surface}), 6000);
    const DeviceTexture* texture = Texture_GetHandle(Surface_GetTexture(surface));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->deviceWidth, 6000);
    EXPECT_EQ(texture->deviceHeight, 8);
    ASSERT_TRUE(Surface_SetTarget(0, surface));
    ClearScreen(0xFF000000u, 1.0f, 0, kClearTarget);
    Draw_SetColour(0x0000FF);  // red
    Draw_Rectangle(5000, 0, 5999, 7, false);
    ASSERT_TRUE(Surface_ResetTarget());
    uint8_t* block = SurfaceMap_ReadPixels(surface, 6000, 8);
    ASSERT_NE(block, nullptr) << "the whole 6000 x 8 reads back";
    const uint8_t* far = block + (4 * 6000 + 5990) * 4;
    EXPECT_EQ(far[2], 0xFF) << "red drawn at x 5990";
    EXPECT_EQ(far[1], 0x00);
    const uint8_t* near = block + (4 * 6000 + 4990) * 4;
    EXPECT_EQ(near[2], 0x00) << "black left of it";
    MemoryManager_FreeBlock(block);
}

// One texel more than the device's largest texture: no surface, and a message
// on the console instead of a surface cut to a smaller texture.
TEST_F(SurfaceSizeTest, ASurfaceLargerThanTheDeviceHoldsIsRefusedWithAMessage) {
    const int32_t largest = LargestTexture();
    ASSERT_GT(largest, 0);
    for (const auto& [width, height] : std::vector<std::pair<int32_t, int32_t>>{{largest + 1, 4}, {4, largest + 1}}) {
        CapturingConsole console(g_NormalConsole);
        const double surface = Call("surface_create", {width, height});
        EXPECT_EQ(surface, -1) << width << " x " << height;
        EXPECT_EQ(Call("surface_exists", {surface}), 0);
        EXPECT_NE(console.text.find("Error creating surface: width or height exceeds maximum texture size of " +
                                    std::to_string(largest)),
                  std::string::npos)
            << console.text;
    }
    EXPECT_GE(Call("surface_create", {largest, 1}), 0) << "the largest edge itself is made";
}

// The application surface drawn once at 40 x 30; a device reset frees every
// surface; its id still answers 40 x 30.
TEST_F(SurfaceSizeTest, TheApplicationSurfaceAnswersItsSizeWhileNoSurfaceHoldsIt) {
    EXPECT_EQ(Call("surface_get_width", {Surface_ApplicationSurface()}), -1) << "never made";
    CRoomData room;
    room.width = room.height = 32;
    Run_Room = &room;
    AppSurface_SetEnabled(true);
    AppSurface_SetSize(40, 30);
    DrawRoom();
    const int32_t made = Surface_ApplicationSurface();
    ASSERT_TRUE(Surface_Exists(made));
    EXPECT_EQ(Call("surface_get_width", {made}), 40);
    Surface_FreeAll();
    const int32_t now = Surface_ApplicationSurface();
    EXPECT_EQ(Call("surface_exists", {now}), 0);
    EXPECT_EQ(Call("surface_get_width", {now}), 40);
    EXPECT_EQ(Call("surface_get_height", {now}), 30);
}

}  // namespace
