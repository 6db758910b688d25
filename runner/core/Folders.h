// Folder chains: creating the folders on the way to a file, and asking whether
// a path is a folder. Names use '/' or '\' as separators.
#pragma once

// Creates the folder chain of the path's folder part (up to its last '\', else
// its last '/'); nothing when the path has no separator.
void CreateDirectoryForFile(const char* path);
// Creates the folder and its missing parents. False for a missing or empty path
// or when a folder cannot be made; true when it is (or already was) a folder.
bool CreateDirectoryChain(const char* path);
// The path names a folder (symbolic links followed, as any open would).
bool DirectoryExistsUTF8(const char* path);
