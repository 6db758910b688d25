// string_lower and string_upper.
#include "code/StringArguments.h"
#include "code/StringBuiltins.h"
#include "code/StringResult.h"
#include "core/Utf8.h"

#include <cwctype>
#include <locale.h>
#include <wctype.h>

namespace {

// The character classes and case mappings of the user's default locale. A
// locale object is used instead of switching the process locale, so other
// threads never see a changed locale. When the default locale knows only ASCII
// letters (the plain "C" locale), the built-in "C.UTF-8" serves, so Latin
// letters beyond ASCII are always mapped.
class CaseLocale {
public:
    CaseLocale() {
        m_locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
        if (m_locale != static_cast<locale_t>(nullptr) && MapsLatinLetters(m_locale)) return;
        if (m_locale != static_cast<locale_t>(nullptr)) freelocale(m_locale);
        m_locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
        if (m_locale == static_cast<locale_t>(nullptr))
            m_locale = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    }
    ~CaseLocale() {
        if (m_locale != static_cast<locale_t>(nullptr)) freelocale(m_locale);
    }
    CaseLocale(const CaseLocale&) = delete;
    CaseLocale& operator=(const CaseLocale&) = delete;

    uint16_t Lower(uint16_t code) const {
        if (m_locale == static_cast<locale_t>(nullptr) || !iswupper_l(code, m_locale)) return code;
        return static_cast<uint16_t>(towlower_l(code, m_locale));
    }
    uint16_t Upper(uint16_t code) const {
        if (m_locale == static_cast<locale_t>(nullptr) || !iswlower_l(code, m_locale)) return code;
        return static_cast<uint16_t>(towupper_l(code, m_locale));
    }

private:
    static bool MapsLatinLetters(locale_t locale) { return towlower_l(0xC9, locale) == 0xE9; }  // 'É' -> 'é'

    locale_t m_locale;
};

const CaseLocale& TheCaseLocale() {
    static const CaseLocale locale;
    return locale;
}

size_t EncodedWidth(uint16_t code) { return code < 0x80 ? 1 : (code < 0x800 ? 2 : 3); }

// Every character mapped and encoded again; the result is sized in a first
// pass, since a mapping may change a character's encoded length.
template <class Mapping>
void SetMappedText(CTaggedValue& result, const char* text, Mapping map) {
    size_t size = 1;
    for (const char* p = text; *p != 0;) size += EncodedWidth(map(Utf8_DecodeChar(p)));
    char* mapped = StringResult_Prepare(result, size);
    char* out = mapped;
    for (const char* p = text; *p != 0;) Utf8_EncodeChar(out, map(Utf8_DecodeChar(p)));
    *out = '\0';
}

using CaseMapping = uint16_t (CaseLocale::*)(uint16_t code) const;

// Strict: one non-null string, else the null text.
void SetCaseMapped(CTaggedValue& result, CaseMapping mapping, int32_t argc, const CTaggedValue* args) {
    if (argc != 1 || !StringArg_IsString(args[0]) || args[0].str == nullptr) {
        StringResult_SetNull(result);
        return;
    }
    const CaseLocale& locale = TheCaseLocale();
    SetMappedText(result, args[0].str, [&locale, mapping](uint16_t code) { return (locale.*mapping)(code); });
}

}  // namespace

void F_StringLower(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetCaseMapped(result, &CaseLocale::Lower, argc, args);
}

void F_StringUpper(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    SetCaseMapped(result, &CaseLocale::Upper, argc, args);
}
