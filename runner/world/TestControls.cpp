/*
 * Turns environment variables into one set of controls and caches it for the process. The first
 * TestControls_Get parses the texts; TestControls_Set fills the cache directly, and
 * TestControls_Forget empties it so that the next call reads the environment again. A bad text
 * keeps its default and is reported on the error console.
 */
#include "world/TestControls.h"

#include "core/Console.h"
#include "core/Random.h"

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// Empty means not read yet, which differs from controls that were read and are all default.
std::optional<TestControls> g_Controls;

// Digits only (no sign, no spaces, no suffix), at most `maximum`.
std::optional<uint64_t> ParseDecimal(const char* text, uint64_t maximum) {
    if (text == nullptr || *text == '\0') return std::nullopt;
    uint64_t value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return std::nullopt;
        const uint64_t digit = static_cast<uint64_t>(*c - '0');
        // Tested before multiplying, so value cannot overflow. With maximum 4294967295 and value
        // 429496729, a digit 5 passes and a 6 is refused. The maximum must be at least 9, or the
        // subtraction could wrap.
        if (value > (maximum - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

void ReportIgnored(const char* name, const char* text) {
    g_ErrorConsole->Output("%s=\"%s\" is not a valid value and is ignored\n", name, text);
}

const char* EnvironmentValue(const char* name) { return std::getenv(name); }

}  // namespace

TestControls TestControls_Parse(const char* frameLimit, const char* virtualClock, const char* randomSeed) {
    TestControls controls;
    if (frameLimit != nullptr) {
        const std::optional<uint64_t> limit = ParseDecimal(frameLimit, INT64_MAX);
        if (limit) {
            controls.frameLimit = static_cast<int64_t>(*limit);
        } else {
            ReportIgnored(kTestControlFrameLimit, frameLimit);
        }
    }
    if (virtualClock != nullptr) {
        // Compared as text: "0" and an empty value quietly leave the clock off, while "01" is
        // reported.
        if (std::strcmp(virtualClock, "1") == 0) {
            controls.virtualClock = true;
        } else if (std::strcmp(virtualClock, "0") != 0 && *virtualClock != '\0') {
            ReportIgnored(kTestControlVirtualClock, virtualClock);
        }
    }
    if (randomSeed != nullptr) {
        const std::optional<uint64_t> seed = ParseDecimal(randomSeed, UINT32_MAX);
        if (seed) {
            // A separate flag, so that seed 0 can be asked for.
            controls.fixedRandomSeed = true;
            controls.randomSeed = static_cast<uint32_t>(*seed);
        } else {
            ReportIgnored(kTestControlRandomSeed, randomSeed);
        }
    }
    return controls;
}

int64_t TestControls_ParseSlowFrame(const char* text) {
    if (text == nullptr) return 0;
    const std::optional<uint64_t> frame = ParseDecimal(text, INT64_MAX);
    if (!frame) {
        ReportIgnored(kTestControlSlowFrame, text);
        return 0;
    }
    return static_cast<int64_t>(*frame);
}

const TestControls& TestControls_Get() {
    if (!g_Controls) {
        g_Controls = TestControls_Parse(EnvironmentValue(kTestControlFrameLimit),
                                        EnvironmentValue(kTestControlVirtualClock),
                                        EnvironmentValue(kTestControlRandomSeed));
        // TestControls_Parse does not cover the slow frame, so it is filled in afterwards.
        g_Controls->slowFrame = TestControls_ParseSlowFrame(EnvironmentValue(kTestControlSlowFrame));
    }
    // The reference points into the cache: TestControls_Set changes what it shows, and
    // TestControls_Forget ends its life.
    return *g_Controls;
}

void TestControls_Set(const TestControls& controls) { g_Controls = controls; }

void TestControls_Forget() { g_Controls.reset(); }

void TestControls_ApplyRandomSeed() {
    const TestControls& controls = TestControls_Get();
    if (controls.fixedRandomSeed) Random_SetSeed(controls.randomSeed);
}
