// keyboard_key_press and friends over SDL: synthetic key events.
#pragma once

void SdlKeyInjection_Install();
