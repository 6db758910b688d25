// Buffered files: a file read whole into a growable buffer when it is opened,
// served from memory while open, and written back whole (through the save
// rules) when it is closed. Game code addresses them through the file slots.
#pragma once

#include <cstdint>

class IBuffer;

struct BufferedFile {
    IBuffer* buffer = nullptr;  // position = file position, used size = file size
    bool text = false;          // opened with 't'
    char* fileName = nullptr;   // held only when writing
    bool write = false;         // written back on close
};

// Mode letters: 't' text, 'r' read, 'w' write, 'a' append (read and write,
// starting at the end), '+' write. Reading loads the file through the read
// rules, then the save rules; a text file skips a leading UTF-8 byte order
// mark. Null only when nothing was loaded in a mode that does not write.
BufferedFile* BufferedFile_Open(const char* name, const char* mode);
// A read-only file over a copy of the text; it has no name and is never written.
BufferedFile* BufferedFile_FromText(const char* text);
// Writes the data back when the file writes and has a name, then frees the
// file. False only when that write-back failed.
bool BufferedFile_Close(BufferedFile* file);

int32_t BufferedFile_Size(const BufferedFile* file);
int32_t BufferedFile_Tell(const BufferedFile* file);
// whence 0: from the start (negative gives 0), 1: from the position, 2: back
// from the end (the offset taken between 0 and the size); other values leave
// the position. Answers the new position.
int32_t BufferedFile_Seek(BufferedFile* file, int32_t offset, int32_t whence);
bool BufferedFile_EOF(const BufferedFile* file);
// At the end, or the byte at the position is CR or LF (the position stays).
bool BufferedFile_EOLN(const BufferedFile* file);
// The byte at the position; at the end 255, and the position still moves on.
int32_t BufferedFile_ReadByte(BufferedFile* file);
// Passes white space, then reads a decimal number (sign, digits, point,
// exponent) and moves past it; 0 when none parses. Answers the bytes consumed.
int32_t BufferedFile_ReadReal(BufferedFile* file, double* value);
// Moves elementSize x count bytes at the position; answers the bytes moved.
int32_t BufferedFile_ReadBlock(void* data, int32_t elementSize, int32_t count, BufferedFile* file);
int32_t BufferedFile_WriteBlock(const void* data, int32_t elementSize, int32_t count, BufferedFile* file);
// Writes the text with every LF that does not follow a CR made CR LF.
void BufferedFile_WriteText(BufferedFile* file, const char* text);
// The byte at `offset` from the position, or -1 past the end.
int32_t BufferedFile_PeekByte(const BufferedFile* file, int32_t offset);

// Replaces the save-resolved name's contents with the bytes (folders created;
// the old file stays whole on any failure); false, with the file and the
// system's reason on standard error, when the new file cannot be put in place.
bool WriteRawFile(const char* name, const void* data, int64_t count);
