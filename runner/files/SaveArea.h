// The save area: the folder where the game keeps what it writes, built once
// per pass as "<base>/<game name>/". The base follows the XDG folders: the
// local data folder ($XDG_DATA_HOME, else ~/.local/share), or the roaming
// configuration folder ($XDG_CONFIG_HOME, else ~/.config) when the game header
// asks for the roaming area.
#pragma once

#include <string>

// Used in place of a game name that could leave the base folder.
inline constexpr char kSaveAreaFallbackName[] = "trv2-game";

// The prefix of this pass (computed on first use, logged, then reused), or null
// when no base folder can be found.
const char* SavePrePend();
// Forgets the prefix: the next call computes it again.
void SaveArea_Reset();
// The next pass uses this folder as its prefix (a game started by another game
// gets its save folder from the request). A '/' is added when it has none.
void SaveArea_UseFolder(const std::string& folder);

// The base folder: roaming or local, with the XDG rules above; empty when
// neither the variable nor the home folder is set.
std::string SaveArea_BaseFolder(bool roaming);
// The game name when it is safe as one folder name (not empty, no '/' or '\',
// no ".."), else kSaveAreaFallbackName.
std::string SaveArea_FolderName(const char* gameName);
