// Programs with their printed output, run through the bytecode interpreter and
// the tree interpreter: both must print the same text.
#include "code/InterpreterWorld.h"
#include "code/ScriptTestSupport.h"
#include "app/ProcessEntry.h"

namespace {

struct ProgramCase {
    const char* name;
    const char* text;
    const char* output;  // printed lines, then the result
};

const ProgramCase kPrograms[] = {
    // Operators and precedence.
    {"arithmetic", "return 2 + 3 * 4 - 6 / 3;", "12\n"},
    {"real_division", "a = 7; b = 2; return a / b;", "3.50\n"},
    {"int_division", "a = 7; b = 2; c = -7; show_debug_message(a div b); return c div b;", "3\n-3\n"},
    {"modulo", "a = 7.5; b = 2; c = -7; d = 3; show_debug_message(a mod b); return c % d;", "1.50\n-1\n"},
    {"unary", "a = 5; show_debug_message(-a); show_debug_message(!a); show_debug_message(~a); return +a;",
     "-5\n0\n-6\n5\n"},
    {"bitwise", "a = 12; b = 10; show_debug_message(a & b); show_debug_message(a | b); return a ^ b;", "8\n14\n6\n"},
    {"shifts", "a = 1; b = -8; show_debug_message(a << 4); return b >> 1;", "16\n-4\n"},
    {"comparisons", "a = 1; b = 2; show_debug_message(a < b); show_debug_message(a <= b); show_debug_message(a > b);"
                    "show_debug_message(a >= b); show_debug_message(a == b); return a != b;",
     "1\n1\n0\n0\n0\n1\n"},
    {"assign_is_comparison", "a = 3; b = 3; c = a = b; return c;", "1\n"},
    {"logical_lowest_and_equal", "a = 1; b = 0; c = 0; return a || b && c;", "0\n"},
    {"logical_words", "a = 1; b = 0; show_debug_message(a and b); show_debug_message(a or b);"
                      "show_debug_message(a xor b); return not b;",
     "0\n1\n1\n1\n"},
    {"relation_below_bitwise", "a = 1; b = 3; return a | 2 == b;", "1\n"},
    {"unary_binds_tighter", "a = 2; return -a * 3;", "-6\n"},
    {"epsilon_equality", "a = 0.1; b = 0.2; c = 0.3; return a + b == c;", "1\n"},
    {"strings", "a = \"ab\"; b = 'cd'; show_debug_message(a + b); show_debug_message(3 * a); return a < b;",
     "abcd\nababab\n1\n"},
    {"string_repeat_zero", "a = \"ab\"; n = 0; return string_length(n * a);", "0\n"},
    {"compound_assignment", "a = 5; a += 2; a -= 1; a *= 3; a /= 2; show_debug_message(a); b = 6; b |= 1; b &= 5;"
                            "b ^= 3; return b;",
     "9\n6\n"},
    {"string_compound", "s = \"a\"; s += \"b\"; return s;", "ab\n"},
    {"hex_and_fractions", "return $1F + .5 + 1.25;", "32.75\n"},
    // Statements.
    {"if_else", "a = 2; if (a > 1) show_debug_message(\"big\") else show_debug_message(\"small\"); "
                "if a < 1 then b = 1 else b = 2; return b;",
     "big\n2\n"},
    {"while", "i = 0; s = 0; while (i < 5) { s += i; i += 1; } return s;", "10\n"},
    {"while_break_continue", "i = 0; s = 0; while (true) { i += 1; if (i == 3) continue; if (i > 5) break; s += i; }"
                             "return s;",
     "12\n"},
    {"do_until", "i = 0; do { i += 2; } until (i >= 7); return i;", "8\n"},
    {"do_continue_tests_condition", "n = 0; do { n += 1; continue; } until (true); return n;", "1\n"},
    {"for", "s = \"\"; for (i = 0; i < 4; i += 1) s += string(i); return s;", "0123\n"},
    {"for_break", "for (i = 0; i < 10; i += 1) { if (i == 4) break; } return i;", "4\n"},
    {"repeat", "n = 0; repeat (3) n += 1; repeat (0) n += 100; repeat (-2) n += 100; return n;", "3\n"},
    {"repeat_continue_break", "n = 0; repeat (5) { n += 1; if (n == 2) continue; if (n == 4) break; } return n;",
     "4\n"},
    {"switch", "k = 2; switch (k) { case 1: case 2: r = \"low\"; break; case 3: r = \"three\"; break;"
               "default: r = \"other\"; } return r;",
     "low\n"},
    {"switch_fall_through", "k = 3; s = \"\"; switch (k) { case 3: s += \"a\"; case 4: s += \"b\"; break; "
                            "case 5: s += \"c\"; } return s;",
     "ab\n"},
    {"switch_default", "k = 9; switch (k) { case 1: r = 1; break; default: r = 7; } return r;", "7\n"},
    {"switch_no_match", "k = 9; r = 0; switch (k) { case 1: r = 1; } return r;", "0\n"},
    {"switch_strings", "k = \"b\"; switch (k) { case \"a\": r = 1; break; case \"b\": r = 2; break; } return r;", "2\n"},
    {"exit_ends_the_program", "show_debug_message(\"before\"); exit; show_debug_message(\"after\");", "before\n"},
    {"var_locals", "var i; i = 3; self.i = 4; return i + self.i;", "7\n"},
    {"syntax_variants", "a := 1; b = 2; c = 0; if a <> b then c = 1; while c < 3 do c += 1; return c;", "3\n"},
    {"local_read_before_store", "var i; return i;", "0\n"},
    {"globalvar", "globalvar g; g = 5; return global.g;", "5\n"},
    {"global_prefix", "global.score = 10; global.score += 5; return global.score;", "15\n"},
    {"arrays", "a[0] = 1; a[1] = 2; a[2] = a[0] + a[1]; b[1, 2] = 7; return a[2] * 10 + b[1, 2];", "37\n"},
    {"array_length", "a[4] = 1; return array_length_1d(a);", "5\n"},
    {"local_array_cells", "var a, i, s; for (i = 0; i < 5; i += 1) a[i] = i * 2; s = 0;"
                          "for (i = 0; i < 5; i += 1) s += a[i]; a[1, 3] = 4; return s + a[1, 3];",
     "24\n"},
    {"local_array_copied_on_write", "var a, b; a[0] = 1; a[1] = 2; b = a; b[1] = 5; show_debug_message(a[1]);"
                                    "return b[1];",
     "2\n5\n"},
    {"local_array_texts_and_reals", "var a; a[0] = \"x\"; a[0] = 3; a[2] = \"t\"; a[1] = a[0] + 1;"
                                    "show_debug_message(a[2] + \"u\"); a[2] = 7; return a[1] + a[2];",
     "tu\n11\n"},
    {"blocks_begin_end", "a = 0; begin a = 1; b = 2 end; return a + b;", "3\n"},
    {"comments", "a = 1; // a comment\n/* a block\n comment */ b = 2; return a + b;", "3\n"},
    {"nested_loops", "s = 0; for (i = 0; i < 3; i += 1) for (j = 0; j < 3; j += 1) { if (j == i) continue; s += 1; }"
                     "return s;",
     "6\n"},
    // Scripts and arguments.
    {"arguments", "return argument0 + argument1 * 2;", "7\n"},
    {"argument_count", "return argument_count;", "2\n"},
    {"recursion", "if (argument0 < 2) return argument0; return main(argument0 - 1) + main(argument0 - 2);", "1\n"},
    {"script_call", "return twice(21);", "42\n"},
    {"script_execute", "return script_execute(twice, 4);", "8\n"},
    {"script_exit_gives_0", "return exits(1) + 5;", "5\n"},
    {"script_keeps_caller_arguments", "twice(100); return argument0;", "3\n"},
    {"script_keeps_caller_slots_beyond_its_arguments",
     "argument3 = \"keep\"; a = setslots(1); return string(a) + argument3 + string(argument0) + string(argument5);",
     "gonekeep30\n"},
    {"called_script_sees_unfilled_slots_as_0", "argument4 = 9; return readslot(1);", "0\n"},
    {"nested_calls_restore_each_level", "return nested(2) + argument0;", "15\n"},
    {"built_in_functions", "return string_upper(\"ab\") + string(abs(-3));", "AB3\n"},
    // With-statements.
    {"with_self", "p = 4; with (self) { q = p + 1; } return q;", "5\n"},
    {"with_other_is_previous_self", "v = 9; with (all) { w = other.v; } return (100001).w;", "9\n"},
    {"with_all", "n = 0; with (all) { other.n += 1; } return n;", "6\n"},
    {"with_object", "n = 0; with (1) { other.n += 1; } return n;", "3\n"},
    {"with_child_object", "n = 0; with (2) { other.n += 1; } return n;", "1\n"},
    {"with_instance_id", "with (100002) { z = 7; } return (100002).z;", "7\n"},
    {"with_noone", "n = 0; with (noone) { n = 1; } return n;", "0\n"},
    {"with_break", "n = 0; with (all) { other.n += 1; break; } return n;", "1\n"},
    {"with_continue", "n = 0; with (all) { if (id == 100001) continue; other.n += 1; } return n;", "5\n"},
    {"with_restores_self", "with (1) { q = 1; } return id;", "100000\n"},
    {"with_other", "with (100001) { with (other) { r = id; } } return r;", "100000\n"},
    {"instance_beyond_16_bits", "(140000).k = 5; (140000).k += 1; return (140000).k;", "6\n"},
    {"object_index_beyond_16_bits", "n = 0; with (40000) { other.n += 1; } return n;", "1\n"},
    {"object_qualified_variables", "(1).k = 3; return (100001).k + (100002).k;", "6\n"},
    {"with_set_and_read_by_object", "with (2) { mark = \"child\"; } return (100003).mark;", "child\n"},
};

class ProgramTableTest : public ScriptRunTest, public ::testing::WithParamInterface<ProgramCase> {
protected:
    void SetUp() override {
        ScriptRunTest::SetUp();
        Add(100001, kObjectA, 1);
        Add(100002, kObjectA, 2);
        Add(100003, kObjectB, 3);
        Add(140000, kObjectSelf, 4);
        Add(140001, kObjectBig, 5);
        AddScript("twice", "return argument0 * 2;");
        AddScript("exits", "exit;");
        AddScript("setslots", "argument5 = \"gone\"; argument3 = argument5; return argument3;");
        AddScript("readslot", "return argument4 + argument1;");
        AddScript("nested", "argument7 = 5; if (argument0 > 0) return nested(argument0 - 1) + argument7 - 5 + 1; return 10;");
    }
};

std::vector<CTaggedValue> ArgumentsFor(const char* name) {
    const std::string program = name;
    if (program == "recursion") return {TaggedValue_Real(1)};
    if (program == "script_keeps_caller_arguments" || program == "script_keeps_caller_slots_beyond_its_arguments" ||
        program == "nested_calls_restore_each_level")
        return {TaggedValue_Real(3)};
    if (program == "arguments" || program == "argument_count") return {TaggedValue_Real(3), TaggedValue_Real(2)};
    return {};
}

TEST_P(ProgramTableTest, PrintsTheSameThroughEveryInterpreter) {
    const ProgramCase& program = GetParam();
    for (Interpreter interpreter : {Interpreter::kBytecode, Interpreter::kTree}) {
        const ScriptRun run = Run(interpreter, program.text, ArgumentsFor(program.name));
        EXPECT_TRUE(run.compiled) << InterpreterName(interpreter) << ": " << run.error;
        EXPECT_TRUE(run.ran) << InterpreterName(interpreter) << ": " << run.error;
        EXPECT_EQ(run.exits, 0) << InterpreterName(interpreter) << ": " << run.error;
        EXPECT_EQ(run.output, program.output) << InterpreterName(interpreter);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramTableTest, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

int g_pumps = 0;

class LongLoopTest : public ScriptRunTest {
protected:
    void TearDown() override {
        InterpreterWorld world{};
        world.pumpMessages = &Game_PumpMessages;
        Interp_InstallWorld(world);
        ScriptRunTest::TearDown();
    }
};

TEST_F(LongLoopTest, ALongBytecodeLoopKeepsPumpingMessages) {
    InterpreterWorld world{};
    world.pumpMessages = [] { ++g_pumps; };
    Interp_InstallWorld(world);
    g_pumps = 0;
    const ScriptRun run = Run(Interpreter::kBytecode, "n = 0; for (i = 0; i < 20000; i += 1) n += 1; return n;");
    EXPECT_EQ(run.output, "20000\n");
    EXPECT_GE(g_pumps, 4);
    EXPECT_LE(g_pumps, 11);
}

// A loop whose whole body is one update runs its steps in one handler: it
// counts each branch back all the same (each 4096th pumps).
TEST_F(LongLoopTest, ALoopOfOneUpdateKeepsPumpingMessages) {
    InterpreterWorld world{};
    world.pumpMessages = [] { ++g_pumps; };
    Interp_InstallWorld(world);
    g_pumps = 0;
    const ScriptRun run =
        Run(Interpreter::kBytecode, "var i, s; s = 0; for (i = 0; i < 20000; i += 1) s += i mod 7; return s;");
    EXPECT_EQ(run.output, "59997\n");
    EXPECT_GE(g_pumps, 4);
    EXPECT_LE(g_pumps, 5);
}

}  // namespace
