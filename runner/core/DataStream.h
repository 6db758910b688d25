// A small binary stream over one memory block: little-endian writers that grow
// the block, readers with the same layout, a hexadecimal text form, whole-file
// loading, zlib inflation and in-place unscrambling of a stored form.
#pragma once

#include <cstdint>

class CDataStream {
public:
    // Streams stay below 2 GiB: no write may make the data pass this many bytes.
    static constexpr int64_t kMaxBytes = 0x7FFFFFFF;

    explicit CDataStream(int32_t capacity = 0);
    ~CDataStream();
    CDataStream(const CDataStream&) = delete;
    CDataStream& operator=(const CDataStream&) = delete;

    uint8_t* GetData() const { return data; }
    int32_t GetPosition() const { return static_cast<int32_t>(position); }
    int32_t GetSize() const { return static_cast<int32_t>(size); }
    void SetPosition(int32_t newPosition) { position = newPosition; }
    // Origin 0: from the start, 1: from the position, 2: from the size. Not clamped.
    int32_t Seek(int32_t offset, int16_t origin);

    int32_t Read(void* destination, int32_t count);
    int32_t ReadBytes(void* destination, int32_t count) { return Read(destination, count); }
    int32_t Write(const void* source, int32_t count);
    int32_t WriteBytes(const void* source, int32_t count) { return Write(source, count); }

    uint32_t ReadUInt32();
    double ReadDouble();
    // A new managed NUL-terminated text, or null for a count of 0 or a truncated count.
    void ReadString(char** text);
    int32_t WriteUInt32(uint32_t value);
    int32_t WriteDouble(double value);
    int32_t WriteString(const char* text);

    // A new managed text of two upper-case hex digits per byte of [0, position); null when empty.
    void ToHex(char** text) const;
    void FromHex(const char* text);

    // count 0: append a copy of the whole source; external 0: append up to count bytes
    // from the source's position; external 1: become a view of count bytes there.
    void InitFrom(CDataStream* source, int64_t count, uint8_t externalFlag);
    // Replaces the contents with the file's bytes from offset on; empty when missing.
    void LoadFile(const char* name, int32_t offset);
    void FreeData();
    static void Delete(CDataStream* stream);

    // Replaces each byte of [offset, offset + count) by its image under the inverse
    // of the seed's permutation; count < 1 means to the end of the data.
    void Unscramble(uint32_t seed, int32_t offset, int32_t count);

    uint8_t external = 0;  // 1: the block belongs to another stream (a view)
    int64_t size = 0;      // readable bytes; for a stream being written, its capacity
    int64_t position = 0;
    uint8_t* data = nullptr;

private:
    int64_t Remaining() const;
    bool EnsureRoom(int64_t needed);
    void DropBlock();
    void AdoptBlock(uint8_t* block, int64_t blockSize);
};

// Inflates the zlib data from the source's position into the destination.
// 0 on success, else a zlib error code.
int Stream_Inflate(CDataStream* source, CDataStream* destination);

// Reads a u32 length and inflates that many following bytes into a new owned
// stream (position 0, size the inflated byte count); null on failure.
CDataStream* ZDecompressStream(CDataStream* source);
