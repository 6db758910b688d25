#include "files/JsonWriter.h"

#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "files/JsonOpenContainers.h"
#include "ds/DsList.h"
#include "ds/DsMap.h"
#include "ds/DsValues.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr uint64_t kMillion = 1000000;
// Below this a real's whole part fits 64 bits and its digits are made here;
// above it (whole numbers of up to 309 digits) libc prints it.
constexpr double kTwoTo63 = 9223372036854775808.0;

char* WriteDigits(uint64_t number, char* out) {
    char digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (count > 0) *out++ = digits[--count];
    return out;
}

// The whole part and the millionths of |real| < 2^63, rounded as "%f" rounds
// the exact binary value (to nearest, a tie to the even millionth).
void SplitSixDecimals(double magnitude, uint64_t* whole, uint64_t* millionths) {
    int exponent = 0;
    const double fraction = std::frexp(magnitude, &exponent);  // magnitude = fraction * 2^exponent
    const auto mantissa = static_cast<uint64_t>(std::ldexp(fraction, 53));
    const int shift = 53 - exponent;  // magnitude = mantissa / 2^shift
    if (shift <= 0) {
        *whole = mantissa << -shift;
        *millionths = 0;
        return;
    }
    if (shift >= 128) {  // below 2^-75: rounds to no millionths
        *whole = 0;
        *millionths = 0;
        return;
    }
    using Wide = unsigned __int128;
    const Wide one = Wide{1} << shift;
    const Wide exact = Wide{mantissa};
    *whole = static_cast<uint64_t>(exact >> shift);
    const Wide scaled = (exact & (one - 1)) * kMillion;
    uint64_t rounded = static_cast<uint64_t>(scaled >> shift);
    const Wide rest = scaled & (one - 1);
    const Wide half = one >> 1;
    if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
    if (rounded == kMillion) {
        ++*whole;
        rounded = 0;
    }
    *millionths = rounded;
}

// A finite real whose whole part fits 64 bits, as "%f" prints it.
int SixDecimalsText(double real, char* out) {
    uint64_t whole = 0, millionths = 0;
    SplitSixDecimals(std::fabs(real), &whole, &millionths);
    char* p = out;
    if (std::signbit(real)) *p++ = '-';
    p = WriteDigits(whole, p);
    *p++ = '.';
    for (uint64_t unit = kMillion / 10; unit != 0; unit /= 10) *p++ = static_cast<char>('0' + millionths / unit % 10);
    return static_cast<int>(p - out);
}

// The escapes json-c writes in a string: the two-letter ones, \u00xx (lower
// case) for the other control characters, and "/" escaped; every other byte
// (127 and those above 127 too) as it is.
struct EscapeTable {
    char escape[256][7] = {};
    uint8_t length[256] = {};

    EscapeTable() {
        for (int c = 0; c < 0x20; ++c) {
            std::snprintf(escape[c], sizeof escape[c], "\\u%04x", c);
            length[c] = 6;
        }
        const auto set = [this](unsigned char c, const char* text) {
            std::snprintf(escape[c], sizeof escape[c], "%s", text);
            length[c] = static_cast<uint8_t>(std::strlen(text));
        };
        set('\b', "\\b");
        set('\t', "\\t");
        set('\n', "\\n");
        set('\f', "\\f");
        set('\r', "\\r");
        set('"', "\\\"");
        set('\\', "\\\\");
        set('/', "\\/");
    }
};

const EscapeTable& Escapes() {
    static const EscapeTable table;
    return table;
}

// What a member name can collide with: a finite whole real's name is the
// decimal text of its value, distinct for distinct values; a plain text's is
// its letters. Other keys (fractions, NaN, infinities, integers, marked
// kinds) may name what another key names.
enum class NameSort { kNone, kWholeNumber, kText, kOther };

NameSort SortOfName(const CTaggedValue& key) {
    switch (key.Kind()) {
        case KIND_STRING: return key.kind == KIND_STRING ? NameSort::kText : NameSort::kOther;
        case KIND_REAL:
            if (key.kind == KIND_REAL && std::isfinite(key.real) && std::trunc(key.real) == key.real) {
                return NameSort::kWholeNumber;
            }
            return NameSort::kOther;
        case KIND_INT32:
        case KIND_INT64: return NameSort::kOther;
        default: return NameSort::kNone;
    }
}

// A text that a whole number's name could spell starts with a digit or a sign.
bool MaySpellANumber(const char* text) { return text != nullptr && (*text == '-' || (*text >= '0' && *text <= '9')); }

class Writer {
public:
    // False when the names of a map on the way may repeat.
    bool Map(const CDS_Dictionary* map) {
        if (!Enter(map)) {
            Append("null", 4);
            return true;
        }
        if (map->Empty()) {
            Append("{ }", 3);
            Leave();
            return true;
        }
        bool distinct = !map->ExactTwinsPossible();
        bool wholeNames = false, textsLikeNumbers = false, first = true;
        Append("{", 1);
        map->ForEachPair([&](const KeyValuePair& pair) {
            if (!distinct) return;
            const NameSort sort = SortOfName(pair.key);
            if (sort == NameSort::kNone) return;
            if (sort == NameSort::kOther) {
                distinct = false;
                return;
            }
            if (sort == NameSort::kWholeNumber) wholeNames = true;
            if (sort == NameSort::kText && MaySpellANumber(pair.key.str)) textsLikeNumbers = true;
            Append(first ? " " : ", ", first ? 1 : 2);
            first = false;
            if (sort == NameSort::kText) {
                Text(pair.key.str);
            } else {
                WholeName(pair.key.real);
            }
            Append(": ", 2);
            if (!Value(pair.value)) distinct = false;
        });
        Append(" }", 2);  // no member named: "{ }"
        Leave();
        return distinct && !(wholeNames && textsLikeNumbers);
    }

    std::string& Text() { return m_out; }

private:
    bool Value(const CTaggedValue& value) {
        if (DsValue_NamesMap(value)) {
            const CDS_Dictionary* map = DsMap_Table().Find(DsValue_NestedHandle(value));
            if (map == nullptr) {
                Append("null", 4);
                return true;
            }
            return Map(map);
        }
        if (DsValue_NamesList(value)) {
            const CDS_List* list = DsList_Table().Find(DsValue_NestedHandle(value));
            if (list == nullptr) {
                Append("null", 4);
                return true;
            }
            return List(list);
        }
        switch (value.Kind()) {
            case KIND_REAL: Real(value.real); return true;
            case KIND_STRING: Text(value.str); return true;
            case KIND_ARRAY: return Array(value);
            case KIND_UNDEFINED: Append("{ }", 3); return true;
            default: Append("null", 4); return true;
        }
    }

    bool List(const CDS_List* list) {
        if (!Enter(list)) {
            Append("null", 4);
            return true;
        }
        auto* items = const_cast<CDS_List*>(list);
        const int32_t count = list->Size();
        bool distinct = true;
        Append("[", 1);
        for (int32_t index = 0; index < count && distinct; ++index) {
            Append(index == 0 ? " " : ", ", index == 0 ? 1 : 2);
            distinct = Value(*items->At(index));
        }
        Append(" ]", 2);
        Leave();
        return distinct;
    }

    // One flat array, row after row; an array met again on the way is empty.
    bool Array(const CTaggedValue& arrayValue) {
        const CSharedArray* cells = arrayValue.arr;
        if (cells == nullptr || !Enter(cells)) {
            Append("[ ]", 3);
            return true;
        }
        bool distinct = true, first = true;
        Append("[", 1);
        for (int32_t row = 0; row < cells->rowCount && distinct; ++row) {
            const CArrayRow& line = cells->rows[row];
            for (int32_t column = 0; column < line.length && distinct; ++column) {
                Append(first ? " " : ", ", first ? 1 : 2);
                first = false;
                distinct = Value(ArrayRow_Cell(line, column));
            }
        }
        Append(" ]", 2);
        Leave();
        return distinct;
    }

    void Real(double real) {
        char text[kJsonRealTextBytes];
        Append(text, JsonWriter_RealText(real, text));
    }

    // The decimal text of a whole real ("-0" written "0").
    void WholeName(double whole) {
        char text[kJsonRealTextBytes];
        char* p = text;
        *p++ = '"';
        if (std::fabs(whole) < kTwoTo63) {
            if (whole < 0) *p++ = '-';
            p = WriteDigits(static_cast<uint64_t>(std::fabs(whole)), p);
        } else {
            p += std::snprintf(p, sizeof text - 2, "%.0f", whole);
        }
        *p++ = '"';
        Append(text, static_cast<int>(p - text));
    }

    void Text(const char* text) {
        const EscapeTable& escapes = Escapes();
        m_out.push_back('"');
        if (text != nullptr) {
            const char* run = text;
            for (const char* p = text; *p != '\0'; ++p) {
                const auto c = static_cast<unsigned char>(*p);
                if (escapes.length[c] == 0) continue;
                m_out.append(run, static_cast<size_t>(p - run));
                m_out.append(escapes.escape[c], escapes.length[c]);
                run = p + 1;
            }
            m_out.append(run);
        }
        m_out.push_back('"');
    }

    void Append(const char* text, int length) { m_out.append(text, static_cast<size_t>(length)); }

    bool Enter(const void* container) { return m_open.Enter(container); }
    void Leave() { m_open.Leave(); }

    std::string m_out;
    JsonOpenContainers m_open;
};

}  // namespace

int JsonWriter_RealText(double real, char* out) {
    if (std::isnan(real)) {
        std::memcpy(out, "NaN", 4);
        return 3;
    }
    if (std::isinf(real)) {
        const char* text = real > 0 ? "Infinity" : "-Infinity";
        std::strcpy(out, text);
        return static_cast<int>(std::strlen(text));
    }
    if (std::fabs(real) < kTwoTo63) {
        const int length = SixDecimalsText(real, out);
        out[length] = '\0';
        return length;
    }
    return std::snprintf(out, kJsonRealTextBytes, "%f", real);
}

char* JsonWriter_MapText(const CDS_Dictionary* map) {
    if (map == nullptr) return nullptr;
    Writer writer;
    if (!writer.Map(map)) return nullptr;
    const std::string& text = writer.Text();
    auto* copy = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(text.size() + 1), false));
    std::memcpy(copy, text.data(), text.size() + 1);
    return copy;
}
