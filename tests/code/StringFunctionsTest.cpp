// The text built-ins, called through the built-in table: one table of cases per
// family (empty and null texts, positions out of range, multi-byte characters,
// negative and huge numbers, arguments of other kinds), then the errors.
#include "code/StringFunctions.h"
#include "code/StringResult.h"
#include "code/BuiltinCallTestSupport.h"
#include "code/CompiledGameTestSupport.h"
#include "core/MemoryManager.h"
#include "core/Utf8.h"
#include "gtest/gtest.h"
#include "support/RegisteredRows.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// One argument of a case.
struct Arg {
    // The type decides which field counts: real for kReal, integer for both integer kinds, text
    // for kText. kNullText is an argument of string kind with a null pointer, which many built-ins
    // treat differently from the empty text.
    enum Type { kReal, kText, kNullText, kInt32, kInt64, kUndefined } type;
    double real = 0;
    int64_t integer = 0;
    const char* text = nullptr;
};
Arg R(double v) { return {Arg::kReal, v, 0, nullptr}; }
Arg S(const char* text) { return {Arg::kText, 0, 0, text}; }
Arg NullText() { return {Arg::kNullText, 0, 0, nullptr}; }
// Both integer makers store into the 64-bit field. Fill narrows it again for kInt32, which loses
// nothing because the value came from an int32_t.
Arg I32(int32_t v) { return {Arg::kInt32, 0, v, nullptr}; }
Arg I64(int64_t v) { return {Arg::kInt64, 0, v, nullptr}; }
Arg Undef() { return {Arg::kUndefined, 0, 0, nullptr}; }

// The result a case expects.
struct Expect {
    // kText and kNullText are separate expectations: both need a result of string kind, but the
    // first needs a pointer that is not null and the second needs a null one. An empty text
    // therefore never passes for a null text.
    enum Type { kReal, kText, kNullText } type;
    double real = 0;
    std::string text;
};
Expect Real(double v) { return {Expect::kReal, v, {}}; }
Expect Text(std::string text) { return {Expect::kText, 0, std::move(text)}; }
Expect Null() { return {Expect::kNullText, 0, {}}; }

struct Case {
    const char* name;
    // Passed in this order. The list may be shorter or longer than the registered argument count,
    // which is how cases for missing and surplus arguments are written.
    std::vector<Arg> args;
    Expect expected;
};

// Appends the arguments in order, each with its own kind and without converting between kinds,
// since many built-ins accept a real but refuse an int32 of the same value.
void Fill(ArgList& list, const std::vector<Arg>& args) {
    for (const Arg& arg : args) {
        switch (arg.type) {
            case Arg::kReal:
                list.Real(arg.real);
                break;
            case Arg::kText:
                list.Str(arg.text);
                break;
            case Arg::kNullText:
                list.Str(nullptr);
                break;
            case Arg::kInt32:
                list.Int32(static_cast<int32_t>(arg.integer));
                break;
            case Arg::kInt64:
                list.Int64(arg.integer);
                break;
            case Arg::kUndefined:
                list.Undefined();
                break;
        }
    }
}

// Builds the call as it appears in failure messages, for example string_pos('b', 'abcb'). Reals go
// through std::to_string and show six decimals, so R(7) reads 7.000000; integers carry their kind,
// to tell int32 7 from the real 7.
std::string Describe(const Case& c) {
    std::string text = std::string(c.name) + "(";
    for (size_t i = 0; i < c.args.size(); ++i) {
        if (i > 0) text += ", ";
        const Arg& arg = c.args[i];
        switch (arg.type) {
            case Arg::kReal:
                text += std::to_string(arg.real);
                break;
            case Arg::kText:
                // A kText argument must have a pointer that is not null, as std::string cannot be
                // built from null; a null text has its own case below.
                text += "'" + std::string(arg.text) + "'";
                break;
            case Arg::kNullText:
                text += "<null text>";
                break;
            case Arg::kInt32:
                text += "int32 " + std::to_string(arg.integer);
                break;
            case Arg::kInt64:
                text += "int64 " + std::to_string(arg.integer);
                break;
            case Arg::kUndefined:
                text += "undefined";
                break;
        }
    }
    return text + ")";
}

class StringFunctionsTest : public ::testing::Test {
protected:
    // Registers the text built-ins for each test. Call is static and takes no table object, so it
    // relies on this registration having happened.
    StringFunctionsTest() : table(&Math_RegisterStringFunctions) {}

    static CallResult Call(const char* name, const std::vector<Arg>& args) {
        ArgList list;
        Fill(list, args);
        return RegisteredBuiltins::Call(name, list);
    }

    // Runs every case and expects no error to be reported by any of them.
    void Run(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            // The call is made without a prepared result value; reuse of an existing block has its
            // own test further down.
            const CallResult result = Call(c.name, c.args);
            const std::string what = Describe(c);
            // The kind is asserted before the value is read. A failed ASSERT leaves Run at once,
            // so the remaining cases of that table are not tried, while a failed EXPECT lets the
            // loop go on.
            switch (c.expected.type) {
                case Expect::kReal:
                    ASSERT_TRUE(result.IsReal()) << what;
                    // NaN compares unequal to itself, so an expected NaN has to be tested with
                    // isnan. Other reals are compared exactly, without a tolerance.
                    if (std::isnan(c.expected.real))
                        EXPECT_TRUE(std::isnan(result.Real())) << what;
                    else
                        EXPECT_EQ(result.Real(), c.expected.real) << what;
                    break;
                case Expect::kText:
                    ASSERT_TRUE(result.IsString()) << what;
                    ASSERT_NE(result.v.str, nullptr) << what << " gave the null text";
                    EXPECT_EQ(std::string(result.v.str), c.expected.text) << what;
                    break;
                case Expect::kNullText:
                    ASSERT_TRUE(result.IsString()) << what;
                    // The message part is evaluated only when the check fails, and the pointer is
                    // then not null, so it can be streamed as text.
                    EXPECT_EQ(result.v.str, nullptr) << what << " gave '" << result.v.str << "'";
                    break;
            }
            // Checked and cleared after each case, so that a report is charged to the call that
            // made it and not to the next one.
            EXPECT_TRUE(errors.Quiet()) << what << ": " << errors.Text();
            errors.Reset();
        }
    }

    // Declared before table, so it is constructed before the built-ins are registered and
    // destroyed after the table.
    ErrorCapture errors;
    RegisteredBuiltins table;
};

// Lies outside the range of 32-bit and 64-bit integers. In several cases below it converts to the
// most negative integer, so a huge positive position or count behaves like a negative one.
constexpr double kHuge = 1e20;
constexpr double kInf = std::numeric_limits<double>::infinity();

// The rows pin names, order and argument counts together. Adding, moving or removing a built-in
// needs the same change here, and a changed number of rows also needs a new count in the
// assertion.
TEST_F(StringFunctionsTest, RegistersTwentyFiveNamesInOrderWithTheirCounts) {
    const RegisteredRow expected[] = {
        {"real", 1},           {"string", 1},
        {"string_format", 3},  {"chr", 1},
        {"ansi_char", 1},      {"ord", 1},
        {"string_length", 1},  {"string_pos", 2},
        {"string_copy", 3},    {"string_char_at", 2},
        {"string_ord_at", 2},  {"string_byte_length", 1},
        {"string_byte_at", 2}, {"string_set_byte_at", 3},
        {"string_delete", 3},  {"string_insert", 3},
        {"string_lower", 1},   {"string_upper", 1},
        {"string_repeat", 2},  {"string_letters", 1},
        {"string_digits", 1},  {"string_lettersdigits", 1},
        {"string_replace", 3}, {"string_replace_all", 3},
        {"string_count", 2},
    };
    ASSERT_EQ(std::size(expected), 25u);
    ExpectRegisteredRows(expected);
}

// Reading skips leading white space and takes the longest decimal number it finds. "1e" gives 1,
// because an exponent without digits is not part of the number, while "2e3x" gives 2000. "0x10"
// ends after its first 0, a text without digits gives 0, and 1e400 exceeds the range of a double
// and becomes infinity. None of these inputs reports an error.
TEST_F(StringFunctionsTest, RealReadsTheDecimalNumberAtTheStartOfTheText) {
    // Some literals here and below are split in two because a hex escape takes in every hex digit
    // that follows: joined, the A9 escape and the character 2 would be read as one escape, A92.
    Run({
        {"real", {R(7)}, Real(7)},
        {"real", {R(-0.25)}, Real(-0.25)},
        {"real", {S("")}, Real(0)},
        {"real", {S("-")}, Real(0)},
        {"real", {S(".")}, Real(0)},
        {"real", {S("  12.5xyz ")}, Real(12.5)},
        {"real",
         {S("1\xC3\xA9"
            "2")},
         Real(12)},  // 'é' is dropped before reading
        {"real", {S("\t-2.5E-1\n")}, Real(-0.25)},
        {"real", {S("+3")}, Real(3)},
        {"real", {S("-.5")}, Real(-0.5)},
        {"real", {S("5.")}, Real(5)},
        {"real", {S("1e")}, Real(1)},
        {"real", {S("1e+")}, Real(1)},
        {"real", {S("2e3x")}, Real(2000)},
        {"real", {S("1e400")}, Real(kInf)},
        {"real", {S("0x10")}, Real(0)},  // decimal form only
        {"real", {S("inf")}, Real(0)},
        {"real", {S("nan")}, Real(0)},
        {"real", {S("1,5")}, Real(1)},  // the decimal point is always '.'
        {"real", {S("abc")}, Real(0)},
        {"real", {NullText()}, Real(0)},
        {"real", {Undef()}, Real(0)},
        {"real", {I32(-9)}, Real(-9)},
        {"real", {I64(1LL << 40)}, Real(1099511627776.0)},
    });
}

// Whole reals print without decimals, other reals with two, so 1/3 gives "0.33" and -2.5 gives
// "-2.50". Null text becomes the empty text here, whereas string_lower and string_copy pass null
// on. The int64 case lies below the int32 range and would lose its value if narrowed.
TEST_F(StringFunctionsTest, StringGivesTheTextFormOfAnyValue) {
    Run({
        {"string", {R(7)}, Text("7")},
        {"string", {R(-2.5)}, Text("-2.50")},
        {"string", {R(1.0 / 3)}, Text("0.33")},
        {"string", {S("h\xC3\xA9")}, Text("h\xC3\xA9")},
        {"string", {S("")}, Text("")},
        {"string", {NullText()}, Text("")},
        {"string", {Undef()}, Text("undefined")},
        {"string", {I32(-12)}, Text("-12")},
        {"string", {I64(-5000000000LL)}, Text("-5000000000")},
    });
}

TEST_F(StringFunctionsTest, StringOfALongArrayGrowsBeyondTheFirstBlockAndFitsExactly) {
    CTaggedValue array{};
    std::string expected = "{ { ";
    // Fills one row with 0 to 199. The digits take 10 + 180 + 300 = 490 characters and the commas
    // 199; with 4 characters in front and 6 behind, the text has 699.
    for (int32_t c = 0; c < 200; ++c) {
        CTaggedValue number = TaggedValue_Real(c);
        TaggedValue_WriteIndexed(&array, &number, c);
        expected += (c > 0 ? "," : "") + std::to_string(c);
    }
    expected += " },  }";
    ArgList args;
    args.Copy(array);
    // The list must hold the contents on its own by now, since the local value is released before
    // the call.
    TaggedValue_Release(&array);
    const CallResult result = RegisteredBuiltins::Call("string", args);
    ASSERT_TRUE(result.Text().has_value());
    EXPECT_EQ(*result.Text(), expected);
    // The block has to be exactly the text plus its terminating NUL, 700 bytes here, so spare room
    // from growing must not remain in the result.
    EXPECT_EQ(MemoryManager_BlockSize(result.v.str), expected.size() + 1);
}

// The field width is the sum of the second and third arguments: 3.14159 with 5 and 2 is padded to
// 7 characters, "   3.14". A negative count becomes 0 before the sum, so -5 and 2 give a width of
// 2, which "-1.00" simply exceeds. Rounding to no decimals sends ties to the even digit: 2.5 gives
// 2 and 1.5 also gives 2. A text is returned as it is, whatever the counts.
TEST_F(StringFunctionsTest, StringFormatPrintsFixedNotationRightAligned) {
    Run({
        {"string_format", {R(3.14159), R(5), R(2)}, Text("   3.14")},
        {"string_format", {R(-2.5), R(1), R(1)}, Text("-2.5")},
        {"string_format", {R(2.5), R(0), R(0)}, Text("2")},  // ties to even
        {"string_format", {R(7), R(3), R(0)}, Text("  7")},
        {"string_format", {R(7.9), R(3.9), R(0.9)}, Text("  8")},  // counts truncated toward zero
        {"string_format", {I32(5), R(2), R(1)}, Text("5.0")},
        {"string_format", {I64(-40), R(0), R(0)}, Text("-40")},
        {"string_format", {S("x"), R(3), R(3)}, Text("x")},
        {"string_format", {NullText(), R(3), R(3)}, Null()},
        // Negative counts are 0: no left alignment, no negative precision.
        {"string_format", {R(-1), R(-5), R(2)}, Text("-1.00")},
        {"string_format", {R(1.5), R(4), R(-3)}, Text("   2")},
        {"string_format", {R(1), R(-kHuge), R(-kHuge)}, Text("1")},
    });
}

// Width and decimals have separate limits, so that a script cannot ask for a billion characters:
// the padded result stops at 4096, with the digit still at the right end, and 500 decimals become
// 100.
TEST_F(StringFunctionsTest, StringFormatBoundsHugeCountsAndMeasuresLongNumbers) {
    const CallResult wide = Call("string_format", {R(1), R(1e9), R(0)});
    ASSERT_TRUE(wide.Text().has_value());
    EXPECT_EQ(wide.Text()->size(), 4096u);
    EXPECT_EQ(wide.Text()->back(), '1');

    const CallResult precise = Call("string_format", {R(1), R(0), R(500)});
    ASSERT_TRUE(precise.Text().has_value());
    EXPECT_EQ(*precise.Text(), "1." + std::string(100, '0'));

    // Fixed notation of 1e300 runs to 301 digits, plus the point and 100 decimals.
    const CallResult large = Call("string_format", {R(1e300), R(0), R(100)});
    // The length is 301 + 1 + 100 = 402 characters, so a buffer sized from the two counts alone, 0
    // and 100, would be too short.
    ASSERT_TRUE(large.Text().has_value());
    EXPECT_EQ(large.Text()->size(), 402u);
    EXPECT_EQ(large.Text()->substr(0, 4), "1000");
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

// Kept out of the tables because Run expects silence. The bad argument is reported once, numbered
// from 1, and formatting goes on with 0 in a field of 4 + 1 = 5 characters.
TEST_F(StringFunctionsTest, StringFormatOfAValueThatIsNoNumberReportsAndFormatsZero) {
    const CallResult result = Call("string_format", {Undef(), R(4), R(1)});
    EXPECT_EQ(result.Text(), std::optional<std::string>("  0.0"));
    EXPECT_EQ(errors.Occurrences("string_format argument 1 incorrect type expecting a Number"), 1) << errors.Text();
}

// The two makers round differently: chr cuts 65.9 down to 65, while ansi_char rounds to nearest
// with ties to even, so 65.5 and 66.5 both give 66. chr encodes the code point as UTF-8, ansi_char
// stores a single raw byte, so 233 gives two bytes from the first and one from the second. For
// ansi_char, 256 has a low byte of 0 and so gives the empty text.
TEST_F(StringFunctionsTest, ChrAnsiCharAndOrd) {
    // In the case of 0x110041 the low 16 bits, 0x0041, are written in the three-byte form E0 81 81
    // and not as a plain "A". ord reads only the first character and does not convert: the real
    // 65, a null text and a missing argument all give 0.
    Run({
        {"chr", {R(65)}, Text("A")},
        {"chr", {R(65.9)}, Text("A")},
        {"chr", {R(233)}, Text("\xC3\xA9")},
        {"chr", {R(0x20AC)}, Text("\xE2\x82\xAC")},
        {"chr", {R(0x10041)}, Text("\xF0\x90\x81\x81")},
        {"chr", {R(0x1F600)}, Text("\xF0\x9F\x98\x80")},
        {"chr", {R(0x110041)}, Text("\xE0\x81\x81")},  // beyond the four-byte range: the low 16 bits
        {"chr", {R(-1)}, Text("\x7F")},
        {"chr", {R(-65.9)}, Text("?")},  // -65 & 0x7F
        {"chr", {R(0)}, Text("")},
        {"chr", {R(kHuge)}, Text("")},
        {"chr", {R(std::nan(""))}, Text("")},
        {"chr", {I32(97)}, Text("a")},
        {"chr", {S("65")}, Text("")},
        {"ansi_char", {R(233)}, Text("\xE9")},
        {"ansi_char", {R(65.5)}, Text("B")},  // 65.5 rounds to even: 66
        {"ansi_char", {R(66.5)}, Text("B")},
        {"ansi_char", {R(-1)}, Text("\xFF")},
        {"ansi_char", {R(256)}, Text("")},
        {"ansi_char", {R(kHuge)}, Text("")},
        {"ord", {S("A")}, Real(65)},
        {"ord", {S("\xC3\xA9t\xC3\xA9")}, Real(233)},
        {"ord", {S("\xE2\x82\xAC")}, Real(0x20AC)},
        {"ord", {S("\xF0\x9F\x98\x80z")}, Real(0x1F600)},
        {"ord", {S("")}, Real(0)},
        {"ord", {NullText()}, Real(0)},
        {"ord", {R(65)}, Real(0)},
        {"ord", {}, Real(0)},
    });
}

// Calls the C++ function with a plain pointer, without argument list or table, and expects the
// results the built-in gives for the same texts, including 0 for null and empty.
TEST_F(StringFunctionsTest, OrdDirectSharesTheBuiltinsRule) {
    EXPECT_EQ(ord_direct("A"), 65.0);
    EXPECT_EQ(ord_direct("\xE2\x82\xAC!"), 0x20AC);
    EXPECT_EQ(ord_direct(""), 0.0);
    EXPECT_EQ(ord_direct(nullptr), 0.0);
    // The lead byte C3 carries the bits 00011; shifted left by six they give 0xC0. Decoding has to
    // stop at the NUL and not read beyond it.
    EXPECT_EQ(ord_direct("\xC3"), 0xC0);  // a character cut short by the NUL: the bits read so far
}

// In "h\xC3\xA9llo" the second character takes two bytes, hence 5 characters and 6 bytes. An
// argument that is not a text is not converted first: the number 12345 has length 0, not 5.
TEST_F(StringFunctionsTest, LengthsCountCharactersAndBytes) {
    Run({
        {"string_length", {S("h\xC3\xA9llo")}, Real(5)},
        {"string_byte_length", {S("h\xC3\xA9llo")}, Real(6)},
        {"string_length", {S("\xE2\x82\xAC")}, Real(1)},
        {"string_byte_length", {S("\xE2\x82\xAC")}, Real(3)},
        {"string_length", {S("ab\xE2\x82")}, Real(3)},  // a cut character still counts
        {"string_length", {S("a\xF0\x9F\x98\x80z")}, Real(3)},
        {"string_byte_length", {S("a\xF0\x9F\x98\x80z")}, Real(6)},
        {"string_length", {S("")}, Real(0)},
        {"string_length", {NullText()}, Real(0)},
        {"string_byte_length", {NullText()}, Real(0)},
        {"string_length", {R(12345)}, Real(0)},
        {"string_byte_length", {Undef()}, Real(0)},
    });
}

// Positions start at 1 and count characters, not bytes. Anything below 1 means the first
// character, and a position past the end gives the null text from string_char_at and -1 from
// string_ord_at. Fractions round to the nearest integer with ties to even, so 2.5 reads "b" and
// 3.5 becomes 4, past the end of "abc". The position must be a real: even an int32 1 is refused
// with the null text.
TEST_F(StringFunctionsTest, CharAtAndOrdAtByCharacterPosition) {
    Run({
        {"string_char_at", {S("abc"), R(1)}, Text("a")},
        {"string_char_at", {S("abc"), R(0)}, Text("a")},
        {"string_char_at", {S("abc"), R(-3)}, Text("a")},
        {"string_char_at", {S("abc"), R(-kHuge)}, Text("a")},
        {"string_char_at", {S("abc"), R(3)}, Text("c")},
        {"string_char_at", {S("abc"), R(4)}, Null()},
        {"string_char_at", {S("abc"), R(kHuge)}, Text("a")},  // converts to the most negative integer
        {"string_char_at", {S("abc"), R(2.5)}, Text("b")},
        {"string_char_at", {S("abc"), R(3.5)}, Null()},  // rounds to 4
        {"string_char_at", {S("h\xC3\xA9llo"), R(2)}, Text("\xC3\xA9")},
        {"string_char_at", {S("h\xC3\xA9llo"), R(3)}, Text("l")},
        {"string_char_at",
         {S("\xE2\x82\xAC\xE2\x82\xAC"
            "x"),
          R(3)},
         Text("x")},
        {"string_char_at", {S(""), R(1)}, Null()},
        {"string_char_at", {NullText(), R(1)}, Null()},
        {"string_char_at", {S("abc"), S("1")}, Null()},
        {"string_char_at", {S("abc"), I32(1)}, Null()},
        {"string_char_at", {S("abc")}, Null()},
        {"string_ord_at", {S("abc"), R(9)}, Real(-1)},
        {"string_ord_at", {S("abc"), R(1)}, Real(97)},
        {"string_ord_at", {S("h\xC3\xA9llo"), R(2)}, Real(233)},
        {"string_char_at", {S("a\xF0\x9F\x98\x80z"), R(2)}, Text("\xF0\x9F\x98\x80")},
        {"string_char_at", {S("a\xF0\x9F\x98\x80z"), R(3)}, Text("z")},
        {"string_ord_at", {S("a\xF0\x9F\x98\x80z"), R(2)}, Real(0x1F600)},
        {"string_ord_at", {S(""), R(1)}, Real(-1)},
        {"string_ord_at", {R(5), R(1)}, Real(-1)},
    });
}

TEST_F(StringFunctionsTest, CharAtPastTheEndIsTheNullTextWhichDiffersFromTheEmptyText) {
    const CallResult past = Call("string_char_at", {S("abc"), R(4)});
    CTaggedValue empty{};
    TaggedValue_SetString(&empty, "");
    // Comparison tells the two apart, so returning "" past the end would change the outcome of a
    // comparison with the empty text.
    EXPECT_FALSE(TaggedValue_Equals(&past.v, &empty));
    TaggedValue_Release(&empty);
}

// Every position of a long text that mixes ASCII runs (read eight bytes at a
// time) with multi-byte characters, against a plain character-by-character walk.
TEST_F(StringFunctionsTest, CharAtOnALongMixedTextMatchesACharacterWalk) {
    std::string text;
    // Run lengths go from 0 to 12, so ASCII runs shorter than, equal to and longer than eight
    // bytes all occur, and the multi-byte characters start at varying offsets.
    for (int i = 0; i < 60; ++i) {
        text += std::string(static_cast<size_t>(i % 13), static_cast<char>('a' + i % 26));
        // Every third round ends in a plain "Z", which joins two runs into one: rounds 8 and 9
        // give 8 + 1 + 9 = 18 ASCII bytes in a row, enough for two full steps of eight and a rest.
        text += (i % 3 == 0) ? "\xC3\xA9" : (i % 3 == 1 ? "\xE2\x82\xAC" : "Z");
    }
    std::vector<std::string> characters;
    for (const char* p = text.c_str(); *p != 0;) {
        const char* start = p;
        // The decoder moves p past the character it read, so start and p enclose exactly that
        // character's bytes.
        Utf8_DecodeChar(p);
        characters.emplace_back(start, p);
    }
    // Makes sure the walk and the length function agree on the number of characters, because the
    // loop below takes its end from the walk.
    ASSERT_EQ(static_cast<int32_t>(characters.size()), Utf8_Length(text.c_str()));
    // Runs one step further than the last character on purpose: position size + 1 is the first one
    // past the end and must give the null text.
    for (size_t i = 0; i <= characters.size(); ++i) {
        const CallResult at = Call("string_char_at", {S(text.c_str()), R(static_cast<double>(i + 1))});
        if (i == characters.size()) {
            EXPECT_TRUE(at.IsNullText()) << i;
        } else {
            EXPECT_EQ(at.Text(), std::optional<std::string>(characters[i])) << "position " << i + 1;
        }
    }
}

// Bytes are read as signed values, so 0xC3 gives 195 - 256 = -61 and 0xA9 gives 169 - 256 = -87.
// string_byte_at clamps its position at both ends; position 99 of "abc" reads the last byte, "c",
// whose value happens to be 99 too. string_set_byte_at cuts the new value to its low eight bits,
// so 321.9 stores 65. When its other arguments are wrong or missing it returns the text unchanged,
// and null if the first argument is no text.
TEST_F(StringFunctionsTest, ByteAtAndSetByteAtCountBytes) {
    Run({
        {"string_byte_at", {S("abc"), R(1)}, Real(97)},
        {"string_byte_at", {S("abc"), R(99)}, Real(99)},
        {"string_byte_at", {S("abc"), R(0)}, Real(97)},
        {"string_byte_at", {S("abc"), R(-kHuge)}, Real(97)},
        {"string_byte_at", {S("\xC3\xA9"), R(1)}, Real(-61)},
        {"string_byte_at", {S("\xC3\xA9"), R(2)}, Real(-87)},
        {"string_byte_at", {S(""), R(1)}, Real(0)},
        {"string_byte_at", {NullText(), R(1)}, Real(0)},
        {"string_byte_at", {R(5), R(1)}, Real(0)},
        {"string_byte_at", {S("abc"), S("1")}, Real(0)},
        {"string_set_byte_at", {S("abc"), R(2), R(66)}, Text("aBc")},
        {"string_set_byte_at", {S("abc"), R(1), R(321.9)}, Text("Abc")},  // 321 & 0xFF
        {"string_set_byte_at", {S("abc"), R(3), R(-1)}, Text("ab\xFF")},
        {"string_set_byte_at", {S("\xC3\xA9"), R(2), R(0xA8)}, Text("\xC3\xA8")},
        {"string_set_byte_at", {S("abc"), S("2"), R(66)}, Text("abc")},  // not strict-valid: the copy
        {"string_set_byte_at", {S("abc"), R(2)}, Text("abc")},
        {"string_set_byte_at", {NullText(), R(1), R(66)}, Null()},
        {"string_set_byte_at", {R(7), R(1), R(66)}, Null()},
    });
}

// Writing does not clamp as string_byte_at does. Positions 0 and 4 are the nearest ones outside
// "abc", and the two huge values check that conversion does not bring them back into range.
TEST_F(StringFunctionsTest, SetByteAtOutsideTheTextReportsAndReturnsTheCopy) {
    const double positions[] = {0, 4, -kHuge, kHuge};
    for (double position : positions) {
        // Cleared on each pass, so that the count of 1 below refers to this call alone.
        errors.Reset();
        const CallResult result = Call("string_set_byte_at", {S("abc"), R(position), R(66)});
        EXPECT_EQ(result.Text(), std::optional<std::string>("abc")) << position;
        EXPECT_EQ(errors.Occurrences("string_set_byte_at : index beyond end of string"), 1) << errors.Text();
        EXPECT_TRUE(errors.exitStatuses.empty());  // not fatal
    }
}

// A position below 1 starts at the first character. The position right after the last one, 4 for
// "abc", is still allowed and gives the empty text without a report. A count of zero or less gives
// the empty text, and one that is too large stops at the end; with 2147483647 the sum of position
// and count must not overflow. Wrong kinds or missing arguments give null.
TEST_F(StringFunctionsTest, CopyTakesCharactersFromAPosition) {
    Run({
        {"string_copy", {S("abcdef"), R(3), R(2)}, Text("cd")},
        {"string_copy", {S("abcdef"), R(2.5), R(1)}, Text("b")},
        {"string_copy", {S("abc"), R(4), R(1)}, Text("")},
        {"string_copy", {S("abc"), R(0), R(2)}, Text("ab")},
        {"string_copy", {S("abc"), R(-kHuge), R(2)}, Text("ab")},
        {"string_copy", {S("abc"), R(2), R(-1)}, Text("")},
        {"string_copy", {S("abc"), R(2), R(0)}, Text("")},
        {"string_copy", {S("abc"), R(1), R(100)}, Text("abc")},
        {"string_copy", {S("abc"), R(2), R(2147483647)}, Text("bc")},
        {"string_copy", {S("h\xC3\xA9llo"), R(2), R(3)}, Text("\xC3\xA9ll")},
        {"string_copy", {S("\xE2\x82\xAC\xE2\x82\xAC"), R(2), R(5)}, Text("\xE2\x82\xAC")},
        {"string_copy", {S(""), R(1), R(0)}, Text("")},
        {"string_copy", {NullText(), R(1), R(1)}, Null()},
        {"string_copy", {S("abc"), S("1"), R(1)}, Null()},
        {"string_copy", {S("abc"), R(1)}, Null()},
        {"string_copy", {I32(5), R(1), R(1)}, Null()},
    });
}

// Reports start two places past the last character, so 5 for "abc" and 2 for the empty text. The
// position is judged before the count, since a count of -3 or 0 does not prevent the report. The
// message shows numbers after rounding: 5.5 appears as 6. The result is the empty text, not null.
TEST_F(StringFunctionsTest, CopyBeyondTheEndReportsTheTextAndRoundedNumbers) {
    // Hides the namespace's Case inside this test, because these rows need a message and plain
    // numbers, not an argument list.
    struct Case {
        const char* text;
        double position, count;
        const char* message;
    };
    const Case cases[] = {
        {"abc", 5, 1, "string_copy(abc, 5, 1): Index is out of bounds"},
        {"abc", 5.5, -3, "string_copy(abc, 6, -3): Index is out of bounds"},
        {"", 2, 0, "string_copy(, 2, 0): Index is out of bounds"},
        // Game text is data, never a format.
        {"%s%n%d", 9, 1, "string_copy(%s%n%d, 9, 1): Index is out of bounds"},
    };
    for (const Case& c : cases) {
        errors.Reset();
        const CallResult result = Call("string_copy", {S(c.text), R(c.position), R(c.count)});
        EXPECT_EQ(result.Text(), std::optional<std::string>("")) << c.message;
        EXPECT_EQ(errors.Occurrences(c.message), 1) << errors.Text();
        EXPECT_TRUE(errors.exitStatuses.empty());  // not fatal
    }
}

// The two treat positions differently. string_delete changes nothing when the position is outside
// the text, even for 0, while string_insert clamps: below 1 puts the new text in front and beyond
// the end appends it. Deleting 3 characters from position 2 of "abcdef" leaves "aef". The text to
// insert is the first argument and the text that receives it the second; a null in either gives
// null.
TEST_F(StringFunctionsTest, DeleteAndInsertByCharacterPosition) {
    Run({
        {"string_delete", {S("abcdef"), R(2), R(3)}, Text("aef")},
        {"string_delete", {S("abcdef"), R(3), R(0)}, Text("abcdef")},
        {"string_delete", {S("abcdef"), R(4), R(-1)}, Text("abcdef")},
        {"string_delete", {S("abc"), R(9), R(1)}, Text("abc")},
        {"string_delete", {S("abc"), R(4), R(1)}, Text("abc")},
        {"string_delete", {S("abc"), R(0), R(1)}, Text("abc")},
        {"string_delete", {S("abc"), R(-kHuge), R(1)}, Text("abc")},
        {"string_delete", {S("abc"), R(2), R(kHuge)}, Text("abc")},  // the count converts to the most negative integer
        {"string_delete", {S("abc"), R(2), R(2147483647)}, Text("a")},
        {"string_delete", {S("h\xC3\xA9llo"), R(2), R(1)}, Text("hllo")},
        {"string_delete",
         {S("\xE2\x82\xAC"
            "a\xE2\x82\xAC"),
          R(3), R(1)},
         Text("\xE2\x82\xAC"
              "a")},
        {"string_delete", {S(""), R(1), R(1)}, Text("")},
        {"string_delete", {NullText(), R(1), R(1)}, Null()},
        {"string_delete", {R(3), R(1), R(1)}, Null()},
        {"string_insert", {S("XY"), S("abc"), R(2)}, Text("aXYbc")},
        {"string_insert", {S("XY"), S("abc"), R(0)}, Text("XYabc")},
        {"string_insert", {S("XY"), S("abc"), R(-kHuge)}, Text("XYabc")},
        {"string_insert", {S("XY"), S("abc"), R(9)}, Text("abcXY")},
        {"string_insert", {S("XY"), S("abc"), R(4)}, Text("abcXY")},
        {"string_insert",
         {S("\xC3\xA9"),
          S("a\xC3\xA9"
            "b"),
          R(3)},
         Text("a\xC3\xA9\xC3\xA9"
              "b")},
        {"string_insert", {S(""), S("abc"), R(2)}, Text("abc")},
        {"string_insert", {S("X"), S(""), R(1)}, Text("X")},
        {"string_insert", {NullText(), S("abc"), R(1)}, Null()},
        {"string_insert", {S("X"), NullText(), R(1)}, Null()},
        {"string_insert", {R(1), S("abc"), R(1)}, Null()},
    });
}

// The result can be shorter in bytes than the input, so its size has to come from the mapped
// characters: dotless i with "x" goes from 3 bytes to 2, the Kelvin sign with "9" from 4 to 2.
// Characters without a counterpart stay as they are. A surplus argument gives null, although the
// first one is a valid text.
TEST_F(StringFunctionsTest, LowerAndUpperMapLatinAndOtherLettersOfThePlane) {
    Run({
        {"string_lower", {S("H\xC3\xA9LLO \xC3\x89t\xC3\xA9")}, Text("h\xC3\xA9llo \xC3\xA9t\xC3\xA9")},
        {"string_upper", {S("h\xC3\xA9llo \xC3\xA9t\xC3\xA9")}, Text("H\xC3\x89LLO \xC3\x89T\xC3\x89")},
        {"string_lower", {S("\xD0\x96")}, Text("\xD0\xB6")},  // Cyrillic Zhe
        {"string_upper", {S("\xC3\xBF")}, Text("\xC5\xB8")},  // y with diaeresis: U+00FF -> U+0178
        // Mappings that change the encoded length are sized correctly.
        {"string_upper", {S("\xC4\xB1x")}, Text("IX")},  // dotless i (2 bytes) -> 'I'
        {"string_lower",
         {S("\xE2\x84\xAA"
            "9")},
         Text("k9")},  // Kelvin sign (3 bytes) -> 'k'
        {"string_upper", {S("123 -_!")}, Text("123 -_!")},
        {"string_lower", {S("")}, Text("")},
        {"string_lower", {NullText()}, Null()},
        {"string_upper", {R(5)}, Null()},
        {"string_upper", {S("a"), S("b")}, Null()},
    });
}

// Counts round with ties to even, so 2.5 gives two copies and 3.5 gives four. Where nothing would
// be produced, by a count that rounds to 0, a negative count or an empty text, the result is null
// and not the empty text.
TEST_F(StringFunctionsTest, RepeatJoinsRoundedCounts) {
    Run({
        {"string_repeat", {S("ab"), R(2.5)}, Text("abab")},
        {"string_repeat", {S("ab"), R(3.5)}, Text("abababab")},
        {"string_repeat", {S("ab"), R(1)}, Text("ab")},
        {"string_repeat", {S("\xC3\xA9"), R(3)}, Text("\xC3\xA9\xC3\xA9\xC3\xA9")},
        {"string_repeat", {S("ab"), R(0)}, Null()},
        {"string_repeat", {S("ab"), R(0.5)}, Null()},
        {"string_repeat", {S("ab"), R(-kHuge)}, Null()},
        {"string_repeat", {S("ab"), R(kHuge)}, Null()},  // the most negative integer
        {"string_repeat", {S(""), R(3)}, Null()},
        {"string_repeat", {NullText(), R(3)}, Null()},
        {"string_repeat", {R(4), R(3)}, Null()},
    });
}

// An empty input and an empty outcome differ: "" gives null, while a text from which nothing is
// kept gives "". The filters drop every byte of a multi-byte character, including letters and
// digits of other scripts. As with the case functions, a surplus argument gives null.
TEST_F(StringFunctionsTest, LetterAndDigitFiltersKeepAsciiOnly) {
    Run({
        {"string_letters", {S("a1-B2\xC3\xA9z")}, Text("aBz")},
        {"string_digits", {S("a1-B2\xC3\xA9z")}, Text("12")},
        {"string_lettersdigits", {S("a1-B2\xC3\xA9z")}, Text("a1B2z")},
        {"string_letters", {S("\xC3\xA9-9")}, Text("")},
        {"string_digits", {S("\xD9\xA3")}, Text("")},  // Arabic-Indic three is not 0-9
        {"string_letters", {S("")}, Null()},
        {"string_digits", {S("")}, Null()},
        {"string_lettersdigits", {NullText()}, Null()},
        {"string_letters", {R(5)}, Null()},
        {"string_lettersdigits", {R(5)}, Null()},
        {"string_digits", {R(5)}, Null()},
        {"string_digits", {S("12"), S("3")}, Null()},
    });
}

// string_pos gives a character position from 1, or 0 when nothing is found: "llo" starts at byte 4
// of "h\xC3\xA9llo" but at character 3. string_count moves on by one character after a match, so
// overlapping matches count and "aa" is found 3 times in "aaaa". An empty search text is never
// found, and numbers are not turned into text for the search.
TEST_F(StringFunctionsTest, PosAndCountSearch) {
    Run({
        {"string_pos", {S("b"), S("abcb")}, Real(2)},
        {"string_pos", {S("llo"), S("h\xC3\xA9llo")}, Real(3)},
        {"string_pos", {S("\xC3\xA9"), S("h\xC3\xA9llo")}, Real(2)},
        {"string_pos", {S("lox"), S("h\xC3\xA9llo")}, Real(0)},
        {"string_pos", {S("abc"), S("abc")}, Real(1)},
        {"string_pos", {S("abcd"), S("abc")}, Real(0)},
        {"string_pos", {S(""), S("abc")}, Real(0)},
        {"string_pos", {S("a"), S("")}, Real(0)},
        {"string_pos", {NullText(), S("abc")}, Real(0)},
        {"string_pos", {S("1"), R(1)}, Real(0)},
        {"string_count", {S("aa"), S("aaaa")}, Real(3)},
        {"string_count", {S("b"), S("abcb")}, Real(2)},
        {"string_count", {S("\xC3\xA9"), S("\xC3\xA9t\xC3\xA9")}, Real(2)},
        {"string_count", {S("x"), S("abc")}, Real(0)},
        {"string_count", {S(""), S("abc")}, Real(0)},
        {"string_count", {S("a"), S("")}, Real(0)},
        {"string_count", {S("a"), NullText()}, Real(0)},
        {"string_count", {R(1), S("111")}, Real(0)},
    });
}

// Matches are taken from the left, and the search goes on behind each match, so "aaa" with "aa"
// replaced becomes "ba", unlike the overlapping matches of string_count. Inserted text is not
// searched again; otherwise replacing "x" by "xx" would not end.
TEST_F(StringFunctionsTest, ReplaceFirstAndAllWithoutOverlapOrRescanning) {
    // A null replacement works like an empty one and removes the match, and an empty or null
    // search text leaves the subject unchanged. Only a subject that is null or no text gives null.
    // Replacements longer than, shorter than and as long as the match are all covered, in bytes as
    // well as in characters.
    Run({
        {"string_replace", {S("a.b.c"), S("."), S("-")}, Text("a-b.c")},
        {"string_replace_all", {S("a.b.c"), S("."), S("-")}, Text("a-b-c")},
        {"string_replace_all", {S("abc"), S(""), S("x")}, Text("abc")},
        {"string_replace_all", {S("aaa"), S("aa"), S("b")}, Text("ba")},
        {"string_replace_all", {S("xx"), S("x"), S("xx")}, Text("xxxx")},
        {"string_replace_all", {S("abc"), S("abc"), S("")}, Text("")},
        {"string_replace", {S("h\xC3\xA9llo"), S("\xC3\xA9"), S("e")}, Text("hello")},
        {"string_replace_all", {S("\xC3\xA9\xC3\xA9\xC3\xA9"), S("\xC3\xA9"), S("ab")}, Text("ababab")},
        {"string_replace_all",
         {S("a\xE2\x82\xAC"
            "b\xE2\x82\xAC"),
          S("\xE2\x82\xAC"), S("\xC3\xA9")},
         Text("a\xC3\xA9"
              "b\xC3\xA9")},
        {"string_replace", {S("abc"), S("b"), NullText()}, Text("ac")},
        {"string_replace", {S("abc"), S("z"), S("y")}, Text("abc")},
        {"string_replace", {S("abc"), NullText(), S("y")}, Text("abc")},
        {"string_replace", {S(""), S("a"), S("y")}, Text("")},
        {"string_replace", {NullText(), S("a"), S("y")}, Null()},
        {"string_replace_all", {R(3), S("a"), S("y")}, Null()},
    });
}

// The result value reuses the text block it owns when the new text fits.
TEST_F(StringFunctionsTest, AResultOwningALargeEnoughBlockReusesIt) {
    ArgList args;
    args.Str("abc");
    CTaggedValue prepared{};
    TaggedValue_SetString(&prepared, "a much longer text than the result");
    // Remembers the address of the block so that it can be compared after the call. prepared is
    // not released here because its block is expected to come back as that of the result.
    const char* block = prepared.str;
    const CallResult reused = RegisteredBuiltins::Call("string_upper", args, prepared);
    EXPECT_EQ(reused.v.str, block);
    EXPECT_EQ(reused.Text(), std::optional<std::string>("ABC"));

    // The opposite case: a block made for "ab" is too small for the new text. Only the text is
    // checked, because the address after growing is not part of the rule.
    ArgList longer;
    longer.Str("a text longer than the prepared block holds");
    CTaggedValue small{};
    TaggedValue_SetString(&small, "ab");
    const CallResult grown = RegisteredBuiltins::Call("string_upper", longer, small);
    EXPECT_EQ(grown.Text(), std::optional<std::string>("A TEXT LONGER THAN THE PREPARED BLOCK HOLDS"));
}

// The source of the new text lies inside the block that is being written, so the bytes must not be
// freed or overwritten before they have been read.
TEST(StringResultTest, SettingBytesFromTheResultsOwnTextIsSafe) {
    CTaggedValue result{};
    TaggedValue_SetString(&result, "abcdef");
    // Offset 2 points at "c", and three bytes from there are "cde". Source bytes 2 to 4 and target
    // bytes 0 to 2 share byte 2, so the move has to allow for overlap, and the NUL must be written
    // only after it.
    StringResult_SetBytes(result, result.str + 2, 3);  // fits: moved within the block
    EXPECT_STREQ(result.str, "cde");
    TaggedValue_SetString(&result, "xy");
    // Source and target are the same address; releasing the old text first would destroy the new
    // one.
    StringResult_SetText(result, result.str);  // the same text
    EXPECT_STREQ(result.str, "xy");
    // Drops the text but keeps the string kind: a null text is a string value without a block, not
    // an undefined value.
    StringResult_SetNull(result);
    EXPECT_EQ(result.kind, static_cast<uint32_t>(KIND_STRING));
    EXPECT_EQ(result.str, nullptr);
    TaggedValue_Release(&result);
}

}  // namespace
