// Keys the game sends come back through the SDL pump as key messages.
#include "SdlTestSupport.h"

#include <string>
#include <vector>

#include "platform/KeyInjection.h"

namespace {

// Sends key presses and releases through the injection call and checks that a pump delivers them
// to the key bridges in order. The bridges append to this shared log, which SetUp empties.
std::vector<std::string> g_Keys;

class SdlKeyInjectionTest : public SdlWindowTest {
protected:
    void SetUp() override {
        SdlWindowTest::SetUp();
        g_Keys.clear();
        WindowOptions options;
        options.baseWidth = 160;
        options.baseHeight = 120;
        Window_SetOptions(options);
        ASSERT_TRUE(Window_Create(160, 120));
        // A pump that returns true may leave events queued, so this repeats until one returns
        // false.
        while (Window_PumpMessages()) {
        }
        // The base SetUp has already emptied the bridges, so this saves the empty set; the base
        // TearDown puts the wired ones back afterwards.
        m_saved = g_WindowBridges;
        g_WindowBridges.keyDown = [](int32_t key, bool) { g_Keys.push_back("down " + std::to_string(key)); };
        g_WindowBridges.keyUp = [](int32_t key) { g_Keys.push_back("up " + std::to_string(key)); };
    }
    void TearDown() override {
        g_WindowBridges = m_saved;
        SdlWindowTest::TearDown();
    }
    WindowBridges m_saved;
};

TEST_F(SdlKeyInjectionTest, APressAndAReleaseArriveAtTheNextPump) {
    KeyInjection_Send('Q', true);
    KeyInjection_Send(37, false);
    EXPECT_TRUE(g_Keys.empty()) << "nothing arrives before the pump";
    Window_PumpMessages();
    EXPECT_EQ(g_Keys, (std::vector<std::string>{"down 81", "up 37"}));
}

}  // namespace
