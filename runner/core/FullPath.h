// Full names of game paths, made without asking the file system (the target
// may not exist yet, and symbolic links are never followed): '\' counts as a
// separator, relative names are taken against a given folder, empty and "."
// components are dropped and ".." removes the component before it (never
// climbing above the root).
#pragma once

#include <string>
#include <string_view>

// The full name of `name` ('/' separators, no trailing '/' except for the root).
std::string FullPath_Of(std::string_view name, std::string_view currentFolder);
// The process's current folder as the system reports it (no trailing '/'
// except for the root); empty when it cannot be read.
std::string FullPath_CurrentFolder();
// The folder with exactly one '/' at its end ("/" stays "/").
std::string FullPath_AsFolder(std::string folder);
// The remainder of `path` after `folder` when the path lies inside the folder
// (or is the folder itself), matched byte for byte at a component boundary,
// without separators at its start; npos when it does not lie inside.
size_t FullPath_RemainderOffset(std::string_view path, std::string_view folder);
