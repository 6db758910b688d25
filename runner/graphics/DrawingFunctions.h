// The drawing built-ins of the graphics area, one registration per group of
// InitGraphicsFunctions, and the texture flush of the 3D family.
#pragma once

void RegisterColourFunctions();
void RegisterRenderStateFunctions();
void RegisterPrimitiveFunctions();
void RegisterShaderCornerIdFunction();
void RegisterTextureFlushFunction();
