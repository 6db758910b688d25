// Header lines of HTTP requests and responses: the lines sent from a map of
// headers, and the response headers turned into a map.
#pragma once

#include <cstdint>
#include <string>

// One line per map entry, "name: value\r\n", in the map's walk order, as a new
// managed text ("" for an empty map or a handle that names no map). Keys and
// values of any kind are taken as their text; CR and LF are removed from both,
// so a map can never add a header line of its own.
char* HttpHeaders_FromMap(int32_t map);

// A new map of the header lines of a response: lines split at every CR and
// LF; a line without ": " (the status line) is passed over; the name is the
// text before the first ": ", the value the rest of the line. A name given
// twice keeps its first value. Answers the map's handle.
int32_t HttpHeaders_ToMap(const char* text, size_t length);

// Collects the raw header lines of the response being received. A status line
// starts the text again, so after redirects and interim responses the text
// holds the last response's headers only. The text is bounded: lines past
// kMaxBytes are dropped.
class HttpHeaderText {
public:
    static constexpr size_t kMaxBytes = 256 * 1024;

    // One header line as it arrived (with its CR LF).
    void AddLine(const char* line, size_t length);
    // True when the line ends the header block (it is empty but for CR LF).
    static bool EndsBlock(const char* line, size_t length);
    const std::string& Text() const { return m_text; }

private:
    std::string m_text;
};
