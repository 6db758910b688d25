// The extension packages at the edges of a game: preparation at start-up, each
// file's initialisation function when the game starts and its finalisation
// function when it ends.
#pragma once

// Applies the "-ext" switch to the library layer, then prepares the packages.
bool Extension_PrepareForGame();
// Runs every file's initialisation function: a script of that name, else the
// package's function of that name. False (after a fatal report) when one is
// missing or its script fails; files after it are not visited.
bool Extension_CallInitFunctions();
// The same with each file's finalisation function.
bool Extension_CallFinalFunctions();
