// The game variables that raise events: lives and health running out raise
// their event on every instance, once, when they cross to zero or below.
#include "LifecycleTestSupport.h"

#include "code/BuiltinVariableTable.h"
#include "code/VariableNames.h"
#include "core/ValueTestSupport.h"
#include "world/BuiltinVariables.h"
#include "world/GameGlobals.h"
#include "world/VariableAccess.h"

#include <utility>
#include <vector>

using namespace lifecycle;

namespace {

// One instance of an object with handlers for both events; each handler run
// is recorded as (type, sub).
class BuiltinVariableEventsTest : public LifecycleTest {
protected:
    void SetUp() override {
        LifecycleTest::SetUp();
        Code_Variable_ResetForTests();
        Variable_BuiltIn_RegisterAll();
        GameGlobals_SetDefaults();
        CObjectType* object = LoggingObject(0);
        Handle(object, ev_other, kOtherNoMoreLives);
        Handle(object, ev_other, kOtherNoMoreHealth);
        // Links and lists are made once both handlers are on the object and before the instance is
        // created.
        Object_LinkParents();
        ObjectLists_Build();
        instance = CreateInstance(0, 0, 0);
        ASSERT_NE(instance, nullptr);
        for (int32_t sub : {kOtherNoMoreLives, kOtherNoMoreHealth}) {
            React(ev_other, sub, [this](CLiveInstance*, CLiveInstance*) {
                // Reads the type and number from g_EventContext, not from the captured sub, so the
                // test sees what the runner announced to the handler.
                events.emplace_back(g_EventContext.type, g_EventContext.number);
            });
        }
    }

    void TearDown() override {
        GameGlobals_Free();
        Variable_Shutdown();
        LifecycleTest::TearDown();
    }

    // A failed read fails the test and names the variable.
    double Get(const char* name) {
        ScopedValue out;
        EXPECT_TRUE(Variable_GetOnInstance(instance, Variable_BuiltInFind(name), kNoIndex, out.get())) << name;
        return out->real;
    }

    // Goes through the same setter as game code, which is where the events are raised.
    bool Set(const char* name, double real) {
        ScopedValue value(real);
        return Variable_SetOnInstance(instance, Variable_BuiltInFind(name), kNoIndex, value.get());
    }

    CLiveInstance* instance = nullptr;
    std::vector<std::pair<int32_t, int32_t>> events;
};

// Lives go 3, 0, -1. The step from 3 to 0 crosses the limit and raises the event; the step to -1
// starts at 0 and raises nothing, though the value is stored.
TEST_F(BuiltinVariableEventsTest, LivesAndHealthRaiseTheirEventWhenTheyRunOut) {
    EXPECT_TRUE(Set("lives", 3));
    EXPECT_TRUE(Set("lives", 0));
    EXPECT_TRUE(Set("lives", -1));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(int32_t{ev_other}, 6));
    EXPECT_EQ(Get("lives"), -1.0);

    events.clear();
    // Raises nothing although 0.25 would round to 0: the value is compared unrounded. The event
    // comes with the next write, when health falls from 0.25 to 0.
    EXPECT_TRUE(Set("health", 0.25));
    EXPECT_EQ(Get("health"), 0.25);
    EXPECT_TRUE(Set("health", 0));
    EXPECT_TRUE(Set("health", -5));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], std::make_pair(int32_t{ev_other}, 9));
}

}  // namespace
