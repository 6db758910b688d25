// The with-statement in both interpreters over the world's real instance
// lists: the order of the visits, the instances waiting for activation, break
// and continue in the body, nesting and other. Where the two interpreters
// differ on purpose each row gives both answers.
#include "code/ScriptTestSupport.h"
#include "world/InstanceFunctions.h"
#include "world/LiveInstance.h"

#include <string>
#include <vector>

namespace {

struct WithCase {
    const char* label;
    const char* program;
    const char* bytecode;  // what each interpreter prints
    const char* tree;
};

// "s" collects the ids the body sees, on the statement's own self.
constexpr const char* kVisitOrder = "s = \"\"; with (%s) { other.s += string(id) + \" \"; } return s;";

std::string Visits(const char* target) {
    char text[160];
    std::snprintf(text, sizeof text, kVisitOrder, target);
    return text;
}

// mark_destroyed(id): the instance is marked as instance_destroy leaves it.
void MarkDestroyed(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    CLiveInstance* instance = argc == 1 ? Instance_FindById(static_cast<int32_t>(args[0].real)) : nullptr;
    if (instance != nullptr) instance->marked = 1;
    TaggedValue_SetReal(&result, 0);
}

class InterpretersWithTest : public ScriptRunTest {
protected:
    void SetUp() override {
        ScriptRunTest::SetUp();
        Code_Function_Register("mark_destroyed", &MarkDestroyed, 1);
    }

    void RunBoth(const std::vector<WithCase>& cases) {
        for (const WithCase& c : cases) {
            for (Interpreter interpreter : {Interpreter::kBytecode, Interpreter::kTree}) {
                const ScriptRun run = Run(interpreter, c.program);
                const std::string expected = interpreter == Interpreter::kBytecode ? c.bytecode : c.tree;
                EXPECT_TRUE(run.ran) << c.label << " (" << InterpreterName(interpreter) << "): " << run.error;
                EXPECT_EQ(run.output, expected + "\n") << c.label << " (" << InterpreterName(interpreter) << ")";
            }
        }
    }
};

TEST_F(InterpretersWithTest, AllOverTwoInstancesVisitsThemInChainOrder) {
    Add(100001, kObjectA, 1);  // the chain: 100000 (depth 0), then 100001
    RunBoth({
        {"two", Visits("all").c_str(), "100000 100001 ", "100000 100001 "},
        {"break after the first", "n = 0; with (all) { other.n += 1; m = id; break; } return (100000).m;", "100000",
         "100000"},
    });
}

TEST_F(InterpretersWithTest, OrderBreakContinueNestingAndOther) {
    Add(100001, kObjectA, 1);
    Add(100002, kObjectA, 2);
    Add(100003, kObjectB, 3);  // B is a child of A
    const std::string all = Visits("all");
    const std::string objectA = Visits("1");
    RunBoth({
        // Three or more: the bytecode goes from the last to the first, the tree in list order.
        {"all", all.c_str(), "100003 100002 100001 100000 ", "100000 100001 100002 100003 "},
        {"object and its child", objectA.c_str(), "100003 100002 100001 ", "100001 100002 100003 "},
        {"break stops the iteration",
         "n = 0; with (1) { other.n += 1; break; } return n;", "1", "1"},
        {"continue goes on with the next",
         "n = 0; with (1) { if (id == 100002) continue; other.n += 1; } return n;", "2", "2"},
        {"nested over the same object", "global.n = 0; with (1) with (1) global.n += 1; return global.n;", "9", "9"},
        {"other is the self before the statement",
         "v = 7; with (1) { w = other.v; } return (100001).w + (100003).w;", "14", "14"},
        {"other in a nested body is the outer body's self",
         "with (100001) { with (100002) { u = other.id; } } return (100002).u;", "100001", "100001"},
        {"self and other are restored", "with (1) { with (all) { q = 1; } } return string(id) + string(other.id);",
         "100000100000", "100000100000"},
        // The tree rounds the target (ties to even); the bytecode takes its integer part.
        {"a fractional instance id", "(1).k = 0; with (100001.5) { k = 1; } return (100001).k + 10 * (100002).k;", "1", "10"},
    });
}

TEST_F(InterpretersWithTest, AnInstanceDestroyedByTheBodyIsStillVisitedOnlyByTheBytecode) {
    Add(100001, kObjectA, 1);
    CLiveInstance* second = Add(100002, kObjectA, 2);
    Add(100003, kObjectB, 3);
    // The first visit destroys 100002; the bytecode walks its snapshot, the
    // tree passes over what is no longer usable.
    const char* program =
        "s = \"\"; with (1) { other.s += string(id) + \" \"; if (other.s == string(id) + \" \") mark_destroyed(100002); } "
        "return s;";
    const struct {
        Interpreter interpreter;
        const char* output;
    } runs[] = {{Interpreter::kBytecode, "100003 100002 100001 \n"}, {Interpreter::kTree, "100001 100003 \n"}};
    for (const auto& r : runs) {
        const ScriptRun run = Run(r.interpreter, program);
        EXPECT_TRUE(run.ran) << InterpreterName(r.interpreter) << ": " << run.error;
        EXPECT_EQ(run.output, r.output) << InterpreterName(r.interpreter);
        second->marked = 0;
    }
}

// instance_create inside the body: the bytecode visits what it found when the
// statement began; the tree walks the list as it stands, so an instance created
// further on in the list is visited, and one linked in behind the next
// instance already taken, or after the last, is not.
TEST_F(InterpretersWithTest, InstancesCreatedByTheBodyAreVisitedOnlyByTheTree) {
    InitMotionFunctions();
    Object_FindByIndex(kObjectA)->depth = 10;  // a new A goes to the end of the chain
    Add(100001, kObjectA, 1);
    Add(100002, kObjectA, 2);
    Add(100003, kObjectB, 3);
    const WithCase cases[] = {
        {"object, created at the first visit",
         "s = \"\"; with (1) { other.s += string(id) + \" \"; if (other.s == string(id) + \" \") instance_create(0, 0, 1); } "
         "return s;",
         "100003 100002 100001 ", "100001 100002 100003 100010 "},
        {"all, created at the first visit",
         "s = \"\"; with (all) { other.s += string(id) + \" \"; if (other.s == string(id) + \" \") instance_create(0, 0, 1); } "
         "return s;",
         "100003 100002 100001 100000 ", "100000 100001 100002 100003 100010 "},
        {"object, created at the last visit",
         "s = \"\"; with (1) { other.s += string(id) + \" \"; if (id == 100003) instance_create(0, 0, 1); } return s;",
         "100003 100002 100001 ", "100001 100002 100003 "},
        {"all, created behind the next instance taken",
         "s = \"\"; with (all) { other.s += string(id) + \" \"; if (id == 100000) instance_create(0, 0, 3); } return s;",
         "100003 100002 100001 100000 ", "100000 100001 100002 100003 "},
        {"the body runs for each created instance too",
         "n = 0; with (1) { other.n += 1; if (other.n < 5) instance_create(0, 0, 1); } return n;", "3", "7"},
    };
    for (const WithCase& c : cases) {
        for (Interpreter interpreter : {Interpreter::kBytecode, Interpreter::kTree}) {
            g_LastInstanceId = 100009;
            const ScriptRun run = Run(interpreter, c.program);
            const std::string expected = interpreter == Interpreter::kBytecode ? c.bytecode : c.tree;
            EXPECT_TRUE(run.ran) << c.label << " (" << InterpreterName(interpreter) << "): " << run.error;
            EXPECT_EQ(run.output, expected + "\n") << c.label << " (" << InterpreterName(interpreter) << ")";
            // The created instances go again before the next run.
            for (int32_t id = 100010; id <= g_LastInstanceId; ++id) {
                CLiveInstance* created = Instance_FindById(id);
                ASSERT_NE(created, nullptr) << c.label << " " << id;
                Run_Room->DeleteInstance(created);
            }
        }
    }
}

TEST_F(InterpretersWithTest, ABreakInsideAWithOverOneInstanceLeavesTheLoopOnlyInTheTree) {
    RunBoth({
        {"repeat", "n = 0; repeat (3) { n += 1; with (self) break; } return n;", "3", "1"},
        {"continue in a single body", "n = 0; repeat (3) { with (self) continue; n += 1; } return n;", "3", "3"},
    });
}

TEST_F(InterpretersWithTest, AnInstanceWaitingForActivationIsTheObjectsInTheBytecode) {
    Add(100001, kObjectA, 1);
    // Deactivated before, activated again earlier in this stage: out of the
    // object's list until the pending lists are applied.
    CLiveInstance* waiting = Add(100004, kObjectA, 4);
    waiting->object->RemoveInstance(waiting);
    ActivationList.Add(waiting);
    const std::string objectA = Visits("1");
    RunBoth({
        {"object", objectA.c_str(), "100001 100004 ", "100001 "},
        {"read by object", "return (1).id;", "100001", "100001"},
    });
    ActivationList.Reset();
    waiting->object->AddInstance(waiting);
}

}  // namespace
