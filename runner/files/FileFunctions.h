// The file built-ins (the "File.." family): text and binary files, the legacy
// single file, file management and names, program launch and parameters, and
// INI files.
#pragma once

#include <cstddef>
#include <cstdint>

// Resolved names in the file built-ins fit this buffer (with the terminator).
inline constexpr size_t kResolvedFilePathCapacity = 1024;

// Clears both file slot tables and registers the family in its fixed order.
void InitFileFunctions();

// How the data structures' secure maps are written and read: JSON text in files
// of the save area (the files wiring installs it).
struct DsSecureMapServices;
extern const DsSecureMapServices g_SecureMapFileServices;

void RegisterFileBinaryFunctions();
void RegisterFileTextFunctions();
void RegisterFileLegacyFunctions();
void RegisterFileManagementFunctions();
void RegisterLaunchFunctions();
// The in-memory registry store of the run.
void RegisterRegistryFunctions();
void RegisterIniFunctions();

// The runner's command-line tokens, as the world keeps them.
struct CommandLineSource {
    int32_t (*count)();
    const char* (*token)(int32_t n);  // null outside 0 <= n < count
};
void Launch_SetCommandLineSource(const CommandLineSource& source);

// Ends the file search and frees its names.
void FileFind_Reset();
// Frees the INI open for game code without writing it (the end of a run).
void IniFunctions_Discard();
// Shutdown: every file slot released, the search ended and the open INI
// dropped; nothing is written (files never closed lose their data).
void FileFunctions_CloseAll();
