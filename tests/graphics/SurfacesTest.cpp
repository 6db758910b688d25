// Surfaces on the recording device: ids, the target stack and freeing.
#include "graphics/DrawingTestSupport.h"
#include "graphics/Surfaces.h"
#include "graphics/Transforms.h"
#include "support/CapturingConsole.h"

namespace {

using SurfacesTest = SurfaceDrawingTest;

// Freeing 0 leaves a gap that the next creation must not fill, so an old id cannot come to mean a
// newer surface. The freed id reports a width of -1.
TEST_F(SurfacesTest, IdsAreConsecutiveAndNeverReused) {
    EXPECT_EQ(Surface_Create(64, 32, -1), 0);
    EXPECT_EQ(Surface_Create(64, 32, -1), 1);
    Surface_Free(0, false);
    EXPECT_FALSE(Surface_Exists(0));
    EXPECT_EQ(Surface_Create(8, 8, -1), 2);
    EXPECT_EQ(Surface_GetWidth(1), 64);
    EXPECT_EQ(Surface_GetHeight(1), 32);
    EXPECT_EQ(Surface_GetWidth(0), -1);
    EXPECT_EQ(Texture_GetHandle(Surface_GetTexture(1))->deviceWidth, 64) << "a render target keeps its size";
}

TEST_F(SurfacesTest, TheNinthNestedTargetIsRefusedAndTheEightResetInOrder) {
    CapturingConsole errors(g_ErrorConsole);
    int32_t ids[9];
    // The pointer difference is the index, so the widths run from 16 to 24. All nine surfaces
    // exist, which leaves the full stack as the reason for the refusal below.
    for (int32_t& id : ids) id = Surface_Create(16 + (&id - ids), 16, -1);
    for (int i = 0; i < 8; ++i) ASSERT_TRUE(Surface_SetTarget(0, ids[i])) << i;
    EXPECT_FALSE(Surface_SetTarget(0, ids[8]));
    EXPECT_NE(errors.text.find("surface stack is full"), std::string::npos) << errors.text;
    EXPECT_EQ(Surface_StackDepth(), 8);
    // Unwinds from the top. The target is checked before each reset, so a level popped out of
    // order fails at its own index.
    for (int i = 7; i >= 0; --i) {
        EXPECT_EQ(Surface_CurrentTarget(), ids[i]);
        ASSERT_TRUE(Surface_ResetTarget());
    }
    EXPECT_EQ(Surface_CurrentTarget(), -1);
    EXPECT_EQ(device.RenderTarget(), kNoDeviceTexture);
    // With the stack empty a reset has nothing to pop and reports false.
    EXPECT_FALSE(Surface_ResetTarget());
    int32_t x, y, w, h;
    Graphics_GetViewport(&x, &y, &w, &h);
    EXPECT_EQ(w, 640) << "the window's setup is back";
}

// The GUI pass's setup as the room drawing applies it: the whole window and
// a projection of its own.
int32_t g_GuiPassRestores = 0;
// Read by the hook when a target is reset, so the test must set it before the reset and clear it
// only afterwards.
bool g_GuiPassRunning = false;
// The result tells the reset who restored the state: false leaves it to the saved viewport and
// view, true means the pass has applied its own. The counter lets the test see which path ran.
bool RestoreGuiPassSetup() {
    if (!g_GuiPassRunning) return false;
    ++g_GuiPassRestores;
    Graphics_SetViewport(0, 0, 640, 480);
    View_SetProjection(-80, -60, 800, 600, 0);
    return true;
}

TEST_F(SurfacesTest, AResetDuringTheGuiPassAppliesThePassSetupAgain) {
    // The hook is shared state that outlasts this test body, which is why default hooks are
    // installed again at the end.
    Surface_InstallHooks(SurfaceHooks{.restoreGuiPass = &RestoreGuiPassSetup});
    g_GuiPassRestores = 0;
    const int32_t id = Surface_Create(32, 16, -1);
    // Outside the pass: the saved viewport and view come back.
    Graphics_SetViewport(10, 20, 300, 200);
    View_SetProjection(5, 6, 300, 200, 0);
    ASSERT_TRUE(Surface_SetTarget(0, id));
    ASSERT_TRUE(Surface_ResetTarget());
    int32_t x, y, w, h;
    Graphics_GetViewport(&x, &y, &w, &h);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(w, 300);
    float view[5];
    View_GetView(view);
    EXPECT_EQ(view[0], 5);
    EXPECT_EQ(g_GuiPassRestores, 0);
    // During the pass: the pass's own setup, not the saved (truncated) copy.
    g_GuiPassRunning = true;
    // Cutting these values to whole numbers would also give -80 and 800, so the view alone cannot
    // tell the two paths apart. The counter can, and so can the viewport: it was 300 wide before
    // the target was set, and only the hook makes it 640.
    View_SetProjection(-80.5f, -60.5f, 800.5f, 600, 0);
    ASSERT_TRUE(Surface_SetTarget(0, id));
    ASSERT_TRUE(Surface_ResetTarget());
    g_GuiPassRunning = false;
    EXPECT_EQ(g_GuiPassRestores, 1);
    Graphics_GetViewport(&x, &y, &w, &h);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    View_GetView(view);
    EXPECT_EQ(view[0], -80);
    EXPECT_EQ(view[2], 800);
    Surface_InstallHooks(SurfaceHooks{});
}

// Slots 1 to 3 bind their surface on the device beside slot 0's target; a
// reset of slot 0 gives the device the slots of the level below again.
TEST_F(SurfacesTest, SlotsOneToThreeBindTheirTargetsOnTheDevice) {
    const int32_t main = Surface_Create(16, 16, -1);
    const int32_t second = Surface_Create(16, 16, -1);
    const int32_t third = Surface_Create(16, 16, -1);
    const DeviceTextureHandle secondTexture = Texture_GetHandle(Surface_GetTexture(second))->handle;
    const DeviceTextureHandle thirdTexture = Texture_GetHandle(Surface_GetTexture(third))->handle;
    // Set before slot 0 is pushed, so this binding belongs to the level below and must survive the
    // reset. Slot 2 is bound after the push and goes away with that level.
    ASSERT_TRUE(Surface_SetTarget(1, second));
    EXPECT_EQ(device.RenderTargetOfSlot(1), secondTexture);
    ASSERT_TRUE(Surface_SetTarget(0, main));
    ASSERT_TRUE(Surface_SetTarget(2, third));
    EXPECT_EQ(device.RenderTargetOfSlot(2), thirdTexture);
    EXPECT_EQ(Surface_StackDepth(), 1) << "only slot 0 pushes";
    ASSERT_TRUE(Surface_ResetTarget());
    EXPECT_EQ(device.RenderTargetOfSlot(2), kNoDeviceTexture) << "slot 2 was empty below";
    EXPECT_EQ(device.RenderTargetOfSlot(1), secondTexture);
    // Slots run from 0 to 3, so 4 is refused although the surface exists.
    EXPECT_FALSE(Surface_SetTarget(4, second));
}

// A repeated set must not push, or one reset per set would be needed to get back to the window.
// Here the first reset empties the stack and the second finds nothing.
TEST_F(SurfacesTest, SettingTheSameSurfaceTwicePushesOneLevel) {
    const int32_t id = Surface_Create(32, 32, -1);
    ASSERT_TRUE(Surface_SetTarget(0, id));
    ASSERT_TRUE(Surface_SetTarget(0, id));
    EXPECT_EQ(Surface_StackDepth(), 1);
    int32_t x, y, w, h;
    Graphics_GetViewport(&x, &y, &w, &h);
    EXPECT_EQ(w, 32);
    EXPECT_TRUE(Surface_ResetTarget());
    EXPECT_FALSE(Surface_ResetTarget());
}

// The free pops the level itself, so neither the stack nor the device is left pointing at a
// surface that is gone. Setting the freed id afterwards is refused.
TEST_F(SurfacesTest, FreeingTheCurrentTargetResetsItFirst) {
    const int32_t id = Surface_Create(32, 32, -1);
    ASSERT_TRUE(Surface_SetTarget(0, id));
    Surface_Free(id, false);
    EXPECT_EQ(Surface_StackDepth(), 0);
    EXPECT_EQ(device.RenderTarget(), kNoDeviceTexture);
    EXPECT_FALSE(Surface_SetTarget(0, id));
}

TEST_F(SurfacesTest, AResetOfEverythingFreesEverySurfaceAndTheApplicationSurface) {
    const int32_t a = Surface_Create(32, 32, -1);
    const int32_t b = Surface_Create(32, 32, -1);
    Surface_SetApplicationSurface(b);
    Surface_Free(b, false);
    EXPECT_TRUE(Surface_Exists(b)) << "the application surface only goes when forced";
    // Makes one surface the current target, so freeing everything also has to unwind the stack.
    ASSERT_TRUE(Surface_SetTarget(0, a));
    Surface_FreeAll();
    EXPECT_FALSE(Surface_Exists(a));
    EXPECT_FALSE(Surface_Exists(b));
    EXPECT_EQ(Surface_ApplicationSurface(), kNoApplicationSurface);
    EXPECT_EQ(Surface_StackDepth(), 0);
    // The lookups of textures 0 and 1 are skipped when the count is 0; both ways the expression
    // must come out false.
    EXPECT_EQ(Texture_Count() > 0 ? Texture_Exists(0) || Texture_Exists(1) : false, false) << "textures freed";
    // The two surfaces above took ids 0 and 1, and freeing them does not start the count again.
    EXPECT_EQ(Surface_Create(8, 8, -1), 2) << "ids go on counting";
}

// A size that is not positive fails in two ways: creation returns -1, while a resize also takes
// the existing surface with it, so a caller must not keep using the id after a false result.
TEST_F(SurfacesTest, ASurfaceThatCannotBeMadeLeavesNoRecord) {
    EXPECT_EQ(Surface_Create(0, 10, -1), -1);
    const int32_t id = Surface_Create(16, 16, -1);
    EXPECT_FALSE(Surface_Resize(id, -5, 16));
    EXPECT_FALSE(Surface_Exists(id)) << "a failed resize destroys the surface";
    EXPECT_FALSE(Surface_SetTarget(4, id));
}

}  // namespace
