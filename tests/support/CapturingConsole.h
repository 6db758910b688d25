// A console that collects everything written to it as one text. Given one of
// the process console slots (g_NormalConsole, g_ErrorConsole) it stands in that
// slot until it is destroyed.
#pragma once

#include "core/Console.h"

#include <cstdarg>
#include <cstdio>
#include <string>

class CapturingConsole : public tagIConsole {
public:
    CapturingConsole() = default;
    explicit CapturingConsole(tagIConsole*& slot) : m_slot(&slot), m_previous(slot) { slot = this; }
    ~CapturingConsole() override {
        if (m_slot != nullptr) *m_slot = m_previous;
    }
    CapturingConsole(const CapturingConsole&) = delete;
    CapturingConsole& operator=(const CapturingConsole&) = delete;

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

    std::string text;

private:
    tagIConsole** m_slot = nullptr;
    tagIConsole* m_previous = nullptr;
};
