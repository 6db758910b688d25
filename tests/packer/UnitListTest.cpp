// The unit list: one unit per line in code-id order, and the unit table source
// generated from it.
#include "gtest/gtest.h"
#include "packer/UnitList.h"
#include "packer/UnitTableSource.h"

#include <string>

namespace {

using packer::UnitKind;
using packer::UnitList;

TEST(UnitList, CodeIdsCountOnlyUnitLinesInOrder) {
    UnitList units;
    std::string error;
    // Only unit names use up an id: the heading and the blank line don't. The object line has
    // leading spaces, a trailing space and a carriage return, which must be trimmed from its name,
    // and the last line has no newline. The ids are therefore 0 for the script, 1 for the object,
    // 2 for the room and 3 for the RoomCC unit.
    ASSERT_TRUE(units.Parse("# heading\nfwl_Script_Tween\n\n  fwl_Object_Control_Create_0 \r\n"
                            "fwl_Room_city_Create\nfwl_RoomCC_city_320_Create",
                            &error))
        << error;
    ASSERT_EQ(units.Count(), 4);
    EXPECT_EQ(units.NameAt(1), "fwl_Object_Control_Create_0");
    EXPECT_EQ(units.CodeIdOf("fwl_Script_Tween"), 0);
    EXPECT_EQ(units.CodeIdOf("fwl_RoomCC_city_320_Create"), 3);
    // Lookup is case-sensitive, and -1 means that the name isn't listed.
    EXPECT_EQ(units.CodeIdOf("fwl_Script_tween"), -1);
    // Takes the name without its fwl_Script_ prefix and finds scripts only: Control_Create_0 is
    // listed as an object's unit, so it gives -1.
    EXPECT_EQ(units.ScriptCodeId("Tween"), 0);
    EXPECT_EQ(units.ScriptCodeId("Control_Create_0"), -1);
}

TEST(UnitList, RefusesLinesThatAreNotUnitNames) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"fwl_Script_A\nfwl_Script_A\n", "line 2: fwl_Script_A is already listed as code id 0"},
        {"fwl_Script_A\n\nfwl_Thing_B\n", "line 3: \"fwl_Thing_B\" is not a unit name"},
        {"fwl_Script_\n", "line 1: \"fwl_Script_\" is not a unit name"},
        {"fwl_Object_A B\n", "\"fwl_Object_A B\" is not a unit name"},
        {"fwl_Object_A-B\n", "is not a unit name"},
        {"Tween\n", "is not a unit name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        UnitList units;
        std::string error;
        EXPECT_FALSE(units.Parse(c.text, &error));
        // Searched as a fragment, so a case may leave out the line number or the quoted name.
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

// The prefix decides, not the word Script anywhere in the name: fwl_Object_Script_Create_0 is an
// event.
TEST(UnitList, KindFollowsTheScriptPrefix) {
    EXPECT_EQ(packer::UnitKindOf("fwl_Script_Tween"), UnitKind::Script);
    EXPECT_EQ(packer::UnitKindOf("fwl_Object_Script_Create_0"), UnitKind::Event);
    EXPECT_EQ(packer::UnitKindOf("fwl_Room_city_Create"), UnitKind::Event);
    EXPECT_EQ(packer::UnitKindOf("fwl_RoomCC_city_320_Create"), UnitKind::Event);
}

TEST(UnitList, GeneratedSourceDeclaresEachUnitByItsKind) {
    UnitList units;
    std::string error;
    ASSERT_TRUE(units.Parse("fwl_Script_S\nfwl_Object_O_Step_2\n", &error));
    // The second argument names the table, and the count's name is made from it by adding Count.
    std::string source = packer::UnitTable_GenerateSource(units, "g_Table", "list.txt");
    EXPECT_NE(source.find("CTaggedValue* fwl_Script_S(CLiveInstance* self, CLiveInstance* other, CTaggedValue* "
                          "result, int argc, CTaggedValue** argv);"),
              std::string::npos);
    EXPECT_NE(source.find("void fwl_Object_O_Step_2(CLiveInstance* self, CLiveInstance* other);"), std::string::npos);
    // The initializer names the member for the unit's kind, so each function is stored under its
    // own signature. The trailing number is the code id.
    EXPECT_NE(source.find("{\"fwl_Script_S\", {.script = fwl_Script_S}},  // 0"), std::string::npos);
    EXPECT_NE(source.find("{\"fwl_Object_O_Step_2\", {.event = fwl_Object_O_Step_2}},  // 1"), std::string::npos);
    EXPECT_NE(source.find("const int32_t g_TableCount = 2;"), std::string::npos);
}

TEST(UnitList, AnEmptyListStillMakesAValidTableOfNoUnits) {
    UnitList units;
    std::string error;
    ASSERT_TRUE(units.Parse("# nothing yet\n", &error));
    std::string source = packer::UnitTable_GenerateSource(units, "g_Empty", "empty.list");
    // C++ has no arrays of length zero, so the table gets one null row while the count stays 0.
    // Code that walks the table must go by the count.
    EXPECT_NE(source.find("{nullptr, {nullptr}},"), std::string::npos);
    EXPECT_NE(source.find("const int32_t g_EmptyCount = 0;"), std::string::npos);
}

}  // namespace
