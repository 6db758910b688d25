// Window-to-room mapping through the views of the last frame.
#include <vector>

#include "InputTestSupport.h"

namespace {

// Checks the mapping between window points and room points, both by direct calls and through the
// mouse built-ins. A mapping draws on two inputs that must agree: the context, which holds the
// sizes, the letterbox and the visible views, and a global table of view transforms, which each
// case fills from its ViewSetup list. The table-driven test runs window to room, a second test
// runs the inverse, and a third checks how the table counts its records. The last test supplies
// the context through the mapping service and moves the mouse with a window message.
struct ViewSetup {
    int32_t view;
    float portX, portY, portW, portH, viewX, viewY, viewW, viewH, angle;
    int32_t target = -1;
};

// The context marks which views are visible and the list gives their geometry; a view listed but
// not marked is hidden, and one case relies on that.
struct MappingCase {
    const char* name;
    ViewMappingContext context;
    std::vector<ViewSetup> views;
    int32_t clientX, clientY;
    int32_t roomX, roomY;
};

// Drawing, client and surface sizes are equal, so there is no letterbox and the scale is room size
// over window size: x 100 in a 1280 window over a 640 room gives 50.
ViewMappingContext Window(int32_t width, int32_t height, int32_t roomWidth, int32_t roomHeight) {
    ViewMappingContext context;
    context.drawingWidth = context.clientWidth = context.surfaceWidth = width;
    context.drawingHeight = context.clientHeight = context.surfaceHeight = height;
    context.hasRoom = true;
    context.roomWidth = roomWidth;
    context.roomHeight = roomHeight;
    return context;
}

ViewMappingContext WithVisibleViews(ViewMappingContext context, std::initializer_list<int32_t> views) {
    for (int32_t view : views) context.viewVisible[view] = true;
    return context;
}

// The bars take the same space on both sides: 800 wide with x0 = 100 leaves a surface of 600, so
// client x 400 becomes 300.
ViewMappingContext Letterboxed(ViewMappingContext context, int32_t x0, int32_t y0) {
    context.surfaceX = x0;
    context.surfaceY = y0;
    context.surfaceWidth = context.drawingWidth - 2 * x0;
    context.surfaceHeight = context.drawingHeight - 2 * y0;
    return context;
}

// Rotation turns about the view's centre. In the 400 x 400 view at 90 degrees, the point (300,
// 200) is (100, 0) from the centre, which turns to (0, 100) and gives (200, 300).
const std::vector<MappingCase>& MappingCases() {
    static const std::vector<MappingCase> cases = {
        {"no views, window twice the room", Window(1280, 960, 640, 480), {}, 100, 50, 50, 25},
        {"overlapping views: the higher one wins",
         WithVisibleViews(Window(640, 480, 2000, 2000), {0, 1}),
         {{0, 0, 0, 640, 480, 0, 0, 640, 480, 0}, {1, 0, 0, 320, 240, 1000, 1000, 320, 240, 0}},
         100, 100, 1100, 1100},
        {"overlapping views: outside the higher view the lower holds",
         WithVisibleViews(Window(640, 480, 2000, 2000), {0, 1}),
         {{0, 0, 0, 640, 480, 0, 0, 640, 480, 0}, {1, 0, 0, 320, 240, 1000, 1000, 320, 240, 0}},
         400, 300, 400, 300},
        {"a view rotated by 90 degrees keeps the centre",
         WithVisibleViews(Window(640, 480, 1000, 1000), {0}), {{0, 0, 0, 640, 480, 100, 100, 640, 480, 90}},
         320, 240, 420, 340},
        {"a view rotated by 90 degrees turns an offset",
         WithVisibleViews(Window(400, 400, 1000, 1000), {0}), {{0, 0, 0, 400, 400, 0, 0, 400, 400, 90}},
         300, 200, 200, 300},
        {"outside every view: the lowest visible view maps it",
         WithVisibleViews(Window(640, 480, 2000, 2000), {2, 5}),
         {{2, 0, 0, 100, 100, 0, 0, 100, 100, 0}, {5, 200, 0, 100, 100, 500, 500, 100, 100, 0}},
         400, 400, 400, 400},
        {"a view drawn to a surface takes no part",
         [] {
             ViewMappingContext c = WithVisibleViews(Window(640, 480, 640, 480), {0, 1});
             // The target is set in the context as well as in the view's record, so both sources
             // agree that view 1 goes to a surface.
             c.viewTarget[1] = 3;
             return c;
         }(),
         {{0, 0, 0, 640, 480, 0, 0, 640, 480, 0}, {1, 0, 0, 640, 480, 900, 900, 640, 480, 0, 3}},
         10, 10, 10, 10},
        {"a hidden view takes no part: the room is mapped whole", Window(640, 480, 320, 240),
         {{0, 0, 0, 640, 480, 500, 500, 640, 480, 0}}, 100, 100, 50, 50},
        {"letterbox offsets come off first", Letterboxed(Window(800, 600, 600, 600), 100, 0), {}, 400, 300, 300, 300},
        {"letterboxed view", WithVisibleViews(Letterboxed(Window(800, 480, 640, 480), 80, 0), {0}),
         {{0, 0, 0, 640, 480, 0, 0, 640, 480, 0}}, 400, 100, 320, 100},
        {"zero drawing size leaves the results unchanged", Window(0, 0, 640, 480), {}, 100, 100, -9, -9},
        {"zero port size maps nothing", WithVisibleViews(Window(640, 480, 640, 480), {0}),
         {{0, 0, 0, 0, 0, 0, 0, 640, 480, 0}}, 100, 100, -9, -9},
    };
    return cases;
}

TEST_F(InputTest, WindowPointsMapToTheRoomThroughTheViews) {
    for (const MappingCase& mapping : MappingCases()) {
        // Records left by the previous case would otherwise take part in this one.
        ViewTransform_ClearAll();
        for (const ViewSetup& v : mapping.views) {
            ViewTransform_Set(v.view, v.portX, v.portY, v.portW, v.portH, v.viewX, v.viewY, v.viewW, v.viewH, v.angle,
                              v.target);
        }
        // No case maps to -9, so finding it afterwards shows that the outputs were not written.
        int32_t x = -9;
        int32_t y = -9;
        Window_PointToRoom(mapping.context, mapping.clientX, mapping.clientY, &x, &y);
        EXPECT_EQ(x, mapping.roomX) << mapping.name;
        EXPECT_EQ(y, mapping.roomY) << mapping.name;
    }
}

TEST_F(InputTest, RoomToWindowInvertsTheView) {
    // This is the rotated view of the mapping table run backwards: room (200, 300) returns to
    // window (300, 200).
    ViewTransform_Set(0, 0, 0, 400, 400, 0, 0, 400, 400, 90, -1);
    int32_t x = 0;
    int32_t y = 0;
    ViewTransform_RoomToWindow(0, 200, 300, &x, &y);
    EXPECT_EQ(x, 300);
    EXPECT_EQ(y, 200);
    ViewTransform_RoomToWindow(7, 12.6f, 3.2f, &x, &y);
    EXPECT_EQ(x, 13) << "an unused record gives the rounded input";
    EXPECT_EQ(y, 3);
}

TEST_F(InputTest, TheTableCountsRecordsInUse) {
    ViewTransform_Set(3, 0, 0, 1, 1, 0, 0, 1, 1, 0, -1);
    // Setting record 3 again replaces it without counting twice, and index 32 is past the last
    // record, so only 3 and 31 count.
    ViewTransform_Set(3, 0, 0, 2, 2, 0, 0, 2, 2, 0, -1);
    ViewTransform_Set(31, 0, 0, 1, 1, 0, 0, 1, 1, 0, -1);
    ViewTransform_Set(32, 0, 0, 1, 1, 0, 0, 1, 1, 0, -1);
    EXPECT_EQ(ViewTransform_Count(), 2);
    ViewTransform_Clear(3);
    // Clearing a record that is already free must not lower the count again.
    ViewTransform_Clear(3);
    EXPECT_EQ(ViewTransform_Count(), 1);
    EXPECT_EQ(ViewTransform_Get(3), nullptr);
}

TEST_F(InputTest, MouseBuiltinsReadRoomRawAndGuiPositions) {
    RegisteredFamilies families{&RegisterDeviceMouseFunctions};
    // Static storage lets the lambda reach the context without a capture. It is assigned
    // separately because a static initializer would run only once, while the test changes the
    // fields below.
    static ViewMappingContext context;
    context = Window(1280, 960, 640, 480);
    g_ViewMappingServices.fill = [](ViewMappingContext* out) { *out = context; };
    Send(WindowMessageKind::MouseMove, 200, 100);
    Input_Update();
    EXPECT_EQ(Call("device_mouse_x", {0}), 100);
    EXPECT_EQ(Call("device_mouse_y", {0}), 50);
    EXPECT_EQ(Call("device_mouse_raw_x", {0}), 200);
    EXPECT_EQ(Call("device_mouse_raw_x", {10}), 0);
    EXPECT_EQ(Call("device_mouse_x", {10}), 0);
    EXPECT_EQ(Call("device_mouse_x_to_gui", {0}), 200) << "no GUI size: the client position";
    context.surfaceX = 40;
    context.guiWidth = 600;
    EXPECT_EQ(Call("device_mouse_x_to_gui", {0}), 80) << "(200 - 40) x 600 / 1200";
    // The bars take 2 x 40 = 80, leaving a width of 0 to divide by; with scale 1 the result is 200
    // - 40 = 160.
    context.clientWidth = 80;  // letterbox as wide as the client: the scale stays 1
    EXPECT_EQ(Call("device_mouse_x_to_gui", {0}), 160);
    // Button 0 asks whether no button is down, which holds because only a move was sent.
    EXPECT_EQ(Call("device_mouse_check_button", {0, 0}), 1);
    EXPECT_EQ(Call("device_mouse_check_button", {11, -1}), 0);
}

}  // namespace
