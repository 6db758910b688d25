// The step: the body of one frame. It raises the events of the frame on the
// current room's instances in a fixed order of stages, moves the instances,
// draws the room and scrolls its backgrounds. Changes that game code asks for
// while a stage runs (object, depth and activation changes) wait in the
// pending lists and are applied after the stage; a room change requested by
// game code ends the step after the stage that asked for it.
#pragma once

#include <cstdint>

// The step of one frame.
void GameStep();

// Applies the pending lists: object changes, then depth changes (the
// instances re-sorted in the active chain), then (de)activations.
void UpdateActiveLists();
// Empties the object and depth change lists without applying them.
void PendingLists_Clear();

// The motion stage: friction, gravity, paths and speeds. True when the room
// has a physics world, whose step then stands in for this one.
bool HandleInstanceMovement(bool anyInstanceOnPath);

// Applies a game state that game code loaded from a buffer during the
// previous frame; false when none was queued.
bool Game_ApplyQueuedLoad();

// Steps since the game started (StartGame resets it); kept in saved games.
int32_t Step_Counter();
void Step_SetCounter(int32_t steps);

// The step clock: the time of the last step. delta_time is the time between
// the last two steps.
void Step_ResetClock(int64_t now);

// Draw events are raised while g_DrawEventEnabled is set (draw_enable_drawevent).
#include "graphics/DrawSwitches.h"

// Set when the window was resized: the next step raises the Draw event's
// window-resized sub-event on every instance.
extern bool g_WindowResized;
