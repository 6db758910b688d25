// A call of a script by its name runs the script's code as it is at the call,
// however often the same calling code ran before: a script compiled again
// from other text, one made empty, and a table of scripts made anew.
#include "code/CodeRun.h"
#include "code/ScriptTestSupport.h"

#include <cstring>
#include <memory>

namespace {

class ScriptCallTargetTest : public ScriptRunTest {
protected:
    // Gives script `index` a new text and compiles it.
    static void Recompile(int32_t index, const char* text) {
        CScript* script = Script_GetByIndex(index);
        MemoryManager_FreeBlock(script->source);
        const size_t length = std::strlen(text);
        script->source = static_cast<char*>(MM_ALLOC(static_cast<uint32_t>(length + 1), false));
        std::memcpy(script->source, text, length + 1);
        ASSERT_TRUE(script->Compile()) << (Code_ErrorText != nullptr ? Code_ErrorText : "");
    }

    // Runs the caller's code (three calls, the same call instruction each time)
    // and answers its result as text.
    std::string RunCaller(CCode* caller) {
        CTaggedValue result = TaggedValue_Undefined();
        const bool ran = Code_Run(m_self, m_self, caller, &result);
        std::string text = ran ? DisplayText(result) : std::string("failed: ") + (Code_ErrorText != nullptr ? Code_ErrorText : "");
        TaggedValue_Release(&result);
        return text;
    }
};

TEST_F(ScriptCallTargetTest, ACallRunsTheCodeTheScriptHasNow) {
    GameCode_SetLegacyExecution(false);
    Script_DeleteAll();
    const int32_t target = Script_AddFromText("target", "return argument0 + 1;");
    ASSERT_TRUE(Script_GetByIndex(target)->Compile());
    auto caller = std::make_unique<CCode>("var s, i; s = \"\"; for (i = 0; i < 3; i += 1) s += string(target(i * 10)) + \" \"; return s;", 0);
    ASSERT_TRUE(caller->Compile("caller")) << (Code_ErrorText != nullptr ? Code_ErrorText : "");
    EXPECT_EQ(RunCaller(caller.get()), "1 11 21 ");
    EXPECT_EQ(RunCaller(caller.get()), "1 11 21 ");

    Recompile(target, "return argument0 * 3;");
    EXPECT_EQ(RunCaller(caller.get()), "0 30 60 ");

    // No code left to run: each call gives the real 0.
    Recompile(target, "");
    EXPECT_EQ(RunCaller(caller.get()), "0 0 0 ");

    // Another table, with another script at the same index.
    Script_DeleteAll();
    const int32_t again = Script_AddFromText("target", "return argument0 - 1;");
    ASSERT_EQ(again, target);
    ASSERT_TRUE(Script_GetByIndex(again)->Compile());
    EXPECT_EQ(RunCaller(caller.get()), "-1 9 19 ");
}

}  // namespace
