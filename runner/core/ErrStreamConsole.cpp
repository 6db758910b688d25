/*
 * Formats each piece of output and appends it to one growing, terminated heap block, owned from
 * constructor to destructor.
 */
#include "core/ErrStreamConsole.h"

#include "core/FormattedText.h"
#include "core/MemoryManager.h"
#include "core/OutOfMemory.h"

#include <cstdarg>
#include <cstring>
#include <limits>

TErrStreamConsole::TErrStreamConsole()
    : m_capacity(kInitialCapacity), m_text(static_cast<char*>(MM_ALLOC(kInitialCapacity, false))) {
    m_text[0] = '\0';
}

TErrStreamConsole::~TErrStreamConsole() { MemoryManager_FreeBlock(m_text); }

void TErrStreamConsole::Output(const char* format, ...) {
    if (format == nullptr) return;

    char scratch[kScratchSize];
    va_list args;
    va_start(args, format);
    const FormattedText piece(scratch, format, args);
    va_end(args);
    Append(piece.Text(), piece.Length());
}

void TErrStreamConsole::Append(const char* piece, size_t pieceLength) {
    // Growth may move the block, so a pointer taken earlier from Text() can go stale. At length
    // 102390, a 100-byte piece fails the test and the capacity becomes 102400 + 100 + 1024 =
    // 103524.
    if (m_length + pieceLength + 2 >= static_cast<size_t>(m_capacity)) {
        const size_t grown = static_cast<size_t>(m_capacity) + pieceLength + kGrowthSlack;
        // Checked in size_t, before the narrowing to int32_t could wrap.
        if (grown > static_cast<size_t>(std::numeric_limits<int32_t>::max())) OutOfMemory_Fatal();
        m_capacity = static_cast<int32_t>(grown);
        m_text = static_cast<char*>(MM_RESIZE(m_text, static_cast<uint32_t>(m_capacity)));
    }
    std::memcpy(m_text + m_length, piece, pieceLength);
    m_length += pieceLength;
    m_text[m_length] = '\0';
}
