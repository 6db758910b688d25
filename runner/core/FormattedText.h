// printf-style text formatted from a va_list without cutting it: text that fits
// the caller's scratch buffer stays there, longer text is measured and formatted
// into a managed block of its own size.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <span>

class FormattedText {
public:
    // `scratch` must hold at least one char. A format that fails leaves an empty text.
    FormattedText(std::span<char> scratch, const char* format, va_list args);
    ~FormattedText();
    FormattedText(const FormattedText&) = delete;
    FormattedText& operator=(const FormattedText&) = delete;

    // NUL-terminated; the length does not count the NUL.
    char* Text() { return m_text; }
    const char* Text() const { return m_text; }
    size_t Length() const { return m_length; }

private:
    char* m_text;
    size_t m_length = 0;
    bool m_ownsBlock = false;
};
