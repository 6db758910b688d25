// Folder and name routines of the file built-ins: existence, attributes,
// recursive deletion, name splitting and file search. Both '\' and '/' count
// as separators; the last separator is the last '\', or the last '/' when the
// name has no '\' at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Attribute bits as game code sees them.
enum FileAttributeBits : int32_t {
    kAttrReadOnly = 1, kAttrHidden = 2, kAttrSystem = 4, kAttrFolder = 16, kAttrArchive = 32
};
inline constexpr int32_t kAttrMask = 0x37;

// The path names something that is neither a folder nor a device (a regular file).
bool FileExistsA(const char* path);
// The attribute bits of the path itself (a link is not followed): folder,
// read-only without owner write permission, hidden for a leading '.', archive
// for regular files, never system; 0 when nothing is there.
int32_t FileAttributes(const char* path);
// Deletes everything below the folder and then the folder, never following a
// symbolic link (a link is removed, not its target); stops at the first entry
// that cannot be deleted. False when anything is left.
bool DeleteDirectoryTree(const char* path);

// The text up to, not including, the last separator; empty when there is none
// or it is the first character.
std::string FileName_GetDirectory(const std::string& path);
// The text after the last separator; the whole text when there is none.
std::string FileName_GetName(const std::string& path);
// Linux paths have no drive: always empty.
std::string FileName_GetDrive(const std::string& path);
// The extension of the last component with its '.'; empty when it has none.
std::string FileName_GetExtension(const std::string& path);
// The last separator's position, or npos.
size_t FileName_LastSeparator(const std::string& path);
// A managed copy of the current folder.
char* GetWorkingDirectoryCopy();

// Adds to `names` the entries matching each mask in turn (the save-resolved
// mask first), filtered by the requested attributes; "." and ".." and names
// already listed are left out. "*.*" matches every name.
void FileFind_Collect(std::vector<std::string>& names, const char* saveMask, const char* readMask, int32_t attributes);
