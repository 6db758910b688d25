// The CD commands: their texts, and what the cd_* operations send to a device
// standing in for the command interface.
#include "audio/CdAudio.h"
#include "audio/internal/MediaCommandDevice.h"
#include "core/Console.h"
#include "support/CapturingConsole.h"

#include "gtest/gtest.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

// Checks the CD command texts on their own, then runs the Cd_* operations against a recorded
// device. The fixture installs Answer as the sender, so each command an operation issues lands in
// sent and gets its reply from answers. Tests steer the disc by editing answers before a call and
// then look for the expected text in sent.
struct FakeDisc {
    std::vector<std::string> sent;
    std::map<std::string, std::string> answers;
};
// The sender is a plain function without a context argument, so it reaches the running test's disc
// through this pointer.
FakeDisc* g_Disc = nullptr;

// A command with no prepared answer still succeeds and leaves the reply as it was.
bool Answer(const std::string& command, std::string* reply) {
    g_Disc->sent.push_back(command);
    const auto found = g_Disc->answers.find(command);
    if (found != g_Disc->answers.end()) *reply = found->second;
    return true;
}

class CdCommands : public ::testing::Test {
protected:
    void SetUp() override {
        g_Disc = &disc;
        disc.answers = {{"status cdaudio media present", "true"},
                        {"status cdaudio number of tracks", "12"},
                        {"status cdaudio mode", "stopped"},
                        {"status cdaudio position", "04:01:30:00"}};
        Mci_SetSender(&Answer);
    }
    void TearDown() override {
        Mci_SetSender(&MediaDevice_Send);  // the wired device, as every program has it
        g_Disc = nullptr;
    }
    bool Sent(const std::string& command) const {
        return std::find(disc.sent.begin(), disc.sent.end(), command) != disc.sent.end();
    }
    FakeDisc disc;
};

TEST(CdCommandTexts, PlayRangesAndTrackPositions) {
    // The end is the start of the track after the last: 5 + 1 = 6.
    EXPECT_EQ(CdPlayCommand(3, 5, 12), "play cdaudio from 3 to 6");
    // Track 0 is raised to 1, and an end past the 12 tracks drops the "to" part.
    EXPECT_EQ(CdPlayCommand(0, 99, 12), "play cdaudio from 1");
    EXPECT_EQ(CdPlayCommand(5, 3, 12), "");
    EXPECT_EQ(CdTrackPositionText(4, 125000), "4:2:5");
}

TEST_F(CdCommands, QueriesReadTheAnswers) {
    EXPECT_TRUE(Cd_Present());
    EXPECT_EQ(Cd_Number(), 12);
    EXPECT_TRUE(Cd_Paused()) << "stopped counts as paused";
    EXPECT_FALSE(Cd_Playing());
    EXPECT_EQ(Cd_Track(), 4);
    // The position 04:01:30:00 is track 4 at 1 min 30 s, so 90 x 1000 ms.
    EXPECT_EQ(Cd_TrackPosition(), 90000);
    EXPECT_EQ(Cd_TrackLength(13), 0) << "outside the disc";
    EXPECT_EQ(Mci_Command("status cdaudio mode"), "stopped");
}

TEST_F(CdCommands, PlayAndSeekSendTheirTexts) {
    Cd_Play(3, 5);
    EXPECT_TRUE(Sent("play cdaudio from 3 to 6"));
    Cd_SetTrackPosition(125000);
    // Track 4 comes from the position answer; 125000 ms is 2 min 5 s.
    EXPECT_TRUE(Sent("seek cdaudio to 4:2:5"));
    disc.answers["status cdaudio mode"] = "playing";
    Cd_SetPosition(5000);
    EXPECT_TRUE(Sent("play cdaudio from 5000"));
    Cd_OpenDoor();
    EXPECT_TRUE(Sent("set cdaudio door open"));
}

TEST_F(CdCommands, WithoutADiscNothingPlays) {
    disc.answers.erase("status cdaudio media present");
    EXPECT_FALSE(Cd_Present());
    EXPECT_EQ(Cd_Number(), 0);
    Cd_Play(1, 2);
    EXPECT_FALSE(std::any_of(disc.sent.begin(), disc.sent.end(),
                             [](const std::string& c) { return c.rfind("play", 0) == 0; }));
}

TEST(CdWithoutDevice, AnswersNothingAndSaysSoOnce) {
    CapturingConsole normal{g_NormalConsole};
    Mci_SetSender(nullptr);
    EXPECT_FALSE(Mci_HasDevice());
    EXPECT_EQ(Mci_Command("open cdaudio"), "");
    EXPECT_NE(normal.text.find("MCI_command"), std::string::npos);
    EXPECT_EQ(Cd_Track(), 0);
    EXPECT_EQ(Cd_Length(), 0);
    // The sender outlives the test, so the wired device goes back in.
    Mci_SetSender(&MediaDevice_Send);
}

}  // namespace
