// The runner's private temporary folder: made at start-up under $TMPDIR (or
// /tmp) with a unique name and mode 0700, removed with its contents at
// shutdown without following symbolic links.
#pragma once

// Start-up: makes the folder. False when it cannot be made (logged).
bool TempDirectory_Init();
// The folder's path as a new managed text, or null before it exists.
char* GetTempDirectory();
// Shutdown: deletes the folder with everything in it.
void TempDirectory_Remove();
// The start-up initialiser of the folders.
void Directories_Init();
