// The reader of the game's options chunk (OPTN), filling world's g_GameOptions.
#pragma once

#include "core/ContainerView.h"
#include "load/internal/ContainerCheck.h"

// The check of an OPTN chunk: the words its form reads and the constants'
// strings inside the container.
bool Options_CheckChunk(const ChunkCheck& check);
// Reads an OPTN chunk (checked). False, with nothing changed, for a new-form
// chunk whose form version is not 2. "-inawindow" keeps full screen off.
bool Options_LoadChunk(const ContainerView& view, const ContainerChunk& chunk);
// Whether the options of an OPTN chunk (checked) have the game keep its
// full-screen picture in a window, as Options_LoadChunk will set it: read
// before the window and the device are made, so that the device is made at the
// picture's size instead of being reset to it at the first frame.
bool Options_ChunkKeepsFullScreenPicture(const ContainerView& view, const ContainerChunk& chunk);
