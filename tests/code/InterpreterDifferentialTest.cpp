// A differential run of the two interpreters: generated programs (seeded, so
// every run makes the same ones) go through trv2-script with the bytecode and
// with the tree, and both must print the same lines and end with the same
// status. The generator keeps to what the two share: whole numbers within
// 2^52 (bitwise operands within 32 bits), comparisons, the bitwise and logical
// operators, strings, loops, switch, arrays, built-in calls and calls of the
// script itself. It makes none of the shapes in which the interpreters differ
// on purpose (the table in docs/runner.md): no fractions, no case label of
// another kind than its switch value, no call inside a compound assignment's
// value or an index, no empty-text case label, no call whose arguments call
// anything, no with statement, and every run ends in a return.
#include "code/ScriptCommandRun.h"
#include "support/TempFolder.h"

#include "gtest/gtest.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// The shard number picks a block of programs: shard 2, for example, makes those with index 80 to
// 119.
constexpr int kShards = 8;
constexpr int kProgramsPerShard = 40;  // 320 programs in all
constexpr uint64_t kSeed = 0x7e57'0053'd1ff'0001ULL;

constexpr double kWhole = 4503599627370496.0;  // 2^52: every value stays a whole number
// Below 2^31, so a variable is a valid bitwise operand; Leaf relies on this when it marks a, b, c
// and d as `int32`.
constexpr double kVariable = 1000000000.0;    // what a variable may hold
constexpr double kInt32 = 2147483647.0;

// splitmix64: the same numbers on every machine.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    uint64_t Next() {
        uint64_t z = (m_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // The result lies in 0 to n - 1; `n` must be above 0, as it is the divisor.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    bool Chance(int percent) { return Below(100) < percent; }
    template <typename T, size_t N>
    const T& Pick(const T (&items)[N]) {
        return items[Below(static_cast<int>(N))];
    }

private:
    uint64_t m_state;
};

// A numeric expression and a bound on the magnitude of its value; `int32`
// when the value always fits a 32-bit integer (a valid bitwise operand).
struct Number {
    std::string text;
    double bound;
    bool int32;
};

// A string expression and a bound on its length.
struct Text {
    std::string text;
    int length;
};

// A negative number gets parentheses so that its sign stays with its digits behind any operator:
// -3 gives "(-3)" with the bound 3.
Number Small(int v) {
    const double b = v < 0 ? -v : v;
    return {v < 0 ? "(" + std::to_string(v) + ")" : std::to_string(v), b, true};
}

// Writes one program as text by recursive random choice. Each expression comes back with a bound
// worked out from its parts, never by running it, and a caller that finds the bound too large
// draws again or wraps the text in a remainder. The flags and nesting counts below tell the deeper
// methods what may be written at that point. They start cleared, and the test makes a new
// generator for each program.
class ProgramGenerator {
public:
    ProgramGenerator(uint64_t seed, std::string name) : m_random(seed), m_name(std::move(name)) {}

    // Sets every variable and array cell first, so that no later expression reads an unset one,
    // then writes the part for nested calls, then the main statements. With 0 in argument0 a run
    // skips the nested part.
    std::string Program() {
        std::string p = "var a, b, c, d, s, t, arr, i1, i2, i3, r;\n";
        for (const char* v : {"a", "b", "c", "d"}) p += std::string(v) + " = " + Constant(kVariable).text + ";\n";
        p += "s = " + Literal() + "; t = " + Literal() + "; r = 0; i1 = 0; i2 = 0; i3 = 0;\n";
        // Eight cells, because each array index is written as "& 7" and so falls in 0 to 7.
        for (int i = 0; i < 8; ++i) p += "arr[" + std::to_string(i) + "] = " + Constant(kVariable).text + ";\n";
        // Called with a depth in argument0: a part that returns at once.
        m_callee = true;
        p += "if (argument0 > 0) {\n";
        // Both values stay within the bound Leaf assumes for a variable: the argument is made by
        // Bounded, and the depth is at most 2, which gives b at most 6.
        p += "a = argument1; b = argument0 * 3;\n";
        for (int n = 1 + m_random.Below(3); n > 0; --n) p += Statement(1);
        // The one place where the nested part calls the script again. A call with depth 2 makes
        // one with depth 1, which skips this line, so the recursion ends there.
        p += "if (argument0 > 1) r = " + m_name + "(argument0 - 1, " + Bounded(2, kVariable).text + ");\n";
        p += "return " + Bounded(2, kVariable).text + ";\n}\n";
        m_callee = false;
        for (int n = 4 + m_random.Below(6); n > 0; --n) p += Statement(3);
        // The closing return is unconditional, so a run that gets this far ends with a value, a
        // text in about one program of five.
        p += m_random.Chance(20) ? "return " + TextExpression(2).text + ";\n" : "return " + NumberExpression(3).text + ";\n";
        return p;
    }

private:
    // The interpreters evaluate a call's arguments in opposite orders: no
    // argument of a built-in calls the script.
    template <typename F>
    Number WithoutCalls(F make) {
        // The old value is put back, not simply true, so that a use inside another one leaves the
        // outer ban in force.
        const bool saved = m_callsAllowed;
        m_callsAllowed = false;
        Number n = make();
        m_callsAllowed = saved;
        return n;
    }

    // ---- numbers
    Number Constant(double limit) {
        // Mostly values beside powers of two, where a 32-bit path and a double path could part.
        // 12884901893 is 3 * 2^32 + 5, so cut to 32 bits it would read as 5.
        static const char* const kEdges[] = {"0",          "1",          "31",         "32",         "255",
                                             "32767",      "32768",      "65535",      "1000000007", "2147483647",
                                             "2147483648", "4294967295", "4294967296", "3000000000", "12884901893"};
        if (m_random.Chance(25)) {
            const std::string edge = m_random.Pick(kEdges);
            const double value = std::stod(edge);
            // An edge above the limit is dropped for a small number from -20 to 20. With the limit
            // for variables, 65535 is the largest edge that passes.
            if (value <= limit) {
                const bool negative = m_random.Chance(40);
                return {negative ? "(-" + edge + ")" : edge, value, value <= kInt32};
            }
        }
        return Small(m_random.Below(41) - 20);
    }

    Number Leaf() {
        static const char* const kVariables[] = {"a", "b", "c", "d"};
        switch (m_random.Below(10)) {
            case 0:
            case 1:
            case 2:
            case 3: return {m_random.Pick(kVariables), kVariable, true};
            // A counter can be read outside its loop too, since Program sets all three to 0. Loop
            // takes them no higher than 5, well within the bound of 10.
            case 4: return {"i" + std::to_string(1 + m_random.Below(3)), 10, true};
            // The mask also makes a negative variable a valid index: -1 & 7 is 7.
            case 5: return {"arr[" + std::string(m_random.Pick(kVariables)) + " & 7]", kVariable, true};
            case 6: return m_callee ? Number{"argument0", 3, true} : Constant(kWhole);
            default: return Constant(kWhole);
        }
    }

    // A divisor that is never 0, or now and then any expression.
    Number Divisor(int depth) {
        static const int kDivisors[] = {1, 2, 3, 7, 10, 1000, -3, -1, 65536};
        switch (m_random.Below(10)) {
            case 0: {
                // Setting the lowest bit keeps the divisor from being 0, whatever the operand is.
                const Number n = Int32(depth - 1);
                return {"(" + n.text + " | 1)", 2147483648.0, true};
            }
            case 1:
            case 2: {
                // The absolute value plus 1 is at least 1. The sum can leave the 32-bit range, as
                // 2147483647 + 1 does, so the flag is worked out again from the new bound.
                const Number n = WithoutCalls([&] { return NumberExpression(depth - 1); });
                return {"(abs(" + n.text + ") + 1)", n.bound + 1, n.bound + 1 <= kInt32};
            }
            // The low 32 bits of 2^32 are all 0, so an interpreter that cut this divisor to 32
            // bits would divide by 0.
            case 3: return m_random.Chance(50) ? Number{"4294967296", 4294967296.0, false} : Number{"(-4294967296)", 4294967296.0, false};
            default: return Small(m_random.Pick(kDivisors));
        }
    }

    // Draws until an expression is flagged as fitting 32 bits, at most four times, and then
    // settles for something simple.
    Number Int32(int depth) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            Number n = NumberExpression(depth);
            if (n.int32) return n;
        }
        // The leaf drawn here only decides between the two fallbacks; its text is not used. Both
        // fit 32 bits.
        return Leaf().int32 ? Number{"a", kVariable, true} : Small(m_random.Below(9));
    }

    // An expression whose bound is at most `limit`; a remainder brings a
    // larger one into range.
    Number Bounded(int depth, double limit) {
        // The remainder's magnitude is at most 1000002, so `limit` must not be lower than that;
        // the smallest one passed is 4000000.
        Number n = NumberExpression(depth);
        if (n.bound <= limit) return n;
        return {"(" + n.text + ") mod 1000003", 1000002, true};
    }

    // Discards results that could pass 2^52, beyond which doubles soon stop holding every whole
    // number. A product of two variables has the bound 10^18 and is drawn again; a variable times
    // 7 has 7 * 10^9 and stays. After six failures a leaf serves, as every leaf is far below the
    // limit.
    Number NumberExpression(int depth) {
        for (int attempt = 0; attempt < 6; ++attempt) {
            Number n = TryNumber(depth);
            if (n.bound <= kWhole) return n;
        }
        return Leaf();
    }

    // Makes one attempt, whose bound may still be too large; NumberExpression checks it. Each
    // operand is drawn with a smaller depth and depth 0 gives a leaf, so the recursion ends.
    Number TryNumber(int depth) {
        if (depth <= 0 || m_random.Chance(25)) return Leaf();
        static const char* const kComparisons[] = {"<", "<=", "==", "!=", ">", ">=", "=", "<>"};
        static const char* const kLogical[] = {"&&", "||", "^^", "and", "or", "xor"};
        static const char* const kBitwise[] = {"&", "|", "^"};
        switch (m_random.Below(20)) {
            case 0: {
                const Number n = NumberExpression(depth - 1);
                // The flag comes from the bound, not from the operand's flag: -2147483648 fits 32
                // bits, but its negation does not.
                return {"-(" + n.text + ")", n.bound, n.bound <= kInt32};
            }
            case 1: {
                const Number n = Int32(depth - 1);
                // The bound is 2^31, not 2^31 - 1, because ~2147483647 is -2147483648.
                return {"~(" + n.text + ")", 2147483648.0, true};
            }
            case 2: return {std::string(m_random.Chance(50) ? "!" : "not ") + "(" + NumberExpression(depth - 1).text + ")", 1, true};
            case 3:
            case 4: {
                const Number l = NumberExpression(depth - 1);
                const Number r = NumberExpression(depth - 1);
                return {"(" + l.text + " " + m_random.Pick(kComparisons) + " " + r.text + ")", 1, true};
            }
            case 5: {
                // Both sides are texts, as both are numbers in the case above, so a comparison
                // never mixes the two kinds.
                const Text l = TextExpression(depth - 1);
                const Text r = TextExpression(depth - 1);
                return {"(" + l.text + " " + m_random.Pick(kComparisons) + " " + r.text + ")", 1, true};
            }
            case 6: {
                // Where calls are allowed, an operand may call the script, which can print.
                // Whether an interpreter evaluates the right side can then show in the output.
                const Number l = NumberExpression(depth - 1);
                const Number r = NumberExpression(depth - 1);
                return {"(" + l.text + " " + m_random.Pick(kLogical) + " " + r.text + ")", 1, true};
            }
            case 7:
            case 8:
            case 9: {
                const Number l = NumberExpression(depth - 1);
                const Number r = NumberExpression(depth - 1);
                const int op = m_random.Below(3);
                // A difference takes the sum of the bounds as well, since the operands may have
                // opposite signs. For bounds 1000000000 and 20 a sum gives 1000000020, which fits
                // 32 bits, and a product 20000000000, which does not.
                const double bound = op == 2 ? l.bound * r.bound : l.bound + r.bound;
                return {"(" + l.text + (op == 0 ? " + " : op == 1 ? " - " : " * ") + r.text + ")", bound, bound <= kInt32};
            }
            case 10:
            case 11: {
                const Number l = NumberExpression(depth - 1);
                const Number r = Divisor(depth);
                const char* op = m_random.Chance(50) ? " div " : m_random.Chance(50) ? " mod " : " % ";
                // Dividing by a whole number other than 0 can't make the magnitude grow, and a
                // remainder is no larger than its dividend, so the left bound still holds.
                return {"(" + l.text + op + r.text + ")", l.bound, l.int32};
            }
            case 12: {
                // Now and then a divisor that may be 0: both interpreters stop with an error.
                const Number l = NumberExpression(depth - 1);
                // A leaf can be 0 as a constant, or as a counter whose loop has not run yet.
                const Number r = m_random.Chance(30) ? Leaf() : Divisor(depth);
                return {"(" + l.text + (m_random.Chance(50) ? " div " : " mod ") + r.text + ")", l.bound, l.int32};
            }
            case 13:
            case 14: {
                const Number l = Int32(depth - 1);
                const Number r = Int32(depth - 1);
                return {"(" + l.text + " " + m_random.Pick(kBitwise) + " " + r.text + ")", 2147483648.0, true};
            }
            case 15: {
                const Number l = Int32(depth - 1);
                // Counts from 0 to 39 go past the width of 32 bits on purpose of the range drawn;
                // the other branch can give a negative or a huge count.
                const Number r = m_random.Chance(60) ? Small(m_random.Below(40)) : Int32(depth - 1);
                return {"(" + l.text + (m_random.Chance(50) ? " << " : " >> ") + r.text + ")", 2147483648.0, true};
            }
            case 16: {
                const Number n = WithoutCalls([&] { return NumberExpression(depth - 1); });
                // Both tests are needed: a bitwise operand is flagged as `int32` with the bound
                // 2147483648, and the absolute value of -2147483648 no longer fits.
                return {"abs(" + n.text + ")", n.bound, n.int32 && n.bound <= kInt32};
            }
            case 17: {
                const Number l = WithoutCalls([&] { return NumberExpression(depth - 1); });
                const Number r = WithoutCalls([&] { return NumberExpression(depth - 1); });
                return {std::string(m_random.Chance(50) ? "min(" : "max(") + l.text + ", " + r.text + ")",
                        std::max(l.bound, r.bound), l.int32 && r.int32};
            }
            case 18: {
                const Text t = TextExpression(depth - 1);
                return {"string_length(" + t.text + ")", static_cast<double>(t.length), true};
            }
            default: {
                // Inside the nested part a call would add recursion beyond the one Program writes,
                // and elsewhere a call is allowed only where a caller has switched it on.
                if (!m_callsAllowed || m_callee) return Leaf();
                // The script calls itself; its arguments call nothing.
                m_callsAllowed = false;
                const std::string text = m_name + "(" + std::to_string(1 + m_random.Below(2)) + ", " +
                                         Bounded(depth - 1, kVariable).text + ")";
                // Setting true restores the old value, since the check above returned early when
                // calls were not allowed.
                m_callsAllowed = true;
                return {text, 1000003, true};
            }
        }
    }

    // ---- strings
    std::string Literal() {
        // None is empty, because an empty text can compare differently in the two interpreters.
        // The longest has 3 characters, the length given wherever a literal is used.
        static const char* const kLiterals[] = {"\"a\"", "\"bc\"", "\"Hi\"", "\"x y\"", "\"ZZ\"", "\"0\"", "\"-\""};
        return m_random.Pick(kLiterals);
    }

    // Text expressions are built-in calls and their arguments: they call no script.
    Text TextExpression(int depth) {
        const bool saved = m_callsAllowed;
        m_callsAllowed = false;
        Text t = UncheckedText(depth);
        m_callsAllowed = saved;
        return t;
    }

    // Keeps texts to 64 characters. Joining and repeating can multiply lengths at each level, so a
    // longer one is drawn again and a literal serves after four tries.
    Text UncheckedText(int depth) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            Text t = TryText(depth);
            if (t.length <= 64) return t;
        }
        return {Literal(), 3};
    }

    Text TryText(int depth) {
        if (depth <= 0 || m_random.Chance(30)) {
            // The bound of 40 holds because Statement cuts any longer text to 40 characters before
            // it stores it in s or t.
            if (m_random.Chance(50)) return {m_random.Chance(50) ? "s" : "t", 40};
            return {Literal(), 3};
        }
        switch (m_random.Below(6)) {
            case 0:
            case 1: {
                const Text l = TextExpression(depth - 1);
                const Text r = TextExpression(depth - 1);
                return {"(" + l.text + " + " + r.text + ")", l.length + r.length};
            }
            case 2: {
                const Text t = TextExpression(depth - 1);
                const Number n = Int32(depth - 1);
                // The count is whole and at most 3, so the two interpreters' different treatment
                // of fractional counts does not come in.
                return {"((" + n.text + ") mod 4) * " + t.text, 3 * t.length};
            }
            // A whole number up to 2^52 has at most 16 digits and a sign, which fits within 20.
            case 3: return {"string(" + NumberExpression(depth - 1).text + ")", 20};
            case 4: {
                const Text t = TextExpression(depth - 1);
                return {"string_upper(" + t.text + ")", t.length};
            }
            default: {
                const Text t = TextExpression(depth - 1);
                return {"string_copy(" + t.text + ", " + Int32(depth - 1).text + " & 3, 3)", 3};
            }
        }
    }

    // ---- statements
    std::string Guard(const std::string& target) {
        // Brings a target back within what Leaf assumes of a variable: 1000000005 becomes 285. The
        // target's text is written three times, so it must hold no call, which would run more than
        // once.
        return "if (abs(" + target + ") > 1000000000) " + target + " = " + target + " mod 1009;\n";
    }

    // Depth 0 leaves just the first six choices, which nest no other statement, so the recursion
    // ends. Calls are switched off on entry and again on leaving; a case that wants them switches
    // them on around one expression.
    std::string Statement(int depth) {
        static const char* const kVariables[] = {"a", "b", "c", "d"};
        const int choice = depth <= 0 ? m_random.Below(6) : m_random.Below(16);
        switch (choice) {
            case 0:
            case 1: {
                const std::string v = m_random.Pick(kVariables);
                m_callsAllowed = true;
                const std::string value = Bounded(3, kVariable).text;
                m_callsAllowed = false;
                return v + " = " + value + ";\n";
            }
            case 2: {
                const std::string v = m_random.Chance(70) ? m_random.Pick(kVariables)
                                                          : "arr[" + Int32(1).text + " & 7]";
                const int op = m_random.Below(6);
                static const char* const kOps[] = {" += ", " -= ", " *= ", " |= ", " &= ", " ^= "};
                // The limits keep the value before Guard runs within 2^52: 10^9 * 4000000 is 4 *
                // 10^15, and 10^9 + 2^51 is below 2^52 as well. The bitwise operators need a
                // 32-bit operand instead.
                Number value = op == 2   ? Bounded(2, 4000000.0)
                               : op >= 3 ? Int32(2)
                                         : Bounded(2, kWhole / 2);
                return v + kOps[op] + value.text + ";\n" + Guard(v);
            }
            case 3: {
                const std::string v = m_random.Chance(50) ? "s" : "t";
                const Text t = TextExpression(2);
                if (t.length > 40) return v + " = string_copy(" + t.text + ", 1, 40);\n";
                return v + " = " + t.text + ";\n";
            }
            case 4: return "arr[" + Int32(1).text + " & 7] = " + Bounded(2, kVariable).text + ";\n";
            case 5:
                if (m_random.Chance(50)) return "show_debug_message(" + NumberExpression(3).text + ");\n";
                return "show_debug_message(" + TextExpression(2).text + ");\n";
            case 6:
            case 7: {
                m_callsAllowed = true;
                const std::string condition = NumberExpression(3).text;
                // Switched off before the blocks are built, or their indices and compound
                // assignments could hold calls, on which the interpreters differ.
                m_callsAllowed = false;
                std::string s = "if (" + condition + ") " + Block(depth - 1);
                if (m_random.Chance(40)) s += "else " + Block(depth - 1);
                return s;
            }
            case 8:
            case 9: return Loop(depth);
            case 10: return Switch(depth);
            case 11:
                // Neither word is written outside a loop or switch, because the interpreters treat
                // a stray one differently. With no loop or switch open, a simple statement takes
                // its place.
                if (m_loops > 0 && m_random.Chance(70))
                    return "if (" + NumberExpression(2).text + ") " + (m_random.Chance(50) ? "break" : "continue") +
                           ";\n";
                if (m_switches > 0) return "break;\n";
                return Statement(0);
            case 12: {
                if (m_callee) return Statement(0);
                m_callsAllowed = true;
                // This value needs no limit below 2^52, since no generated expression reads r.
                const std::string value = NumberExpression(2).text;
                m_callsAllowed = false;
                return "r = " + value + "; show_debug_message(r);\n";
            }
            case 13:
                // Left out of the nested part, whose result feeds the caller's arithmetic: it
                // leaves through its own bounded return.
                if (m_callee || !m_random.Chance(30)) return Statement(0);
                return m_random.Chance(80) ? "if (" + NumberExpression(2).text + ") return " +
                                                 NumberExpression(2).text + ";\n"
                                           : "if (" + NumberExpression(2).text + ") exit;\n";
            default: return Statement(0);
        }
    }

    // Holds one to three statements, never none. The braces make them one statement for the if,
    // else or loop in front.
    std::string Block(int depth) {
        std::string s = "{\n";
        for (int n = 1 + m_random.Below(3); n > 0; --n) s += Statement(depth);
        return s + "}\n";
    }

    std::string Loop(int depth) {
        // There are three counters, so loops nest at most three deep. Each level has its own
        // counter, and loops side by side at the same level share one.
        if (m_loops >= 3) return Statement(0);
        const std::string counter = "i" + std::to_string(m_loops + 1);
        const std::string count = std::to_string(1 + m_random.Below(5));
        ++m_loops;
        const int savedSwitches = m_switches;
        m_switches = 0;  // a break inside the loop belongs to it
        std::string s;
        switch (m_random.Below(4)) {
            case 0:
                // The counter goes up before the body, here and in the do loop, so that a continue
                // in the body can't skip it and make the loop endless. In the for loop the step
                // does this work.
                s = counter + " = 0; while (" + counter + " < " + count + ") {\n" + counter + " += 1;\n" +
                    Block(depth - 1) + "}\n";
                break;
            case 1:
                s = counter + " = 0; do {\n" + counter + " += 1;\n" + Block(depth - 1) + "} until (" + counter +
                    " >= " + count + ");\n";
                break;
            case 2:
                s = "for (" + counter + " = 0; " + counter + " < " + count + "; " + counter + " += 1) " +
                    Block(depth - 1);
                break;
            // Needs no counter, as the count is fixed by a remainder of at most 4, but it still
            // takes up a nesting level.
            default: s = "repeat ((" + Int32(2).text + ") mod 5) " + Block(depth - 1); break;
        }
        m_switches = savedSwitches;
        --m_loops;
        return s;
    }

    // Every label is of the same kind as the switch value, since the interpreters differ on mixed
    // kinds. A case without a break runs on into the next one.
    std::string Switch(int depth) {
        ++m_switches;
        std::string s;
        if (m_random.Chance(30)) {
            s = "switch (" + TextExpression(1).text + ") {\n";
            static const char* const kLabels[] = {"\"a\"", "\"bc\"", "\"Hi\"", "\"0\""};
            for (const char* label : kLabels) {
                if (!m_random.Chance(60)) continue;
                s += std::string("case ") + label + ":\n" + Statement(depth - 1);
                if (m_random.Chance(60)) s += "break;\n";
            }
        } else {
            s = "switch ((" + Int32(2).text + ") mod 4) {\n";
            // The remainder of a negative value can be negative, so the labels run from -3 to 3 to
            // reach each possible value.
            for (int label = -3; label <= 3; ++label) {
                if (!m_random.Chance(50)) continue;
                s += "case " + std::to_string(label) + ":\n" + Statement(depth - 1);
                if (m_random.Chance(60)) s += "break;\n";
            }
            // A label that is a variable, not a constant; it may equal one of the labels above it.
            if (m_random.Chance(30)) s += "case a:\n" + Statement(depth - 1);
        }
        if (m_random.Chance(50)) s += "default:\n" + Statement(depth - 1);
        --m_switches;
        return s + "}\n";
    }

    Random m_random;
    std::string m_name;
    // True while Program writes the part that runs in nested calls. It rules out further calls,
    // early returns and exits there.
    bool m_callee = false;
    // Whether an expression drawn now may call the script.
    bool m_callsAllowed = false;
    // Loops open around the current statement; it also picks the next loop's counter.
    int m_loops = 0;
    // Switches open inside the innermost loop, or in all when no loop is open.
    int m_switches = 0;
};

class InterpreterDifferentialTest : public ::testing::TestWithParam<int> {
protected:
    TempFolder folder{"interpreter-differential"};
};

TEST_P(InterpreterDifferentialTest, BothInterpretersPrintTheSame) {
    // Counts the programs that both interpreters finish with status 0 and some output.
    int completed = 0;
    for (int n = 0; n < kProgramsPerShard; ++n) {
        const int index = GetParam() * kProgramsPerShard + n;
        // The generator writes the script's calls of itself with this name, and the file takes the
        // same one, so the two must stay alike.
        const std::string name = "p" + std::to_string(index);
        // The multiplier adds the index to both halves of the 64-bit seed. Each program depends on
        // its index alone, so one can be made again without those before it.
        const std::string program = ProgramGenerator(kSeed + static_cast<uint64_t>(index) * 0x100000001ULL, name).Program();
        const std::string path = folder.Write(name + ".txt", program);
        const ScriptCommandResult bytecode = RunScriptCommand(ScriptMode::kBytecode, path, "0 0");
        const ScriptCommandResult tree = RunScriptCommand(ScriptMode::kTree, path, "0 0");
        // The checks do not stop the loop, so one run reports every program that differs, with its
        // text.
        EXPECT_EQ(bytecode.status, tree.status) << name << ":\n" << program;
        EXPECT_EQ(bytecode.output, tree.output) << name << ":\n" << program;
        if (bytecode.status == 0 && tree.status == 0 && !tree.output.empty()) ++completed;
    }
    // Programs that stop on a division by 0 still compare; most run through.
    EXPECT_GE(completed, kProgramsPerShard * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(Shards, InterpreterDifferentialTest, ::testing::Range(0, kShards));

}  // namespace
