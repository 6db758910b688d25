// MD5 and SHA-1 of one mebibyte, as buffer_md5 and buffer_sha1 take them.
#include "core/Md5.h"
#include "core/Sha1.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

// 1,048,576 bytes are 16,384 whole 64-byte blocks, so the padding of either digest takes one
// further block.
constexpr uint32_t kMessageBytes = 1u << 20;

std::vector<uint8_t> Message() {
    std::vector<uint8_t> bytes(kMessageBytes);
    // The product wraps at 32 bits before the shift, and the cast keeps bits 13 to 20 of it: byte
    // 0 is 0 and byte 1 is 187. The message is the same in every run.
    for (uint32_t i = 0; i < kMessageBytes; ++i) bytes[i] = static_cast<uint8_t>(i * 2654435761u >> 13);
    return bytes;
}

void BM_Md5(benchmark::State& state) {
    const std::vector<uint8_t> message = Message();
    // 32 hex digits and the terminating zero.
    char text[33];
    for (auto _ : state) {
        // A finished context is not reused; each pass starts a new one.
        Md5Context context;
        Md5_Init(context);
        Md5_Update(context, message.data(), kMessageBytes);
        Md5_Final(context);
        Md5_ToHex(context, text);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kMessageBytes});
}
BENCHMARK(BM_Md5);

void BM_Sha1(benchmark::State& state) {
    const std::vector<uint8_t> message = Message();
    // 40 hex digits and the terminating zero.
    char text[41];
    for (auto _ : state) {
        Sha1Context context;
        Sha1_Reset(context);
        Sha1_Input(context, message.data(), kMessageBytes);
        Sha1_Result(context);
        Sha1_ToHex(context, text);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * int64_t{kMessageBytes});
}
BENCHMARK(BM_Sha1);

}  // namespace
