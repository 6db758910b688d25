#include "core/DataStream.h"

#include "core/Console.h"
#include "core/LittleEndian.h"
#include "core/MemoryManager.h"
#include "core/internal/Scramble.h"
#include "core/GameFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

#include <zlib.h>

namespace {

int64_t SaturateToInt32(int64_t v) {
    return std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Letters have bit 6 set: 'A'/'a' & 15 is 1, plus 9 gives 10.
uint8_t HexDigitValue(char c) {
    uint8_t d = static_cast<uint8_t>(c);
    return (d & 0x40) ? static_cast<uint8_t>((d & 15) + 9) : static_cast<uint8_t>(d & 15);
}

}  // namespace

CDataStream::CDataStream(int32_t capacity) {
    if (capacity > 0) {
        data = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(capacity), true));
        size = capacity;
    }
}

CDataStream::~CDataStream() { FreeData(); }

// Bytes from the position to the size; 0 when the position lies outside the data,
// so nothing is ever read or written outside the block.
int64_t CDataStream::Remaining() const {
    if (position < 0 || position > size) return 0;
    return size - position;
}

int32_t CDataStream::Seek(int32_t offset, int16_t origin) {
    switch (origin) {
        case 0: position = offset; break;
        case 1: position = SaturateToInt32(position + offset); break;
        case 2: position = SaturateToInt32(size + offset); break;
        default: break;
    }
    return GetPosition();
}

// Makes room for `needed` bytes at the position, growing the block to
// max(position + needed, 2 * size). A view never grows: its block is not ours.
bool CDataStream::EnsureRoom(int64_t needed) {
    if (position < 0 || needed > kMaxBytes - position) return false;
    if (needed <= size - position) return true;
    if (external) return false;
    int64_t newSize = std::min(std::max(position + needed, 2 * size), kMaxBytes);
    void* grown = MM_RESIZE(data, static_cast<uint32_t>(newSize));
    if (grown == nullptr) return false;
    data = static_cast<uint8_t*>(grown);
    size = newSize;
    return true;
}

int32_t CDataStream::Read(void* destination, int32_t count) {
    int64_t n = std::min<int64_t>(count, Remaining());
    if (n < 1 || destination == nullptr) return 0;
    std::memcpy(destination, data + position, static_cast<size_t>(n));
    position += n;
    return static_cast<int32_t>(n);
}

int32_t CDataStream::Write(const void* source, int32_t count) {
    if (count < 1 || source == nullptr) return 0;
    // Growth moves the block: a source inside it is found again by its offset.
    auto from = reinterpret_cast<uintptr_t>(source);
    auto start = reinterpret_cast<uintptr_t>(data);
    bool fromSelf = data != nullptr && from >= start && from < start + static_cast<uintptr_t>(size);
    if (!EnsureRoom(count)) return 0;
    if (fromSelf) source = data + (from - start);
    std::memmove(data + position, source, static_cast<size_t>(count));
    position += count;
    return count;
}

uint32_t CDataStream::ReadUInt32() {
    if (Remaining() < 4) return 0;
    uint32_t value = static_cast<uint32_t>(LoadLittleEndian(data + position, 4));
    position += 4;
    return value;
}

double CDataStream::ReadDouble() {
    if (Remaining() < 8) return 0.0;
    uint64_t bits = LoadLittleEndian(data + position, 8);
    position += 8;
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void CDataStream::ReadString(char** text) {
    *text = nullptr;
    if (Remaining() < 4) return;
    uint32_t count = ReadUInt32();
    if (count == 0) return;
    // A count running past the end gives the bytes that remain; the block is sized
    // by what is there, not by the stored count.
    int64_t available = std::min<int64_t>(count, Remaining());
    char* block = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(available + 1), true));
    Read(block, static_cast<int32_t>(available));
    *text = block;
}

int32_t CDataStream::WriteUInt32(uint32_t value) {
    if (EnsureRoom(4)) {
        StoreLittleEndian(data + position, value, 4);
        position += 4;
    }
    return GetPosition();
}

int32_t CDataStream::WriteDouble(double value) {
    if (EnsureRoom(8)) {
        uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        StoreLittleEndian(data + position, bits, 8);
        position += 8;
    }
    return GetPosition();
}

int32_t CDataStream::WriteString(const char* text) {
    size_t length = text == nullptr ? 0 : std::strlen(text);
    // Refused whole when the count and the bytes together would not fit.
    if (position < 0 || length > static_cast<size_t>(kMaxBytes - 4) ||
        position + 4 + static_cast<int64_t>(length) > kMaxBytes) {
        return GetPosition();
    }
    WriteUInt32(static_cast<uint32_t>(length));
    Write(text, static_cast<int32_t>(length));
    return GetPosition();
}

void CDataStream::ToHex(char** text) const {
    *text = nullptr;
    // Only bytes inside the block are encoded, whatever the position says.
    int64_t count = std::min(position, size);
    if (count < 1 || 2 * count + 1 > kMaxBytes) return;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    char* out = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(2 * count + 1), false));
    for (int64_t i = 0; i < count; ++i) {
        out[2 * i] = kDigits[data[i] >> 4];
        out[2 * i + 1] = kDigits[data[i] & 15];
    }
    out[2 * count] = '\0';
    *text = out;
}

void CDataStream::FromHex(const char* text) {
    if (text == nullptr || text[0] == '\0') return;
    // Pairs are taken from offset 0; a final single character pairs with the NUL
    // and is skipped, so the walk never goes past the terminator.
    int64_t count = 0;
    for (size_t i = 0; text[i] != '\0' && text[i + 1] != '\0'; i += 2) {
        if (IsHexDigit(text[i]) && IsHexDigit(text[i + 1])) ++count;
    }
    if (count > kMaxBytes) return;
    // Decoded into a fresh block: the text may lie inside this stream's own data.
    uint8_t* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(count), true));
    int64_t out = 0;
    for (size_t i = 0; text[i] != '\0' && text[i + 1] != '\0'; i += 2) {
        if (IsHexDigit(text[i]) && IsHexDigit(text[i + 1])) {
            block[out++] = static_cast<uint8_t>(HexDigitValue(text[i]) * 16 + HexDigitValue(text[i + 1]));
        }
    }
    AdoptBlock(block, count);
    position = 0;
}

// Lets go of the block: an owned one is freed, a view simply forgotten.
void CDataStream::DropBlock() {
    if (!external && data != nullptr) MemoryManager_FreeBlock(data);
    data = nullptr;
    size = 0;
}

void CDataStream::AdoptBlock(uint8_t* block, int64_t blockSize) {
    DropBlock();
    external = 0;
    data = block;
    size = block == nullptr ? 0 : blockSize;
}

void CDataStream::InitFrom(CDataStream* source, int64_t count, uint8_t externalFlag) {
    // Switching between owning and viewing lets go of the current block first, so a
    // view never frees or grows its owner's block and an owned block never leaks.
    // A copy of the whole source (count 0) is owned whatever the flag asks.
    uint8_t newExternal = count == 0 ? 0 : externalFlag;
    if (newExternal != external) {
        DropBlock();
        position = 0;
    }
    external = newExternal;
    if (count == 0) {
        Write(source->data, source->GetSize());
        source->position = source->size;
        return;
    }
    int64_t available = std::clamp<int64_t>(count, 0, source->Remaining());
    if (external == 0) {
        if (available < 1) return;
        source->position += Write(source->data + source->position, static_cast<int32_t>(available));
        return;
    }
    // A view never reaches past the end of its source's data.
    data = available > 0 ? source->data + source->position : nullptr;
    size = available;
    position = available;
    source->position += available;
}

void CDataStream::LoadFile(const char* name, int32_t offset) {
    AdoptBlock(nullptr, 0);
    char* path = GameFiles_ResolveRead(name);
    if (path == nullptr) return;
    FILE* file = GameFiles_OpenRegularFile(path);
    MemoryManager_FreeBlock(path);
    if (file == nullptr) return;
    int64_t fileSize = -1;
    if (std::fseek(file, 0, SEEK_END) == 0) fileSize = std::ftell(file);
    int64_t count = fileSize - offset;
    if (offset >= 0 && fileSize >= 0 && fileSize <= kMaxBytes && count > 0 &&
        std::fseek(file, offset, SEEK_SET) == 0) {
        uint8_t* block = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(count), true));
        if (std::fread(block, 1, static_cast<size_t>(count), file) == static_cast<size_t>(count)) {
            AdoptBlock(block, count);
        } else {
            MemoryManager_FreeBlock(block);
        }
    }
    std::fclose(file);
}

void CDataStream::FreeData() { DropBlock(); }

void CDataStream::Delete(CDataStream* stream) {
    if (stream == nullptr) return;
    stream->FreeData();
    delete stream;
}

void CDataStream::Unscramble(uint32_t seed, int32_t offset, int32_t count) {
    if (offset < 0 || offset > size || data == nullptr) return;
    int64_t available = size - offset;
    int64_t n = count < 1 ? available : std::min<int64_t>(count, available);
    Scramble_Unbytes(seed, data + offset, static_cast<size_t>(n));
}

namespace {

constexpr int kInflateChunk = 16384;

// zlib's allocations go through the memory manager, zero-filled.
voidpf InflateAlloc(voidpf /*opaque*/, uInt items, uInt itemSize) {
    uint64_t bytes = uint64_t{items} * itemSize;
    if (bytes == 0 || bytes > static_cast<uint64_t>(CDataStream::kMaxBytes)) return Z_NULL;
    return MM_ALLOC(static_cast<uint32_t>(bytes), true);
}

void InflateFree(voidpf /*opaque*/, voidpf address) { MemoryManager_FreeBlock(address); }

// Inflates one input chunk into the destination. Z_OK or Z_STREAM_END to go on,
// a negative code to stop.
int InflateChunk(z_stream& zs, CDataStream* destination) {
    unsigned char out[kInflateChunk];
    int result;
    do {
        zs.avail_out = kInflateChunk;
        zs.next_out = out;
        result = inflate(&zs, Z_NO_FLUSH);
        if (result == Z_NEED_DICT) return Z_DATA_ERROR;
        if (result == Z_DATA_ERROR || result == Z_MEM_ERROR || result == Z_STREAM_ERROR) return result;
        int32_t produced = kInflateChunk - static_cast<int32_t>(zs.avail_out);
        if (destination->Write(out, produced) != produced) return Z_ERRNO;
    } while (zs.avail_out == 0);
    return result;
}

}  // namespace

int Stream_Inflate(CDataStream* source, CDataStream* destination) {
    z_stream zs{};
    zs.zalloc = InflateAlloc;
    zs.zfree = InflateFree;
    zs.opaque = Z_NULL;
    zs.next_in = Z_NULL;
    zs.avail_in = 0;
    int result = inflateInit(&zs);
    if (result != Z_OK) return result;
    unsigned char in[kInflateChunk];
    do {
        int32_t got = source->Read(in, kInflateChunk);
        if (got < 1) break;
        zs.avail_in = static_cast<uInt>(got);
        zs.next_in = in;
        result = InflateChunk(zs, destination);
        if (result < 0 && result != Z_BUF_ERROR) {
            inflateEnd(&zs);
            return result;
        }
    } while (result != Z_STREAM_END);
    inflateEnd(&zs);
    return result == Z_STREAM_END ? Z_OK : Z_DATA_ERROR;
}

CDataStream* ZDecompressStream(CDataStream* source) {
    uint32_t length = source->ReadUInt32();
    CDataStream view;
    view.InitFrom(source, length, 1);
    view.SetPosition(0);
    g_NormalConsole->Output("ZDecompressStream %d\n", static_cast<int32_t>(length));
    auto* inflated = new CDataStream(0);
    if (Stream_Inflate(&view, inflated) != Z_OK) {
        CDataStream::Delete(inflated);
        return nullptr;
    }
    g_NormalConsole->Output("Done ZDecompressStream\n");
    // The block is the grown capacity; the data is what was inflated.
    inflated->size = inflated->position;
    inflated->SetPosition(0);
    return inflated;
}
