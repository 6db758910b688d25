// The world's part of InitGraphicsFunctions.
#include "world/DrawingFunctionGroups.h"

#include "graphics/GraphicsFunctions.h"
#include "world/RoomList.h"

// Only hands over the address of one register function per group; none of them is called here, so
// no built-in is registered by this call itself.
void DrawingFunctions_InstallWorldGroups() {
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Screen, &RegisterScreenFunctions);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Shapes, &RegisterShapeFunctions);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::TextureQueries, &RegisterTextureFunctions);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Text, &RegisterTextFunctions);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Sprites, &RegisterSpriteDrawFunctions);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Backgrounds, &RegisterBackgroundDrawFunctions);
    // Unlike its neighbours, this function is not declared in this module's own header, so it
    // depends on another include.
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Tiles, &Function_Tile_Register);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Surfaces, &RegisterSurfaceFunctions);
    GraphicsFunctions_SetGroup(GraphicsFunctionGroup::Skeletons, &RegisterSkeletonFunctions);
}
