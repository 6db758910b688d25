// The window system over SDL2.
#pragma once

#include "platform/WindowSystem.h"

IWindowSystem& SdlWindowSystem_Instance();
