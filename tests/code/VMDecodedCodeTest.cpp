// The interpreter's decoded form of a block: built at the first run, dropped
// when the block is written to, decoded at every word position; and the fused
// runs of instructions, which fall back to their instructions one by one where
// the values are not the reals they expect.
#include "code/Bytecode.h"
#include "code/internal/CodeTokens.h"
#include "code/internal/InterpreterVariables.h"
#include "code/InterpreterWorld.h"
#include "code/VariableNames.h"
#include "code/ScriptTestSupport.h"
#include "code/VMDebugHooks.h"
#include "code/VMDecodedCode.h"
#include "code/internal/VMFastPaths.h"
#include "code/internal/VMWriteBuffer.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

class DecodedCodeTest : public ScriptRunTest {
protected:
    // Runs the block at depth 0 and answers the real it leaves (NaN for none).
    double RunBlock(VMBuffer* code) {
        CTaggedValue result = TaggedValue_Undefined();
        VM_ExecuteCode("decoded", m_self, m_self, code, &result, nullptr, nullptr);
        const double value = result.Kind() == KIND_REAL ? result.real : std::numeric_limits<double>::quiet_NaN();
        TaggedValue_Release(&result);
        return value;
    }

    // Runs `text` with the window's message pump replaced by `pump` (which
    // may install debugger hooks mid-run); no hooks are left installed after.
    ScriptRun RunWithPump(const char* text, void (*pump)()) {
        const InterpreterWorld saved = Interp_World();
        InterpreterWorld pumping = saved;
        pumping.pumpMessages = pump;
        Interp_InstallWorld(pumping);
        ScriptRun run = Run(Interpreter::kBytecode, text);
        VM_SetDebugHooks(nullptr);
        Interp_InstallWorld(saved);
        return run;
    }
};

constexpr uint32_t PushShort(int16_t value) {
    return VM_Word(kOpPush, kTypeError, 0, static_cast<uint16_t>(value));
}
constexpr uint32_t kIntToValue = VM_Word(kOpConv, kTypeInt, kTypeVariable);
constexpr uint32_t kReturnValue = VM_Word(kOpRet, kTypeVariable);

TEST_F(DecodedCodeTest, AWordRewrittenAfterARunIsRunAsWritten) {
    VMWriteBuffer code(12);
    code.WriteWord(PushShort(5));
    code.WriteWord(kIntToValue);
    code.WriteWord(kReturnValue);
    ASSERT_EQ(code.size, code.BytesWritten());
    EXPECT_EQ(RunBlock(&code), 5.0);
    EXPECT_NE(code.decoded, nullptr);
    code.SetWordAt(0, PushShort(7));
    EXPECT_EQ(code.decoded, nullptr);
    EXPECT_EQ(RunBlock(&code), 7.0);
}

TEST_F(DecodedCodeTest, ABranchIntoAnOperandRunsTheInstructionItsBytesSpell) {
    // b +2 lands on the operand of push.i, which spells "push.e 9".
    const std::vector<uint32_t> words = {VM_Word(kOpB, 0, 0, 2), VM_Word(kOpPush, kTypeInt), PushShort(9), kIntToValue,
                                         kReturnValue};
    VMBuffer code(static_cast<int32_t>(words.size() * 4),
                  reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(words.data())), false);
    EXPECT_EQ(RunBlock(&code), 9.0);
}

TEST_F(DecodedCodeTest, TheLastWordOfACodeWithoutAWholeLastWordEndsTheRun) {
    // Six bytes: the last two are no instruction; the run ends after the first.
    const uint8_t bytes[8] = {0, 0, 0x0F, 0xC0, 0xFF, 0xFF, 0, 0};
    VMBuffer code(6, const_cast<uint8_t*>(bytes), false);
    EXPECT_EQ(VM_DecodedCode(&code, nullptr).Ops()[1].plain, kDecodedLeave);
    g_ScriptExits = 0;
    RunBlock(&code);
    EXPECT_EQ(g_ScriptExits, 0);
}

TEST_F(DecodedCodeTest, ARunCutByTheEndOfTheCodeIsFusedOnlyAsFarAsItGoes) {
    // push.v local, conv.v.i, then a push.i whose operand the end cuts off: the
    // local and its conversion fuse; the longer run that would follow does not.
    const std::vector<uint32_t> words = {VM_Word(kOpPush, kTypeVariable, 0, 0xFFF9u),
                                         kVarRefInstanceInWord | kVarRefNoIndex | 100000u,
                                         VM_Word(kOpConv, kTypeVariable, kTypeInt), VM_Word(kOpPush, kTypeInt)};
    VMBuffer code(static_cast<int32_t>(words.size() * 4),
                  reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(words.data())), false);
    const VMDecodedCode decoded(code);
    EXPECT_EQ(decoded.Ops()[0].fused, kDecodedLocalToInt);
    EXPECT_EQ(decoded.Ops()[3].plain, kDecodedLeave);
}

// push.v of local `id` (the local target in the word, no index).
std::vector<uint32_t> PushLocalWords(uint32_t id) {
    return {VM_Word(kOpPush, kTypeVariable, 0, 0xFFF9u), kVarRefInstanceInWord | kVarRefNoIndex | id};
}

// The runs around a call: "return f(n - 1) + f(n - 2)" (of a script of one
// argument) forms both; a call of two arguments leaves the local's run alone,
// and a sum stored leaves the return alone.
TEST_F(DecodedCodeTest, RunsAroundCallsFormWhereTheyFit) {
    const auto callOf = [](uint16_t argc) { return VM_Word(kOpCall, kTypeInt, 0, argc); };
    const uint32_t sub = VM_Word(kOpSub, kTypeInt, kTypeVariable);
    const uint32_t add = VM_Word(kOpAdd, kTypeVariable, kTypeVariable);
    std::vector<uint32_t> words = PushLocalWords(100000);
    for (const uint32_t word : {PushShort(1), sub, callOf(1), static_cast<uint32_t>(kScriptIdBase)}) words.push_back(word);
    for (const uint32_t word : PushLocalWords(100000)) words.push_back(word);
    for (const uint32_t word : {PushShort(2), sub, callOf(2), static_cast<uint32_t>(kScriptIdBase), add, kReturnValue,
                                add, VM_Word(kOpPop, kTypeVariable, kTypeVariable, 0xFFF9u),
                                kVarRefInstanceInWord | kVarRefNoIndex | 100001u, kReturnValue})
        words.push_back(word);
    VMBuffer code(static_cast<int32_t>(words.size() * 4),
                  reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(words.data())), false);
    const VMDecodedCode decoded(code);
    EXPECT_EQ(decoded.Ops()[0].fused, kDecodedLocalConstArithmeticCall);
    EXPECT_EQ(decoded.Ops()[0].fusedNext, 16);  // the call's own entry
    EXPECT_EQ(decoded.Ops()[6].fused, kDecodedLocalConstArithmetic);
    EXPECT_EQ(decoded.Ops()[12].fused, kDecodedArithmeticReturn);
    EXPECT_EQ(decoded.Ops()[12].plain, kDecodedArithmetic);
    EXPECT_EQ(decoded.Ops()[14].fused, kDecodedArithmeticStore);
}

// The call's run takes "local + constant" or "local - constant" alone: an
// argument multiplied, divided or taken modulo a constant is pushed by the
// local's own run before the call.
TEST_F(DecodedCodeTest, OnlyASumOrADifferenceFormsARunWithTheCall) {
    const struct {
        uint8_t opcode;
        VMDecodedHandler fused;
    } cases[] = {{kOpAdd, kDecodedLocalConstArithmeticCall},
                 {kOpSub, kDecodedLocalConstArithmeticCall},
                 {kOpMul, kDecodedLocalConstArithmetic},
                 {kOpDiv, kDecodedLocalConstArithmetic},
                 {kOpMod, kDecodedLocalConstArithmetic}};
    for (const auto& c : cases) {
        std::vector<uint32_t> words = PushLocalWords(100000);
        for (const uint32_t word : {PushShort(2), VM_Word(c.opcode, kTypeInt, kTypeVariable),
                                    VM_Word(kOpCall, kTypeInt, 0, 1), static_cast<uint32_t>(kScriptIdBase), kReturnValue})
            words.push_back(word);
        VMBuffer code(static_cast<int32_t>(words.size() * 4),
                      reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(words.data())), false);
        const VMDecodedCode decoded(code);
        EXPECT_EQ(decoded.Ops()[0].fused, c.fused) << int{c.opcode};
    }
}

// "n = argument0; if (n < 2)" forms one run that goes on at the test's own
// entry; a test of another local leaves the copy alone.
TEST_F(DecodedCodeTest, AnArgumentCopiedIntoALocalFormsARunWithTheTestOfThatLocal) {
    const auto argument0 = static_cast<uint32_t>(Code_Variable_GetId("argument0"));
    for (const uint32_t tested : {100000u, 100001u}) {
        std::vector<uint32_t> words = {VM_Word(kOpPush, kTypeVariable, 0, static_cast<uint16_t>(kTargetUnqualified)),
                                       kVarRefInstanceInWord | kVarRefNoIndex | argument0,
                                       VM_Word(kOpPop, kTypeVariable, kTypeVariable, 0xFFF9u),
                                       kVarRefInstanceInWord | kVarRefNoIndex | 100000u};
        for (const uint32_t word : PushLocalWords(tested)) words.push_back(word);
        for (const uint32_t word : {PushShort(2), VM_Word(kOpSlt, kTypeInt, kTypeVariable), VM_Word(kOpBf, 0, 0, 2),
                                    kReturnValue})
            words.push_back(word);
        VMBuffer code(static_cast<int32_t>(words.size() * 4),
                      reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(words.data())), false);
        const VMDecodedCode decoded(code);
        ASSERT_EQ(decoded.Ops()[0].plain, kDecodedPushArgument);
        EXPECT_EQ(decoded.Ops()[0].fused,
                  tested == 100000u ? kDecodedArgumentToLocalCompareBranch : kDecodedArgumentToLocal) << tested;
        EXPECT_EQ(decoded.Ops()[0].fusedNext, 16) << tested;
        EXPECT_EQ(decoded.Ops()[4].fused, kDecodedLocalConstCompareBranch) << tested;
    }
}

TEST_F(DecodedCodeTest, TheMostNamedLocalsGetTheCacheSlotsAndTheRestNone) {
    // Forty locals named once each in order, then the last one five times more.
    constexpr uint32_t kFirst = 100000;
    std::vector<uint32_t> words;
    const auto push = [&words](uint32_t id) {
        for (uint32_t word : PushLocalWords(id)) words.push_back(word);
    };
    for (uint32_t k = 0; k < 40; ++k) push(kFirst + k);
    for (int repeat = 0; repeat < 5; ++repeat) push(kFirst + 39);
    VMBuffer code(static_cast<int32_t>(words.size() * 4),
                  reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(words.data())), false);
    const VMDecodedCode decoded(code);
    const auto slotOfLocal = [&decoded](uint32_t k) { return decoded.Ops()[k * 2].localSlot; };
    EXPECT_EQ(slotOfLocal(39), 0);
    for (uint32_t k = 0; k + 1 < vm_fast::LocalCache::kNoSlot; ++k) EXPECT_EQ(slotOfLocal(k), k + 1) << k;
    for (uint32_t k = vm_fast::LocalCache::kNoSlot - 1; k < 39; ++k)
        EXPECT_EQ(slotOfLocal(k), vm_fast::LocalCache::kNoSlot) << k;
}

TEST_F(DecodedCodeTest, ABlockOfMoreLocalsThanCacheSlotsRunsAsTheTreeInterpreterRunsIt) {
    // v0 .. v37 are named five times each and take every slot; the loop's own
    // locals v38 and v39, named less, are looked up afresh at every use.
    std::string text = "var v0";
    for (int k = 1; k < 40; ++k) text += ", v" + std::to_string(k);
    text += ";";
    for (int k = 0; k < 38; ++k) {
        const std::string v = "v" + std::to_string(k);
        text += v + " = " + std::to_string(k) + "; " + v + " += 1; " + v + " *= 2; ";
    }
    text += "v38 = 0; for (v39 = 0; v39 < 10; v39 += 1) v38 += v39; return v38 + v0 + v37;";
    for (Interpreter interpreter : {Interpreter::kBytecode, Interpreter::kTree}) {
        const ScriptRun run = Run(interpreter, text);
        EXPECT_TRUE(run.ran) << InterpreterName(interpreter) << ": " << run.error;
        EXPECT_EQ(run.output, "123\n") << InterpreterName(interpreter);
    }
}

TEST_F(DecodedCodeTest, ABlockIsDecodedAgainUnderAnotherWorld) {
    // An unqualified argument0 is read from its slot while the world makes it
    // global, and through the instance under a world that does not.
    const auto id = static_cast<uint32_t>(Code_Variable_GetId("argument0"));
    const std::vector<uint32_t> words = {VM_Word(kOpPush, kTypeVariable, 0, static_cast<uint16_t>(kTargetUnqualified)),
                                         kVarRefInstanceInWord | kVarRefNoIndex | id, kReturnValue};
    VMBuffer code(static_cast<int32_t>(words.size() * 4),
                  reinterpret_cast<uint8_t*>(const_cast<uint32_t*>(words.data())), false);
    RunBlock(&code);
    ASSERT_NE(code.decoded, nullptr);
    EXPECT_EQ(code.decoded->Ops()[0].plain, kDecodedPushArgument);
    const InterpreterWorld saved = Interp_World();
    InterpreterWorld local{};
    local.isGlobalBuiltin = [](int32_t) { return false; };
    Interp_InstallWorld(local);
    const uint8_t underLocal = VM_DecodedCode(&code, nullptr).Ops()[0].plain;
    Interp_InstallWorld(saved);
    EXPECT_EQ(underLocal, kDecodedPushVariable);
    EXPECT_EQ(VM_DecodedCode(&code, nullptr).Ops()[0].plain, kDecodedPushArgument);
}

struct FallbackCase {
    const char* name;
    const char* text;
    const char* output;
};

// Each program has a fused run meet a value it does not take (a text, a local
// not yet set); the instructions then run one by one.
const char kCellLoopsSteppingTheirColumn[] =
    "var a, i, j, s; i = 1; for (j = 9; j >= 0; j -= 1) a[i, j] = j * j; for (j = 1; j < 64; j *= 2) a[i - 1, j] = j;"
    "s = 0; for (j = 0; j < 10; j += 1) s += a[i, j]; i = 0; for (j = 1; j < 64; j *= 2) s += a[i, j]; i = 1;"
    "for (j = 0; j < 10; j += 2) { a[i, j] = -1; s -= a[i, j]; }"
    "for (j = 0; j < 10; j += 1) { if (j == 3) continue; s *= a[i, j] + 2; s = s mod 1000; } return s;";

// Loops whose whole body is an update by the stepped local and a constant,
// which run their steps in one handler: remainders of negatives, of zeros of
// both signs, of fractions, across both ends of 32 bits (-2^31 itself among
// them), beyond 2^53, of infinity (NaN, then a test without an order), by
// negative, fractional, unit and huge divisors; other updates, other steps,
// other tests, a loop stepping by infinity.
const char kUpdateLoops[] =
    "var i, s, z;"
    "s = 0; for (i = -10; i <= 10; i += 1) s += i mod 7; show_debug_message(s);"
    "s = 0; for (i = 10; i > -11; i -= 1) s -= i mod -4; show_debug_message(s);"
    "s = 0; for (i = 10; i > -11; i -= 4) s += i mod 7; show_debug_message(s);"
    "s = 0; for (i = -3; i < 3; i += 0.5) s += i mod 2; show_debug_message(s);"
    "s = 0; for (i = 2147483640; i < 2147483659.5; i += 1) s += i mod 7; show_debug_message(s);"
    "s = 0; for (i = -2147483652; i < -2147483640; i += 1) s += i mod 2147483647; show_debug_message(s);"
    "s = 0; for (i = 1; i < 100000000000000000000.5; i *= 3) s += i mod 1000; show_debug_message(s);"
    "s = 0; for (i = 0; i < 40; i += 1) s += i mod 1; show_debug_message(s);"
    "s = -0; for (i = -0; i < 0.5; i += 1) s += i mod 7; show_debug_message(string(arctan2(s, -1)));"
    "s = -0; for (i = -14; i < -13; i += 1) s += i mod 7; show_debug_message(string(arctan2(s, -1)));"
    "s = 0; for (i = 14; i < 15; i += 1) s += i mod -7; show_debug_message(string(arctan2(s, -1)));"
    "z = power(10, 308) * 10; s = 0; for (i = z; i > 5; i *= 0) s += i mod 7; show_debug_message(s);"
    "s = 0; for (i = 1; i < 10; i += z) s += i mod 7; show_debug_message(s);"
    "s = 0; for (i = 0; i < 10; i += 1) s += i mod 2.5; show_debug_message(s);"
    "s = 0; for (i = 0; i < 10; i += 1) s += i mod 3000000000; show_debug_message(s);"
    "s = 1; for (i = 1; i < 4; i += 1) s *= i mod 4; show_debug_message(s);"
    "s = 0; for (i = 0; i < 10; i += 1) s += i * 3; show_debug_message(s);"
    "s = 0; for (i = 0; i < 3; i += 1) s += i / 4; show_debug_message(s);"
    "s = 0; for (i = 1; i < 1000; i *= 2) s += i mod 7; show_debug_message(s);"
    "s = 0; for (i = 0; i != 10; i += 1) s += i mod 7; show_debug_message(s);"
    "s = 0; for (i = 0; i < 10; i += 1) { if (i == 4) continue; s += i mod 7; } show_debug_message(s);"
    "s = 0; for (i = 0.25; i <= 3; i += 0.25) s += i mod 1; return s;";

const FallbackCase kFallbackCases[] = {
    {"store_over_a_text", "var s, n; s = \"t\"; n = 2; s = n + 1; return s;", "3\n"},
    {"sum_into_a_text", "var s, n; s = \"t\"; n = 2; s = n * n + n; return s;", "6\n"},
    {"text_plus_local", "var s, n; s = \"a\"; n = \"b\"; return s + n;", "ab\n"},
    {"first_store_makes_the_local", "var i; for (i = 0; i < 3; i += 1) {} return i;", "3\n"},
    {"argument_text", "return argument0 + \"!\";", "ab!\n"},
    {"argument_count", "return argument_count * 10 + argument1;", "20\n"},
    {"argument_text_into_a_local", "var n; n = argument0; return n + \"?\";", "ab?\n"},
    {"argument_into_a_local_holding_a_text", "var n; n = \"x\"; n = argument1; return n;", "0\n"},
    {"argument_count_compared", "if (argument_count == 2) show_debug_message(\"two\"); if (argument_count > 2.5) return 1;"
                                "return 0;",
     "two\n0\n"},
    {"self_variable_text_compared", "w = \"x\"; if (w == \"x\") return 1; return 0;", "1\n"},
    {"two_dimensional_index_from_reals", "var a, i, j; i = 1.4; j = 2.2; a[1, 2] = 5; return a[i, j];", "5\n"},
    {"local_updates", "var s, i; s = 1; i = 3; s -= i * 2; s *= i + 1; s += s / 4; return s;", "-25\n"},
    {"local_update_of_itself", "var s; s = 2; s += s * 3; return s;", "8\n"},
    {"integer_index_arithmetic", "var a, i; i = 3; a[i * 2 + 1] = 4; return a[7];", "4\n"},
    {"cell_write_by_a_sharer_copies_the_array",
     "var a, b, i, j; i = 0; j = 1; a[0, 1] = 1; b = a; b[i, j] = 7; return a[i, j] * 10 + b[i, j];", "17\n"},
    {"cell_read_of_a_text", "var a, i, j; i = 1; j = 0; a[1, 0] = \"t\"; return a[i, j] + \"!\";", "t!\n"},
    {"cell_writes_grow_the_array", "var a, i, j, s; for (i = 0; i < 3; i += 1) for (j = 0; j < 4; j += 1)"
                                   "a[i, j] = i * 10 + j; s = 0; for (i = 0; i < 3; i += 1) for (j = 0; j < 4; j += 1)"
                                   "s += a[i, j]; return s;",
     "138\n"},
    {"local_updates_from_cells",
     "var a, i, j, s; a[0, 0] = 2; a[0, 1] = 3; a[1, 0] = 4; s = 10; i = 0; j = 1; s -= a[i, j]; j = 0; s *= a[i, j];"
     "i = 1.4; s += a[i, j]; return s;",
     "18\n"},
    {"local_update_from_a_text_cell", "var a, i, j, s; a[0, 0] = \"t\"; i = 0; j = 0; s = \"x\"; s += a[i, j]; return s;",
     "xt\n"},
    {"return_of_a_local_from_calls",
     "var m; m = argument0; if (argument1 == 0) { show_debug_message(main(2, 1)); show_debug_message(main(\"t\", 1));"
     "show_debug_message(main(7, 2)); var n; n = 5; return n; } if (argument1 == 2) with (self) return m; return m;",
     "2\nt\n7\n5\n"},
    {"cell_write_of_a_text_then_a_real", "var a, i, j; i = 0; j = 0; a[i, j] = \"t\"; a[i, j] = 2; return a[i, j];",
     "2\n"},
    {"local_text_times_a_real_below", "var n, s; n = 2; s = \"ab\"; return n * s;", "abab\n"},
    {"loop_counting_down", "var i, n; n = 0; for (i = 10; i > 0; i -= 3) n = n * 100 + i; return n;", "10070401\n"},
    {"loop_continue_reaches_the_step", "var i, n; n = 0; for (i = 0; i < 6; i += 1) { if (i mod 2) continue; n += i; }"
                                       "return n;",
     "6\n"},
    {"remainders_by_whole_constants", "var a; a = -7; show_debug_message(a mod 3); a = 2147483647;"
                                      "show_debug_message(a mod 7); show_debug_message(a mod 2147483647); a = -9;"
                                      "show_debug_message(a mod -4); a = 7.5; show_debug_message(a mod 2); a = 2147483648;"
                                      "show_debug_message(a mod 5); a = 5; return a mod 1;",
     "-1\n1\n0\n-1\n1.50\n3\n0\n"},
    {"loop_test_of_equality", "var i, n; n = 0; for (i = 0; i != 4; i += 1) n += 1; return n;", "4\n"},
    {"remainders_of_whole_and_other_numbers", "var a, b, c, d; a = -7; b = 3; c = 2147483650; d = -1;"
                                              "show_debug_message(a mod b); show_debug_message(c mod b);"
                                              "show_debug_message(a mod d); return 7.5 mod b;",
     "-1\n1\n0\n1.50\n"},
    // Texts appended to a local in place: copies taken before keep their text,
    // a local not (or no longer) holding a text takes the instructions alone.
    {"appends_leave_earlier_copies_alone",
     "var s, t, i; s = \"\"; for (i = 0; i < 40; i += 1) { s += \"ab\"; if (i == 2) t = s; } s += \"\";"
     "return t + \"|\" + string(string_length(s)) + string_copy(s, 77, 4);",
     "ababab|80abab\n"},
    {"append_to_a_local_holding_a_real_then_a_text", "var s; s = 1; s = \"x\"; s += \"y\"; s += \"z\"; return s;",
     "xyz\n"},
    // Two constants applied in turn to a value: reals, a remainder second, a
    // text (which the first step alone takes), integers of an index.
    {"two_constants_in_turn", "var a, b; a = 3; b = 4.5; show_debug_message((a * b + 1) * 2);"
                              "show_debug_message((a * b - 1) mod 4); show_debug_message((a + b + 1) / 2); return a;",
     "29\n0.50\n4.25\n3\n"},
    {"two_constants_on_a_text", "var s, t; s = \"ab\"; t = \"c\"; return (s + t + \"d\") + \"e\";", "abcde\n"},
    // The runs around calls: arguments made of a local and a constant, the
    // return of two values combined (texts, at depth 0 the run's end).
    {"calls_of_a_local_combined_with_a_constant",
     "if (argument_count == 1) return argument0 * 10; var n; n = 4; show_debug_message(main(n + 1) + main(n * 2)"
     "+ main(n - 0.5)); n = 2147483648; return main(n mod 7);",
     "165\n20\n"},
    {"return_of_two_values_combined",
     "if (argument_count == 3) { if (argument2 == 0) return argument0 + argument1; return argument0 - argument1; }"
     "show_debug_message(main(1, 2, 0)); show_debug_message(main(\"a\", \"b\", 0)); show_debug_message(main(2.5, -1, 1));"
     "return argument1 + argument1;",
     "3\nab\n3.50\n0\n"},
    // Constants subtracted (taken as their negations added): zeros of both
    // signs, a step down, an update, two in turn, a call's argument.
    {"constants_subtracted",
     "if (argument_count == 1) return argument0; var a, b, i, s; a = 0; a *= -1; b = a - 0;"
     "show_debug_message(string(arctan2(b, -1)) + \" \" + string(arctan2(b + 0 - 0, -1)) + \" \""
     "+ string(arctan2(a * 0 - 0, -1)));"
     "s = 0; for (i = 2; i > -1; i -= 0.75) s = s * 10 + i; show_debug_message(s);"
     "b = 7; s -= b - 2.5; show_debug_message(s); show_debug_message((b - 1) - 3); return main(b - 0.25);",
     "-3.14 3.14 -3.14\n2129.75\n2125.25\n3\n6.75\n"},
    {"argument_into_a_local_then_tested",
     "var n; if (argument_count == 3) { n = argument0; if (n < 2) return \"small\"; if (n == 2) return \"two\";"
     "return \"big\"; } show_debug_message(main(1, 0, 0) + main(2, 0, 0) + main(2.5, 0, 0) + main(-0, 0, 0));"
     "n = \"x\"; n = argument1; if (n < 2) return \"zero\"; return \"?\";",
     "smalltwobigsmall\nzero\n"},
    {"two_constants_in_an_index", "var a, i; i = 2; a[(i * 3 + 1) * 2] = 5; return a[14];", "5\n"},
    // Cells of a local array written and read by locals where the fused runs
    // take only existing cells and appends into a row's block: a row filled
    // past several blocks, rows beyond the last, gaps in a row.
    {"cell_writes_past_blocks_rows_and_gaps",
     "var a, i, j, s; i = 2; for (j = 0; j < 100; j += 1) a[i, j] = j * 3; s = 0; for (j = 0; j < 100; j += 1)"
     "s += a[i, j]; i = 0; for (j = 0; j < 12; j += 3) a[i, j] = j + 1; i = 4; j = 2; a[i, j] = 9;"
     "show_debug_message(s); s = 0; for (i = 0; i < 5; i += 1) for (j = 0; j < array_length_2d(a, i); j += 1)"
     "s = (s * 3 + a[i, j]) mod 1000003; return string(s) + \" \" + string(array_height_2d(a));",
     "14850\n457032 5\n"},
    // Sums of cells whose loop body is the update alone, which goes around in
    // place: each arithmetic, steps down and by a fraction, the update's local
    // also the row or the column, the row also the column, a test of
    // inequality, and rows longer than the branches between two pumps.
    {"cell_sums_going_around_their_loop",
     "var a, i, j, s; for (i = 0; i < 3; i += 1) for (j = 0; j < 8; j += 1) a[i, j] = i * 8 + j + 0.5;"
     "for (j = 0; j < 8; j += 1) a[3, j] = j mod 3 + 1; s = 0; i = 1; for (j = 0; j < 8; j += 1) s += a[i, j];"
     "show_debug_message(s); for (j = 7; j >= 0; j -= 2) s -= a[i, j]; show_debug_message(s); s = 1;"
     "for (j = 0; j < 4; j += 1) s *= a[i, j]; show_debug_message(s); s = 0; for (j = 0.25; j < 4; j += 1)"
     "s += a[i, j]; show_debug_message(s); s = 0; for (j = 0; j < 3; j += 1) s += a[j, j]; show_debug_message(s);"
     "i = 0; for (j = 0; j < 3; j += 1) i += a[i, j]; show_debug_message(i); for (j = 0; j < 8; j += 1)"
     "j += a[3, j]; show_debug_message(j); i = 2; for (j = 0; j != 8; j += 1) s += a[i, j]; show_debug_message(s);"
     "for (i = 0; i < 2; i += 1) for (j = 0; j < 10000; j += 1) a[i, j] = j mod 7; s = 0;"
     "for (i = 0; i < 2; i += 1) for (j = 0; j < 10000; j += 1) s += a[i, j]; return string(s) + \" \" + string(j);",
     "96\n46\n9750.56\n40\n28.50\n20.50\n8\n188.50\n59988 10000\n"},
    {"cell_reads_at_fractions", "var a, i, j, s; a[1, 1] = 5; i = 1; j = 0.5; s = 0; s += a[i, j]; s += a[i, j + 0.6];"
                                "return s;",
     "5\n"},
    // A local times a constant: zeros keep their sign, infinities and NaN
    // come out as the general arithmetic gives them.
    {"local_times_constants",
     "var a, b, c; a = 0; a *= -1; b = a * 5; c = a * -3; show_debug_message(string(arctan2(b, -1)) + \" \""
     "+ string(arctan2(c, -1))); a = 0.5; b = a * 3 * 1000; c = power(10, 300); c = c * 10000000000;"
     "show_debug_message(c > power(10, 308)); c = -c; c = c * 0; show_debug_message(string(c)); return b;",
     "-3.14 3.14\n1\nNaN\n1500\n"},
    // Loops whose step is the column of the cell written or read just
    // before it: counting down from a cell not yet there, steps that
    // multiply (gaps), a continue that skips to the step.
    {"cell_loops_stepping_their_column", kCellLoopsSteppingTheirColumn, "169\n"},
    // A local combined with a constant and then with another local (or
    // itself): each arithmetic in either place, signed zeros kept.
    {"local_and_constant_then_another_local",
     "var i, j, k; i = 7; j = 3; show_debug_message(i * 1000 + j); show_debug_message(i - 1 - j);"
     "show_debug_message(i mod 4 * j); show_debug_message(i / 2 / j); show_debug_message(i * 2 + i); k = 0; k *= -1;"
     "show_debug_message(string(arctan2(k * 1 + k, -1))); j = 0.25; return i - 0.5 + j;",
     "7003\n3\n9\n1.17\n21\n-3.14\n6.75\n"},
    {"local_and_constant_then_a_text", "var i, s; i = \"a\"; s = \"b\"; return i + \"c\" + s;", "acb\n"},
    // A negative zero written in the program keeps its sign (the arctangent
    // of it and -1 is -pi, of a positive zero pi).
    {"negative_zero_constant", "var a; a = -0; show_debug_message(string(arctan2(a, -1))); return arctan2(-0, -1);",
     "-3.14\n-3.14\n"},
    // Calls of one argument nested deeper than the stack's first block holds
    // frames: the calls that find too little room grow it and go on.
    {"update_loops", kUpdateLoops,
     "0\n0\n0\n-1\n63\n-12884901876\n19348\n0\n-3.14\n-3.14\n3.14\nNaN\n1\n10\n45\n6\n135\n0.75\n22\n24\n20\n4.50\n"},
    // Reals a run hands on to the next in a register: into a constant, a
    // local, a cell, a local's store; where the next cannot take it (a text,
    // a local array not yet one) it is pushed and the instructions run; a
    // loop of such runs leaves the stack as it found it.
    {"reals_handed_on_from_run_to_run",
     "var a, i, j, s, t; i = 3; j = 4; s = (i + 1) * 2 * j; show_debug_message(s); t = \"x\"; t = i * 3 + 1;"
     "show_debug_message(t); t = (i + 0.5) * 2 - j; show_debug_message(t); a = 0; i = 1; j = 0;"
     "a[i, j] = (i * 10 + j + 1) * 2; show_debug_message(a[1, 0]); s = a[i, j] * 2; show_debug_message(s);"
     "s = \"y\"; s = a[i, j]; show_debug_message(s); t = 0; for (i = 0; i < 100000; i += 1) t = abs(i + 1) * 2 - t;"
     "return t;",
     "32\n10\n3\n22\n44\n22\n100000\n"},
    // Cell writes of locals beyond the rows and past a row's end (a gap),
    // which the fused run grows the array for, as the instructions do.
    {"cell_writes_growing_rows_and_gaps",
     "var a, i, j; a[0, 0] = 1; i = 3; j = 5; a[i, j] = i * 2 + 1; i = 0; j = 40; a[i, j] = j + 0.5;"
     "return string(array_height_2d(a)) + \" \" + string(array_length_2d(a, 3)) + \" \" + string(a[3, 5]) + \" \""
     "+ string(a[0, 40]) + \" \" + string(a[3, 4]);",
     "4 6 7 40.50 0\n"},
    // A row that has only held reals keeps plain doubles: another kind stored
    // at its start, middle or end (or a pointer to a cell asked for) turns it
    // into tagged cells, and every cell reads as before, through the fused
    // cell instructions as through the plain ones.
    {"real_row_takes_a_text_in_its_middle",
     "var a, i, s; for (i = 0; i < 10; i += 1) a[i] = i * 2; a[5] = \"x\"; s = 0;"
     " for (i = 0; i < 10; i += 1) if (i != 5) s += a[i]; return string(s) + a[5];",
     "80x\n"},
    {"real_row_takes_an_array_at_its_start",
     "var a, b, c, i; for (i = 0; i < 4; i += 1) a[i] = i + 1; b[0] = 7; b[1] = 8; a[0] = b; c = a[0];"
     " return string(c[1]) + string(a[3]);",
     "84\n"},
    {"real_row_takes_a_comparison_at_its_end",
     "var a, i; for (i = 0; i < 4; i += 1) a[i] = i; a[3] = (1 < 2); a[4] = (2 < 1);"
     " return string(a[3]) + string(a[4]) + string(a[2]);",
     "102\n"},
    {"two_dimensional_rows_of_reals_and_of_other_kinds",
     "var a, i, j, s; for (i = 0; i < 3; i += 1) for (j = 0; j < 4; j += 1) a[i, j] = i * 10 + j;"
     " a[1, 0] = \"t\"; a[2, 4] = \"e\"; s = 0; for (i = 0; i < 3; i += 1) for (j = 1; j < 4; j += 1) s += a[i, j];"
     " return string(s) + a[1, 0] + a[2, 4] + string(a[0, 0]) + string(a[2, 0]);",
     "108te020\n"},
    {"a_row_of_reals_grown_long_then_a_text",
     "var a, i, s; for (i = 0; i < 5000; i += 1) a[i] = i; a[4999] = \"end\"; s = 0;"
     " for (i = 0; i < 4999; i += 1) s += a[i]; return string(s) + a[4999];",
     "12492501end\n"},
    {"a_shared_row_of_reals_copied_on_write_of_a_text",
     "var a, b, i; for (i = 0; i < 3; i += 1) a[0, i] = i + 1; b = a; b[0, 1] = \"two\"; a[0, 2] = 30;"
     " return string(a[0, 1]) + b[0, 1] + string(a[0, 2]) + string(b[0, 2]);",
     "2two303\n"},
    // Sums going around their loop over a row of reals (found once, read by
    // column), a row at a fraction, a tagged row, columns at fractions.
    {"sums_over_rows_of_reals_and_tagged_rows",
     "var a, i, j, s; for (i = 0; i < 3; i += 1) for (j = 0; j < 5; j += 1) a[i, j] = i * 5 + j; a[2, 5] = \"t\";"
     " s = 0; i = 1.2; for (j = 0; j < 5; j += 1) s += a[i, j]; show_debug_message(s); s = 0; i = 2;"
     " for (j = 0; j < 5; j += 1) s += a[i, j]; show_debug_message(s); s = 0; i = 0;"
     " for (j = 0.25; j < 5; j += 1) s += a[i, j]; return s;",
     "35\n60\n10\n"},
    {"calls_deeper_than_the_first_stack_block",
     "var n; n = 1000; if (argument_count == 1) { n = argument0; if (n <= 0) return 0; return main(n - 1) + 1; }"
     "show_debug_message(main(n)); n = main(2) * 10 + main(0); return n;",
     "1000\n20\n"},
};

// The loops of that program decode into the runs that go on with their step:
// its rows run through them.
TEST_F(DecodedCodeTest, CellWritesAndUpdatesGoOnWithTheStepOfTheirColumn) {
    const ScriptRun run = Run(Interpreter::kBytecode, kCellLoopsSteppingTheirColumn);
    ASSERT_TRUE(run.ran) << run.error;
    const VMDecodedCode decoded(*Script_GetByIndex(0)->GetCode()->bytecode);
    int32_t writes = 0, updates = 0;
    for (int32_t i = 0; i * 4 < Script_GetByIndex(0)->GetCode()->bytecode->size; ++i) {
        writes += decoded.Ops()[i].fused == kDecodedLocalCellWriteStep;
        updates += decoded.Ops()[i].fused == kDecodedLocalUpdateFromCellStep;
    }
    // "a[i, j] = j * j" (the other writes are followed by no step, or name
    // no local row), and "s += a[i, j]" twice and "s -= a[i, j]".
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(updates, 3);
}

// Each loop of that program decodes into the run of an update and the step
// after it but the one stepping by a local (z) and the one whose divisor is
// written as a 64-bit integer (no fused run takes such a constant).
TEST_F(DecodedCodeTest, LoopsOfOneUpdateByTheSteppedLocalDecodeIntoOneRun) {
    const ScriptRun run = Run(Interpreter::kBytecode, kUpdateLoops);
    ASSERT_TRUE(run.ran) << run.error;
    const VMBuffer& code = *Script_GetByIndex(0)->GetCode()->bytecode;
    const VMDecodedCode decoded(code);
    int32_t runs = 0;
    for (int32_t i = 0; i * 4 < code.size; ++i) runs += decoded.Ops()[i].fused == kDecodedLocalUpdateStep;
    EXPECT_EQ(runs, 20);
}

class DecodedFallbackTest : public ScriptRunTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(DecodedFallbackTest, PrintsWhatTheTreeInterpreterPrints) {
    const FallbackCase& program = GetParam();
    for (Interpreter interpreter : {Interpreter::kBytecode, Interpreter::kTree}) {
        const ScriptRun run = Run(interpreter, program.text, {StringValue("ab"), TaggedValue_Real(0)});
        EXPECT_TRUE(run.ran) << InterpreterName(interpreter) << ": " << run.error;
        EXPECT_EQ(run.output, program.output) << InterpreterName(interpreter);
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, DecodedFallbackTest, ::testing::ValuesIn(kFallbackCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The argument count compared with constants and a branch on it: against a
// whole constant as integers compare, against others (one within the epsilon
// of a whole number, ones beyond 32 bits, halves under a wide epsilon) as
// reals do; in loops too, and against the ends of the 32-bit integers. The
// same comparisons of a local holding the count give the same, for counts of
// 1 to 3.
TEST_F(DecodedCodeTest, TheArgumentCountComparesWithAConstantAsTheRealsDo) {
    const std::string comparisons =
        "var s, i; s = \"\"; if (N == 2) s += \"a\"; if (N != 2) s += \"b\"; if (N < 3) s += \"c\";"
        "if (N <= 1) s += \"d\"; if (N > 1) s += \"e\"; if (N >= 3) s += \"f\"; if (N == 2.00000000001) s += \"g\";"
        "if (N < 3000000000) s += \"h\"; if (N > -3000000000) s += \"i\"; if (N == 4294967298) s += \"j\";"
        "math_set_epsilon(0.9); if (N == 1.5) s += \"k\"; if (N == 3) s += \"l\"; if (N < 2.5) s += \"m\";"
        "if (N >= 1) s += \"n\"; if (N > 2.5) s += \"o\"; math_set_epsilon(0.0000000001);"
        "if (N > 2147483647) s += \"p\"; if (N <= 2147483647) s += \"q\"; if (N < -2147483648) s += \"r\";"
        "if (N >= -2147483648) s += \"s\"; if (N != -2147483648) s += \"t\"; if (N != 2147483647) s += \"u\";"
        "i = 0; while (N != 3 && i < 2) i += 1; s += string(i); i = 0; do i += 1; until (N <= i || i > 5);"
        "s += string(i); i = 0; while (!(N > 1) && i < 3) i += 1; return s + string(i);";
    const char* expected[] = {"bcdhikmnqstu213", "aceghiknqstu220", "befhilnqstu030"};
    for (int count = 1; count <= 3; ++count) {
        for (const char* read : {"argument_count", "c"}) {
            std::string program = std::string("var c; c = argument_count;") + comparisons;
            for (size_t at = program.find('N'); at != std::string::npos; at = program.find('N', at + 1))
                program.replace(at, 1, read);
            std::vector<CTaggedValue> arguments(static_cast<size_t>(count), TaggedValue_Real(1));
            const ScriptRun run = Run(Interpreter::kBytecode, program, arguments);
            EXPECT_TRUE(run.ran) << read << ": " << run.error;
            EXPECT_EQ(run.output, std::string(expected[count - 1]) + "\n") << read << ", count " << count;
        }
    }
}

// The fast loop keeps the locals it found by slot, and a call and its return
// change the block (and the slots it names): a caller of five locals calls a
// script of one (holding a text where the caller holds a real) and one of six,
// makes two more locals (from the entries the callee's locals left) and reads
// all of its own again.
TEST_F(DecodedCodeTest, ACallerReadsItsOwnLocalsAfterCallsOfBlocksWithOtherSlots) {
    AddScript("narrow", "var m; m = \"t\"; m += string(argument0); return m;");
    AddScript("wide", "var wa, wb, wc, wd, we, wf; wa = 1; wb = 2; wc = 3; wd = 4; we = 5; wf = argument0;"
                      "return wa + wb + wc + wd + we + wf;");
    const char* program = "var a, b, c, d, e, f, g; a = 1; b = 2; c = 3; d = 4; e = narrow(a);"
                          "e += string(wide(b)); f = 8; g = 9;"
                          "e += string(a + b * 10 + c * 100 + d * 1000 + f * 10000 + g * 100000);"
                          "for (a = 0; a < 2; a += 1) e += narrow(d); return e;";
    for (Interpreter interpreter : {Interpreter::kBytecode, Interpreter::kTree}) {
        const ScriptRun run = Run(interpreter, program);
        EXPECT_TRUE(run.ran) << InterpreterName(interpreter) << ": " << run.error;
        EXPECT_EQ(run.output, "t117984321t4t4\n") << InterpreterName(interpreter);
    }
}

// A call begins with its locals new to it, which its first store makes at
// once: whatever way each local is first met (a real stored, a text, an array
// cell, a store inside a with-statement, a read of one never set, a loop, a
// recursion) both interpreters see the same.
TEST_F(DecodedCodeTest, ACalledScriptMeetsEachOfItsLocalsFirstInAnyWay) {
    AddScript("cells", "var a, i; i = argument0; a[i] = i * 2; a[i + 1] = 3; return a[i] + a[i + 1];");
    AddScript("texts", "var s; s = \"a\"; s += string(argument0); s += \"!\"; return s;");
    AddScript("counts", "var i, n; n = 0; for (i = 0; i < argument0; i += 1) n += i; return n;");
    AddScript("named", "var k; with (self) k = 4; return k + argument0;");
    AddScript("unset", "var u, v; v = argument0; return u;");
    AddScript("recur", "var d, e; d = argument0; if (d <= 0) return 0; e = recur(d - 1); return d + e;");
    const char* program = "show_debug_message(cells(2)); show_debug_message(texts(7)); show_debug_message(counts(5));"
                          "show_debug_message(named(1)); show_debug_message(recur(6)); show_debug_message(cells(0));"
                          "return unset(3);";
    for (Interpreter interpreter : {Interpreter::kBytecode, Interpreter::kTree}) {
        const ScriptRun run = Run(interpreter, program);
        EXPECT_TRUE(run.ran) << InterpreterName(interpreter) << ": " << run.error;
        EXPECT_EQ(run.output, "7\na7!\n10\n5\n21\n3\n0\n") << InterpreterName(interpreter);
    }
}

// A called script's fast instructions keep the locals they make aside from its
// list until other code looks there: a call between, the general handlers
// (a text stored, a local read by name inside a with-statement) and the
// script's own later reads all see them.
TEST_F(DecodedCodeTest, LocalsACalledScriptMakesAreSeenByEveryLaterReader) {
    AddScript("outer", "var n, m, t; n = argument0; m = n * 2; t = inner(n);"
                       "with (self) t += string(m); show_debug_message(string(n) + \" \" + string(m));"
                       "n = \"x\"; m += 1; return t + n + string(m);");
    AddScript("inner", "var k; k = argument0 + 1; return string(k);");
    for (Interpreter interpreter : {Interpreter::kBytecode, Interpreter::kTree}) {
        const ScriptRun run = Run(interpreter, "return outer(4) + outer(5);");
        EXPECT_TRUE(run.ran) << InterpreterName(interpreter) << ": " << run.error;
        EXPECT_EQ(run.output, "4 8\n5 10\n58x9610x11\n") << InterpreterName(interpreter);
    }
}

// A debugger that attaches while scripts run (its link is served when the
// window's messages are pumped) sees every frame's locals in their lists,
// those the fast loop made and had kept aside included.
namespace attach {
const VMDebugHooks* g_hooks = nullptr;
std::string g_seen;
void Pump() { VM_SetDebugHooks(g_hooks); }
std::string ListText(const CVariableList* list) {
    std::string text;
    if (list == nullptr) return text;
    list->ForEachInBucketOrder([&text](const CVariableEntry* entry) {
        text += Code_Variable_GetName(entry->id);
        text += entry->value.Kind() == KIND_REAL ? "=" + std::to_string(static_cast<int>(entry->value.real)) : "=?";
        text += " ";
    });
    return text;
}
bool Before(VM_Context* context, int32_t, uint32_t) {
    // The first instruction under the debugger: what it can show.
    if (g_seen.empty()) {
        g_seen = ListText(VM_RunningLocals(context)) + "|";
        for (const VMCallerFrame& frame : VM_CallerFrames(context)) g_seen += ListText(frame.locals) + "|";
    }
    return false;
}
}  // namespace attach

TEST_F(DecodedCodeTest, ADebuggerAttachingDuringARunSeesTheLocalsOfEveryFrame) {
    // "spin" ends without a return, so the fast loop leaves it and the general
    // loop, by then under the debugger, takes its caller on.
    AddScript("outer", "var oa, ob; oa = argument0; ob = 7; spin(); return oa + ob;");
    AddScript("spin", "var sc, i; sc = 5; for (i = 0; i < 5000; i += 1) {}");
    const VMDebugHooks hooks{&attach::Before, nullptr, nullptr};
    attach::g_hooks = &hooks;
    attach::g_seen.clear();
    const ScriptRun run = RunWithPump("return outer(3);", &attach::Pump);
    EXPECT_TRUE(run.ran) << run.error;
    EXPECT_EQ(run.output, "10\n");
    // Back in "outer" (depth 1) with "main" below it.
    EXPECT_NE(attach::g_seen.find("oa=3"), std::string::npos) << attach::g_seen;
    EXPECT_NE(attach::g_seen.find("ob=7"), std::string::npos) << attach::g_seen;
}

// Comparisons with constants at the edges of the epsilon, of both zeros and
// under another epsilon (locals, values below, a loop's test) order as the
// general comparison does: by the difference against the epsilon.
TEST_F(DecodedCodeTest, ComparisonsWithConstantsOrderAsTheGeneralComparison) {
    const char* program =
     "var n, m, s, i; s = \"\"; m = 0;"
     "for (i = 0; i < 8; i += 1) { n = 2; if (i == 1) n = 2 + 0.00000000009; if (i == 2) n = 2 - 0.00000000011;"
     "if (i == 3) n = 2 + 0.00000000011; if (i == 4) n = -0; if (i == 5) n = 1; if (i == 6) n = 3; if (i == 7) n = 100000000000000000000;"
     "if (n < 2) s += \"<\"; if (n <= 2) s += \"l\"; if (n == 2) s += \"=\"; if (n != 2) s += \"!\";"
     "if (n >= 2) s += \"g\"; if (n > 2) s += \">\"; if (n + m < 2) s += \"b\"; if (n == 0) s += \"0\"; s += \"|\"; }"
     "math_set_epsilon(0.5); n = 2.49; if (n == 2) s += \"e\"; if (n + m > 2) s += \"f\"; n = 2.51; if (n > 2) s += \"h\";"
     "for (i = 0; i < 1.6; i += 0.5) s += \"s\"; math_set_epsilon(0.0000000001); return s;";
    const ScriptRun run = Run(Interpreter::kBytecode, program);
    EXPECT_TRUE(run.ran) << run.error;
    EXPECT_EQ(run.output, "l=g|l=g|<l!b|!g>|<l!b0|<l!b|!g>|!g>|ehsss\n");
}

// A debugger that attaches and at once detaches again while a call waits
// moves that call's kept-aside locals into its list; back in the fast loop the
// call's cache, which pointed at their old places, finds them anew: what it
// writes afterwards is what code reading the list sees.
namespace detach {
const VMDebugHooks* g_hooks = nullptr;
bool g_attached = false;
void Pump() {
    if (g_attached) return;
    g_attached = true;
    VM_SetDebugHooks(g_hooks);
}
bool Before(VM_Context*, int32_t, uint32_t) {
    VM_SetDebugHooks(nullptr);
    return false;
}
// The running call's list, as the debugger shows it.
void ShowLocals(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    g_ScriptOutput += attach::ListText(VM_RunningLocals(VM_CurrentContext())) + "\n";
    TaggedValue_Release(&result);
}
}  // namespace detach

TEST_F(DecodedCodeTest, ACallWhoseLocalsMovedWhileItWaitedWritesWhereTheyAreNow) {
    // "spin" ends without a return: the general loop, under the debugger by
    // then, returns into "mid", spilling every frame, and the fast loop runs
    // on from mid's return into "outer".
    AddScript("outer", "var oa, ob, t; oa = argument0; ob = 0; t = mid(); oa += 1; ob += 2; show_locals();"
                       "return oa + ob + t;");
    AddScript("mid", "var ma; ma = 1; spin(); return ma;");
    AddScript("spin", "var i; for (i = 0; i < 5000; i += 1) {}");
    Code_Function_Register("show_locals", &detach::ShowLocals, 0);
    const VMDebugHooks hooks{&detach::Before, nullptr, nullptr};
    detach::g_hooks = &hooks;
    detach::g_attached = false;
    const ScriptRun run = RunWithPump("return outer(3);", &detach::Pump);
    EXPECT_TRUE(detach::g_attached);
    EXPECT_TRUE(run.ran) << run.error;
    EXPECT_EQ(run.output, "oa=4 ob=2 t=1 \n7\n");
}

// A call the general handler makes (script_execute) first moves the caller's
// kept-aside locals into its list; the callee's return in the fast loop finds
// the caller's cache without their old places.
TEST_F(DecodedCodeTest, ACallerWhoseLocalsMovedAtAGeneralCallWritesWhereTheyAreNow) {
    AddScript("outer", "var oa, t; oa = argument0; t = script_execute(mid, 2); oa += 1; show_locals(); return oa + t;");
    AddScript("mid", "var ma; ma = argument0; return ma;");
    Code_Function_Register("show_locals", &detach::ShowLocals, 0);
    const ScriptRun run = Run(Interpreter::kBytecode, "return outer(3);");
    EXPECT_TRUE(run.ran) << run.error;
    EXPECT_EQ(run.output, "oa=4 t=2 \n6\n");
}

// A call made under the debugger starts with a cache of its own, not the one
// the last call at its depth left: once the debugger is gone, its callee's
// return in the fast loop goes on with the locals the call has.
namespace deeper {
bool Before(VM_Context* context, int32_t, uint32_t) {
    if (context->depth >= 2) VM_SetDebugHooks(nullptr);
    return false;
}
}  // namespace deeper

TEST_F(DecodedCodeTest, ACallMadeUnderTheDebuggerReturnsToACacheOfItsOwn) {
    AddScript("outer", "var oa, t; oa = argument0; t = mid(2); oa += 1; show_locals(); return oa + t;");
    AddScript("mid", "var ma; ma = argument0; return ma;");
    AddScript("first", "var fa; fa = argument0; return fa;");
    Code_Function_Register("show_locals", &detach::ShowLocals, 0);
    // The first run leaves the cache of depth 1 pointing at the local it kept
    // aside there.
    const ScriptRun first = Run(Interpreter::kBytecode, "return first(1);");
    EXPECT_EQ(first.output, "1\n");
    const VMDebugHooks hooks{&deeper::Before, nullptr, nullptr};
    VM_SetDebugHooks(&hooks);
    const ScriptRun run = Run(Interpreter::kBytecode, "return outer(5);");
    VM_SetDebugHooks(nullptr);
    EXPECT_TRUE(run.ran) << run.error;
    EXPECT_EQ(run.output, "oa=6 t=2 \n8\n");
}

struct FallbackErrorCase {
    const char* name;
    const char* text;
    const char* error;
};

// Values no fused run takes reach the general handlers, which report them.
const FallbackErrorCase kFallbackErrors[] = {
    {"text_compared_with_a_number", "var n; n = \"abc\"; if (n < 2) return 1; return 0;", "Invalid comparison type"},
    {"local_divided_by_zero", "var n; n = 5; return n / 0;", "DoDiv :: Divide by zero"},
    {"local_update_of_a_text", "var s, n; s = \"t\"; n = 2; s += n * 2; return s;", "DoAdd"},
    {"text_appended_to_a_real", "var s; s = 1; s += \"x\"; return s;", "DoAdd"},
    {"local_update_by_a_text", "var s, n; s = 1; n = \"x\"; s += n * 2; return s;", "DoMul"},
    {"local_modulo_zero", "var n; n = 5; return n mod 0;", "DoMod :: Divide by zero"},
    {"update_loop_modulo_zero", "var i, s; s = 0; for (i = 0; i < 5; i += 1) s += i mod 0; return s;",
     "DoMod :: Divide by zero"},
    {"update_loop_modulo_a_tiny_constant", "var i, s; s = 0; for (i = 0; i < 5; i += 1) s += i mod 0.00000000001;"
                                           "return s;",
     "DoMod :: Divide by zero"},
    {"update_loop_of_a_text", "var i, s; s = \"x\"; for (i = 0; i < 3; i += 1) s += i mod 7; return s;", "DoAdd"},
    {"loop_step_of_a_text", "var i; for (i = 0; i < 5; i += 1) { if (i == 2) i = \"x\"; } return i;", "DoAdd"},
    {"negative_index_from_locals", "var a, i, j; i = -1; j = 0; a[0, 0] = 1; return a[i, j];",
     "Variable Index [-1,0] out of range"},
    {"local_update_from_a_missing_cell", "var a, i, j, s; a[0, 0] = 1; i = 5; j = 0; s = 0; s += a[i, j]; return s;",
     "Variable Index [5,0] out of range"},
    {"second_constant_divides_by_zero", "var a, b; a = 1; b = 2; return (a * b + 1) / 0;", "DoDiv :: Divide by zero"},
    {"call_argument_from_a_local_holding_a_text", "var n; n = \"t\"; return main(n - 1);", "DoSub"},
    {"calls_of_a_local_plus_one_reach_the_depth_limit", "var n; n = argument0; return main(n + 1);",
     "Stack overflow"},
    {"returned_quotient_divides_by_zero", "if (argument_count == 3) return argument0 / argument1; return main(1, 0, 0);",
     "DoDiv :: Divide by zero"},
    {"text_argument_into_a_local_then_tested",
     "var n; if (argument_count == 1) { n = argument0; if (n < 2) return 1; return 0; } return main(\"t\");",
     "Invalid comparison type"},
    {"negative_column_written_from_locals", "var a, i, j; i = 0; j = -1; a[0, 0] = 1; a[i, j] = 2; return a[0, 0];",
     "Variable Index [0,-1] out of range"},
    {"second_local_of_a_run_divides_by_zero", "var i, j; i = 7; j = 0; return i * 2 / j;", "DoDiv :: Divide by zero"},
    {"second_local_of_a_run_a_text", "var i, s; i = 1; s = \"a\"; return i * 2 + s;", "DoAdd"},
    {"handed_real_into_a_negative_column", "var a, i, j; i = 0; j = -1; a[0, 0] = 1; a[i, j] = i * 2 + 1;"
                                           "return a[0, 0];",
     "Variable Index [0,-1] out of range"},
    {"negative_row_written_from_locals", "var a, i, j; i = -1; j = 0; a[0, 0] = 1; a[i, j] = 2; return a[0, 0];",
     "Variable Index [-1,0] out of range"},
    {"row_beyond_the_flat_index_written_from_locals",
     "var a, i, j; i = 70000; j = 0; a[0, 0] = 1; a[i, j] = 2; return a[0, 0];", "Variable Index [-67108,-27648]"},
    {"handed_real_plus_a_text", "var i, s; i = 1; s = \"a\"; return (i + 1) * 2 + s;", "DoAdd"},
    {"handed_real_divided_by_zero", "var i; i = 1; return (i + 1) / 0;", "DoDiv :: Divide by zero"},
    {"cell_sum_meeting_a_text_in_its_loop",
     "var a, i, j, s; for (j = 0; j < 6; j += 1) a[0, j] = j; a[0, 4] = \"t\"; i = 0; s = 0;"
     "for (j = 0; j < 6; j += 1) s += a[i, j]; return s;",
     "DoAdd"},
    {"cell_sum_past_the_end_of_its_row",
     "var a, i, j, s; for (j = 0; j < 6; j += 1) a[0, j] = j; i = 0; s = 0; for (j = 0; j < 9; j += 1) s += a[i, j];"
     "return s;",
     "Variable Index [0,6] out of range"},
    {"local_update_of_a_text_by_a_cell", "var a, i, j, s; a[0, 0] = 1; i = 0; j = 0; s = \"x\"; s += a[i, j]; return s;",
     "DoAdd"},
};

class DecodedFallbackErrorTest : public ScriptRunTest, public ::testing::WithParamInterface<FallbackErrorCase> {};

TEST_P(DecodedFallbackErrorTest, TheGeneralHandlerReportsIt) {
    const FallbackErrorCase& program = GetParam();
    const ScriptRun run = Run(Interpreter::kBytecode, program.text);
    EXPECT_EQ(run.exits, 1);
    EXPECT_NE(run.error.find(program.error), std::string::npos) << run.error;
}

INSTANTIATE_TEST_SUITE_P(Programs, DecodedFallbackErrorTest, ::testing::ValuesIn(kFallbackErrors),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The division-free remainder by a fixed divisor against the division, over
// the edges of 32-bit numbers and a spread between them.
TEST(RemainderByMagicTest, GivesWhatTheDivisionGives) {
    const uint32_t divisors[] = {1u, 2u, 3u, 7u, 10u, 1000u, 32000u, 65537u, 0x7FFFFFFEu, 0x7FFFFFFFu, 0x80000000u,
                                 0xFFFFFFFFu};
    std::vector<uint32_t> numerators = {0u, 1u, 2u, 6u, 7u, 8u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    for (uint32_t n = 12345u; numerators.size() < 2000; n = n * 2654435761u + 97u) numerators.push_back(n);
    for (const uint32_t divisor : divisors) {
        const uint64_t magic = vm_fast::RemainderMagic(divisor);
        for (const uint32_t numerator : numerators)
            ASSERT_EQ(vm_fast::RemainderByMagic(numerator, divisor, magic), numerator % divisor)
                << numerator << " mod " << divisor;
    }
}

}  // namespace

namespace {

// The bounds a fused comparison with a constant orders values by, against the
// subtraction and the epsilon, for every epsilon math_set_epsilon takes: the
// values at and around c - 1, c, c + 1 and c +- epsilon, both zeros, NaN, the
// infinities and the largest and smallest numbers.
TEST(OrderBoundsTest, OrderAsTheSubtractionWithTheEpsilonOrders) {
    const double infinity = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double largest = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::denorm_min();
    const double constants[] = {0.0, -0.0, 2.0, -2.0, 1.0, 0.5, 1e-10, 1e16, -1e16, 9007199254740993.0, 1e300,
                                largest, -largest, tiny, 4.9e-324 * 3, 123456.789, infinity, -infinity, nan};
    const double epsilons[] = {0.0, 1e-10, 0.25, 0.5, std::nextafter(1.0, 0.0)};
    for (const double c : constants) {
        const vm_fast::OrderBounds bounds = vm_fast::OrderBoundsOf(c);
        std::vector<double> values = {0.0, -0.0, nan, infinity, -infinity, largest, -largest, tiny, -tiny, 1.0, -1.0};
        for (const double centre : {c - 1.0, c, c + 1.0, c - 1e-10, c + 1e-10, c - 0.5, c + 0.5, bounds.below,
                                    bounds.above}) {
            if (std::isnan(centre)) continue;
            double below = centre, above = centre;
            for (int32_t step = 0; step < 3; ++step) {
                values.push_back(below);
                values.push_back(above);
                below = std::nextafter(below, -infinity);
                above = std::nextafter(above, infinity);
            }
        }
        for (const double a : values) {
            // What the bounds decide, as the fused handlers read them.
            int32_t found = 2;
            if (a <= bounds.below) found = -1;
            else if (a >= bounds.above) found = 1;
            else if (a == bounds.equal) found = 0;
            if (found == 2) continue;
            for (const double epsilon : epsilons) {
                const double saved = g_MathEpsilon;
                g_MathEpsilon = epsilon;
                int32_t order = 2;
                const bool ordered = vm_fast::CompareReals(a, c, &order);
                g_MathEpsilon = saved;
                ASSERT_TRUE(ordered) << a << " against " << c;
                ASSERT_EQ(found, order) << a << " against " << c << " within " << epsilon;
            }
        }
        if (!std::isfinite(c)) {
            EXPECT_TRUE(std::isnan(bounds.below) && std::isnan(bounds.above) && std::isnan(bounds.equal)) << c;
            continue;
        }
        // The bounds are the last values of their orders: just past them the
        // difference is within 1.
        EXPECT_LE(bounds.below - c, -1.0) << c;
        EXPECT_GT(std::nextafter(bounds.below, infinity) - c, -1.0) << c;
        EXPECT_GE(bounds.above - c, 1.0) << c;
        EXPECT_LT(std::nextafter(bounds.above, -infinity) - c, 1.0) << c;
    }
}

}  // namespace
