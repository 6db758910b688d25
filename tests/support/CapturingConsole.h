// A console that collects everything written to it as one text. Given one of
// the process console slots (g_NormalConsole, g_ErrorConsole) it stands in that
// slot until it is destroyed. The text type decides where the text is stored
// (std::string: through the memory manager, as every allocation of the process).
#pragma once

#include "core/Console.h"

#include <cstdarg>
#include <cstdio>
#include <string>

template <class TextType>
class BasicCapturingConsole : public tagIConsole {
public:
    BasicCapturingConsole() = default;
    // The slot holds this console only while it lives: the destructor puts the
    // previous one back (GCC cannot see that and warns of a dangling pointer).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
    explicit BasicCapturingConsole(tagIConsole*& slot) : m_slot(&slot), m_previous(slot) { slot = this; }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    ~BasicCapturingConsole() override {
        if (m_slot != nullptr) *m_slot = m_previous;
    }
    BasicCapturingConsole(const BasicCapturingConsole&) = delete;
    BasicCapturingConsole& operator=(const BasicCapturingConsole&) = delete;

    // Measured first, then formatted straight onto the end of the text: no length
    // limit and no allocation beyond the text's own growth.
    __attribute__((format(printf, 2, 3))) void Output(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        va_list again;
        va_copy(again, args);
        const int length = std::vsnprintf(nullptr, 0, format, args);
        if (length > 0) {
            const size_t start = text.size();
            text.resize(start + static_cast<size_t>(length) + 1);
            std::vsnprintf(text.data() + start, static_cast<size_t>(length) + 1, format, again);
            text.resize(start + static_cast<size_t>(length));
        }
        va_end(again);
        va_end(args);
    }

    TextType text;

private:
    tagIConsole** m_slot = nullptr;
    tagIConsole* m_previous = nullptr;
};

using CapturingConsole = BasicCapturingConsole<std::string>;
