// The world's part of InitGraphicsFunctions, and the drawing services of the
// actions (installed by the world's wiring).
#include "world/DrawingFunctionGroups.h"

#include "core/NumberConversion.h"
#include "graphics/Colour.h"
#include "graphics/Display.h"
#include "graphics/ParticleFunctions.h"
#include "graphics/GraphicsFunctions.h"
#include "graphics/Primitives.h"
#include "resources/Sprite.h"
#include "resources/Background.h"
#include "resources/TextLayout.h"
#include "resources/BackgroundDraw.h"
#include "world/DrawServices.h"
#include "world/RoomDraw.h"
#include "world/RoomList.h"
#include "resources/SpriteDraw.h"
#include "resources/TextDraw.h"

namespace {

void ActionColour(uint32_t colour) { Draw_SetColour(colour); }
uint32_t ActionGetColour() { return Draw_GetColour() & 0xFFFFFFu; }

void ActionRectangleColour(float x1, float y1, float x2, float y2, uint32_t topLeft, uint32_t topRight,
                           uint32_t bottomRight, uint32_t bottomLeft, bool outline) {
    Draw_RectangleColour(x1, y1, x2, y2, topLeft, topRight, bottomRight, bottomLeft, outline);
}

void ActionHealthbar(float x1, float y1, float x2, float y2, double amount, uint32_t back, uint32_t low,
                     uint32_t middle, uint32_t high, int32_t direction, bool showBack, bool showBorder) {
    Draw_Healthbar(x1, y1, x2, y2, static_cast<float>(amount), back, low, middle, high, direction, showBack,
                   showBorder);
}

void ActionSprite(int32_t sprite, int32_t frame, float x, float y) {
    if (Sprite_IsValid(sprite)) SpriteDrawSimple(Sprite_Get(sprite), frame, x, y);
}

void ActionBackgroundTiled(int32_t background, float x, float y, bool tiled, int32_t roomWidth, int32_t roomHeight) {
    if (!Background_IsValid(background)) return;
    CBackdrop* backdrop = Background_Get(background);
    if (!tiled) {
        Backdrop_Draw(backdrop, x, y);
        return;
    }
    Backdrop_DrawTiled(backdrop, x, y, 1, 1, true, true, 0, 0, static_cast<float>(roomWidth),
                       static_cast<float>(roomHeight), 0xFFFFFF, Draw_GetAlpha());
}

void ActionText(float x, float y, const char* text) { Text_Draw(x, y, text != nullptr ? text : "", -1, -1); }

void ActionTextTransformed(float x, float y, const char* text, float xscale, float yscale, float angle) {
    Text_DrawTransformed(x, y, text != nullptr ? text : "", -1, -1, xscale, yscale, angle);
}

// A redraw in the middle of a step: the room is drawn and shown, and the frame opened again.
void ActionRedrawRoom() {
    DrawRoom();
    End_Frame(true);
    Start_Frame();
}

}  // namespace

void DrawingFunctions_InstallDrawServices() {
    g_DrawServices.setColour = &ActionColour;
    g_DrawServices.getColour = &ActionGetColour;
    g_DrawServices.line = &Draw_Line;
    g_DrawServices.rectangle = &Draw_Rectangle;
    g_DrawServices.rectangleColour = &ActionRectangleColour;
    g_DrawServices.ellipse = &Draw_Ellipse;
    g_DrawServices.ellipseColour = &Draw_EllipseColour;
    g_DrawServices.arrow = &Draw_Arrow;
    g_DrawServices.healthbar = &ActionHealthbar;
    g_DrawServices.sprite = &ActionSprite;
    g_DrawServices.backgroundTiled = &ActionBackgroundTiled;
    g_DrawServices.text = &ActionText;
    g_DrawServices.textTransformed = &ActionTextTransformed;
    g_DrawServices.setFont = &Text_SetFont;
    g_DrawServices.setHAlign = &Text_SetHAlign;
    g_DrawServices.effect = &Effect_Create;
    g_DrawServices.redrawRoom = &ActionRedrawRoom;
}

void DrawingFunctions_InstallWorldGroups() {
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Screen, &RegisterScreenFunctions);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Shapes, &RegisterShapeFunctions);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::TextureQueries, &RegisterTextureFunctions);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Text, &RegisterTextFunctions);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Sprites, &RegisterSpriteDrawFunctions);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Backgrounds, &RegisterBackgroundDrawFunctions);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Tiles, &Function_Tile_Register);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Surfaces, &RegisterSurfaceFunctions);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Skeletons, &RegisterSkeletonFunctions);
}
