// Helpers shared by the value and variable tests: a value released at scope
// end, a hook that keeps fatal errors from ending the test process, and a buffer
// over given bytes.
#pragma once

#include "core/MemoryManager.h"

#include "core/Console.h"
#include "core/ProcessExit.h"
#include "core/TaggedValue.h"
#include "ds/Buffer.h"
#include "support/CapturingConsole.h"

#include <cstring>
#include <string>
#include <vector>

// Fatal errors call this instead of ending the process.
class ScopedExitHook {
public:
    ScopedExitHook() {
        exitCalls = 0;
        Process_SetExitHook([](int) { ++exitCalls; });
    }
    ~ScopedExitHook() { Process_SetExitHook(nullptr); }
    static inline int exitCalls = 0;
};

// A value owned by the test and released when it goes out of scope.
struct ScopedValue {
    ScopedValue() = default;
    explicit ScopedValue(double real) : v(TaggedValue_Real(real)) {}
    explicit ScopedValue(const char* text) { TaggedValue_SetString(&v, text); }
    ~ScopedValue() { TaggedValue_Release(&v); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;
    CTaggedValue* get() { return &v; }
    CTaggedValue* operator->() { return &v; }
    CTaggedValue v{};
};

// The display text of a value as a std::string.
inline std::string DisplayText(const CTaggedValue* value) {
    char* buffer = nullptr;
    char* position = nullptr;
    int32_t capacity = 0;
    TaggedValue_AppendText(&position, &buffer, &capacity, value);
    std::string text = buffer != nullptr ? buffer : "";
    MemoryManager_FreeBlock(buffer);
    return text;
}

inline std::string DebugText(const CTaggedValue* value) {
    CapturingConsole console;
    TaggedValue_DebugText(&console, value);
    return console.text;
}

// Little-endian record pieces for hand-made (often malformed) records.
struct RecordBytes {
    RecordBytes& I32(int32_t v) {
        uint8_t b[4];
        std::memcpy(b, &v, 4);
        bytes.insert(bytes.end(), b, b + 4);
        return *this;
    }
    RecordBytes& F64(double v) {
        uint8_t b[8];
        std::memcpy(b, &v, 8);
        bytes.insert(bytes.end(), b, b + 8);
        return *this;
    }
    RecordBytes& Text(const char* text, bool terminated = true) {
        bytes.insert(bytes.end(), text, text + std::strlen(text));
        if (terminated) bytes.push_back(0);
        return *this;
    }
    std::vector<uint8_t> bytes;
};

// A fixed buffer reading the given bytes (used size = their count).
class BytesBuffer {
public:
    explicit BytesBuffer(std::vector<uint8_t> bytes)
        : m_bytes(std::move(bytes)),
          buffer(m_bytes.empty() ? nullptr : m_bytes.data(), static_cast<int32_t>(m_bytes.size()), eBuffer_Fixed, 1,
                 false) {}

private:
    std::vector<uint8_t> m_bytes;

public:
    Buffer_Standard buffer;
};
