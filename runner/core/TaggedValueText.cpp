// Texts of values: managed string copies, the growing text buffer, the display
// text used by string conversion and the debug text of variable dumps.
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/NumberConversion.h"
#include "core/TaggedValue.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// These limits cut variable dumps only; AppendArray writes out every row and cell.
constexpr int32_t kDebugTextMaxRows = 30;
constexpr int32_t kDebugTextMaxCells = 30;

// The auto parameter passes the number to snprintf with its own type, so the format has to match
// that type exactly.
void AppendNumber(char** position, char** buffer, int32_t* capacity, const char* format, auto number) {
    char text[256];
    std::snprintf(text, sizeof text, format, number);
    TextBuffer_Append(position, buffer, capacity, text);
}

// A real equal to a 64-bit integer is written without decimals, others with two: 3.0 gives "3" and
// 2.5 gives "2.50".
void AppendReal(char** position, char** buffer, int32_t* capacity, double real) {
    // NaN equals nothing, so untested it would reach "%.2f" and take the C library's spelling.
    if (std::isnan(real)) {
        TextBuffer_Append(position, buffer, capacity, "NaN");
        return;
    }
    const int64_t whole = DoubleToInt64(real);
    if (static_cast<double>(whole) == real) {
        AppendNumber(position, buffer, capacity, "%lld", static_cast<long long>(whole));
        return;
    }
    char text[512];  // "%.2f" of the largest doubles needs over 300 characters
    std::snprintf(text, sizeof text, "%.2f", real);
    TextBuffer_Append(position, buffer, capacity, text);
}

// Every row is followed by a comma, the last one too: one row of 1 and 2 gives "{ { 1,2 },  }",
// and a null array "{  }". Cells that are arrays recurse through TaggedValue_AppendText.
void AppendArray(char** position, char** buffer, int32_t* capacity, const CSharedArray* array) {
    TextBuffer_Append(position, buffer, capacity, "{ ");
    if (array != nullptr) {
        for (int32_t r = 0; r < array->rowCount; ++r) {
            const CArrayRow& row = array->rows[r];
            TextBuffer_Append(position, buffer, capacity, "{ ");
            for (int32_t c = 0; c < row.length; ++c) {
                if (c > 0) TextBuffer_Append(position, buffer, capacity, ",");
                const CTaggedValue cell = ArrayRow_Cell(row, c);
                TaggedValue_AppendText(position, buffer, capacity, &cell);
            }
            TextBuffer_Append(position, buffer, capacity, " }, ");
        }
    }
    TextBuffer_Append(position, buffer, capacity, " }");
}

// Separators differ from AppendArray: one row of 1 and 2 prints "{ { 1 ,2},   }". A row of 31
// cells shows 30 and then " ... ". Nested arrays come back here through TaggedValue_DebugText,
// with the limits counted afresh.
void DebugTextOfArray(tagIConsole* console, const CSharedArray* array) {
    console->Output("{ ");
    if (array != nullptr) {
        const int32_t rowsShown = array->rowCount < kDebugTextMaxRows ? array->rowCount : kDebugTextMaxRows;
        for (int32_t r = 0; r < rowsShown; ++r) {
            const CArrayRow& row = array->rows[r];
            const int32_t cellsShown = row.length < kDebugTextMaxCells ? row.length : kDebugTextMaxCells;
            console->Output("{ ");
            for (int32_t c = 0; c < cellsShown; ++c) {
                if (c > 0) console->Output(" ,");
                const CTaggedValue cell = ArrayRow_Cell(row, c);
                TaggedValue_DebugText(console, &cell);
            }
            if (row.length > kDebugTextMaxCells) console->Output(" ... ");
            console->Output("},  ");
        }
        if (array->rowCount > kDebugTextMaxRows) console->Output(" ... ");
    }
    console->Output(" }");
}

}  // namespace

char* VM_CopyString(const char* text) {
    if (text == nullptr) return nullptr;
    const size_t size = std::strlen(text) + 1;
    auto* copy = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(size), true));
    std::memcpy(copy, text, size);
    return copy;
}

// With one side null the result is a copy of the other, so two nulls give null. Neither input is
// freed or reused.
char* VM_ConcatStrings(const char* a, const char* b) {
    if (a == nullptr) return VM_CopyString(b);
    if (b == nullptr) return VM_CopyString(a);
    const size_t lengthA = std::strlen(a);
    const size_t lengthB = std::strlen(b);
    auto* joined = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(lengthA + lengthB + 1), false));
    std::memcpy(joined, a, lengthA);
    std::memcpy(joined + lengthA, b, lengthB + 1);
    return joined;
}

// Returns false, with *out untouched, when the result would exceed kLargestRepeatedText bytes. A
// count of zero or less, or a null or empty text, succeeds with a new empty text.
bool VM_RepeatString(const char* text, int64_t count, char** out) {
    const int64_t pieceBytes = text != nullptr ? static_cast<int64_t>(std::strlen(text)) : 0;
    if (count <= 0 || pieceBytes == 0) {
        *out = VM_CopyString("");
        return true;
    }
    // Compared by division: the product of a huge count and the length overflows.
    if (count > kLargestRepeatedText / pieceBytes) return false;
    const int64_t total = pieceBytes * count;
    auto* repeated = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(total + 1), false));
    for (int64_t at = 0; at < total; at += pieceBytes) std::memcpy(repeated + at, text, static_cast<size_t>(pieceBytes));
    repeated[total] = '\0';
    *out = repeated;
    return true;
}

// Appends in place while the block has room, else moves to a larger one, so *text may change and
// pointers into the old block go stale. *text must not be null; a null piece adds nothing. On
// false the text is as it was.
bool VM_AppendString(char** text, const char* piece) {
    constexpr uint64_t kLargestBlock = 0x7FFFFFFFu;
    constexpr uint64_t kSmallestRoom = 32;
    const uint64_t length = std::strlen(*text);
    const uint64_t pieceLength = piece != nullptr ? std::strlen(piece) : 0;
    const uint64_t needed = length + pieceLength + 1;
    if (needed > kLargestBlock) return false;
    const uint64_t room = MemoryManager_BlockSize(*text);
    if (needed > room) {
        // Doubling leaves room for later appends: 20 bytes of text in a 21-byte block plus 10 more
        // need 31, so 62 are taken and another 31 fit before the next move.
        const uint64_t grown = std::min(kLargestBlock, std::max({needed * 2, room * 2, kSmallestRoom}));
        auto* block = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(grown), false));
        std::memcpy(block, *text, length);
        MemoryManager_FreeBlock(*text);
        *text = block;
    }
    if (pieceLength > 0) std::memcpy(*text + length, piece, pieceLength);
    (*text)[length + pieceLength] = '\0';
    return true;
}

// memchr looks at no more than n bytes, so p needs no terminator; without a NUL among them the
// result is n.
int32_t BoundedStrLen(const char* p, int32_t n) {
    if (p == nullptr || n <= 0) return 0;
    const void* nul = std::memchr(p, 0, static_cast<size_t>(n));
    return nul != nullptr ? static_cast<int32_t>(static_cast<const char*>(nul) - p) : n;
}

// *position marks where the terminator goes: each append overwrites the previous NUL, writes its
// own and leaves *position on it. *capacity has to be the true size of *buffer, since growth is
// decided from it.
void TextBuffer_Append(char** position, char** buffer, int32_t* capacity, const char* text) {
    if (text == nullptr) text = "";
    const int64_t length = static_cast<int64_t>(std::strlen(text));
    const int64_t used = (*position - *buffer) + 1;
    if (used + length > *capacity) {
        int64_t grown = int64_t{*capacity} * 2;
        // Doubling may still be too little: at offset 250 of 256, 10 more bytes grow the buffer to
        // 512, while 600 need 851 and take 852.
        if (grown <= used + length) grown = used + length + 1;
        // Kept as an offset because the resize may move the block.
        const int64_t offset = *position - *buffer;
        *buffer = static_cast<char*>(MM_RESIZE(*buffer, static_cast<uint32_t>(grown)));
        *capacity = static_cast<int32_t>(grown);
        *position = *buffer + offset;
    }
    std::memcpy(*position, text, static_cast<size_t>(length) + 1);
    *position += length;
}

// A null string or an unlisted kind writes nothing, not even a NUL, so a caller that reads the
// buffer as text must have terminated it beforehand. Strings go in without quotes, inside arrays
// too.
void TaggedValue_AppendText(char** position, char** buffer, int32_t* capacity, const CTaggedValue* value) {
    switch (value->Kind()) {
        case KIND_REAL:
            AppendReal(position, buffer, capacity, value->real);
            break;
        case KIND_STRING:
            if (value->str != nullptr) TextBuffer_Append(position, buffer, capacity, value->str);
            break;
        case KIND_ARRAY:
            AppendArray(position, buffer, capacity, value->arr);
            break;
        case KIND_INT64:
            AppendNumber(position, buffer, capacity, "%lld", static_cast<long long>(value->i64));
            break;
        case KIND_INT32:
            AppendNumber(position, buffer, capacity, "%d", value->i32);
            break;
        case KIND_POINTER:
            AppendNumber(position, buffer, capacity, "%p", value->ptr);
            break;
        case KIND_UNDEFINED:
            TextBuffer_Append(position, buffer, capacity, "undefined");
            break;
        default:
            break;
    }
}

void TaggedValue_DebugText(tagIConsole* console, const CTaggedValue* value) {
    // The whole kind word is tested: a value with any of the top bits set prints nothing.
    switch (value->kind) {
        case KIND_REAL: {
            // Only reals equal to a 32-bit integer print without decimals here, so 3000000000.0
            // goes through "%f".
            const int32_t whole = DoubleToInt32Round(value->real);
            if (static_cast<double>(whole) == value->real)
                console->Output("%d", whole);
            else
                console->Output("%f", value->real);
            break;
        }
        case KIND_STRING:
            console->Output("\"%s\"", value->str != nullptr ? value->str : "(null)");
            break;
        case KIND_ARRAY:
            DebugTextOfArray(console, value->arr);
            break;
        case KIND_INT64:
            console->Output("%" PRId64, value->i64);
            break;
        case KIND_INT32:
            console->Output("%d", value->i32);
            break;
        case KIND_UNDEFINED:
            console->Output("undefined");
            break;
        case KIND_POINTER:
            console->Output("%p", value->ptr);
            break;
        default:
            break;
    }
}
