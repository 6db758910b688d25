// The world's side of physics: the instance, step, variable and drawing
// services the physics layer uses, and the room hooks that make its worlds.
#pragma once

void PhysicsLink_Install();
