// The game window's icon: our own PNG, built into the program.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Window;

// The icon's pixels as B, G, R, A rows, top first; false when it cannot be decoded.
bool SdlWindowIcon_Decode(std::vector<uint8_t>* pixels, int* width, int* height);
void SdlWindowIcon_Set(SDL_Window* window);
