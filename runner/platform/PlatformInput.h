// Keyboard, mouse and gamepad input of the runner.
#pragma once

// Opens the input devices (start-up).
void Input_Init();
// Closes them (end of a pass).
void Input_Quit();
