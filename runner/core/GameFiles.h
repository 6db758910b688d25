// The path rules: every name the game gives for a file goes through one of two
// resolvers before it reaches the file system. Writes (and creations, deletions,
// renames) land in the save area; reads come from the game's folder; anything
// else is refused unless the player picked it in a file dialog or another
// feature opened its folder up. Names are made full lexically (FullPath.h), so
// '\' counts as a separator and ".." never leaves the folder a result names.
// A result is then checked against the file system: its folder must still lie
// in the save area (or the game folder) once the links on the way are
// followed, and its last name must be no link, pipe, device or socket; else
// it is refused with a console line naming the place and the reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The folders of the game file, handed over by the loader once the game file is
// known: the game folder (where the game's own files are read from) and the
// working folder (the game path's folder as `working_directory` shows it;
// empty when the path has none, and then it matches no name). Relative folders
// are taken against the current folder of that moment.
void GameFiles_SetFolders(const char* gameFolder, const char* workingFolder);
// Forgets both folders, the allow lists included (end of a pass, tests).
void GameFiles_Reset();
// The full game folder, ending in '/': the one handed over, else the current
// folder.
std::string GameFiles_GameFolder();

// Resolved names are written into the caller's buffer; an empty result means the
// name was refused, and so is a result that does not fit the capacity. True when
// a name was written.
inline constexpr size_t kResolvedPathCapacity = 2048;
bool ResolveSavePath(char* out, size_t capacity, const char* name);
bool ResolveReadPath(char* out, size_t capacity, const char* name);

// Names picked in file dialogs (exact entries) and folders opened up by other
// features (prefix entries). Entries are pushed at the front and kept for the
// run. Matching ignores ASCII case.
struct AllowedName {
    AllowedName* next;
    char* text;
    uint8_t prefix;
};
extern AllowedName* ReadAllowList;
extern AllowedName* SaveAllowList;
bool AllowList_Contains(const AllowedName* list, const char* fullName);
bool AllowList_ContainsPrefix(const AllowedName* list, const char* fullName);
void AllowList_Add(AllowedName** head, const char* text, bool prefix);
void AllowList_Free(AllowedName** head);

// Resolve for saving, create the missing folders, replace the file's contents
// with all bytes (FileReplacement.h: the old file stays whole on any failure).
// False when the name is refused or the new file cannot be put in place; the
// latter is told on the console with the file and the reason.
bool SavePathWriteFile(const char* name, const void* data, int64_t count);
// Resolve (save or read rules), then LoadFile.
uint8_t* SavePathLoadFile(const char* name, int32_t* size);
uint8_t* ReadPathLoadFile(const char* name, int32_t* size);
// Resolve (save or read rules), then FileCanOpen.
bool SavePathFileExists(const char* name);
bool ReadPathFileExists(const char* name);

// A whole regular file in a managed block (one byte for an empty file; the
// caller frees it), its size through `size` when given. Null, with the size
// untouched, when it cannot be opened or read or does not fit 31 bits.
uint8_t* LoadFile(const char* path, int32_t* size);
// The path is a regular file that can be opened for reading (opened as
// GameFiles_OpenRegularFile opens it, so anything else there says so).
bool FileCanOpen(const char* path);
// The regular file at the path opened for binary reading. A link at its last
// name is not followed, and a pipe or device is never waited on: those, and a
// folder, give null with a console line naming the path and what lies there;
// a missing file gives null in silence.
FILE* GameFiles_OpenRegularFile(const char* path);

// A managed copy of the name to read `name` from (read rules), or null when it
// is refused or no such file can be opened.
char* GameFiles_ResolveRead(const char* name);
// A managed copy of the name to write `name` to (save rules), or null when it is
// refused (a console line says so). The folders are not created.
char* GameFiles_ResolveWrite(const char* name);

// Opens an absolute folder (and everything below it) for writing: a prefix entry
// of the save list. The root, and folders that are not absolute, are refused.
void GameFiles_AllowSaveFolder(const char* folder);
// Empties both allow lists (tests, a new pass).
void GameFiles_ForgetSaveFolders();
