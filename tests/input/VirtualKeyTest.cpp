// On-screen virtual keys: options-file names, hits and edges, the built-ins,
// and their block of a saved game.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <map>
#include <string>

#include "InputTestSupport.h"
#include "code/Constants.h"
#include "ds/Buffer.h"
#include "input/VirtualKeyTable.h"
#include "support/CapturingConsole.h"
#include "world/SavedGame.h"

namespace {

// Exercises the table of on-screen keys from every side that fills or reads it: an options file,
// the script built-ins, touches, and saved data. The two config classes stand in for the options
// file, one with chosen values and one that watches how far the reader goes. Touches enter as a
// pending mouse position plus a button message, and Input_Update turns a hit into the key's
// pressed, held and released states. The table is global, so the fixture frees it before and after
// each test. Built-ins take and return handles that are one more than the record index.
class ScriptedIni final : public IVirtualKeyConfig {
public:
    // The pointer refers to text inside the map, so it lasts only while that entry is unchanged. A
    // missing entry gives null, which Int turns into the fallback.
    const char* String(const char* section, const char* key) const override {
        auto it = values.find(std::string(section) + "/" + key);
        return it != values.end() ? it->second.c_str() : nullptr;
    }
    int32_t Int(const char* section, const char* key, int32_t fallback) const override {
        const char* text = String(section, key);
        return text != nullptr ? std::atoi(text) : fallback;
    }
    std::map<std::string, std::string> values;
};

class VirtualKeyTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        // Freeing first means that constants left by an earlier test are not registered a second
        // time.
        Code_Constant_FreeAll();
        Code_Constant_RegisterAll();
        VirtualKey_Free();
    }
    void TearDown() override {
        VirtualKey_Free();
        Code_Constant_FreeAll();
        InputTest::TearDown();
    }
    // A frame after the left button went down at (x, y) or up.
    static void Frame(bool touching, int32_t x = 0, int32_t y = 0) {
        // The position is set before the message and the update, so the hit test of this frame
        // uses the new point.
        Window_SetPendingMouse(x, y);
        if (touching) Window_Proc(WindowMessage{WindowMessageKind::ButtonDown, 1, 0});
        else Window_Proc(WindowMessage{WindowMessageKind::ButtonUp, 1, 0});
        Input_Update();
    }
    // A frame with no message: the button stays as it was.
    static void Held() { Input_Update(); }
    RegisteredFamilies families{&RegisterVirtualKeyFunctions};
};

TEST_F(VirtualKeyTest, IniKeyAndButtonNames) {
    // A plain value counts by its first character, which is why the lower-case vk_space gives 'v'.
    // After a capital VK_ prefix the case of the name does not matter. A leading space, an unknown
    // name, an empty value or a mouse button name gives 0.
    struct Case {
        const char* value;
        int32_t key;
    } cases[] = {{"A", 65}, {"VK_SPACE", 32}, {"VK_Space", 32}, {"vk_space", 'v'}, {"MB_LEFT", 0},
                 {" A", 0},  {"VK_NOSUCH", 0}, {"", 0}};
    for (const Case& c : cases) EXPECT_EQ(VirtualKey_KeyCode(c.value), c.key) << c.value;
    EXPECT_EQ(VirtualKey_ButtonCode("MB_RIGHT"), 2);
    EXPECT_EQ(VirtualKey_ButtonCode("mb_right"), 0) << "the prefix is written in capitals";
    EXPECT_EQ(VirtualKey_KeyCode(nullptr), 0);

    ScriptedIni ini;
    // The file gives position and size, and the reader derives the far edges: 10 + 30 = 40 and 20
    // + 40 = 60.
    ini.values = {{"IO_VIRTUAL_BUTTONS/NUM_BUTTONS", "2"}, {"IO_VIRTUAL_BUTTONS/TEXTURE", "pad.png"},
                  {"IO_BUTTON_0/X", "10"}, {"IO_BUTTON_0/Y", "20"}, {"IO_BUTTON_0/W", "30"},
                  {"IO_BUTTON_0/H", "40"}, {"IO_BUTTON_0/KEY", "VK_SPACE"}, {"IO_BUTTON_1/BUTTON", "MB_LEFT"}};
    VirtualKey_ReadConfig(ini);
    EXPECT_STREQ(VirtualKey_Texture(), "pad.png");
    const VirtualKeyRecord* first = VirtualKey_Get(0);
    EXPECT_EQ(first->right, 40);
    EXPECT_EQ(first->bottom, 60);
    EXPECT_EQ(first->key, 32);
    EXPECT_EQ(first->flagsAndIndex, 1u) << "in use, not visible, index 0";
    EXPECT_EQ(VirtualKey_Get(1)->button, 1);
    // The index sits in the upper 16 bits and the in-use flag in bit 0.
    EXPECT_EQ(VirtualKey_Get(1)->flagsAndIndex, (1u << 16) | 1u);
}

// An options file asking for more buttons than the table holds: the reader
// stops at the table's 128 records, never asks for a 129th section, and says
// that the count was cut.
class CountingIni final : public IVirtualKeyConfig {
public:
    // Thrown to leave the reader's loop at once, since a reader that trusted the count would run
    // two billion times.
    struct TooFar {};
    const char* String(const char* section, const char* key) const override {
        Note(section);
        // A key for every section lets the test check that the last record, 127, was really
        // filled.
        return std::string(key) == "KEY" ? "A" : nullptr;
    }
    int32_t Int(const char* section, const char* key, int32_t fallback) const override {
        if (std::string(section) == "IO_VIRTUAL_BUTTONS") return std::string(key) == "NUM_BUTTONS" ? 2000000000 : fallback;
        Note(section);
        return 1;
    }
    // Mutable because the interface's methods are const but must still record the section numbers.
    mutable int32_t highest = -1;

private:
    void Note(const char* section) const {
        int32_t number = -1;
        // The general section has no button number, so it does not match and is not counted.
        if (std::sscanf(section, "IO_BUTTON_%d", &number) != 1) return;
        highest = std::max(highest, number);
        if (number >= kVirtualKeyRecords) throw TooFar{};  // the reader would go on to the count
    }
};

TEST_F(VirtualKeyTest, AButtonCountAboveTheTableReadsOnly128Sections) {
    CountingIni ini;
    // The console must be replaced before the read, because the message is written during it.
    CapturingConsole console(g_NormalConsole);
    bool wentOn = false;
    try {
        VirtualKey_ReadConfig(ini);
    } catch (const CountingIni::TooFar&) {
        wentOn = true;
    }
    EXPECT_FALSE(wentOn) << "section IO_BUTTON_" << ini.highest << " was read";
    EXPECT_EQ(ini.highest, kVirtualKeyRecords - 1);
    EXPECT_EQ(VirtualKey_FindFree(), -1) << "every record is taken";
    EXPECT_EQ(VirtualKey_Get(127)->key, 'A');
    EXPECT_EQ(console.text,
              "options.ini: NUM_BUTTONS 2000000000 is more than the 128 virtual keys the table holds; the first 128 "
              "are read\n")
        << "the count is not taken in silence";
}

// Rectangles reaching past the 32-bit range end at its end: no wrap round to a
// negative edge (and no signed overflow on the way).
TEST_F(VirtualKeyTest, AKeyReachingPastTheIntegerRangeEndsAtItsEnd) {
    ScriptedIni ini;
    ini.values = {{"IO_VIRTUAL_BUTTONS/NUM_BUTTONS", "2"},  {"IO_BUTTON_0/X", "2147483647"},
                  {"IO_BUTTON_0/Y", "5"},                   {"IO_BUTTON_0/W", "10"},
                  {"IO_BUTTON_0/H", "2147483647"},          {"IO_BUTTON_1/X", "-2147483647"},
                  {"IO_BUTTON_1/W", "-10"},                 {"IO_BUTTON_1/Y", "-2147483647"},
                  {"IO_BUTTON_1/H", "-10"}};
    VirtualKey_ReadConfig(ini);
    // The sum 2147483647 + 10 does not fit in 32 bits, so the edge stays at the maximum; record 1
    // does the same at the minimum.
    EXPECT_EQ(VirtualKey_Get(0)->right, INT32_MAX);
    EXPECT_EQ(VirtualKey_Get(0)->bottom, INT32_MAX);
    EXPECT_EQ(VirtualKey_Get(1)->right, INT32_MIN);
    EXPECT_EQ(VirtualKey_Get(1)->bottom, INT32_MIN);
    // The built-in clamps as well: 2147483000 + 5000 is past the maximum. Only the edge is cut,
    // and the stored width remains 5000. The handle is 3 because the file filled two records.
    EXPECT_EQ(Call("virtual_key_add", {2147483000.0, 2147483000.0, 5000, 5000, 'K'}), 3);
    EXPECT_EQ(VirtualKey_Get(2)->right, INT32_MAX);
    EXPECT_EQ(VirtualKey_Get(2)->bottom, INT32_MAX);
    EXPECT_EQ(VirtualKey_Get(2)->w, 5000);
    Frame(true, 100, 100);
    EXPECT_FALSE(Input_KeyPressed('K'));
}

TEST_F(VirtualKeyTest, ATouchPressesHoldsAndReleasesTheKey) {
    // K covers 10 to 29 and L covers 15 to 34 on both axes, so (16, 16) hits both and (30, 30)
    // only L.
    EXPECT_EQ(Call("virtual_key_add", {10, 10, 20, 20, 'K'}), 1);
    EXPECT_EQ(Call("virtual_key_add", {15, 15, 20, 20, 'L'}), 2);
    Frame(true, 16, 16);
    EXPECT_TRUE(Input_KeyPressed('K'));
    EXPECT_TRUE(Input_KeyPressed('L')) << "overlapping keys are both hit";
    // Pressed lasts one frame; with no new message the key is down but no longer pressed.
    Held();
    EXPECT_TRUE(Input_KeyDown('K'));
    EXPECT_FALSE(Input_KeyPressed('K'));
    Held();
    EXPECT_TRUE(Input_KeyDown('K')) << "while the touch lasts";
    EXPECT_FALSE(Input_KeyReleased('K'));
    Frame(false, 16, 16);
    EXPECT_TRUE(Input_KeyReleased('K'));
    Frame(true, 30, 30);
    EXPECT_FALSE(Input_KeyPressed('K')) << "the right and bottom edges are outside";
    EXPECT_TRUE(Input_KeyPressed('L'));
}

TEST_F(VirtualKeyTest, OnlyTheFirst32RecordsAreHitAndAFullTableGivesZero) {
    // These keys lie away from the touch at (5, 5) and only use up the first 32 records, so Z
    // lands at index 32, the first one not hit-tested.
    for (int32_t i = 0; i < 32; ++i) Call("virtual_key_add", {500, 500, 1, 1, 'A'});
    EXPECT_EQ(Call("virtual_key_add", {0, 0, 50, 50, 'Z'}), 33);
    Frame(true, 5, 5);
    EXPECT_FALSE(Input_KeyPressed('Z'));
    // Indices 33 to 127 fill the table, so the next add finds no free record and returns 0, which
    // is no valid handle.
    for (int32_t i = 33; i < 128; ++i) Call("virtual_key_add", {500, 500, 1, 1, 'A'});
    EXPECT_EQ(Call("virtual_key_add", {0, 0, 1, 1, 'A'}), 0);
}

TEST_F(VirtualKeyTest, HandlesAreCheckedAndHidingKeepsTheKeyActive) {
    Call("virtual_key_add", {0, 0, 10, 10, 'H'});
    Call("virtual_key_show", {1});
    EXPECT_EQ(VirtualKey_Get(0)->flagsAndIndex & kVirtualKeyVisible, kVirtualKeyVisible);
    // Hiding clears the visible flag alone, and the hit test does not look at that flag.
    Call("virtual_key_hide", {1});
    EXPECT_EQ(VirtualKey_Get(0)->flagsAndIndex & kVirtualKeyVisible, 0u);
    Frame(true, 1, 1);
    EXPECT_TRUE(Input_KeyPressed('H'));
    Call("virtual_key_delete", {129});
    Call("virtual_key_delete", {"one"});
    Call("virtual_key_add", {0, 0, 10, "ten", 'H'});
    // Call presets the result to -1, so this 0 was written by the failed add.
    EXPECT_EQ(result.real, 0.0);
    // Record 0 still being taken shows that the bad deletes freed nothing, and record 1 being free
    // shows that the bad add took nothing.
    EXPECT_EQ(VirtualKey_FindFree(), 1) << "errors change nothing";
    Call("virtual_key_delete", {1});
    EXPECT_EQ(VirtualKey_FindFree(), 0);
}

TEST_F(VirtualKeyTest, SaveAndLoadKeepTheTable) {
    Call("virtual_key_add", {1, 2, 3, 4, 'S'});
    Call("virtual_key_show", {1});
    IBuffer buffer;
    ASSERT_TRUE(VirtualKey_WriteBlock(&buffer));
    // The table is emptied so that the values checked below can come only from the buffer, which
    // must be rewound before reading.
    VirtualKey_Free();
    buffer.Seek(0, 0);
    ASSERT_TRUE(VirtualKey_ReadBlock(&buffer));
    // The count is the size of the whole table, not the number of keys in use.
    EXPECT_EQ(VirtualKey_Count(), 128);
    const VirtualKeyRecord* r = VirtualKey_Get(0);
    EXPECT_EQ(r->flagsAndIndex, kVirtualKeyInUse | kVirtualKeyVisible);
    EXPECT_EQ(r->right, 4);
    EXPECT_EQ(r->key, 'S');
}

TEST_F(VirtualKeyTest, SavedGamesCarryTheTable) {
    Call("virtual_key_add", {5, 6, 7, 8, 'W'});
    const std::vector<SavedVirtualKey> keys = SavedGame_CollectVirtualKeys();
    ASSERT_EQ(keys.size(), 128u);
    EXPECT_EQ(keys[1].index, 1);
    VirtualKey_Free();
    SavedGame_RestoreVirtualKeys(keys);
    EXPECT_EQ(VirtualKey_Get(0)->key, 'W');
    EXPECT_EQ(VirtualKey_Get(0)->bottom, 14);
    // An unused record keeps its index in the upper half while its in-use bit is clear.
    EXPECT_EQ(VirtualKey_Get(5)->flagsAndIndex, 5u << 16);
    SavedGame_RestoreVirtualKeys(std::vector<SavedVirtualKey>(129));
    EXPECT_EQ(VirtualKey_Get(0)->key, 'W') << "more records than the table holds: refused";
}

TEST_F(VirtualKeyTest, ALoadWithAWrongTagOrCountChangesNothing) {
    Call("virtual_key_add", {1, 2, 3, 4, 'S'});
    // Each pair is a tag and a count. The first has a wrong tag with a count that would fit; the
    // others have counts just outside the table, above and below.
    const double words[][2] = {{850, 1}, {851, 129}, {851, -1}};
    for (const auto& pair : words) {
        IBuffer buffer;
        buffer.Write(eType_S32, &pair[0]);
        buffer.Write(eType_S32, &pair[1]);
        buffer.Seek(0, 0);
        EXPECT_FALSE(VirtualKey_ReadBlock(&buffer)) << pair[0] << " " << pair[1];
        EXPECT_EQ(VirtualKey_Count(), 128);
        EXPECT_EQ(VirtualKey_Get(0)->key, 'S');
    }
}

}  // namespace
