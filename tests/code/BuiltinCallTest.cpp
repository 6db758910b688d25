// Calls of built-ins from bytecode as the fast loop makes them: the row named
// in an argument's error is the one being called, what the arguments own is
// released after the call, and the result (a real or not) is what the
// routine gave.
#include "code/ScriptTestSupport.h"
#include "core/MemoryManager.h"

#include <string>

namespace {

struct BuiltinCallCase {
    const char* name;
    const char* text;
    const char* output;  // null: the run must fail with `error`
    const char* error;
};

const BuiltinCallCase kBuiltinCalls[] = {
    // A built-in called just before must not lend its name to the next one's message.
    {"argument_error_names_the_builtin_called", "a = abs(-1); b = point_direction(0, 0, 1, \"s\");", nullptr,
     "point_direction argument 4 incorrect type expecting a Number"},
    {"argument_error_after_a_script_call", "a = helper(2); b = lengthdir_y(\"s\", 0);", nullptr,
     "lengthdir_y argument 1 incorrect type expecting a Number"},
    {"real_results_in_order", "return string(point_direction(0, 0, 0, -10)) + \" \" + string(lengthdir_x(3, 180));",
     "90 -3\n", nullptr},
    {"text_result_from_text_arguments", "var t; t = string_upper(\"ab\" + \"c\"); return t + string(string_length(t));",
     "ABC3\n", nullptr},
    {"result_of_a_call_as_an_argument", "return string_length(string_repeat(\"xy\", floor(2.5)));", "4\n", nullptr},
};

class BuiltinCallTest : public ScriptRunTest, public ::testing::WithParamInterface<BuiltinCallCase> {};

TEST_P(BuiltinCallTest, GivesWhatTheRoutineGivesOrItsError) {
    const BuiltinCallCase& c = GetParam();
    AddScript("helper", "return argument0 * 2;");
    const ScriptRun run = Run(Interpreter::kBytecode, c.text);
    ASSERT_TRUE(run.compiled) << run.error;
    if (c.output != nullptr) {
        EXPECT_EQ(run.exits, 0) << run.error;
        EXPECT_EQ(run.output, c.output) << run.error;
        return;
    }
    EXPECT_EQ(run.exits, 1) << run.output;
    EXPECT_NE(run.error.find(c.error), std::string::npos) << run.error;
}

INSTANTIATE_TEST_SUITE_P(Calls, BuiltinCallTest, ::testing::ValuesIn(kBuiltinCalls),
                         [](const auto& info) { return std::string(info.param.name); });

class BuiltinCallReleaseTest : public ScriptRunTest {};

// Texts made for a call's arguments belong to the call: a run that makes
// many leaves the count of live blocks as it found it.
TEST_F(BuiltinCallReleaseTest, TextArgumentsAreFreedAfterTheCall) {
    const char* text =
        "var n, i; n = 0; for (i = 0; i < 50; i += 1) { n += string_length(string_repeat(\"abc\", i + 1) + \"!\"); }"
        "return n;";
    const auto runOnce = [&] {
        const ScriptRun run = Run(Interpreter::kBytecode, text);
        EXPECT_EQ(run.exits, 0) << run.error;
        EXPECT_EQ(run.output, "3875\n") << run.error;
    };
    runOnce();  // tables and interned texts are made by the first run
    const int64_t liveBefore = MemoryManager_LiveBlocks();
    for (int i = 0; i < 3; ++i) runOnce();
    EXPECT_EQ(MemoryManager_LiveBlocks(), liveBefore);
}

}  // namespace
