// Typed writes and reads of 10^6 values (u8, s32, f64 and strings) in a grow
// buffer that starts at one byte, straight through IBuffer and through the
// buffer_write and buffer_read built-ins with their argument checks.
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "ds/Buffer.h"
#include "ds/BufferFunctions.h"
#include "ds/BufferHandles.h"

#include <benchmark/benchmark.h>

#include <cstdint>

namespace {

constexpr int64_t kValueCount = 1000000;
// 20 characters, so 21 bytes with the terminating zero.
constexpr char kText[] = "a text of twenty-one";

void TypeArguments(benchmark::internal::Benchmark* bench) {
    // The type comes back as range(0) and the number of values as range(1); the three benchmarks
    // below read them in that order.
    for (int64_t type : {eType_U8, eType_S32, eType_F64, eType_String}) bench->Args({type, kValueCount});
}

// The payload of value i for the type: a real, or the text pointer.
struct Payload {
    double real;
    const char* text;
};

// The result points into the payload and holds only until the next call with it. For a string it
// is the address of the text pointer, not of the text itself. The mask keeps reals within 0 to
// 127, so value 130 becomes 2 and fits a u8 as well as the wider types.
const void* PayloadOf(int32_t type, Payload* payload, int64_t i) {
    payload->real = static_cast<double>(i & 0x7F);
    payload->text = kText;
    return type == eType_String ? static_cast<const void*>(&payload->text) : &payload->real;
}

void FillBuffer(IBuffer& buffer, int32_t type, int64_t count) {
    Payload payload{};
    for (int64_t i = 0; i < count; ++i) buffer.Write(type, PayloadOf(type, &payload, i));
}

void BM_BufferWrite(benchmark::State& state) {
    const auto type = static_cast<int32_t>(state.range(0));
    const int64_t count = state.range(1);
    for (auto _ : state) {
        // A new buffer for each pass, so that growing from one byte is part of every measurement,
        // along with creating and destroying the buffer.
        Buffer_Standard buffer(1, eBuffer_Grow, 1);
        FillBuffer(buffer, type, count);
        benchmark::DoNotOptimize(buffer.Data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BufferWrite)->Apply(TypeArguments)->Unit(benchmark::kMillisecond);

void BM_BufferRead(benchmark::State& state) {
    const auto type = static_cast<int32_t>(state.range(0));
    const int64_t count = state.range(1);
    Buffer_Standard buffer(1, eBuffer_Grow, 1);
    // Filled once, before the timing starts; the passes below only read.
    FillBuffer(buffer, type, count);
    for (auto _ : state) {
        // Filling and each read pass leave the position behind the last value, so every pass has
        // to go back to the start.
        buffer.Seek(0, 0);
        for (int64_t i = 0; i < count; ++i) {
            CTaggedValue value = TaggedValue_Real(0.0);
            buffer.Read(type, &value);
            // A string that was read is a block of its own that belongs to the caller. Without
            // this, each pass would leave a million of them behind.
            if (value.Kind() == KIND_STRING) MemoryManager_FreeBlock(value.str);
            benchmark::DoNotOptimize(value.real);
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_BufferRead)->Apply(TypeArguments)->Unit(benchmark::kMillisecond);

// The same work as game code does it: one built-in call per value.
void BM_BufferBuiltinWriteRead(benchmark::State& state) {
    const auto type = static_cast<int32_t>(state.range(0));
    const int64_t count = state.range(1);
    // Handle, type and value, as buffer_write takes them. The read passes the same array with a
    // count of 2, which leaves the value out.
    CTaggedValue args[3] = {TaggedValue_Real(0.0), TaggedValue_Real(type), TaggedValue_Real(0.0)};
    if (type == eType_String) TaggedValue_SetString(&args[2], kText);
    // Handle, base and offset; the two zeros match the Seek(0, 0) of the direct benchmark.
    CTaggedValue seekArgs[3] = {TaggedValue_Real(0.0), TaggedValue_Real(0.0), TaggedValue_Real(0.0)};
    CTaggedValue result = TaggedValue_Real(0.0);
    for (auto _ : state) {
        const int32_t handle = Buffer_Create(1, eBuffer_Grow, 1);
        args[0].real = handle;
        seekArgs[0].real = handle;
        for (int64_t i = 0; i < count; ++i) F_BufferWrite(result, nullptr, nullptr, 3, args);
        F_BufferSeek(result, nullptr, nullptr, 3, seekArgs);
        for (int64_t i = 0; i < count; ++i) F_BufferRead(result, nullptr, nullptr, 2, args);
        // The handle is new in each pass, so its buffer is freed here before the next one is
        // created.
        Buffer_Free(handle);
    }
    TaggedValue_Release(&result);
    TaggedValue_Release(&args[2]);
    Buffer_FreeAll();
    // Each value counts twice, once for its write and once for its read; the single seek is not
    // counted.
    state.SetItemsProcessed(state.iterations() * count * 2);
}
BENCHMARK(BM_BufferBuiltinWriteRead)->Apply(TypeArguments)->Unit(benchmark::kMillisecond);

}  // namespace
