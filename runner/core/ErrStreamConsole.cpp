#include "core/ErrStreamConsole.h"

#include "core/MemoryManager.h"
#include "core/OutOfMemory.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

TErrStreamConsole::TErrStreamConsole()
    : m_capacity(kInitialCapacity), m_text(static_cast<char*>(MM_ALLOC(kInitialCapacity, false))) {
    m_text[0] = '\0';
}

TErrStreamConsole::~TErrStreamConsole() { MemoryManager_FreeBlock(m_text); }

void TErrStreamConsole::Output(const char* format, ...) {
    if (format == nullptr) return;

    va_list args;
    va_start(args, format);
    va_list argsAgain;
    va_copy(argsAgain, args);
    char scratch[kScratchSize];
    const int needed = std::vsnprintf(scratch, sizeof scratch, format, args);
    if (needed >= 0) {
        const size_t pieceLength = static_cast<size_t>(needed);
        if (pieceLength < sizeof scratch) {
            Append(scratch, pieceLength);
        } else {
            auto* piece = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(pieceLength + 1), false));
            std::vsnprintf(piece, pieceLength + 1, format, argsAgain);
            Append(piece, pieceLength);
            MemoryManager_FreeBlock(piece);
        }
    }
    va_end(argsAgain);
    va_end(args);
}

void TErrStreamConsole::Append(const char* piece, size_t pieceLength) {
    if (m_length + pieceLength + 2 >= static_cast<size_t>(m_capacity)) {
        const size_t grown = static_cast<size_t>(m_capacity) + pieceLength + kGrowthSlack;
        if (grown > static_cast<size_t>(std::numeric_limits<int32_t>::max())) OutOfMemory_Fatal();
        m_capacity = static_cast<int32_t>(grown);
        m_text = static_cast<char*>(MM_RESIZE(m_text, static_cast<uint32_t>(m_capacity)));
    }
    std::memcpy(m_text + m_length, piece, pieceLength);
    m_length += pieceLength;
    m_text[m_length] = '\0';
}
