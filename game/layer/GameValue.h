// Values as the game's units see them: a cell they write in place (an own
// variable, a global, an array element) and a value they own (a call's result,
// a temporary). Both read as numbers, compare with the runtime's epsilon, and
// hold texts and arrays as the scripting language does.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/TaggedValue.h"

namespace fwl {

// Real comparisons of the scripting language: equal within the math epsilon,
// greater or less only beyond it.
bool RealEquals(double a, double b);
bool RealGreater(double a, double b);
bool RealLess(double a, double b);
inline bool RealGreaterOrEqual(double a, double b) { return !RealLess(a, b); }
inline bool RealLessOrEqual(double a, double b) { return !RealGreater(a, b); }

// A flat array index: row * 32000 + column.
inline constexpr int32_t Flat(int32_t row, int32_t column) { return row * kArrayRowStride + column; }

class Value;
class Cell;

// What reading any value offers.
class ValueView {
public:
    virtual ~ValueView() = default;
    virtual const CTaggedValue* Raw() const = 0;

    bool IsText() const { return Raw()->Kind() == KIND_STRING; }
    bool IsArray() const { return Raw()->Kind() == KIND_ARRAY; }
    bool IsNumber() const;
    // Reals, integers and booleans as a number; anything else is 0.
    double Real() const;
    // A text's characters; "" for a value that holds no text.
    const char* Text() const;
    // The value truncated toward zero, as a switch or an index takes it.
    int32_t Int() const;
    operator double() const { return Real(); }  // NOLINT: units do arithmetic on values
    // A copy of one array element (a real 0 outside the array).
    Value At(int32_t flatIndex) const;
    Value At(int32_t row, int32_t column) const;
    // The same text, byte for byte.
    bool Is(const char* text) const;
};

// A value that this code owns: released when it goes.
class Value : public ValueView {
public:
    Value() : m_value(TaggedValue_Undefined()) {}
    Value(double real) : m_value(TaggedValue_Real(real)) {}  // NOLINT: implicit on purpose
    Value(int real) : m_value(TaggedValue_Real(real)) {}     // NOLINT
    Value(const char* text);                                 // NOLINT
    explicit Value(const CTaggedValue& source);
    Value(const ValueView& source) : Value(*source.Raw()) {}  // NOLINT: a copy of a cell
    Value(const Cell& source);                                // NOLINT
    Value(const Value& source);
    Value(Value&& source) noexcept;
    Value& operator=(const Value& source);
    Value& operator=(Value&& source) noexcept;
    ~Value() override;

    const CTaggedValue* Raw() const override { return &m_value; }
    CTaggedValue* Raw() { return &m_value; }

private:
    CTaggedValue m_value;
};

// A cell the unit writes in place. Copying a Cell object rebinds nothing:
// assignment copies the value into the cell.
class Cell : public ValueView {
public:
    explicit Cell(CTaggedValue* cell) : m_cell(cell) {}
    Cell(const Cell&) = default;

    const CTaggedValue* Raw() const override { return m_cell; }
    CTaggedValue* Raw() { return m_cell; }

    Cell& operator=(double real);
    Cell& operator=(int real) { return *this = static_cast<double>(real); }
    Cell& operator=(const char* text);
    Cell& operator=(const ValueView& value);
    Cell& operator=(const Cell& value) { return *this = static_cast<const ValueView&>(value); }
    Cell& operator=(const Value& value) { return *this = static_cast<const ValueView&>(value); }

    // Numeric updates. Adding a number to a text is the run-time error "unable to
    // add a number to string", and the text stays.
    Cell& operator+=(double amount);
    Cell& operator-=(double amount);
    Cell& operator*=(double factor);
    Cell& operator/=(double divisor);
    // A text gets the other text appended; a number added to a number adds.
    Cell& operator+=(const ValueView& value);

    // One element for writing (the cell becomes an array when it is none).
    Cell Element(int32_t flatIndex);
    Cell Element(int32_t row, int32_t column) { return Element(Flat(row, column)); }
    // A 1-D or 2-D array filled from numbers, row by row.
    void SetRow(int32_t row, std::initializer_list<double> values);

private:
    CTaggedValue* m_cell;
};

inline Value::Value(const Cell& source) : Value(*source.Raw()) {}

// Text + text joins, number + number adds; a number and a text is the error of
// Cell::operator+= and gives the left value.
Value Concat(const ValueView& a, const ValueView& b);
Value Concat(const ValueView& a, const char* b);

// Comparisons of the scripting language: numbers by epsilon, texts by bytes,
// values of different kinds never equal (and never ordered).
bool operator==(const ValueView& a, double b);
bool operator!=(const ValueView& a, double b);
bool operator<(const ValueView& a, double b);
bool operator>(const ValueView& a, double b);
bool operator<=(const ValueView& a, double b);
bool operator>=(const ValueView& a, double b);
bool operator==(const ValueView& a, const char* b);
bool operator!=(const ValueView& a, const char* b);
bool operator==(const ValueView& a, const ValueView& b);
bool operator!=(const ValueView& a, const ValueView& b);
inline bool operator==(const ValueView& a, int b) { return a == static_cast<double>(b); }
inline bool operator!=(const ValueView& a, int b) { return a != static_cast<double>(b); }
inline bool operator<(const ValueView& a, int b) { return a < static_cast<double>(b); }
inline bool operator>(const ValueView& a, int b) { return a > static_cast<double>(b); }
inline bool operator<=(const ValueView& a, int b) { return a <= static_cast<double>(b); }
inline bool operator>=(const ValueView& a, int b) { return a >= static_cast<double>(b); }

}  // namespace fwl
