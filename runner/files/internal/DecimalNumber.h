// The decimal numbers that file and INI texts hold: optional sign, digits with
// an optional point (at least one digit), optional exponent. Nothing else
// (no "inf", "nan" or hexadecimal forms) counts as a number.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>

// The length of the number at the start of [p, end); 0 when none starts there.
inline size_t DecimalNumber_Length(const char* p, const char* end) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    const char* q = p;
    if (q < end && (*q == '+' || *q == '-')) ++q;
    size_t digits = 0;
    while (q < end && digit(*q)) ++q, ++digits;
    if (q < end && *q == '.') {
        ++q;
        while (q < end && digit(*q)) ++q, ++digits;
    }
    if (digits == 0) return 0;
    if (q < end && (*q == 'e' || *q == 'E')) {
        const char* e = q + 1;
        if (e < end && (*e == '+' || *e == '-')) ++e;
        if (e < end && digit(*e)) {
            while (e < end && digit(*e)) ++e;
            q = e;
        }
    }
    return static_cast<size_t>(q - p);
}

// The value of the number at the start of [p, end); 0 when none starts there.
inline double DecimalNumber_Value(const char* p, size_t length) {
    // Parsed from a terminated copy: the text may have no terminator.
    return length > 0 ? std::strtod(std::string(p, length).c_str(), nullptr) : 0.0;
}

// The leading number of a text after blanks; 0 when there is none.
inline double DecimalNumber_Leading(const char* text) {
    if (text == nullptr) return 0.0;
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f') ++text;
    const char* end = text;
    while (*end != '\0') ++end;
    return DecimalNumber_Value(text, DecimalNumber_Length(text, end));
}
