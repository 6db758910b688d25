// Network events reach game code as Other 68 at once, with the network's one
// map in async_load for the length of the event.
#include "StepTestSupport.h"

#include "ds/DsResultMaps.h"
#include "net/NetworkSlots.h"
#include "world/AsyncDelivery.h"

#include <vector>

using namespace steptest;

namespace {

constexpr int32_t kListener = 0;

class NetworkEventDeliveryTest : public StepWorldTest {
protected:
    void TearDown() override {
        Network_Shutdown();
        StepWorldTest::TearDown();
    }
};

TEST_F(NetworkEventDeliveryTest, TheWorldPerformsOther68WithTheMapInAsyncLoad) {
    CObjectType* listener = AddObject(kListener);
    Handle(listener, ev_other, kAsyncNetworking, kUnitLogAndAct);
    Handle(listener, ev_other, kAsyncHttp, kUnitLogAndAct);
    BuildLists();
    Place(1, kListener);
    Place(2, kListener);
    std::vector<int32_t> seen;
    Action() = [&](CLiveInstance*, CLiveInstance*) { seen.push_back(g_AsyncLoad); };

    // The performer the world installed is in place.
    const NetworkEventPerformer installed = Network_SetEventPerformer(nullptr);
    EXPECT_EQ(installed, &AsyncEvent_PerformNetwork);
    Network_SetEventPerformer(installed);

    Network_PostConnectResultEvent(3, true);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"1 Other68", "2 Other68"}));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_GE(seen[0], 0);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], Network_EventMap());
    EXPECT_EQ(g_AsyncLoad, -1);
    EXPECT_TRUE(DsMap_Exists(Network_EventMap()));

    // Networking is never a queued asynchronous event.
    EXPECT_FALSE(AsyncEvent_IsDelivered(kAsyncNetworking));
}

}  // namespace
