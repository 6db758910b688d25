// The physics built-ins of game code: worlds, fixtures, bodies, joints and particles.
#pragma once

void RegisterPhysicsFunctions();
// The particle rows, registered last (PhysicsParticleFunctions.cpp).
void RegisterPhysicsParticleFunctions();
