// The open files of game code: ids 1 to 31 in two tables, one for binary files
// and one for text files; text slot 0 belongs to the legacy single-file
// built-ins and holds a standard I/O stream.
#pragma once

#include <cstdint>
#include <cstdio>

struct BufferedFile;
class FileReplacement;

inline constexpr int32_t kFileSlotCount = 32;

enum BinaryFileMode : int32_t { kBinaryRead = 0, kBinaryWrite = 1, kBinaryReadWrite = 2 };
enum TextFileState : int32_t { kTextClosed = 0, kTextReading = 1, kTextWriting = 2 };

struct BinaryFileSlot {
    char* fileName = nullptr;  // the resolved name
    int32_t mode = 0;
    BufferedFile* file = nullptr;
};

struct TextFileSlot {
    char* fileName = nullptr;
    BufferedFile* file = nullptr;
};

extern BinaryFileSlot g_BinaryFiles[kFileSlotCount];
extern bool g_BinaryFileInUse[kFileSlotCount];
extern TextFileSlot g_TextFiles[kFileSlotCount];
extern int32_t g_TextFileState[kFileSlotCount];
// Text slot 0: the legacy built-ins' stream.
extern FILE* g_LegacyFile;
// The replacement behind g_LegacyFile while it is open for writing (not
// appending); null otherwise.
extern FileReplacement* g_LegacyReplacement;

// Empty the tables (registration of the file built-ins). Files still held are
// released without being written.
void FileSlots_InitBinary();
void FileSlots_InitText();
// The lowest free id from 1 to 31, or -1 after reporting "Cannot open another
// file (maximum exceeded)." through the error routine.
int32_t FileSlots_FreeBinaryId();
int32_t FileSlots_FreeTextId();
