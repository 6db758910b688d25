// The picture of one frame: Pre-Draw, the views following their instances,
// the room drawn once per visible view with that view's port and projection
// (Draw Begin, backgrounds, instances, particle systems and tiles from the
// greatest depth to the smallest, foregrounds, Draw End), each view into its
// own surface when it names one, else into its port,
// Post-Draw, and the GUI pass (Draw GUI Begin, Draw GUI, Draw GUI End).
#pragma once

#include <cstdint>

class CLiveInstance;
class CRoomData;

void DrawRoom();
// The application surface: the room is drawn onto it, then it is drawn into
// the window (letterboxed when the aspect is kept).
void AppSurface_DrawToWindow(int32_t id, float x, float y, float width, float height, bool keepAspect);
void AppSurface_SetEnabled(bool on);
// Its size; -1 takes the back buffer's size when it is made.
void AppSurface_SetSize(int32_t width, int32_t height);
void AppSurface_Reset();
// Where the application surface shows in a window of the given size: the whole
// window, or, with the aspect kept, the centred part its shape fills.
struct AppSurfacePlace {
    float x, y, width, height;
};
AppSurfacePlace AppSurface_PlaceInWindow(int32_t windowWidth, int32_t windowHeight);
// What the last frame's room drawing drew its views onto: the application
// surface's size (the back buffer's when the surface is not in use; 0 before
// the first frame) and the scale from the ports onto it. Window positions map
// into the room through them.
struct RoomDrawScale {
    int32_t surfaceWidth = 0, surfaceHeight = 0;
    float portScaleX = 1.0f, portScaleY = 1.0f;
};
RoomDrawScale RoomDraw_LastScale();
// The views of `room` follow their instances, bounded by the room.
void Views_Prepare(CRoomData* room);
// An instance without a Draw handler: its sprite at its place. Its frame, when
// drawn unscaled, is its image index truncated or rounded down (a scaled draw
// always truncates).
enum class FrameRounding { Truncate, Floor };
void Instance_DrawDefault(CLiveInstance* instance, FrameRounding rounding = FrameRounding::Truncate);

// Fits the screen to the current room (room start, a restored saved game):
// the union of the visible views' ports, or the room's size without views,
// cut to the primary display. A room of the window's own size gives the
// window's size back after a room of another size.
void Graphics_SizeWindowForRoom();
void RoomWindowSize_Reset();

// True while the GUI events run.
bool RoomDraw_GuiPassRunning();
// While the GUI events run: their viewport and projection again (a surface
// target reset during the pass), and true; else false.
bool RoomDraw_RestoreGuiPass();
// The GUI layer's size or scale changed: while the GUI events run their
// projection follows at once.
void RoomDraw_GuiLayerChanged();
