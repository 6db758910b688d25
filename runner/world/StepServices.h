// What the step and its event stages ask of subsystems that join the runner
// on their own: input, saved games, motion along paths, physics,
// collisions, particles, networking, drawing and saved games. Each subsystem
// installs its routine when it starts; an entry left null is a subsystem that
// is absent, and the step then does what that subsystem would do with nothing
// to work on (no collision is found, no path ends, nothing is drawn).
#pragma once

#include <cstdint>

struct CLiveInstance;

struct StepServices {
    // Input: pressed and released states cleared, input recorded or played back.
    void (*inputUpdate)() = nullptr;
    // The per-frame hook of the platform services.
    void (*platformFrame)() = nullptr;
    // False while another window is in front of the game window.
    bool (*gameWindowActive)() = nullptr;
    // Applies a game state that game code loaded from a buffer during the
    // previous frame; false when none was queued.
    bool (*applyQueuedLoad)() = nullptr;

    // Motion: friction and gravity applied to the speed.
    void (*applyFrictionAndGravity)(CLiveInstance* instance) = nullptr;
    // Moves the instance along its path; true when the path reached its end.
    bool (*advancePath)(CLiveInstance* instance) = nullptr;
    // Physics: whether the current room has a physics world, and its step.
    bool (*roomHasPhysicsWorld)() = nullptr;
    void (*physicsWorldUpdate)(int32_t roomSpeed, bool anyInstanceOnPath) = nullptr;

    // Collisions: whether the instance covers the room point, and whether two
    // instances touch (never an instance with itself or a marked one).
    bool (*containsPoint)(CLiveInstance* instance, int32_t x, int32_t y, bool precise) = nullptr;
    bool (*collisionInstance)(CLiveInstance* a, CLiveInstance* b, bool precise) = nullptr;

    void (*networkProcess)() = nullptr;
    void (*updateParticleSystems)() = nullptr;

    // Drawing: the whole room picture when a graphics layer draws; without it
    // the step raises the room's draw events itself. drawInstance draws an
    // instance whose object has no Draw handler (its sprite).
    void (*drawRoom)() = nullptr;
    void (*drawInstance)(CLiveInstance* instance) = nullptr;
};

extern StepServices g_StepServices;
