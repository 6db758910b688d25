/*
 * Gives compiled units their arithmetic, comparison, copying and text joining on the runner's
 * tagged values. Reading is lenient: a value of the wrong kind reads as 0 or as empty text, so
 * operators that must tell the kinds apart test the kind first. A Value owns its content and
 * releases it on destruction, while a Cell writes through a pointer into storage it does not own,
 * such as a global or instance slot. Numeric comparisons all share the tolerance g_MathEpsilon.
 */
#include "GameValue.h"

#include <cmath>
#include <cstring>

#include "code/RuntimeError.h"
#include "core/MemoryManager.h"

namespace fwl {

namespace {

constexpr const char* kAddNumberToText = "unable to add a number to string";

bool IsNumberKind(ValueKind kind) {
    return kind == KIND_REAL || kind == KIND_INT32 || kind == KIND_INT64;
}

// Where a write to an element that cannot exist (a negative index) lands; its
// content is dropped at the next such write.
CTaggedValue g_DroppedElement = TaggedValue_Undefined();

}  // namespace

// A difference of exactly the tolerance counts as equal, so for finite numbers exactly one of
// equal, greater and less holds. With NaN all three are false.
bool RealEquals(double a, double b) { return std::fabs(a - b) <= g_MathEpsilon; }
bool RealGreater(double a, double b) { return a - b > g_MathEpsilon; }
bool RealLess(double a, double b) { return a - b < -g_MathEpsilon; }

bool ValueView::IsNumber() const { return IsNumberKind(Raw()->Kind()); }

double ValueView::Real() const {
    const CTaggedValue* value = Raw();
    switch (value->Kind()) {
        case KIND_REAL:
            return value->real;
        case KIND_INT32:
            return value->i32;
        case KIND_INT64:
            return static_cast<double>(value->i64);
        default:
            return 0.0;
    }
}

// The pointer is borrowed from the value and is good only while that value keeps its text; it is
// never null.
const char* ValueView::Text() const {
    const CTaggedValue* value = Raw();
    return value->Kind() == KIND_STRING && value->str != nullptr ? value->str : "";
}

int32_t ValueView::Int() const {
    const double real = Real();
    // The range is tested before the cast, because converting an out-of-range real to int32_t is
    // undefined in C++. NaN and anything outside give 0, and so does 2147483647 itself; -3.9 gives
    // -3.
    if (!(real == real) || real >= 2147483647.0 || real <= -2147483648.0) return 0;
    return static_cast<int32_t>(real);
}

Value ValueView::At(int32_t flatIndex) const {
    Value element;
    TaggedValue_ReadIndexed(element.Raw(), const_cast<CTaggedValue*>(Raw()), flatIndex);
    return element;
}

Value ValueView::At(int32_t row, int32_t column) const { return At(Flat(row, column)); }

bool ValueView::Is(const char* text) const { return IsText() && std::strcmp(Text(), text) == 0; }

Value::Value(const char* text) : m_value(TaggedValue_Undefined()) { TaggedValue_SetString(&m_value, text); }

Value::Value(const CTaggedValue& source) : m_value(TaggedValue_Undefined()) { TaggedValue_CopyInto(&m_value, &source); }

Value::Value(const Value& source) : Value(source.m_value) {}

// The content is taken over bit by bit, so the source must become undefined or both destructors
// would release the same content.
Value::Value(Value&& source) noexcept : m_value(source.m_value) { source.m_value = TaggedValue_Undefined(); }

Value& Value::operator=(const Value& source) {
    if (this != &source) TaggedValue_Copy(&m_value, &source.m_value);
    return *this;
}

Value& Value::operator=(Value&& source) noexcept {
    // Without this test a self-move would release the content and then take it back.
    if (this != &source) {
        TaggedValue_Release(&m_value);
        m_value = source.m_value;
        source.m_value = TaggedValue_Undefined();
    }
    return *this;
}

Value::~Value() { TaggedValue_Release(&m_value); }

Cell& Cell::operator=(double real) {
    TaggedValue_SetReal(m_cell, real);
    return *this;
}

Cell& Cell::operator=(const char* text) {
    TaggedValue_SetString(m_cell, text);
    return *this;
}

Cell& Cell::operator=(const ValueView& value) {
    if (value.Raw() != m_cell) TaggedValue_Copy(m_cell, value.Raw());
    return *this;
}

// An undefined cell counts as 0, so adding 4 makes it 4. Text is left unchanged after the error.
// The result is stored as a real even if the cell held an integer.
Cell& Cell::operator+=(double amount) {
    if (IsText()) {
        VM_Error("%s", kAddNumberToText);
        return *this;
    }
    return *this = Real() + amount;
}

Cell& Cell::operator-=(double amount) { return *this = Real() - amount; }
Cell& Cell::operator*=(double factor) { return *this = Real() * factor; }
Cell& Cell::operator/=(double divisor) { return *this = Real() / divisor; }

Cell& Cell::operator+=(const ValueView& value) {
    // The sum is finished in its own Value before the cell is overwritten, so value may refer to
    // this same cell.
    Value sum = Concat(*this, value);
    return *this = sum;
}

Cell Cell::Element(int32_t flatIndex) {
    CTaggedValue* element = SharedArray_CellForWrite(m_cell, flatIndex);
    if (element == nullptr) {
        // All impossible elements share this one cell, so a Cell returned for an earlier one loses
        // its content here.
        TaggedValue_Release(&g_DroppedElement);
        element = &g_DroppedElement;
    }
    return Cell(element);
}

void Cell::SetRow(int32_t row, std::initializer_list<double> values) {
    int32_t column = 0;
    for (double value : values) Element(row, column++) = value;
}

// Two texts are joined, and text with a non-text raises the error and yields a copy of a. Any
// other pair is added as numbers, an undefined operand counting as 0.
Value Concat(const ValueView& a, const ValueView& b) {
    if (a.IsText() && b.IsText()) {
        Value joined;
        CTaggedValue* raw = joined.Raw();
        // The joined string is handed to the fresh Value without another copy; its destructor
        // releases it.
        raw->str = VM_ConcatStrings(a.Text(), b.Text());
        raw->kind = KIND_STRING;
        return joined;
    }
    if (a.IsText() != b.IsText()) {
        VM_Error("%s", kAddNumberToText);
        return Value(*a.Raw());
    }
    return Value(a.Real() + b.Real());
}

Value Concat(const ValueView& a, const char* b) { return Concat(a, Value(b)); }

// A non-number fails every ordering test, so for text both a <= 5 and a > 5 are false and neither
// can stand in for the negation of the other. Only != is true for it.
bool operator==(const ValueView& a, double b) { return a.IsNumber() && RealEquals(a.Real(), b); }
bool operator!=(const ValueView& a, double b) { return !(a == b); }
bool operator<(const ValueView& a, double b) { return a.IsNumber() && RealLess(a.Real(), b); }
bool operator>(const ValueView& a, double b) { return a.IsNumber() && RealGreater(a.Real(), b); }
bool operator<=(const ValueView& a, double b) { return a.IsNumber() && RealLessOrEqual(a.Real(), b); }
bool operator>=(const ValueView& a, double b) { return a.IsNumber() && RealGreaterOrEqual(a.Real(), b); }
bool operator==(const ValueView& a, const char* b) { return a.Is(b); }
bool operator!=(const ValueView& a, const char* b) { return !a.Is(b); }

bool operator==(const ValueView& a, const ValueView& b) {
    if (a.IsNumber() && b.IsNumber()) return RealEquals(a.Real(), b.Real());
    if (a.IsText() && b.IsText()) return std::strcmp(a.Text(), b.Text()) == 0;
    // Mixed kinds are unequal, and so are two undefined values, even a value compared with itself.
    return false;
}

bool operator!=(const ValueView& a, const ValueView& b) { return !(a == b); }

}  // namespace fwl
