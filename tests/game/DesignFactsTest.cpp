// The packed container, loaded by the runner's own loader, held against the
// design's fixed facts (content/design-facts.txt), which are written by hand
// apart from the content index: a resource at the wrong index, a wrong size,
// origin, frame count, mask, parent, sprite or depth, a room of the wrong size
// or with the wrong views, backgrounds or placed instances fails here.
#include "ShippedContainerTest.h"

#include "code/CompiledGameBinding.h"
#include "resources/Background.h"
#include "resources/Font.h"
#include "resources/Sprite.h"
#include "world/ObjectType.h"
#include "world/Room.h"
#include "world/RoomList.h"

#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>


namespace {


// One line of the table: a kind, an index and a name, then key=value fields and bare words in
// whatever order they come. The number columns stay as text, because their meaning depends on the
// kind: "ours" may stand in for an index, and a "placed" line has a room name there.
struct Fact {
    int line = 0;
    std::string kind, index, name;
    std::map<std::string, std::string> fields;
    std::vector<std::string> words;  // the words after the name (for "placed" lines)

    bool Has(const std::string& key) const { return fields.count(key) != 0; }
    // Throws std::out_of_range for a missing key, so the tests ask Has first for each optional
    // field.
    const std::string& At(const std::string& key) const { return fields.at(key); }
    std::pair<int, int> Pair(const std::string& key) const {
        const std::string& text = At(key);
        // Either separator splits the value, so "64x32" gives {64, 32} and "8,-4" gives {8, -4}.
        // With neither present, npos + 1 wraps to 0 and both halves read the whole text: "16"
        // gives {16, 16}.
        const size_t cut = text.find_first_of("x,");
        return {std::stoi(text.substr(0, cut)), std::stoi(text.substr(cut + 1))};
    }
};

std::vector<Fact> ReadFacts() {
    std::vector<Fact> facts;
    std::ifstream in(std::string(TRV2_CONTENT_DIR) + "/design-facts.txt");
    std::string text;
    for (int number = 1; std::getline(in, text); ++number) {
        // A # starts a comment anywhere on the line, so no value can hold one; a line without it
        // is kept whole, since find then returns npos.
        text = text.substr(0, text.find('#'));
        std::istringstream words(text);
        Fact fact;
        fact.line = number;
        // Blank lines, comment lines and lines of fewer than three words are skipped, yet the loop
        // header still counts them, so fact.line matches the line an editor shows.
        if (!(words >> fact.kind >> fact.index >> fact.name)) continue;
        for (std::string word; words >> word;) {
            const size_t eq = word.find('=');
            if (eq == std::string::npos) {
                fact.words.push_back(word);
            } else {
                // Only the first = splits the word, so a value may hold more of them; a key given
                // twice keeps its last value.
                fact.fields[word.substr(0, eq)] = word.substr(eq + 1);
            }
        }
        facts.push_back(fact);
    }
    return facts;
}

class DesignFacts : public ShippedContainerTest {
protected:
    void SetUp() override {
        ShippedContainerTest::SetUp();
        facts = ReadFacts();
        // A file that can't be opened reads as no facts at all, which would leave the loops in the
        // tests with nothing to check. A fatal failure in SetUp also keeps the test body from
        // running.
        ASSERT_GT(facts.size(), 100u) << "the fact table is read";
    }

    // The resource's index: the fixed one, checked against its name, or the
    // one its name has where the index is ours.
    int32_t IndexOf(const Fact& fact, int32_t (*byName)(const char*)) const {
        // On a mismatch the fixed index is returned, not the named one, so the caller goes on to
        // check whatever really stands at that place. The check is an EXPECT because gtest's fatal
        // ASSERT can't be used in a function that returns a value.
        const int32_t named = byName(fact.name.c_str());
        if (fact.index == "ours") return named;
        EXPECT_EQ(named, std::stoi(fact.index)) << fact.name << " stands at its fixed index";
        return std::stoi(fact.index);
    }

    // Picks the facts of one kind in table order. The pointers point into facts, so they hold only
    // while that vector is left unchanged after SetUp.
    std::vector<const Fact*> Of(const std::string& kind) const {
        std::vector<const Fact*> found;
        for (const Fact& fact : facts) {
            if (fact.kind == kind) found.push_back(&fact);
        }
        return found;
    }

    std::vector<Fact> facts;
};

int32_t ObjectByName(const char* name) { return Object_IndexOfName(name); }
// Walks the rooms in index order, so the first of two rooms with the same name wins; -1 means no
// room has it.
int32_t RoomByName(const char* name) {
    for (int32_t room = 0; room < Room_Count(); ++room) {
        if (std::string(Room_GetName(room)) == name) return room;
    }
    return -1;
}
// The table writes "none" for an object without a parent or sprite, which the object data holds as
// -1.
int32_t NamedOrNone(const std::string& name, int32_t (*byName)(const char*)) {
    return name == "none" ? -1 : byName(name.c_str());
}

TEST_F(DesignFacts, EverySpriteHasItsFixedPlaceSizeFramesOriginAndMask) {
    const auto sprites = Of("sprite");
    // The lower bound keeps the test from passing on a table that has lost its sprite lines; the
    // object, room and placed tests guard themselves the same way.
    ASSERT_GT(sprites.size(), 90u);
    for (const Fact* fact : sprites) {
        SCOPED_TRACE("design-facts.txt line " + std::to_string(fact->line) + ": " + fact->name);
        const int32_t index = IndexOf(*fact, &Sprite_IndexOfName);
        const CSprite* sprite = Sprite_Get(index);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->name, fact->name);
        if (fact->Has("size")) { EXPECT_EQ(std::make_pair(sprite->width, sprite->height), fact->Pair("size")); }
        if (fact->Has("frames")) { EXPECT_EQ(sprite->frameCount, std::stoi(fact->At("frames"))); }
        if (fact->Has("origin")) { EXPECT_EQ(std::make_pair(sprite->xorigin, sprite->yorigin), fact->Pair("origin")); }
        // The mask is the last check for a sprite, so a line without one is finished here.
        if (!fact->Has("mask")) continue;
        const std::string& mask = fact->At("mask");
        if (mask == "precise") {
            EXPECT_TRUE(sprite->precise);
            // A precise sprite carries one mask per frame: with 4 frames it must have 4 masks.
            EXPECT_EQ(sprite->MaskCount(), sprite->frameCount);
        } else if (mask == "pixel") {
            ASSERT_EQ(sprite->MaskCount(), 1);
            const std::vector<uint8_t>& bytes = sprite->Mask(0).bytes;
            // Exactly one byte of the mask may be 1, and it must be the first. Bytes 1,0,0,0 pass
            // both checks; 0,1,0,0 passes the count and fails the next line.
            EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 1), 1);
            EXPECT_EQ(bytes[0], 1);
        } else if (mask == "none") {
            EXPECT_EQ(sprite->MaskCount(), 0);
        } else if (mask == "shape") {
            EXPECT_EQ(sprite->MaskCount(), 1) << "one shape for every frame";
        } else {
            // A misspelt kind in the table fails here instead of leaving the sprite's mask
            // unchecked.
            ADD_FAILURE() << "unknown mask kind " << mask;
        }
    }
}

TEST_F(DesignFacts, FontsStandAtTheirFixedIndices) {
    const auto fonts = Of("font");
    ASSERT_EQ(fonts.size(), 3u) << "the three fonts the front end names";
    for (const Fact* fact : fonts) {
        SCOPED_TRACE("design-facts.txt line " + std::to_string(fact->line) + ": " + fact->name);
        // The bound matters for a font marked "ours", where IndexOf makes no check of its own.
        EXPECT_GE(IndexOf(*fact, &Font_IndexOfName), 0);
    }
}

TEST_F(DesignFacts, BackgroundsStandAtTheirFixedIndices) {
    for (const Fact* fact : Of("background")) {
        SCOPED_TRACE("design-facts.txt line " + std::to_string(fact->line) + ": " + fact->name);
        const int32_t index = IndexOf(*fact, &Background_IndexOfName);
        const CBackdrop* background = Background_Get(index);
        ASSERT_NE(background, nullptr);
        if (fact->Has("size")) { EXPECT_EQ(std::make_pair(background->width, background->height), fact->Pair("size")); }
    }
}

TEST_F(DesignFacts, ObjectsHaveTheirFixedParentsSpritesAndDepths) {
    const auto objects = Of("object");
    ASSERT_GT(objects.size(), 50u);
    for (const Fact* fact : objects) {
        SCOPED_TRACE("design-facts.txt line " + std::to_string(fact->line) + ": " + fact->name);
        const int32_t index = IndexOf(*fact, &ObjectByName);
        // Checked before the lookup by index, since an "ours" object that isn't found has no valid
        // index to look up.
        ASSERT_GE(index, 0) << "the object exists";
        const CObjectType* object = Object_FindByIndex(index);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(std::string(object->name), fact->name);
        if (fact->Has("parent")) { EXPECT_EQ(object->parent_index, NamedOrNone(fact->At("parent"), &ObjectByName)); }
        if (fact->Has("sprite")) {
            EXPECT_EQ(object->sprite_index, NamedOrNone(fact->At("sprite"), &Sprite_IndexOfName));
        }
        if (fact->Has("depth")) { EXPECT_EQ(object->depth, std::stoi(fact->At("depth"))); }
    }
}

TEST_F(DesignFacts, RoomsHaveTheirFixedSizesViewsBackgroundsAndInstances) {
    const auto rooms = Of("room");
    ASSERT_GE(rooms.size(), 14u);
    for (const Fact* fact : rooms) {
        SCOPED_TRACE("design-facts.txt line " + std::to_string(fact->line) + ": " + fact->name);
        const int32_t index = IndexOf(*fact, &RoomByName);
        const CRoomData* room = Room_Get(index);
        ASSERT_NE(room, nullptr);
        if (fact->Has("size")) { EXPECT_EQ(std::make_pair(room->width, room->height), fact->Pair("size")); }
        if (fact->Has("speed")) { EXPECT_EQ(room->speed, std::stoi(fact->At("speed"))); }
        if (fact->Has("instances")) {
            EXPECT_EQ(room->instanceDefinitions.Count(), std::stoi(fact->At("instances")));
        }
        // Only the word "on" means enabled; any other value expects the views to be off.
        if (fact->Has("views")) { EXPECT_EQ(room->viewsEnabled != 0, fact->At("views") == "on"); }
        if (fact->Has("view0")) {
            int x = 0, y = 0, w = 0, h = 0;
            // All four numbers must be read, or the zeros set above would be compared as if the
            // table had given them.
            ASSERT_EQ(std::sscanf(fact->At("view0").c_str(), "%d,%d,%d,%d", &x, &y, &w, &h), 4);
            const CRoomView& view = room->views[0];
            EXPECT_EQ(view.xview, x);
            EXPECT_EQ(view.yview, y);
            EXPECT_EQ(view.wview, w);
            EXPECT_EQ(view.hview, h);
            // View 0 must agree with the room's own switch: views=on needs it visible, any other
            // value needs it hidden.
            if (fact->Has("views")) { EXPECT_EQ(view.visible != 0, fact->At("views") == "on"); }
        }
        if (fact->Has("colour")) {
            // The table gives the colour in hex, and only the low 24 bits are compared, so a
            // stored 0xFF102030 matches 102030.
            EXPECT_EQ(room->colour & 0xFFFFFFu, std::stoul(fact->At("colour"), nullptr, 16));
            EXPECT_NE(room->showColour, 0);
        }
        if (fact->Has("layers")) {
            // Sets compare which depths occur, not how many tiles use them or in what order: tiles
            // at 10, 10 and 20 match layers=20,10. An extra depth in the room fails as surely as a
            // missing one.
            std::set<int> expected, found;
            std::istringstream depths(fact->At("layers"));
            for (std::string depth; std::getline(depths, depth, ',');) expected.insert(std::stoi(depth));
            for (int32_t i = 0; i < room->tileDefinitions.Count(); ++i) found.insert(room->tileDefinitions.At(i)->depth);
            EXPECT_EQ(found, expected) << "the tile layers by depth";
        }
        if (fact->Has("backgrounds")) {
            std::map<int, std::string> expected;
            const std::string& list = fact->At("backgrounds");
            // "none" leaves the map empty, so the loop below then demands that no slot shows an
            // image.
            if (list != "none") {
                std::istringstream entries(list);
                for (std::string entry; std::getline(entries, entry, ',');) {
                    // Each entry is slot:name, so "0:a,2:b" expects a in slot 0 and b in slot 2,
                    // and slot 1 must show nothing.
                    expected[std::stoi(entry.substr(0, entry.find(':')))] = entry.substr(entry.find(':') + 1);
                }
            }
            for (size_t slot = 0; slot < room->backgrounds.size(); ++slot) {
                const CRoomBackdrop& backdrop = room->backgrounds[slot];
                const auto wanted = expected.find(static_cast<int>(slot));
                if (wanted == expected.end()) {
                    // An unlisted slot may be visible without an image, or hold an image while
                    // hidden; only both together fail.
                    EXPECT_FALSE(backdrop.visible && backdrop.index >= 0) << "slot " << slot << " shows no image";
                } else {
                    EXPECT_TRUE(backdrop.visible) << "slot " << slot;
                    EXPECT_EQ(backdrop.index, Background_IndexOfName(wanted->second.c_str())) << "slot " << slot;
                }
            }
        }
    }
}

// On these lines the index column holds the room's name and the name column the object's, so
// neither goes through IndexOf. The single bare word is the expected count, and 0 states that the
// room has none.
TEST_F(DesignFacts, RoomsPlaceTheFixedNumbersOfEachObject) {
    const auto placed = Of("placed");
    ASSERT_GT(placed.size(), 20u);
    for (const Fact* fact : placed) {
        SCOPED_TRACE("design-facts.txt line " + std::to_string(fact->line));
        ASSERT_EQ(fact->words.size(), 1u);
        const CRoomData* room = Room_Get(RoomByName(fact->index.c_str()));
        ASSERT_NE(room, nullptr) << fact->index;
        const int32_t object = Object_IndexOfName(fact->name.c_str());
        ASSERT_GE(object, 0) << fact->name;
        int count = 0;
        for (int32_t i = 0; i < room->instanceDefinitions.Count(); ++i) {
            const RoomInstanceDef* instance = room->instanceDefinitions.At(i);
            // Matches the exact object index, so instances of a child object don't count towards
            // its parent.
            if (instance->objectIndex != object) continue;
            ++count;
            // The position applies to every match: with a count of 2, both instances must stand at
            // that same point.
            if (fact->Has("at")) {
                EXPECT_EQ(std::make_pair(instance->x, instance->y), fact->Pair("at")) << fact->name;
            }
        }
        EXPECT_EQ(count, std::stoi(fact->words[0])) << fact->name << " in " << fact->index;
    }
}

}  // namespace
