// The value of the scripting language: a 16-byte tagged value, the shared
// two-dimensional array it can hold, and the rules for copying, releasing,
// comparing, displaying and storing values.
#pragma once

#include <cstdint>

struct tagIConsole;
struct CSharedArray;

enum ValueKind : uint32_t {
    KIND_REAL = 0,
    KIND_STRING = 1,
    KIND_ARRAY = 2,
    KIND_INT64 = 3,
    KIND_INT32 = 4,
    KIND_UNDEFINED = 5,
    KIND_POINTER = 6,
    KIND_VECTOR = 7,
    KIND_MATRIX = 8,
};

inline constexpr uint32_t kKindMask = 0x00FFFFFFu;

struct CTaggedValue {
    union {
        double real;
        int64_t i64;
        int32_t i32;
        char* str;
        CSharedArray* arr;
        void* ptr;
        uint32_t words[2];
    };
    uint32_t flags;
    uint32_t kind;  // low 24 bits: ValueKind; the top 8 bits travel with copies

    ValueKind Kind() const { return static_cast<ValueKind>(kind & kKindMask); }
};
static_assert(sizeof(CTaggedValue) == 16);

// One row of an array. A row that has only held plain reals (kind word
// KIND_REAL, nothing above it) keeps them as 8-byte doubles in `reals`: half
// the memory of tagged cells, so that filling a large array of numbers faults
// in half the pages. It turns into tagged cells at the first value of another
// kind stored in it, or where code asks for a pointer to one of its cells
// (ArrayRow_TaggedCells). A row made from a list of values (an argument list)
// is tagged.
struct CArrayRow {
    int32_t length;
    uint32_t holdsReals;  // 1: the cells are `reals`; 0: `cells`
    union {
        CTaggedValue* cells;
        double* reals;
    };

    CArrayRow() : length(0), holdsReals(0), cells(nullptr) {}
    CArrayRow(int32_t count, CTaggedValue* values) : length(count), holdsReals(0), cells(values) {}
};
static_assert(sizeof(CArrayRow) == 16);

struct CSharedArray {
    int32_t refCount;
    CArrayRow* rows;
    const CTaggedValue* owner;  // only compared, never followed
    int32_t rowCount;
};

// The value of an existing cell of either form, for reading: a text or an
// array in it is the cell's own (not a copy), and the flags word of a real
// row's cell is clear.
inline CTaggedValue ArrayRow_Cell(const CArrayRow& row, int32_t column) {
    if (row.holdsReals) {
        CTaggedValue value{};
        value.real = row.reals[column];
        value.kind = KIND_REAL;
        return value;
    }
    return row.cells[column];
}
// The row's cells as tagged values: a row of reals is turned into tagged cells
// first (the same reals, in a block of as many cells, through the memory manager).
CTaggedValue* ArrayRow_TaggedCells(CArrayRow* row);

// Flat cell index: row * 32000 + column; kNoIndex addresses the whole value.
inline constexpr int32_t kArrayRowStride = 32000;
inline constexpr int32_t kNoIndex = INT32_MIN;

struct ArrayIndexErrorRecord {
    uint8_t failed;
    int32_t row;
    int32_t column;
    int32_t rowCount;
    int32_t rowLength;  // -1 when the row does not exist
};
extern ArrayIndexErrorRecord ArrayIndexError;

// Texts: every result is a memory-manager block owned by the caller.
char* VM_CopyString(const char* text);
char* VM_ConcatStrings(const char* a, const char* b);
// The longest text a repeat by the operators may make (256 MiB): a huge count
// is an error, never an allocation the process cannot afford.
inline constexpr int64_t kLargestRepeatedText = int64_t{1} << 28;
// `text` repeated `count` times (the empty text for a count of 0 or less or
// an empty text) into *out; false, with *out untouched, when the result would
// be longer than kLargestRepeatedText.
bool VM_RepeatString(const char* text, int64_t count, char** out);
// Appends `piece` to the text block *text (not null): in place when the block
// has room, else in a new block with as much room again to spare, so that a
// text grown by many appends is copied only a few times. False, with *text
// untouched, when the joined text would not fit a block.
bool VM_AppendString(char** text, const char* piece);
int32_t BoundedStrLen(const char* p, int32_t n);
void TextBuffer_Append(char** position, char** buffer, int32_t* capacity, const char* text);

// Arrays and values. Ownership: a value that owns its array (or holds its only
// reference) writes cells in place; any other holder takes its own copy on its
// first cell write; assigning an array value shares the array.
CSharedArray* SharedArray_Create(const CTaggedValue* owner);
// Strings in the cells are copied, nested arrays shared (one level).
CSharedArray* SharedArray_Duplicate(const CSharedArray* array, const CTaggedValue* newOwner);
// Whether the value holds a text or an array reference, which releasing it frees.
inline bool TaggedValue_Owns(const CTaggedValue& value) {
    const ValueKind kind = value.Kind();
    return kind == KIND_STRING || kind == KIND_ARRAY;
}
// Whether any of the `count` values owns a text or an array: one pass without
// branches, so that a block of numbers about to be freed costs little to look over.
bool TaggedValue_AnyOwns(const CTaggedValue* values, int32_t count);
// Frees the text or drops the array reference of a value that holds one; the
// value becomes undefined.
void TaggedValue_ReleaseOwned(CTaggedValue* value);
// Frees a text, drops an array reference; the value becomes undefined. Inline:
// the interpreters release numbers all the time.
inline void TaggedValue_Release(CTaggedValue* value) {
    if (TaggedValue_Owns(*value)) {
        TaggedValue_ReleaseOwned(value);
        return;
    }
    value->kind = KIND_UNDEFINED;
    value->i64 = 0;
}
// TaggedValue_Copy's whole routine, for any kinds.
void TaggedValue_CopyAny(CTaggedValue* destination, const CTaggedValue* source);
// destination = source: the old content is released, the kind word copied whole,
// texts duplicated, arrays shared. The destination's flags word is kept.
// Inline: a plain real over a value that owns nothing (a built-in's result
// taken from a container, the commonest copy) is its payload and kind word.
inline void TaggedValue_Copy(CTaggedValue* destination, const CTaggedValue* source) {
    if (source->kind == KIND_REAL && !TaggedValue_Owns(*destination)) [[likely]] {
        destination->real = source->real;
        destination->kind = KIND_REAL;
        return;
    }
    TaggedValue_CopyAny(destination, source);
}
// fresh = a copy of source, for a destination that holds nothing (its old content
// is not released): the kind word copied whole, texts duplicated (a null text
// stays null), arrays shared with one more reference, numbers and pointers
// copied whole, other kinds with a null payload. The flags word is not touched.
void TaggedValue_CopyInto(CTaggedValue* fresh, const CTaggedValue* source);
// As Copy, but arrays are duplicated with the destination as owner.
void TaggedValue_CopyDeep(CTaggedValue* destination, const CTaggedValue* source);
// False (out = real 0, ArrayIndexError filled) for a cell outside the array;
// indexing a value that is not an array raises a runtime error.
bool TaggedValue_ReadIndexed(CTaggedValue* out, CTaggedValue* source, int32_t flatIndex);
void TaggedValue_WriteIndexed(CTaggedValue* destination, const CTaggedValue* value, int32_t flatIndex);
// Stores a copy in one cell, growing the array; negative rows or columns are
// refused through ArrayIndexError.
void SharedArray_SetCell(CTaggedValue* arrayValue, const CTaggedValue* value, int32_t flatIndex);
// The cell made writable (copied on write, grown), or null for a negative row or
// column. The caller releases the cell's old content before storing.
CTaggedValue* SharedArray_CellForWrite(CTaggedValue* value, int32_t flatIndex);
// A real written into one cell as SharedArray_CellForWrite reaches it (made an
// array, copied on write, grown), without turning a row of reals tagged; false,
// having changed nothing, for a negative row or column.
bool SharedArray_WriteReal(CTaggedValue* value, int32_t flatIndex, double real);
bool TaggedValue_Equals(const CTaggedValue* a, const CTaggedValue* b);
// The display text, appended through TextBuffer_Append.
void TaggedValue_AppendText(char** position, char** buffer, int32_t* capacity, const CTaggedValue* value);
// The debug text of variable dumps, printed piece by piece on the console.
void TaggedValue_DebugText(tagIConsole* console, const CTaggedValue* value);

// The process-wide epsilon of real equality (1e-10 until math_set_epsilon).
extern double g_MathEpsilon;

// Small constructors for values held by the caller.
inline CTaggedValue TaggedValue_Real(double v) {
    CTaggedValue t{};
    t.real = v;
    t.kind = KIND_REAL;
    return t;
}
inline CTaggedValue TaggedValue_Undefined() {
    CTaggedValue t{};
    t.kind = KIND_UNDEFINED;
    return t;
}

// Replace a value's content (released first); the flags word is kept.
void TaggedValue_SetString(CTaggedValue* value, const char* text);  // a copy; null gives the null string
void TaggedValue_SetReal(CTaggedValue* value, double real);

// Splits a flat cell index by truncating division (-1 is row 0, column -1).
inline constexpr int32_t ArrayIndex_Row(int32_t flatIndex) { return flatIndex / kArrayRowStride; }
inline constexpr int32_t ArrayIndex_Column(int32_t flatIndex) { return flatIndex % kArrayRowStride; }

// The sum and product that form a flat index from a row and a column in 32-bit
// integers (row * 32000 + column). An operand holding kNoIndex (what a row or
// column that is NaN, infinite or beyond 32 bits converts to) or a result
// beyond 32 bits gives kNoIndex instead of a wrapped number, so such a pair
// names no cell rather than another one (a NaN row would wrap to row 0).
inline constexpr int32_t ArrayIndex_Sum(int32_t a, int32_t b) {
    const int64_t sum = int64_t{a} + b;
    return a == kNoIndex || b == kNoIndex || sum != static_cast<int32_t>(sum) ? kNoIndex : static_cast<int32_t>(sum);
}
inline constexpr int32_t ArrayIndex_Product(int32_t a, int32_t b) {
    const int64_t product = int64_t{a} * b;
    return a == kNoIndex || b == kNoIndex || product != static_cast<int32_t>(product) ? kNoIndex
                                                                                        : static_cast<int32_t>(product);
}
inline constexpr int32_t ArrayIndex_OfPair(int32_t row, int32_t column) {
    return ArrayIndex_Sum(ArrayIndex_Product(row, kArrayRowStride), column);
}
