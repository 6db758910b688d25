// The views' transforms as the last frame's room drawing used them, and the
// mapping of window positions to room positions (and back) through them.
#pragma once

#include <cstdint>

inline constexpr int32_t kViewTransforms = 32;
inline constexpr int32_t kRoomViews = 8;

struct ViewTransformRecord {
    bool inUse;
    float viewX, viewY, viewW, viewH;
    float portX, portY, portW, portH;
    float angle;
    int32_t target;  // -1: drawn to the screen
};

// What the mapping needs of the window, the room drawing and the room; the
// world fills it (the layers above input own these values).
struct ViewMappingContext {
    int32_t surfaceX = 0, surfaceY = 0;  // the application surface's top-left in the client area
    int32_t drawingWidth = 0, drawingHeight = 0;
    int32_t surfaceWidth = 0, surfaceHeight = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    bool hasRoom = false;
    int32_t roomWidth = 0, roomHeight = 0;
    bool viewVisible[kRoomViews] = {};
    int32_t viewTarget[kRoomViews] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int32_t clientWidth = 0, clientHeight = 0;
    int32_t guiWidth = -1, guiHeight = -1;  // -1: display_set_gui_size not called
};
struct ViewMappingServices {
    void (*fill)(ViewMappingContext* context) = nullptr;
};
extern ViewMappingServices g_ViewMappingServices;
// The context of this moment (defaults when no one installed it).
ViewMappingContext ViewMapping_Context();

void ViewTransform_Set(int32_t view, float portX, float portY, float portW, float portH, float viewX, float viewY,
                       float viewW, float viewH, float angle, int32_t target);
void ViewTransform_Clear(int32_t view);
void ViewTransform_ClearAll();
int32_t ViewTransform_Count();
const ViewTransformRecord* ViewTransform_Get(int32_t view);

// Positions relative to the application surface's top-left corner; the outputs
// are written only when the view's record can map them.
void ViewTransform_WindowToRoom(const ViewMappingContext& context, int32_t view, int32_t x, int32_t y,
                                int32_t* roomX, int32_t* roomY);
void ViewTransform_RoomToWindow(int32_t view, float roomX, float roomY, int32_t* x, int32_t* y);
void Window_PointToRoom(const ViewMappingContext& context, int32_t clientX, int32_t clientY, int32_t* roomX,
                        int32_t* roomY);

void Input_MouseRoomPos(int32_t* x, int32_t* y, int32_t device);
int32_t Input_MouseRoomX(int32_t device);
int32_t Input_MouseRoomY(int32_t device);
// The device's position in GUI units; 0 outside devices 0-9.
int32_t Input_MouseGuiX(int32_t device);
int32_t Input_MouseGuiY(int32_t device);
int32_t Window_ViewMouseX(int32_t view);
int32_t Window_ViewMouseY(int32_t view);
