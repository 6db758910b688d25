// The script_execute row (what compiled game code calls): at most 15
// arguments reach the script, argument_count is restored afterwards, and a
// missing script is reported; script_get_text gives a script's source.
#include "code/ScriptTestSupport.h"
#include "support/CapturingConsole.h"
#include "world/ResourceFunctions.h"

#include <vector>

namespace {

// Runs built-ins the way compiled game code does: a test adds scripts from text, may compile them,
// then finds the registered row by name and calls its routine directly with tagged values. SetUp
// registers the resource rows after the base fixture is ready, so the lookup has something to
// find. Results come back to the test, which releases the ones that may own text.
class ScriptExecuteTest : public ScriptRunTest {
protected:
    void SetUp() override {
        ScriptRunTest::SetUp();
        Function_Resource_Register();
    }

    // The registered row itself: interpreted code reaches scripts another way.
    static BuiltinFn Routine(const char* name) {
        for (int32_t i = 0; i < Code_Function_Count(); ++i) {
            if (std::string(Code_Function_Row(i)->name) == name) return Code_Function_Row(i)->routine;
        }
        ADD_FAILURE() << name << " has no row";
        return nullptr;
    }

    // Takes over the arguments: each is released after the call, so a test must not use them
    // again. If the row is missing, the lookup has already recorded a failure and the result stays
    // undefined.
    CTaggedValue Call(const char* name, std::vector<CTaggedValue> args) {
        CTaggedValue result = TaggedValue_Undefined();
        BuiltinFn routine = Routine(name);
        if (routine != nullptr) routine(result, m_self, m_self, static_cast<int32_t>(args.size()), args.data());
        for (CTaggedValue& value : args) TaggedValue_Release(&value);
        return result;
    }

    static void Compile() {
        // The fatal assertion leaves only this helper, not the test that called it.
        for (int32_t i = 0; i < Script_Count(); ++i) ASSERT_TRUE(Script_GetByIndex(i)->Compile());
    }
};

TEST_F(ScriptExecuteTest, TwentyArgumentsPassFifteenAndTheCountIsRestored) {
    GameCode_SetLegacyExecution(true);
    const int32_t script = Script_AddFromText("count_and_last", "return argument_count * 100 + argument14;");
    Compile();
    std::vector<CTaggedValue> args{TaggedValue_Real(script)};
    for (int i = 1; i < 20; ++i) args.push_back(TaggedValue_Real(i));
    // A count unlike both 0 and 15, so a restored value can be told from a reset or a leftover
    // one.
    ScriptArguments_SetCount(3);
    const CTaggedValue result = Call("script_execute", args);
    ASSERT_EQ(result.Kind(), KIND_REAL);
    // The script index takes the first place and is not passed on, so argument0 is 1 and
    // argument14 is 15: 15 * 100 + 15 = 1515.
    EXPECT_EQ(result.real, 1515.0);  // 15 arguments, the last being 15
    EXPECT_EQ(ScriptArguments_Count(), 3);
    ScriptArguments_SetCount(0);
}

TEST_F(ScriptExecuteTest, AMissingScriptIsReported) {
    CapturingConsole errors(g_ErrorConsole);
    CTaggedValue result = Call("script_execute", {TaggedValue_Real(42)});
    EXPECT_NE(errors.text.find("Trying to execute non-existing script."), std::string::npos);
    TaggedValue_Release(&result);
}

TEST_F(ScriptExecuteTest, ScriptTextIsTheSource) {
    Script_AddFromText("speaker", "return \"hi\";");
    CTaggedValue text = Call("script_get_text", {TaggedValue_Real(0)});
    ASSERT_EQ(text.Kind(), KIND_STRING);
    EXPECT_STREQ(text.str, "return \"hi\";");
    TaggedValue_Release(&text);
    CTaggedValue none = Call("script_get_text", {TaggedValue_Real(3)});
    EXPECT_NE(none.Kind(), KIND_STRING);
}

}  // namespace
