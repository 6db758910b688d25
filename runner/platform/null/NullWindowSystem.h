// The headless window system of the null backend.
#pragma once

#include "platform/WindowSystem.h"

IWindowSystem& NullWindowSystem_Instance();
