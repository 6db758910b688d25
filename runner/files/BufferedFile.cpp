/*
 * Gives stream-style file access over buffers in memory: opening loads the whole file, reads and
 * writes move the buffer's position, and closing a file opened for writing is what saves it. Open
 * and FromText return an object that owns its buffer and name, and Close frees them all, so the
 * pointer is dead afterwards. Reads and end checks measure against the used size, not the room
 * allocated. WriteRawFile stands apart and writes a block straight to a path in the save area.
 */
#include "files/BufferedFile.h"

#include "core/FileReplacement.h"
#include "core/Folders.h"
#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "ds/Buffer.h"
#include "files/internal/DecimalNumber.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr uint8_t kByteOrderMark[] = {0xEF, 0xBB, 0xBF};
// ReadByte returns this past the end. A stored byte 0xFF gives the same number, so only
// BufferedFile_EOF tells the two apart.
constexpr int32_t kEndMarker = 255;

struct OpenMode {
    bool text = false;
    bool read = false;
    bool write = false;
    bool append = false;
};

// Letters count in any order and unknown ones are skipped, so "rb" equals "r". An 'a' also turns
// reading on because the old contents must be loaded before the position can go to their end; "w"
// leaves reading off, so the buffer starts empty.
OpenMode ReadMode(const char* mode) {
    OpenMode parsed;
    for (const char* c = mode != nullptr ? mode : ""; *c != '\0'; ++c) {
        switch (*c) {
            case 't': parsed.text = true; break;
            case 'r': parsed.read = true; break;
            case 'w': parsed.write = true; break;
            case 'a': parsed.read = parsed.write = parsed.append = true; break;
            case '+': parsed.write = true; break;
            default: break;
        }
    }
    return parsed;
}

IBuffer* NewBuffer(int32_t size) { return new Buffer_Standard(size, eBuffer_Grow, 1); }

// A buffer holding the bytes, positioned at 0.
IBuffer* BufferHolding(const uint8_t* data, int32_t size) {
    IBuffer* buffer = NewBuffer(size);
    if (size > 0) buffer->CopyIn(data, size, 0, size, 0);
    buffer->Seek(0, 0);
    return buffer;
}

uint8_t* LoadForReading(const char* name, int32_t* size) {
    // The read path wins; the save path is tried only when that finds nothing.
    if (uint8_t* data = ReadPathLoadFile(name, size)) return data;
    return SavePathLoadFile(name, size);
}

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
// Room for `bytes` more at the position, doubling so that byte-by-byte writes
// stay linear.
bool MakeRoom(IBuffer* buffer, int64_t bytes) {
    const int64_t end = int64_t{buffer->Position()} + bytes;
    if (end > std::numeric_limits<int32_t>::max()) return false;
    if (end <= buffer->Size()) return true;
    const int32_t position = buffer->Position();
    const int64_t doubled = std::min<int64_t>(int64_t{buffer->Size()} * 2, std::numeric_limits<int32_t>::max());
    // At least 64 bytes, otherwise the larger of the doubled size and the end needed: size 100
    // with end 101 grows to 200, size 0 with end 5 to 64.
    buffer->Resize(static_cast<int32_t>(std::max(end, std::max<int64_t>(doubled, 64))));
    buffer->Seek(0, position);
    return true;
}

}  // namespace

BufferedFile* BufferedFile_Open(const char* name, const char* mode) {
    const OpenMode parsed = ReadMode(mode);
    IBuffer* buffer = nullptr;
    if (parsed.read && name != nullptr) {
        int32_t size = 0;
        if (uint8_t* data = LoadForReading(name, &size)) {
            buffer = BufferHolding(data, size);
            // Only the position skips the mark. Its three bytes stay in the buffer, so they count
            // in Size and Tell.
            if (parsed.text && size >= 3 && std::memcmp(data, kByteOrderMark, 3) == 0) buffer->Seek(0, 3);
            MemoryManager_FreeBlock(data);
        }
    }
    // A missing file fails the open only when writing was not asked for; "r+" then starts with an
    // empty buffer.
    if (buffer == nullptr && !parsed.write) return nullptr;
    auto* file = new BufferedFile;
    if (parsed.write) {
        if (buffer == nullptr) buffer = NewBuffer(0);
        if (parsed.append) buffer->Seek(0, buffer->UsedSize());
        // Without a name the file can still be written to, but Close has nowhere to save it and
        // drops the contents.
        file->fileName = name != nullptr && name[0] != '\0' ? VM_CopyString(name) : nullptr;
        file->write = true;
    }
    file->buffer = buffer;
    file->text = parsed.text;
    return file;
}

BufferedFile* BufferedFile_FromText(const char* text) {
    const char* source = text != nullptr ? text : "";
    const size_t length = std::min<size_t>(std::strlen(source), std::numeric_limits<int32_t>::max());
    auto* file = new BufferedFile;
    file->buffer = BufferHolding(reinterpret_cast<const uint8_t*>(source), static_cast<int32_t>(length));
    file->text = true;
    return file;
}

// False means the save failed. The file is freed even then, so the caller cannot try again with
// it.
bool BufferedFile_Close(BufferedFile* file) {
    if (file == nullptr) return true;
    bool written = true;
    if (file->write && file->fileName != nullptr) {
        written = file->buffer->Save(file->fileName, 0, file->buffer->UsedSize());
    }
    MemoryManager_FreeBlock(file->fileName);
    delete file->buffer;
    delete file;
    return written;
}

int32_t BufferedFile_Size(const BufferedFile* file) { return file->buffer->UsedSize(); }

int32_t BufferedFile_Tell(const BufferedFile* file) { return file->buffer->Position(); }

int32_t BufferedFile_Seek(BufferedFile* file, int32_t offset, int32_t whence) {
    IBuffer* buffer = file->buffer;
    const int64_t size = buffer->UsedSize();
    int64_t position = buffer->Position();
    switch (whence) {
        case 0: position = std::max(offset, 0); break;
        // Stepping from the current position may go past the end of the data, but not below 0.
        case 1: position = std::clamp<int64_t>(position + offset, 0, std::numeric_limits<int32_t>::max()); break;
        // The offset counts backward from the end: with 100 bytes, 10 gives position 90. Negative
        // offsets land on the end and those above the size on 0.
        case 2: position = size - std::clamp<int64_t>(offset, 0, size); break;
        default: break;
    }
    return buffer->Seek(0, static_cast<int32_t>(position));
}

bool BufferedFile_EOF(const BufferedFile* file) { return file->buffer->Position() >= file->buffer->UsedSize(); }

// Looks without moving, also backward with a negative offset. The -1 for outside the data cannot
// be mistaken for a byte, which is 0 to 255.
int32_t BufferedFile_PeekByte(const BufferedFile* file, int32_t offset) {
    const int64_t at = int64_t{file->buffer->Position()} + offset;
    if (at < 0 || at >= file->buffer->UsedSize()) return -1;
    return file->buffer->Data()[at];
}

bool BufferedFile_EOLN(const BufferedFile* file) {
    const int32_t c = BufferedFile_PeekByte(file, 0);
    return c < 0 || c == '\r' || c == '\n';
}

int32_t BufferedFile_ReadByte(BufferedFile* file) {
    const int32_t c = BufferedFile_PeekByte(file, 0);
    const int32_t position = file->buffer->Position();
    // The position moves on even past the end, and stops at the largest int32 instead of
    // overflowing.
    if (position < std::numeric_limits<int32_t>::max()) file->buffer->Seek(0, position + 1);
    return c < 0 ? kEndMarker : c;
}

// Returns the bytes consumed, with the blanks before the number included. Line breaks are blanks
// too, so the number may stand on a later line; if only blanks remain, they are consumed and the
// value stays 0.
int32_t BufferedFile_ReadReal(BufferedFile* file, double* value) {
    *value = 0.0;
    IBuffer* buffer = file->buffer;
    const uint8_t* data = buffer->Data();
    const int32_t size = buffer->UsedSize();
    int32_t position = buffer->Position();
    const int32_t start = position;
    while (position < size && IsBlank(data[position])) ++position;
    if (position < size) {
        const auto* text = reinterpret_cast<const char*>(data);
        const size_t length = DecimalNumber_Length(text + position, text + size);
        *value = DecimalNumber_Value(text + position, length);
        position += static_cast<int32_t>(length);
    }
    buffer->Seek(0, std::max(position, start));
    return std::max(position - start, 0);
}

int32_t BufferedFile_ReadBlock(void* data, int32_t elementSize, int32_t count, BufferedFile* file) {
    if (elementSize <= 0 || count <= 0 || data == nullptr) return 0;
    IBuffer* buffer = file->buffer;
    // A seek may have left the position past the end, which would make this negative.
    const int64_t left = std::max<int64_t>(int64_t{buffer->UsedSize()} - buffer->Position(), 0);
    const int64_t bytes = std::min<int64_t>(int64_t{elementSize} * count, left);
    if (bytes > 0) std::memcpy(data, buffer->Data() + buffer->Position(), static_cast<size_t>(bytes));
    buffer->Seek(0, buffer->Position() + static_cast<int32_t>(bytes));
    // The result counts bytes, not elements as fread does: 10 elements of 4 bytes with 25 bytes
    // left copy 25 and return 25, a partial element included.
    return static_cast<int32_t>(bytes);
}

int32_t BufferedFile_WriteBlock(const void* data, int32_t elementSize, int32_t count, BufferedFile* file) {
    if (elementSize <= 0 || count <= 0 || data == nullptr) return 0;
    const int64_t bytes = int64_t{elementSize} * count;
    // Also refuses any write that would end beyond the int32 range, so the narrowing cast below
    // keeps the value.
    if (!MakeRoom(file->buffer, bytes)) return 0;
    return file->buffer->WriteBlock(data, 1, static_cast<int32_t>(bytes));
}

void BufferedFile_WriteText(BufferedFile* file, const char* text) {
    if (text == nullptr || text[0] == '\0') return;
    std::string converted;
    char previous = '\0';
    for (const char* c = text; *c != '\0'; previous = *c++) {
        // A lone line feed gains a carriage return and an existing pair stays: "a\nb" becomes
        // "a\r\nb", while "a\r\nb" is unchanged.
        if (*c == '\n' && previous != '\r') converted.push_back('\r');
        converted.push_back(*c);
    }
    if (converted.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return;
    BufferedFile_WriteBlock(converted.data(), 1, static_cast<int32_t>(converted.size()), file);
}

bool WriteRawFile(const char* name, const void* data, int64_t count) {
    char path[kResolvedPathCapacity];
    // Null data is accepted only with a count of 0, which writes an empty file.
    if (count < 0 || (data == nullptr && count > 0)) return false;
    if (!ResolveSavePath(path, sizeof path, name)) {
        std::fprintf(stderr, "_WriteFile: %s\n", std::strerror(EACCES));
        return false;
    }
    CreateDirectoryForFile(path);
    const std::string failure = FileReplacement_WriteWhole(path, data, static_cast<size_t>(count));
    if (!failure.empty()) std::fprintf(stderr, "_WriteFile: %s\n", failure.c_str());
    // The text returned describes the failure, so an empty one means the file was written.
    return failure.empty();
}
