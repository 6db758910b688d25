/*
 * Converts between script maps and HTTP header text in both directions, and gathers the raw lines
 * of a response. The gathered text is later split by HttpHeaders_ToMap, which accepts lines in the
 * "name: value" form that HttpHeaders_FromMap writes.
 */
#include "net/HttpHeaders.h"

#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "core/TaggedValueToString.h"
#include "ds/DsMap.h"

#include <cstring>
#include <string_view>

namespace {

constexpr std::string_view kSeparator = ": ";

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// The value's text with CR and LF taken out.
void AppendWithoutLineBreaks(std::string* out, const CTaggedValue& value) {
    char* text = TaggedValue_ToNewString(&value);
    for (const char* p = text; p != nullptr && *p != '\0'; ++p) {
        // A value of "a", CR, LF, "X: b" comes out as the single line "aX: b".
        if (!IsLineBreak(*p)) out->push_back(*p);
    }
    MemoryManager_FreeBlock(text);
}

bool IsStatusLine(const char* line, size_t length) {
    return length >= 5 && std::memcmp(line, "HTTP/", 5) == 0;
}

void AddHeaderLine(CDS_Dictionary* map, std::string_view line) {
    const size_t separator = line.find(kSeparator);
    if (separator == std::string_view::npos) return;
    const std::string name(line.substr(0, separator));
    const std::string value(line.substr(separator + kSeparator.size()));
    CTaggedValue key = TaggedValue_Undefined();
    CTaggedValue text = TaggedValue_Undefined();
    TaggedValue_SetString(&key, name.c_str());
    TaggedValue_SetString(&text, value.c_str());
    map->Insert(&key, &text);  // a repeated name keeps its first value
    TaggedValue_Release(&key);
    TaggedValue_Release(&text);
}

}  // namespace

char* HttpHeaders_FromMap(int32_t map) {
    std::string lines;
    if (const CDS_Dictionary* dictionary = DsMap_Table().Find(map)) {
        dictionary->ForEachPair([&](const KeyValuePair& pair) {
            AppendWithoutLineBreaks(&lines, pair.key);
            lines.append(kSeparator);
            AppendWithoutLineBreaks(&lines, pair.value);
            lines.append("\r\n");
        });
    }
    return VM_CopyString(lines.c_str());
}

int32_t HttpHeaders_ToMap(const char* text, size_t length) {
    auto* map = new CDS_Dictionary();
    const std::string_view all(text != nullptr ? text : "", text != nullptr ? length : 0);
    size_t start = 0;
    while (start < all.size()) {
        size_t end = start;
        while (end < all.size() && !IsLineBreak(all[end])) ++end;
        if (end > start) AddHeaderLine(map, all.substr(start, end - start));
        // One break character is stepped over at a time. In "A: 1\r\nB: 2" the first line ends at
        // 4, the next start is 5, where the LF gives an empty line that is passed over, and "B: 2"
        // starts at 6.
        start = end + 1;
    }
    return DsMap_Table().Add(map);
}

void HttpHeaderText::AddLine(const char* line, size_t length) {
    // The text is emptied before the size test, so a new response has the full room even when the
    // previous one filled it. A line that does not fit is dropped whole, never cut.
    if (IsStatusLine(line, length)) m_text.clear();
    if (m_text.size() + length > kMaxBytes) return;
    m_text.append(line, length);
}

bool HttpHeaderText::EndsBlock(const char* line, size_t length) {
    return (length == 2 && line[0] == '\r' && line[1] == '\n') || (length == 1 && line[0] == '\n');
}
