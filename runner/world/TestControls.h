// Controls for tests and benchmarks, read from environment variables (never
// from the command line, which game code can read):
//   TRV2_FRAME_LIMIT=n    the game ends after n frames, through the normal
//                         end-of-game path
//   TRV2_VIRTUAL_CLOCK=1  each frame's time advances by exactly one frame at
//                         the room speed, and frame waits return at once
//   TRV2_RANDOM_SEED=n    the random generator starts from seed n (0..4294967295)
//   TRV2_SLOW_FRAME=n     the n-th frame (from 1) is slow: its work and its
//                         presentation each take kSlowFrameStallMicroseconds more
// They are read once, the first time any of them is asked for.
#pragma once

#include <cstdint>

inline constexpr char kTestControlFrameLimit[] = "TRV2_FRAME_LIMIT";
inline constexpr char kTestControlVirtualClock[] = "TRV2_VIRTUAL_CLOCK";
inline constexpr char kTestControlRandomSeed[] = "TRV2_RANDOM_SEED";
inline constexpr char kTestControlSlowFrame[] = "TRV2_SLOW_FRAME";
inline constexpr int64_t kSlowFrameStallMicroseconds = 100000;

struct TestControls {
    int64_t frameLimit = 0;  // frames to run; 0: no limit
    bool virtualClock = false;
    bool fixedRandomSeed = false;
    uint32_t randomSeed = 0;
    int64_t slowFrame = 0;  // the frame made slow; 0: none
};

// The controls spelled by the three texts (null: the variable is not set). A
// value that is not a plain decimal number in range is ignored with a line on
// the error console naming the variable.
TestControls TestControls_Parse(const char* frameLimit, const char* virtualClock, const char* randomSeed);

// The slow frame spelled by `text` (null: not set, 0); an invalid text is
// ignored with a line on the error console.
int64_t TestControls_ParseSlowFrame(const char* text);

// The controls of this process, read from the environment on first use.
const TestControls& TestControls_Get();
// Replaces the controls (tests).
void TestControls_Set(const TestControls& controls);
// Reads the environment again at the next use (tests).
void TestControls_Forget();

// Seeds the random generator when a fixed seed is asked for. Start-up calls it
// before any game code runs.
void TestControls_ApplyRandomSeed();
