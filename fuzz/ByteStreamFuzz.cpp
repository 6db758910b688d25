// The byte stream on arbitrary input: its hexadecimal text form, zlib inflation
// (bare and length-prefixed), unscrambling and the typed readers. The first
// byte chooses the path, the rest is the input.
#include "FuzzConsoles.h"
#include "FuzzInput.h"

#include "core/DataStream.h"
#include "core/HexText.h"
#include "core/MemoryManager.h"

#include <string>
#include <vector>

namespace {

// A stream of exactly the input's bytes, position 0 (made through the hex form).
void Fill(CDataStream* stream, const FuzzInput& input) {
    std::vector<char> hex(2 * input.size + 1);
    HexText_FromBytes(input.data, static_cast<int>(input.size), hex.data());
    stream->FromHex(hex.data());
    stream->SetPosition(0);
}

void HexRoundTrip(const FuzzInput& input) {
    CDataStream stream(0);
    stream.FromHex(input.Text().c_str());
    stream.SetPosition(stream.GetSize());
    char* hex = nullptr;
    stream.ToHex(&hex);
    CDataStream again(0);
    again.FromHex(hex);
    MemoryManager_FreeBlock(hex);
}

void Inflate(const FuzzInput& input, bool withLength) {
    CDataStream source(0);
    Fill(&source, input);
    if (withLength) {
        CDataStream::Delete(ZDecompressStream(&source));
        return;
    }
    CDataStream destination(0);
    Stream_Inflate(&source, &destination);
}

// Seed, offset and count from the first nine bytes, then the stream.
void Unscramble(FuzzInput input) {
    uint32_t seed = 0;
    for (int i = 0; i < 4; ++i) seed = (seed << 8) | input.TakeSelector();
    const auto offset = static_cast<int32_t>(static_cast<int8_t>(input.TakeSelector()));
    int32_t count = 0;
    for (int i = 0; i < 4; ++i) count = (count << 8) | input.TakeSelector();
    CDataStream stream(0);
    Fill(&stream, input);
    stream.Unscramble(seed, offset, count);
}

// Words, reals and texts in the order the bytes choose, then a view of the rest.
void TypedReads(const FuzzInput& input) {
    CDataStream stream(0);
    Fill(&stream, input);
    while (stream.GetPosition() < stream.GetSize()) {
        const int32_t before = stream.GetPosition();
        switch (stream.ReadUInt32() % 3) {
            case 0: stream.ReadDouble(); break;
            case 1: {
                char* text = nullptr;
                stream.ReadString(&text);
                MemoryManager_FreeBlock(text);
                break;
            }
            default: {
                CDataStream view(0);
                view.InitFrom(&stream, stream.GetSize() - stream.GetPosition(), 1);
                view.ReadUInt32();
                break;
            }
        }
        if (stream.GetPosition() == before) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_SilenceConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x1000000) return 0;
    FuzzInput input{data, size};
    switch (input.TakeSelector() % 5) {
        case 0: HexRoundTrip(input); break;
        case 1: Inflate(input, false); break;
        case 2: Inflate(input, true); break;
        case 3: Unscramble(input); break;
        default: TypedReads(input); break;
    }
    return 0;
}
