/*
 * The text lies either in the caller's scratch, which must then outlive the object, or in a block
 * the destructor frees.
 */
#include "core/FormattedText.h"

#include "core/MemoryManager.h"

#include <cstdio>

FormattedText::FormattedText(std::span<char> scratch, const char* format, va_list args) : m_text(scratch.data()) {
    // The first pass may use up `args`: a copy is kept for a second pass.
    va_list argsAgain;
    va_copy(argsAgain, args);
    const int needed = std::vsnprintf(scratch.data(), scratch.size(), format, args);
    if (needed < 0) {
        if (!scratch.empty()) scratch[0] = '\0';
    } else {
        m_length = static_cast<size_t>(needed);
        // The reported length leaves out the NUL: 10 chars need a scratch of 11, so at size 10 the
        // text was cut and is formatted again.
        if (m_length >= scratch.size()) {
            m_text = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(m_length + 1), false));
            m_ownsBlock = true;
            std::vsnprintf(m_text, m_length + 1, format, argsAgain);
        }
    }
    va_end(argsAgain);
}

FormattedText::~FormattedText() {
    if (m_ownsBlock) MemoryManager_FreeBlock(m_text);
}
