// What the SDL backend tells the service built-ins: the adapter of the OpenGL
// context and the display's DPI, installed by the backend's wiring.
#include "SdlTestSupport.h"

#include "files/ServiceState.h"
#include "platform/sdl/SdlDisplayInfo.h"

#include <SDL.h>

namespace {

// Checks the display functions that the SDL backend supplies against the installed function table,
// the open OpenGL context and SDL's own answer. The fixture starts without a window, so a test
// that needs a context calls Open first.
class SdlDisplayInfoTest : public SdlWindowTest {};

TEST_F(SdlDisplayInfoTest, TheWiringInstallsTheSdlSource) {
    EXPECT_EQ(Service_DisplayInfoSource().dpi, &SdlDisplay_Dpi);
    EXPECT_EQ(Service_DisplayInfoSource().adapter, &SdlDisplay_Adapter);
}

TEST_F(SdlDisplayInfoTest, TheOnlyAdapterIsTheContextsRenderer) {
    DisplayAdapterInfo info;
    EXPECT_FALSE(SdlDisplay_Adapter(0, &info)) << "no context, no adapter";
    Open(64, 64);
    ASSERT_TRUE(SdlDisplay_Adapter(0, &info));
    EXPECT_FALSE(info.name.empty());
    EXPECT_FALSE(info.deviceName.empty());
    EXPECT_EQ(info.driverVersionHigh, 0);
    EXPECT_EQ(info.identifierData1, 0u);
    DisplayAdapterInfo second;
    EXPECT_FALSE(SdlDisplay_Adapter(1, &second));
}

TEST_F(SdlDisplayInfoTest, DpiIsWhatSdlTellsOrNothing) {
    Open(64, 64);
    float sdlX = 0.0f, sdlY = 0.0f;
    // SDL_GetDisplayDPI returns 0 on success. Whether the driver knows a DPI is left open, so the
    // test accepts either answer as long as both agree.
    const bool sdlKnows = SDL_GetDisplayDPI(0, nullptr, &sdlX, &sdlY) == 0;
    // Minus one is no possible DPI, so an untouched output can be told from a written one.
    double x = -1.0, y = -1.0;
    EXPECT_EQ(SdlDisplay_Dpi(&x, &y), sdlKnows);
    if (sdlKnows) {
        EXPECT_EQ(x, static_cast<double>(sdlX));
        EXPECT_EQ(y, static_cast<double>(sdlY));
    } else {
        EXPECT_EQ(x, -1.0) << "left alone when unknown";
    }
}

}  // namespace
