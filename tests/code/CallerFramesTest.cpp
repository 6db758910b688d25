// The callers of the running script, as the debugger's call stack and the
// error report show them: each one's self and other are those it had at its
// call, also when the call was made inside a with-statement and the called
// script is inside one of its own.
#include "code/ScriptTestSupport.h"

#include <string>

namespace {

std::string g_frames;

// Records the running context's callers, innermost first: "self/other".
void Probe(CTaggedValue& result, CLiveInstance* self, CLiveInstance*, int32_t, CTaggedValue*) {
    const VM_Context* context = VM_CurrentContext();
    g_frames = "running " + std::to_string(self != nullptr ? self->id : -1) + ":";
    if (context != nullptr) {
        for (const VMCallerFrame& frame : VM_CallerFrames(context)) {
            g_frames += " " + std::to_string(frame.self != nullptr ? frame.self->id : -1) + "/" +
                        std::to_string(frame.other != nullptr ? frame.other->id : -1);
        }
    }
    result = TaggedValue_Real(0.0);
}

class CallerFramesTest : public ScriptRunTest {};

TEST_F(CallerFramesTest, EachCallerShowsTheInstancesOfItsCall) {
    Code_Function_Register("probe", &Probe, 0);
    Add(100101, kObjectA, 0);
    Add(100102, kObjectA, 0);
    Add(100103, kObjectA, 0);
    AddScript("outer", "with (100102) { inner(); } return 1;");
    AddScript("inner", "with (100103) { probe(); } return 2;");
    g_frames.clear();
    const ScriptRun run = Run(Interpreter::kBytecode, "with (100101) { outer(); } return 3;");
    EXPECT_TRUE(run.ran) << run.error;
    EXPECT_EQ(run.output, "3\n");
    // inner runs inside its with on 100103; outer called it inside its with on
    // 100102 (other: outer's own self, 100101); main called outer inside its
    // with on 100101 (other: main's self).
    EXPECT_EQ(g_frames, "running 100103: 100102/100101 100101/" + std::to_string(kSelfId)) << g_frames;

    // A call outside any with-statement: the callers' own instances.
    AddScript("plain", "probe(); return 4;");
    g_frames.clear();
    const ScriptRun direct = Run(Interpreter::kBytecode, "return plain();");
    EXPECT_TRUE(direct.ran) << direct.error;
    EXPECT_EQ(g_frames, "running " + std::to_string(kSelfId) + ": " + std::to_string(kSelfId) + "/" +
                            std::to_string(kSelfId))
        << g_frames;
}

}  // namespace
