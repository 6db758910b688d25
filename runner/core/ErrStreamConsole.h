// A console that gathers its output in memory; an error report is built in one
// and then shown or sent as a whole.
#pragma once

#include "core/Console.h"

#include <cstddef>
#include <cstdint>

class TErrStreamConsole : public tagIConsole {
public:
    static constexpr int32_t kInitialCapacity = 102400;
    static constexpr int32_t kGrowthSlack = 1024;
    // Pieces up to this size are formatted in one pass; longer ones are measured
    // and formatted into a block of their own size.
    static constexpr size_t kScratchSize = 16384;

    TErrStreamConsole();
    ~TErrStreamConsole() override;
    TErrStreamConsole(const TErrStreamConsole&) = delete;
    TErrStreamConsole& operator=(const TErrStreamConsole&) = delete;

    __attribute__((format(printf, 2, 3))) void Output(const char* format, ...) override;

    const char* Text() const { return m_text; }
    size_t Length() const { return m_length; }
    int32_t Capacity() const { return m_capacity; }

private:
    void Append(const char* piece, size_t pieceLength);

    int32_t m_capacity;
    char* m_text;
    size_t m_length = 0;
};
