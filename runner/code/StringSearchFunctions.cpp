// string_pos, string_count, string_replace and string_replace_all.
#include "code/StringArguments.h"
#include "code/StringBuiltins.h"
#include "code/StringResult.h"
#include "core/Utf8Text.h"

#include <cstring>
#include <string>

// Utf8_Find gives an index counted from 0, while game code counts positions from 1, so 1 is added:
// index 4 is handed back as 5, and -1 as 0.
void F_StringPos(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const int32_t index = Utf8_Find(StringArg_Text(argc, args, 0), StringArg_Text(argc, args, 1));
    TaggedValue_SetReal(&result, static_cast<double>(index + 1));
}

// Byte-wise, overlapping matches counted: after a match the search goes on from
// the byte after the match's first byte.
void F_StringCount(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    const char* search = StringArg_Text(argc, args, 0);
    const char* text = StringArg_Text(argc, args, 1);
    double count = 0.0;
    // An empty search text has to be kept out of the loop. strstr finds it at every place, the
    // terminating NUL included, and the next step to at + 1 would then read past the end of the
    // text.
    if (search != nullptr && text != nullptr && *search != 0) {
        // Searching "aaaa" for "aa" matches at bytes 0, 1 and 2 and counts 3.
        for (const char* at = std::strstr(text, search); at != nullptr; at = std::strstr(at + 1, search)) ++count;
    }
    TaggedValue_SetReal(&result, count);
}

// Builds the new text in a local string and writes the result only after the last read of the
// arguments. A null text gives the null text, while an empty one skips the loop and gives the
// empty text.
void String_ReplaceCore(CTaggedValue& result, const char* text, const char* search, const char* replacement, bool all) {
    if (text == nullptr) {
        StringResult_SetNull(result);
        return;
    }
    // The rest is read in place: the argument texts stay untouched, so no copy is needed.
    std::string replaced;
    const char* rest = text;
    while (*rest != 0) {
        int32_t matchBytes = 0;
        const char* match = Utf8_FindBytes(search, rest, &matchBytes);
        if (match == nullptr) break;
        replaced.append(rest, match);
        // A null replacement adds nothing, so the match is simply removed.
        if (replacement != nullptr) replaced.append(replacement);
        // The scan goes on behind the match and does not look at inserted text, so replacing "a"
        // by "aa" comes to an end.
        rest = match + matchBytes;
        if (!all) break;
    }
    // Adds what follows the last match, or the whole text when nothing matched.
    replaced.append(rest);
    StringResult_SetBytes(result, replaced.data(), replaced.size());
}

void F_StringReplace(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    String_ReplaceCore(result, StringArg_Text(argc, args, 0), StringArg_Text(argc, args, 1),
                       StringArg_Text(argc, args, 2), false);
}

void F_StringReplaceAll(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    String_ReplaceCore(result, StringArg_Text(argc, args, 0), StringArg_Text(argc, args, 1),
                       StringArg_Text(argc, args, 2), true);
}
