// Fitting the screen to the room at room start: the union of the visible
// views' ports (at least 8 x 8) or the room's size, cut to the display, and
// the window's own size again after a room of another size.
#include <vector>

#include "graphics/DisplayTestSupport.h"
#include "world/BuiltinVariableServices.h"
#include "world/Room.h"
#include "world/RoomDraw.h"
#include "world/RoomList.h"
#include "world/RoomTransition.h"

namespace {

// A view's rectangle on the screen: its top left corner and its size.
struct Port {
    int32_t x, y, width, height;
};

// One room layout and the screen size it should give. The hidden ports are there to show that they
// have no influence.
struct SizeCase {
    const char* name;
    int32_t roomWidth, roomHeight;
    bool viewsEnabled;
    std::vector<Port> visiblePorts;
    std::vector<Port> hiddenPorts;
    int32_t screenWidth, screenHeight;
};

// Opens a 640 x 480 window on a 1920 x 1080 display for each test. The two sizes differ so that
// cutting to the display and returning to the window's size can be told apart.
class RoomWindowSizeTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        RoomWindowSize_Reset();
        system.screenWidth = 1920;
        system.screenHeight = 1080;
        ASSERT_TRUE(Open(640, 480));
    }
    void TearDown() override {
        RoomArray_SetLength(0);
        Room_Reset();
        // Tests point Run_Room at rooms on their own stack, so the pointer is cleared here before
        // later code can follow it.
        Run_Room = nullptr;
        CurrentRoom_Reset();
        RoomWindowSize_Reset();
        DisplayTest::TearDown();
    }

    // Fills the room's view slots from 0 up, visible ports first and hidden ones after them. Slots
    // beyond those keep their values.
    static void Shape(CRoomData* room, const SizeCase& c) {
        room->width = c.roomWidth;
        room->height = c.roomHeight;
        room->viewsEnabled = c.viewsEnabled ? 1 : 0;
        size_t slot = 0;
        auto place = [&](const Port& port, bool visible) {
            CRoomView& view = room->views[slot++];
            view.visible = visible ? 1 : 0;
            view.xport = port.x;
            view.yport = port.y;
            view.wport = port.width;
            view.hport = port.height;
        };
        for (const Port& port : c.visiblePorts) place(port, true);
        for (const Port& port : c.hiddenPorts) place(port, false);
    }

    static std::vector<int32_t> Screen() {
        int32_t width = 0, height = 0;
        Display_GetScreenSize(&width, &height);
        return {width, height};
    }
};

TEST_F(RoomWindowSizeTest, TheScreenTakesTheSizeTheRoomAsks) {
    // The union of the two ports reaches max(0 + 320, 320 + 400) = 720 across and max(0 + 240, 100
    // + 500) = 600 down. In the last case 1000 + 1200 = 2200 is cut to the display's 1920.
    const SizeCase cases[] = {
        {"no views: the room's size", 1000, 800, false, {{0, 0, 320, 240}}, {}, 1000, 800},
        {"the union of two ports", 3000, 3000, true, {{0, 0, 320, 240}, {320, 100, 400, 500}}, {}, 720, 600},
        {"hidden views do not count", 3000, 3000, true, {{0, 0, 300, 200}}, {{0, 0, 1200, 900}}, 300, 200},
        {"tiny ports give at least 8", 3000, 3000, true, {{0, 0, 4, 2}}, {}, 8, 8},
        {"no visible view gives 8 x 8", 3000, 3000, true, {}, {{0, 0, 500, 500}}, 8, 8},
        {"cut to the display", 4000, 3000, false, {}, {}, 1920, 1080},
        {"ports past the display are cut", 100, 100, true, {{1000, 0, 1200, 50}}, {}, 1920, 50},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        CRoomData room;
        Shape(&room, c);
        Run_Room = &room;
        Graphics_SizeWindowForRoom();
        EXPECT_EQ(Screen(), (std::vector<int32_t>{c.screenWidth, c.screenHeight}));
        // The room goes out of scope at the end of the pass, so the pointer must not outlive it.
        Run_Room = nullptr;
    }
}

TEST_F(RoomWindowSizeTest, ARoomOfTheWindowsSizeLeavesTheScreenAlone) {
    Display_SetScreenSize(600, 400);  // as a game's own choice would
    CRoomData room;
    // The room matches the window, not the current 600 x 400 screen. The last two numbers are not
    // read here.
    Shape(&room, {"", 640, 480, false, {}, {}, 0, 0});
    Run_Room = &room;
    Graphics_SizeWindowForRoom();
    EXPECT_EQ(Screen(), (std::vector<int32_t>{600, 400}));
}

TEST_F(RoomWindowSizeTest, EnteringRoomsSizesTheScreenAndGivesTheWindowsSizeBack) {
    Room_Reset();
    ASSERT_EQ(Room_Add(), 0);
    ASSERT_EQ(Room_Add(), 1);
    Shape(Room_Get(0), {"", 1000, 800, false, {}, {}, 0, 0});
    // The port, not the room's 2000 x 2000, decides the size, and it equals the window's.
    Shape(Room_Get(1), {"", 2000, 2000, true, {{0, 0, 640, 480}}, {}, 0, 0});
    EnterRoom(0, false);
    EXPECT_EQ(Screen(), (std::vector<int32_t>{1000, 800}));
    ChangeRoom(1);
    // On its own a room of the window's size changes nothing, as the test above shows. After a
    // room of another size it has to bring 640 x 480 back.
    EXPECT_EQ(Screen(), (std::vector<int32_t>{640, 480})) << "a room of the window's size after a larger one";
}

TEST_F(RoomWindowSizeTest, WithoutAWindowNothingIsSized) {
    Window_Destroy();
    CRoomData room;
    Shape(&room, {"", 1000, 800, false, {}, {}, 0, 0});
    Run_Room = &room;
    Graphics_SizeWindowForRoom();
    EXPECT_EQ(Screen(), (std::vector<int32_t>{640, 480}));
}

}  // namespace
