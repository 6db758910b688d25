// The save area: the folder where the game keeps what it writes, built once
// per pass as "<base>/<game name>/". The base follows the XDG folders: the
// local data folder ($XDG_DATA_HOME, else ~/.local/share), or the roaming
// configuration folder ($XDG_CONFIG_HOME, else ~/.config) when the game asks
// for the roaming area. The game's name and that choice are handed over by the
// loader once it has read the game header.
#pragma once

#include <string>

// Used in place of a game name that could leave the base folder.
inline constexpr char kSaveAreaFallbackName[] = "trv2-game";

// The game this pass runs: its name (copied) and whether it keeps its files in
// the roaming area. The prefix is built again on next use.
void SaveArea_SetGame(const char* gameName, bool roaming);
// The prefix of this pass (computed on first use, logged, then reused), or null
// when no game has been handed over yet or no base folder can be found.
const char* SavePrePend();
// A save area exists for this pass (its prefix is then computed and logged).
inline bool SaveArea_Available() { return SavePrePend() != nullptr; }
// Forgets the game, the prefix and any folder given with SaveArea_UseFolder.
void SaveArea_Reset();
// This pass uses the folder as its prefix whatever game it runs (a game started
// by another game gets its save folder from the request; tests use their own).
// A '/' is added when it has none; an empty folder means "no save area".
void SaveArea_UseFolder(const std::string& folder);

// The base folder: roaming or local, with the XDG rules above; empty when
// neither the variable nor the home folder is set.
std::string SaveArea_BaseFolder(bool roaming);
// The game name when it is safe as one folder name (not empty, no '/' or '\',
// no ".."), else kSaveAreaFallbackName.
std::string SaveArea_FolderName(const char* gameName);
