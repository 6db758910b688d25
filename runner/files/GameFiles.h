// Resolution of the file names that the game reads and writes.
#pragma once

// A managed copy of the path to open for reading `name`, or null when the file
// does not exist or may not be read. '\' counts as a folder separator; names with
// a ".." component are refused.
char* GameFiles_ResolveRead(const char* name);

// A managed copy of the path to write `name` to, or null when the name may not
// be written (a console line says why). Relative names, and absolute names
// inside the current folder, land in the save area; an absolute name is kept
// when it already lies in the save area or in a folder opened up with
// GameFiles_AllowSaveFolder. '\' counts as a folder separator; a ".." component
// is refused. The folders of the path are not created.
char* GameFiles_ResolveWrite(const char* name);

// Opens an absolute folder (and everything below it) for writing. Entries are
// kept for the run; the match ignores ASCII case and ends at a folder boundary.
void GameFiles_AllowSaveFolder(const char* folder);
// Forgets every opened folder (tests, a new pass).
void GameFiles_ForgetSaveFolders();
