// The script-callback queue: calls queued by a platform service run in order,
// a failing script is reported and the rest still run, stray elements are dropped.
#include "code/ScriptTestSupport.h"
#include "ds/DsStackQueue.h"
#include "files/ServiceCallbacks.h"

#include <string>

namespace {

class ServiceCallbacksTest : public ScriptRunTest {
protected:
    void TearDown() override {
        // The queue handle is taken away before the queues are freed, so the service never keeps a
        // handle to a queue that is gone.
        ServiceCallbacks_SetQueue(-1);
        DsQueue_ResetForTests();
        ScriptRunTest::TearDown();
    }

    // Takes over the value and releases it after queueing. The texts are still printed later, so
    // the queue must hold its own share of them.
    void Push(CDS_Queue* queue, CTaggedValue value) {
        queue->Enqueue(&value);
        TaggedValue_Release(&value);
    }
    static CTaggedValue Text(const char* text) {
        CTaggedValue value = TaggedValue_Undefined();
        TaggedValue_SetString(&value, text);
        return value;
    }
};

TEST_F(ServiceCallbacksTest, QueuedCallsRunInOrderAndAFailureDoesNotStopTheRest) {
    AddScript("say", "show_debug_message(argument0); show_debug_message(argument1);");
    AddScript("fails", "show_debug_message(nosuchvariable);");
    ASSERT_TRUE(Run(Interpreter::kBytecode, "").compiled);
    const int32_t say = Script_FindByName("say");
    const int32_t fails = Script_FindByName("fails");
    ASSERT_GE(say, 0);
    ASSERT_GE(fails, 0);

    ServiceCallbacks_Run();  // no queue: nothing happens
    const int32_t handle = DsQueue_Table().Add(new CDS_Queue());
    ServiceCallbacks_SetQueue(handle);
    CDS_Queue* queue = DsQueue_Table().Find(handle);
    // A call is queued as the script's index, its argument count and then that many arguments.
    // Here say gets 2 arguments, "first" and 7.
    Push(queue, TaggedValue_Real(say));
    Push(queue, TaggedValue_Real(2));
    Push(queue, Text("first"));
    Push(queue, TaggedValue_Real(7));
    Push(queue, Text("stray"));             // no script index: dropped
    Push(queue, TaggedValue_Real(-3));      // negative: dropped
    // The two dropped elements cost only themselves, so this index is again read as the start of a
    // call, here one with 0 arguments.
    Push(queue, TaggedValue_Real(fails));
    Push(queue, TaggedValue_Real(0));
    Push(queue, TaggedValue_Real(say));
    Push(queue, TaggedValue_Real(2));
    Push(queue, Text("second"));
    Push(queue, Text("last"));
    // Output and error state from compiling the scripts are cleared, so what follows comes from
    // the queue alone.
    g_ScriptOutput.clear();
    Code_Error_ResetState();
    ServiceCallbacks_Run();
    EXPECT_EQ(g_ScriptOutput, "first\n7\nsecond\nlast\n");
    EXPECT_TRUE(queue->Empty());
    ASSERT_NE(Code_Error_LastText(), nullptr) << "the failing script is reported";
    EXPECT_NE(std::string(Code_Error_LastText()).find("fails"), std::string::npos) << Code_Error_LastText();
}

}  // namespace
