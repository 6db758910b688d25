// Resource names as a game sees them with the shipped runner's wiring: a name
// of every kind the runner keeps gives its index in script text compiled at run
// time and in asset_get_index, and its kind in asset_get_type; a name that is
// nothing gives -1 in both lookups.
#include "RunnerRunSupport.h"
#include "audio/LegacySounds.h"
#include "app/FrameLoop.h"
#include "code/Code.h"
#include "code/CodeRun.h"
#include "graphics/Shaders.h"
#include "resources/SpriteCreate.h"
#include "support/BuiltinCallByName.h"

#include <optional>

namespace {

struct NameCase {
    std::string name;
    double index = -1;
    double type = -1;
};

struct NameSeen {
    std::string name;
    double index = -1;       // expected
    double type = -1;        // expected
    double fromText = -100;  // the name written in compiled script text
    double fromIndex = -100;
    double fromType = -100;
};
std::optional<std::vector<NameSeen>> g_Seen;

double CallReal(const char* name, std::initializer_list<CallArg> arguments) {
    CTaggedValue result = TaggedValue_Real(-1000.0);
    CallBuiltinByName(name, arguments, result);
    const double value = result.Kind() == KIND_REAL ? result.real : -1000.0;
    TaggedValue_Release(&result);
    return value;
}

std::string CallText(const char* name, std::initializer_list<CallArg> arguments) {
    CTaggedValue result = TaggedValue_Undefined();
    CallBuiltinByName(name, arguments, result);
    std::string text = result.Kind() == KIND_STRING && result.str != nullptr ? result.str : "<no text>";
    TaggedValue_Release(&result);
    return text;
}

// The value of `name` written alone in script text compiled at run time.
double ValueInText(const std::string& name) {
    const std::string text = "return " + name + ";";
    CCode code(text.c_str(), 0);
    if (!code.Compile("name_probe")) return -200;
    CLiveInstance self(0.0f, 0.0f, 100000, -1, false);
    CTaggedValue result = TaggedValue_Undefined();
    const bool ran = Code_Run(&self, &self, &code, &result);
    const double value = ran && result.Kind() == KIND_REAL ? result.real : -300;
    TaggedValue_Release(&result);
    return value;
}

int32_t LookUpNamesOfEveryKind() {
    std::vector<NameCase> cases = {
        {"Probe", 0, 0},     // the game's object
        {"start", 0, 3},     // its room
        {"Greeting", 1, 6},  // its second script
    };
    const double background = CallReal("background_create_colour", {8, 8, 0x0000FF});
    cases.push_back({CallText("background_get_name", {background}), background, 4});
    const double path = CallReal("path_add", {});
    cases.push_back({CallText("path_get_name", {path}), path, 5});
    const double timeline = CallReal("timeline_add", {});
    cases.push_back({CallText("timeline_get_name", {timeline}), timeline, 8});
    const double object = CallReal("object_add", {});
    cases.push_back({CallText("object_get_name", {object}), object, 0});
    const double room = CallReal("room_add", {});
    cases.push_back({CallText("room_get_name", {room}), room, 3});
    const int32_t sprite = Sprite_CreateEmpty();
    cases.push_back({CallText("sprite_get_name", {sprite}), static_cast<double>(sprite), 1});
    const double font = CallReal("font_add_sprite", {sprite, 32, 0, 0});
    cases.push_back({CallText("font_get_name", {font}), font, 7});
    const double sound = LegacySound_Add("snd_bell", 0, false);  // the game runs the new audio engine: sound_add is off
    cases.push_back({"snd_bell", sound, 2});
    ShaderDefinition shader;
    shader.name = "shd_glow";
    Shader_Create(shader);
    cases.push_back({"shd_glow", static_cast<double>(Shader_Count() - 1), -1});  // shaders have no asset code
    cases.push_back({"no_such_resource", -1, -1});
    std::vector<NameSeen> seen;
    for (const NameCase& c : cases) {
        NameSeen row{c.name, c.index, c.type};
        // An unknown name in text is a variable never set: reading it is an error.
        row.fromText = c.index >= 0 ? ValueInText(c.name) : -1;
        row.fromIndex = CallReal("asset_get_index", {c.name.c_str()});
        row.fromType = CallReal("asset_get_type", {c.name.c_str()});
        seen.push_back(row);
    }
    g_Seen = std::move(seen);
    Run_SetRunning(false);
    return 60;
}

class ResourceNamesRunTest : public RunnerRunTest {
protected:
    void SetUp() override {
        RunnerRunTest::SetUp();
        g_Seen.reset();
    }
    void TearDown() override {
        Runner_SetFrameRoutine(nullptr);
        RunnerRunTest::TearDown();
    }
};

TEST_F(ResourceNamesRunTest, NamesOfEveryKindResolveInTextAndLookupsAndUnknownNamesGiveMinusOne) {
    const std::string game = games.Write("data.win", PackFixtureGame());
    games.Write("snd_bell", std::string("RIFF"));
    Runner_SetFrameRoutine(&LookUpNamesOfEveryKind);
    ASSERT_EQ(Run({"-game", game}, &FixtureGame_FillCompiledGameInfo), 0);
    ASSERT_TRUE(g_Seen.has_value());
    ASSERT_EQ(g_Seen->size(), 13u);
    for (const NameSeen& row : *g_Seen) {
        EXPECT_NE(row.name, "<no text>");
        EXPECT_EQ(row.fromIndex, row.index) << row.name << ": asset_get_index";
        EXPECT_EQ(row.fromType, row.type) << row.name << ": asset_get_type";
        EXPECT_EQ(row.fromText, row.index) << row.name << ": in script text";
    }
    // The run-time resources are later than the game's own: their indices say so.
    EXPECT_GE((*g_Seen)[6].index, 1) << "object_add after the game's object";
}

}  // namespace
