// The options chunk in both forms, the defaults, the command-line overrides and
// the "DEFAULT" section of options.ini.
#include "world/FormTestSupport.h"

#include "world/CommandLine.h"

#include <map>

namespace {

// Checks how game options get their values: from defaults, then the options chunk, then
// command-line switches, with separate tests for the display code tables and the ini reader. The
// loader tests put a fixture container in place, load it and read g_GameOptions along with the
// global error settings that the flags drive. Those settings are shared state, so the order of
// parsing, loading and freeing matters. The ini tests need no container and use a map in place of
// a file.
class GameOptions : public FormLoaderTest {};

TEST_F(GameOptions, DefaultsBeforeAnyChunk) {
    // All three globals start at the opposite of their default, so the checks at the end prove
    // that Options_SetDefaults writes them and doesn't merely find them right.
    Code_ShowErrorDialogs = false;
    Code_EveryErrorFatal = true;
    g_UnsetVariablesAreErrors = true;
    Options_SetDefaults();
    EXPECT_EQ(g_GameOptions.flags, kOptionDefaultFlags);
    EXPECT_TRUE(g_GameOptions.Has(kOptionShowCursor));
    EXPECT_TRUE(g_GameOptions.Has(kOptionAltEnterFullScreen));
    EXPECT_FALSE(g_GameOptions.Has(kOptionFullScreen));
    EXPECT_FALSE(g_GameOptions.Has(kOptionNewAudioEngine));
    EXPECT_FALSE(g_GameOptions.Has(kOptionFreezeWhenInactive));
    EXPECT_EQ(g_GameOptions.windowColour, 0xFFFFFFu);
    EXPECT_EQ(g_GameOptions.value4, 100u);
    EXPECT_EQ(g_GameOptions.constantCount, 0);
    EXPECT_TRUE(Code_ShowErrorDialogs);
    EXPECT_FALSE(Code_EveryErrorFatal);
    EXPECT_FALSE(g_UnsetVariablesAreErrors);
}

TEST_F(GameOptions, BothFormsGiveTheSameOptions) {
    // The cursor flag is left out on purpose: it is on by default, so its absence after the load
    // shows that the chunk's flags are not merged into the default ones.
    const uint32_t flags = kOptionFullScreen | kOptionNewAudioEngine | kOptionSetDisplayMode |
                           kOptionFreezeWhenInactive | kOptionEveryErrorFatal | kOptionUnsetVariablesAreErrors |
                           kOptionStored0x20000 | kOptionStored0x800000;
    for (packer::OptionsForm form : {packer::OptionsForm::New, packer::OptionsForm::Old}) {
        SCOPED_TRACE(form == packer::OptionsForm::New ? "new form" : "old form");
        // Static because the lambda below captures nothing and could not reach an ordinary local.
        // The initialiser runs once, hence the separate reset, without which the old form's pass
        // could succeed on the colour left by the new form's.
        static uint32_t colourSet = 0;
        colourSet = 0;
        g_FormLinks.setWindowColour = [](uint32_t colour) { colourSet = colour; };
        packer::FixtureGame game;
        packer::OptionsFields& options = game.Options();
        options.form = form;
        options.flags = flags;
        options.windowColour = 0x123456;
        options.colourDepth = 2;
        options.resolution = 4;
        options.frequency = 1;
        options.value4 = 55;
        // Read back as a truth value: 3 counts as true.
        options.value14 = 3;
        Use(game);
        ASSERT_TRUE(Load()) << errors.text;
        EXPECT_EQ(g_GameOptions.flags, flags);
        EXPECT_EQ(g_GameOptions.windowColour, 0x123456u);
        EXPECT_EQ(colourSet, 0x123456u) << "the window colour is set at once";
        EXPECT_EQ(g_GameOptions.colourDepthCode, 2);
        EXPECT_EQ(g_GameOptions.resolutionCode, 4);
        EXPECT_EQ(g_GameOptions.frequencyCode, 1);
        EXPECT_EQ(g_GameOptions.value4, 55u);
        EXPECT_TRUE(g_GameOptions.value14);
        EXPECT_TRUE(Code_EveryErrorFatal);
        EXPECT_TRUE(g_UnsetVariablesAreErrors);
        EXPECT_FALSE(g_GameOptions.Has(kOptionShowCursor)) << "the chunk's flags replace the defaults";
        // The second form must start from a newly loaded compiled game, not from the state the
        // first one left.
        Form_Free();
        ASSERT_TRUE(CompiledGame_Load(&LoaderTestGame::Fill));
    }
}

// A refused chunk is not a failed load: Load still answers true, the defaults stay in force, and
// neither the flags nor the constant written beside them get through.
TEST_F(GameOptions, ANewFormOfAnotherVersionIsRefusedAndChangesNothing) {
    packer::FixtureGame game;
    game.Options().formVersion = 3;
    game.Options().flags = kOptionFullScreen | kOptionEveryErrorFatal;
    game.AddConstant(std::string("A"), std::string("1"));
    Use(game);
    ASSERT_TRUE(Load()) << "the load result does not change";
    EXPECT_EQ(g_GameOptions.flags, kOptionDefaultFlags);
    EXPECT_EQ(g_GameOptions.constantCount, 0);
    EXPECT_FALSE(Code_EveryErrorFatal);
}

// With a version 4 header the bit is dropped although the chunk has it set, in either form, while
// the cursor bit from the same flags stays on.
TEST_F(GameOptions, HeadersBeforeVersion5DoNotReadBit0x800000) {
    for (packer::OptionsForm form : {packer::OptionsForm::New, packer::OptionsForm::Old}) {
        packer::FixtureGame game;
        game.Header().version = 4;
        game.Header().roomOrder = {};
        game.Options().form = form;
        game.Options().flags = kOptionStored0x800000 | kOptionShowCursor;
        Use(game);
        ASSERT_TRUE(Load()) << errors.text;
        EXPECT_FALSE(g_GameOptions.Has(kOptionStored0x800000));
        EXPECT_TRUE(g_GameOptions.Has(kOptionShowCursor));
        Form_Free();
        ASSERT_TRUE(CompiledGame_Load(&LoaderTestGame::Fill));
    }
}

TEST_F(GameOptions, CommandLineOverridesOutlastTheOptions) {
    packer::FixtureGame game;
    game.Options().flags = kOptionFullScreen | kOptionShowCursor;
    Use(game);
    // The switches are parsed before the load, which must apply them after the chunk's flags;
    // otherwise the chunk's full-screen bit would win.
    ParseCommandLine("trv2 -inawindow -noerrors");
    ASSERT_TRUE(Load());
    EXPECT_FALSE(g_GameOptions.Has(kOptionFullScreen)) << "-inawindow";
    EXPECT_TRUE(g_GameOptions.Has(kOptionShowCursor));
    EXPECT_FALSE(Code_ShowErrorDialogs) << "-noerrors sticks after the option defaults";

    // With the switches gone, the same data loaded again gives full screen and error dialogs back,
    // so an override lasts no longer than the parsed command line and is not written into the
    // data.
    CommandLine_Free();
    ASSERT_TRUE(LoadGameData());
    EXPECT_TRUE(g_GameOptions.Has(kOptionFullScreen));
    EXPECT_TRUE(Code_ShowErrorDialogs);
}

// Names and values are parallel arrays, and an entry lacking one half still takes its place: the
// four additions give a count of 4, with a null value at index 2 and a null name at index 3. Code
// that walks them must allow for null on either side. The version numbers come from the leading
// digits, so "7beta" gives 7.
TEST_F(GameOptions, ConstantsAreCopiedAndTheVersionIsTaken) {
    packer::FixtureGame game;
    game.AddConstant(std::string("VersionMajor"), std::string("12"))
        .AddConstant(std::string("VersionMinor"), std::string("7beta"))
        .AddConstant(std::string("NoValue"), std::nullopt)
        .AddConstant(std::nullopt, std::string("orphan"));
    Use(game);
    ASSERT_TRUE(Load()) << errors.text;
    ASSERT_EQ(g_GameOptions.constantCount, 4);
    EXPECT_EQ(g_GameOptions.versionMajor, 12);
    EXPECT_EQ(g_GameOptions.versionMinor, 7);
    EXPECT_STREQ(g_GameOptions.constantNames[2], "NoValue");
    EXPECT_EQ(g_GameOptions.constantValues[2], nullptr) << "a value reference of 0 leaves the entry empty";
    EXPECT_EQ(g_GameOptions.constantNames[3], nullptr);
    EXPECT_STREQ(g_GameOptions.constantValues[3], "orphan");
    const auto constants = Options_Constants();
    ASSERT_EQ(constants.size(), 4u);
    EXPECT_STREQ(constants[0].name, "VersionMajor");
    EXPECT_STREQ(constants[0].valueText, "12");
    // Compares addresses, not contents: a pointer between the container's first byte and its end
    // would mean the text was borrowed and would go with the container.
    const auto* name = reinterpret_cast<const uint8_t*>(constants[0].name);
    EXPECT_FALSE(name >= Bytes() && name < Bytes() + Size()) << "the texts are copies, not the container's";
}

// Codes count from 1, so the tables here are indexed by code - 1: resolution code 4 reads
// sizes[3], 1024 by 768. Colour depth and frequency answer 0 for a code past their last one, while
// the resolution answers false.
TEST(GameOptionsCodes, DisplayModeCodes) {
    EXPECT_EQ(Options_ColourDepthBits(1), 16);
    EXPECT_EQ(Options_ColourDepthBits(2), 32);
    EXPECT_EQ(Options_ColourDepthBits(3), 0);
    const int32_t sizes[][2] = {{320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
    for (int32_t code = 1; code <= 6; ++code) {
        int32_t width = 0, height = 0;
        ASSERT_TRUE(Options_Resolution(code, &width, &height));
        EXPECT_EQ(width, sizes[code - 1][0]);
        EXPECT_EQ(height, sizes[code - 1][1]);
    }
    // Values no resolution has, to show that a refused code leaves the caller's width as it was.
    int32_t width = -5, height = -5;
    EXPECT_FALSE(Options_Resolution(0, &width, &height));
    EXPECT_FALSE(Options_Resolution(7, &width, &height));
    EXPECT_EQ(width, -5);
    const int32_t rates[] = {60, 70, 85, 100, 120};
    for (int32_t code = 1; code <= 5; ++code) EXPECT_EQ(Options_FrequencyHz(code), rates[code - 1]);
    EXPECT_EQ(Options_FrequencyHz(6), 0);
}

// An ini source backed by a map. Section and key must both match, and a miss answers false without
// touching the output, which lets the reader tell an absent key from one set to 0.
class FakeIni : public IOptionsIniSource {
public:
    explicit FakeIni(std::map<std::string, int32_t> keys) : m_keys(std::move(keys)) {}
    bool FindInteger(const char* section, const char* key, int32_t* value) const override {
        if (std::string(section) != "DEFAULT") return false;
        const auto found = m_keys.find(key);
        if (found == m_keys.end()) return false;
        *value = found->second;
        return true;
    }

private:
    std::map<std::string, int32_t> m_keys;
};

// Each expected result starts as a default OptionsIniSettings and changes just the fields its keys
// should move, so keys that are left out are checked to keep their defaults too.
TEST(GameOptionsIni, TheDefaultSectionKeys) {
    struct Case {
        std::map<std::string, int32_t> keys;
        OptionsIniSettings expected;
    };
    OptionsIniSettings absent;
    OptionsIniSettings portraitOff;
    portraitOff.orientPortrait = false;
    portraitOff.orientPortraitFlipped = false;
    OptionsIniSettings debugAndTraceOff;
    // Despite the variable's name, this case expects debug on and trace off, matching the keys
    // Debug 1 and Trace 0.
    debugAndTraceOff.debug = true;
    debugAndTraceOff.trace = false;
    OptionsIniSettings traceOn;
    // Its key holds 5, so a nonzero number other than 1 must also read as true.
    traceOn.trace = true;
    OptionsIniSettings landscapeOff;
    landscapeOff.orientLandscape = false;
    landscapeOff.orientLandscapeFlipped = false;
    const Case cases[] = {
        {{}, absent},
        {{{"OrientPortrait", 0}, {"OrientPortraitFlipped", 0}, {"OrientLandscape", 1}}, portraitOff},
        {{{"Debug", 1}, {"Trace", 0}}, debugAndTraceOff},
        {{{"Debug", 0}, {"Trace", 5}}, traceOn},
        {{{"OrientLandscape", 0}, {"OrientLandscapeFlipped", 0}}, landscapeOff},
    };
    for (const Case& c : cases) {
        const OptionsIniSettings settings = Options_ReadIni(FakeIni(c.keys));
        // Compared field by field, so a failure names the setting that differs.
        EXPECT_EQ(settings.orientLandscape, c.expected.orientLandscape);
        EXPECT_EQ(settings.orientPortrait, c.expected.orientPortrait);
        EXPECT_EQ(settings.orientLandscapeFlipped, c.expected.orientLandscapeFlipped);
        EXPECT_EQ(settings.orientPortraitFlipped, c.expected.orientPortraitFlipped);
        EXPECT_EQ(settings.debug, c.expected.debug);
        EXPECT_EQ(settings.trace, c.expected.trace);
    }
}

}  // namespace
