// The canvas the in-window dialog panel draws on: the debug overlay's screen
// space and the debug font; and the screen-space extras drawn at the end of
// every game frame (virtual keys, then the modeless dialog panel).
#pragma once

struct DialogPanelCanvas;

// The canvas (the app's wiring installs it; tests install it on their own window).
const DialogPanelCanvas& DialogPanelLink_Canvas();

// Draws the visible virtual keys and the open modeless dialog panel.
void DialogPanelLink_DrawOverGame();
