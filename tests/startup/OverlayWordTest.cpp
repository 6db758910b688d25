// The debug-overlay word after the command line: "-debug" gives the frame
// statistics, "-audiodebug" adds the audio voice view; the audio built-ins
// replace the whole word.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/internal/AudioDebug.h"
#include "core/DebugOverlayFlags.h"
#include "world/CommandLine.h"

namespace {

// Checks that parsing the command line overwrites the whole overlay word and that the audio debug
// calls do the same afterwards. The word is a process-wide global, so the fixture saves it before
// the test and puts it back after freeing the parsed command line.
class OverlayWordTest : public ::testing::Test {
protected:
    void SetUp() override { saved = g_DebugOverlayFlags; }
    void TearDown() override {
        CommandLine_Free();
        g_DebugOverlayFlags = saved;
    }
    uint32_t saved = 0;
};

TEST_F(OverlayWordTest, TheCommandLineSetsTheWordAndTheAudioBuiltinsReplaceIt) {
    struct Case {
        std::vector<std::string> tokens;
        uint32_t word;
    };
    const Case cases[] = {
        {{"trv2"}, 0},
        {{"trv2", "-debug"}, kOverlayFrameStats},
        {{"trv2", "-audiodebug"}, kOverlayAudioVoices},
        {{"trv2", "-debug", "-audiodebug"}, kOverlayFrameStats | kOverlayAudioVoices},
    };
    for (const Case& c : cases) {
        // Starting from 0xFF exposes a parser that only adds bits: with no switch given, the word
        // must still drop to 0.
        g_DebugOverlayFlags = 0xFF;
        ParseCommandLineTokens(c.tokens);
        EXPECT_EQ(g_DebugOverlayFlags, c.word) << c.tokens.size();
    }
    // The last case left both bits set, so equality with one bit proves replacement.
    Audio_SetDebug(true);
    EXPECT_EQ(g_DebugOverlayFlags, kOverlayAudioVoices) << "the frame statistics are hidden";
    Audio_SetSyncGroupDebug(3);
    EXPECT_EQ(g_DebugOverlayFlags, kOverlayAudioSync);
    Audio_SetSyncGroupDebug(-1);
    EXPECT_EQ(g_DebugOverlayFlags, 0u);
}

}  // namespace
