// A game that sets the GUI layer's size from inside its Draw GUI event sees
// the layer's projection follow at once (through the shipped wiring), and the
// next frame's GUI pass starts at that size; outside the GUI pass the change
// waits for the pass.
#include "StepTestSupport.h"

#include "app/Startup.h"
#include "files/ServiceState.h"
#include "graphics/Display.h"
#include "graphics/GraphicsDevice.h"
#include "graphics/Transforms.h"
#include "platform/PlatformWindow.h"
#include "platform/WindowState.h"
#include "support/BuiltinCallByName.h"
#include "support/ScriptedWindowSystem.h"
#include "world/RoomDraw.h"
#include "world/Step.h"

#include <vector>

using namespace steptest;

namespace {

// The comparison lets a test check width and height in one expectation.
struct ViewSize {
    float width, height;
    bool operator==(const ViewSize&) const = default;
};

// The view comes back as five numbers in the order View_SetProjection takes them: x, y, width,
// height and angle. Only the third and fourth matter here.
ViewSize CurrentViewSize() {
    float view[5] = {};
    View_GetView(view);
    return {view[2], view[3]};
}

// A step world with a real window and graphics device on top, and one instance whose Draw GUI
// event runs whatever the test puts into Action().
class GuiLayerChangeTest : public StepWorldTest {
protected:
    void SetUp() override {
        StepWorldTest::SetUp();
        WindowDisplayState_Reset();
        // The device is started at the window's size, so the window has to exist first. If either
        // fails, the test body is skipped but TearDown still runs.
        ASSERT_TRUE(Window_Create(640, 480));
        ASSERT_TRUE(GR_D3D_Init(640, 480, 0));
        ServiceState_Reset();
        logger = AddObject(0);
        Handle(logger, ev_draw, kDrawGui, kUnitLogAndAct);
        BuildLists();
        Place(1, 0);
    }
    void TearDown() override {
        ServiceState_Reset();
        // Taken down in the reverse order of SetUp: the device before its window, and the step
        // world last.
        Graphics_Shutdown();
        Window_Destroy();
        WindowDisplayState_Reset();
        StepWorldTest::TearDown();
    }

    // As members, the scripted window system and the registered functions are in place before
    // SetUp creates the window and last until after TearDown has destroyed it.
    ScriptedWindowSystem system;
    RegisteredFamilies services{&RegisterQuiloFamily};
    CObjectType* logger = nullptr;
};

TEST_F(GuiLayerChangeTest, ASizeSetDuringTheGuiPassTakesEffectAtOnce) {
    std::vector<ViewSize> seen;
    bool inPass = false;
    Action() = [&](CLiveInstance*, CLiveInstance*) {
        // Asked from inside the event, because the flag is down again by the time GameStep
        // returns. `inPass` starts out false, so an event that never ran can't pass for one in the
        // GUI pass.
        inPass = RoomDraw_GuiPassRunning();
        // One size is taken before the call and one after it within the same event, so the change
        // can't be put down to a new pass.
        seen.push_back(CurrentViewSize());
        CTaggedValue result = TaggedValue_Real(0);
        CallBuiltinByName("display_set_gui_size", {320, 240}, result);
        seen.push_back(CurrentViewSize());
    };
    GameStep();
    EXPECT_TRUE(inPass);
    // Exactly two entries also show that the event ran once in this frame. The check has to stop
    // the test, since the next lines index the vector.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], (ViewSize{640, 480})) << "the GUI layer follows the window until set";
    EXPECT_EQ(seen[1], (ViewSize{320, 240})) << "the projection follows the new size at once";
    EXPECT_FALSE(RoomDraw_GuiPassRunning());

    // The second frame's event only looks and sets nothing, so a size of 320 x 240 must have been
    // there when the pass began.
    Action() = [&](CLiveInstance*, CLiveInstance*) { seen.push_back(CurrentViewSize()); };
    GameStep();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2], (ViewSize{320, 240})) << "the next GUI pass starts at the size set";
}

TEST_F(GuiLayerChangeTest, OutsideTheGuiPassTheProjectionIsLeftAlone) {
    // 100 x 50 is neither the window's size nor the new GUI size, so a projection rebuilt from
    // either would be noticed.
    View_SetProjection(0, 0, 100, 50, 0);
    CTaggedValue result = TaggedValue_Real(0);
    CallBuiltinByName("display_set_gui_size", {320, 240}, result);
    EXPECT_EQ(CurrentViewSize(), (ViewSize{100, 50}));
}

}  // namespace
