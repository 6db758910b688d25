// Init3DFunctions: the 3D family of built-ins (mode and render switches, 3D
// primitives and shapes, projections, world transforms and their stack,
// matrices and the frustum, lights and models, the alpha-blend switch and the
// texture flush), registered in their fixed order.
#pragma once

void Init3DFunctions();
// The lights and models part of the family, registered by Init3DFunctions.
void RegisterLightAndModelFunctions();
