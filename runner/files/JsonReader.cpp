#include "files/JsonReader.h"

#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "ds/DsList.h"
#include "ds/DsMap.h"
#include "ds/DsValues.h"

#include <cstdlib>
#include <cstring>

namespace {

// The one decimal form of a real the writer gives: an optional sign, digits,
// a point and six digits.
constexpr int kDecimals = 6;

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The byte an escape stands for, or -1 for one the writer does not make
// (a \u escape of anything but a control character, or of NUL).
int EscapedByte(const char* escape, int* length) {
    *length = 2;
    switch (escape[1]) {
        case '"': return '"';
        case '\\': return '\\';
        case '/': return '/';
        case 'b': return '\b';
        case 'f': return '\f';
        case 'n': return '\n';
        case 'r': return '\r';
        case 't': return '\t';
        case 'u': break;
        default: return -1;
    }
    int value = 0;
    for (int i = 2; i < 6; ++i) {
        const int digit = HexValue(escape[i]);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    *length = 6;
    return value > 0 && value < 0x20 ? value : -1;
}

CTaggedValue Marked(int32_t handle, uint32_t mark) {
    CTaggedValue value = TaggedValue_Real(handle);
    value.kind |= mark;
    return value;
}

class Reader {
public:
    explicit Reader(const char* text) : m_at(text) {}

    bool Document(int32_t* handle) {
        CTaggedValue map = TaggedValue_Undefined();
        if (!Object(&map)) return false;
        if (*m_at != '\0') {
            DsMap_DestroyNested(DsValue_NestedHandle(map));
            return false;
        }
        *handle = DsValue_NestedHandle(map);
        return true;
    }

private:
    bool Take(const char* expected) {
        const size_t length = std::strlen(expected);
        if (std::strncmp(m_at, expected, length) != 0) return false;
        m_at += length;
        return true;
    }

    // A new map, filled and then numbered: nested containers are numbered
    // before the map that holds them, as json-c's path does.
    bool Object(CTaggedValue* out) {
        if (!Take("{ ")) return false;
        auto* map = new CDS_Dictionary();
        if (!Take("}")) {
            for (;;) {
                if (!Member(map)) {
                    delete map;
                    return false;
                }
                if (Take(", ")) continue;
                if (Take(" }")) break;
                delete map;
                return false;
            }
        }
        *out = Marked(DsMap_Table().Add(map), kDsMarkMap);
        return true;
    }

    // A member whose name the map holds already is json-c's to merge.
    bool Member(CDS_Dictionary* map) {
        CTaggedValue key = TaggedValue_Undefined();
        if (!Text(&key)) return false;
        CTaggedValue value = TaggedValue_Undefined();
        const bool read = Take(": ") && Value(&value, false);
        const bool added = read && map->Insert(&key, &value);
        TaggedValue_Release(&key);
        if (read && !added) DestroyValue(&value);
        TaggedValue_Release(&value);
        return added;
    }

    bool List(CTaggedValue* out) {
        if (!Take("[ ")) return false;
        auto* list = new CDS_List();
        if (!Take("]")) {
            for (;;) {
                CTaggedValue item = TaggedValue_Undefined();
                if (!Value(&item, true)) {
                    delete list;
                    return false;
                }
                list->Add(&item);
                TaggedValue_Release(&item);
                if (Take(", ")) continue;
                if (Take(" ]")) break;
                delete list;
                return false;
            }
        }
        *out = Marked(DsList_Table().Add(list), kDsMarkList);
        return true;
    }

    // null is an item's real 0; a member that is null is json-c's to leave out.
    bool Value(CTaggedValue* out, bool inList) {
        switch (*m_at) {
            case '"': return Text(out);
            case '{': return Object(out);
            case '[': return List(out);
            case 'n':
                if (!inList || !Take("null")) return false;
                *out = TaggedValue_Real(0.0);
                return true;
            default: return Number(out);
        }
    }

    bool Number(CTaggedValue* out) {
        const char* p = m_at;
        if (*p == '-') ++p;
        const char* digits = p;
        while (*p >= '0' && *p <= '9') ++p;
        if (p == digits || (p - digits > 1 && *digits == '0') || *p != '.') return false;
        ++p;
        for (int i = 0; i < kDecimals; ++i, ++p) {
            if (*p < '0' || *p > '9') return false;
        }
        if (*p >= '0' && *p <= '9') return false;
        char* end = nullptr;
        const double real = std::strtod(m_at, &end);
        if (end != p) return false;
        m_at = p;
        *out = TaggedValue_Real(real);
        return true;
    }

    // The letters measured first, then decoded into a block of their length.
    bool Text(CTaggedValue* out) {
        if (*m_at != '"') return false;
        const char* start = m_at + 1;
        size_t bytes = 0;
        const char* p = start;
        for (; *p != '"'; ++bytes) {
            const auto c = static_cast<unsigned char>(*p);
            if (c < 0x20) return false;  // NUL (the text's end) and raw control characters
            if (c != '\\') {
                ++p;
                continue;
            }
            int length = 0;
            if (EscapedByte(p, &length) < 0) return false;
            p += length;
        }
        char* letters = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(bytes + 1), false));
        char* to = letters;
        for (const char* from = start; from != p;) {
            if (*from != '\\') {
                *to++ = *from++;
                continue;
            }
            int length = 0;
            *to++ = static_cast<char>(EscapedByte(from, &length));
            from += length;
        }
        *to = '\0';
        out->kind = KIND_STRING;
        out->str = letters;
        m_at = p + 1;
        return true;
    }

    // A value read but not kept: the containers it made go too.
    static void DestroyValue(CTaggedValue* value) {
        if (DsValue_NamesMap(*value)) {
            DsMap_DestroyNested(DsValue_NestedHandle(*value));
        } else if (DsValue_NamesList(*value)) {
            DsList_DestroyNested(DsValue_NestedHandle(*value));
        }
    }

    const char* m_at;
};

}  // namespace

bool JsonReader_NewMap(const char* text, int32_t* handle) {
    if (text == nullptr) return false;
    return Reader(text).Document(handle);
}
