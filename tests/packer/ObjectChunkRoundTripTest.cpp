// The OBJT writer: its bytes against the container's word table, its objects
// read back by the runner's loader at every format version, the manifest's
// "objects" with code ids from the unit list, and the event names of units.
#include "LoadedContainer.h"
#include "ManifestTestSupport.h"

#include "code/Code.h"
#include "packer/ContainerBytes.h"
#include "packer/ContainerPacker.h"
#include "packer/FixtureGame.h"
#include "packer/Manifest.h"
#include "packer/ObjectChunk.h"
#include "support/ObjectEventRecords.h"
#include "world/EventCode.h"

#include <bit>
#include <string>
#include <vector>

namespace {

using packer::ObjectRecord;
using packer::ReadWord;

// An object with every field away from its default.
ObjectRecord FullObject(const char* name, int32_t parent) {
    ObjectRecord object;
    object.name = std::string(name);
    object.sprite = 12;
    object.visible = false;
    object.solid = true;
    object.depth = -300;
    object.persistent = true;
    object.parent = parent;
    object.mask = 4;
    object.usesPhysics = true;
    object.sensor = true;
    object.shapeKind = 1;
    // The fractions here, such as 0.375 and 0.875, are exact in binary, so the tests can compare
    // the loaded floats with plain equality.
    object.density = 2.5f;
    object.restitution = 0.75f;
    object.collisionGroup = -2;
    object.linearDamping = 0.25f;
    object.angularDamping = 0.375f;
    object.friction = 0.875f;
    object.awake = false;
    object.kinematic = true;
    // Three points make six words in the entry, the 3 * 2 that the word offsets below count on.
    object.points = {{-1.0f, 2.0f}, {8.5f, 0.0f}, {3.0f, -7.25f}};
    // The six events lie in six different types, with sub-events from 0 to 255 and code ids 4 to
    // 9. Distinct ids make a mixed-up event visible.
    object.events = {EventRecord(ev_create, 0, 4), EventRecord(ev_alarm, 11, 5), EventRecord(ev_collision, 1, 6),
                     EventRecord(ev_other, 72, 7), EventRecord(ev_draw, 64, 8), EventRecord(ev_keyrelease, 255, 9)};
    return object;
}

// The float's bit pattern as a word, so that stored floats can be compared as raw container words
// without rounding or conversion.
uint32_t F32Bits(float value) { return std::bit_cast<uint32_t>(value); }

// This test reads the packed bytes directly and does not involve the loader, so a mistake shared
// by writer and reader cannot cancel out.
TEST(ObjectChunkWriter, AnEntryHasTheWordsOfTheContainersTable) {
    packer::FixtureGame game;
    ObjectRecord object = FullObject("Walker", 3);
    // A single event with an unusual code id replaces the six, which leaves the other type lists
    // empty and makes 77 easy to tell from neighbouring words.
    object.events = {EventRecord(ev_step, 2, 77)};
    // The empty slot comes first, so the object is at index 1 and its reference is the third word
    // of the chunk body.
    game.game.objects = {std::nullopt, object};
    const std::vector<uint8_t> bytes = game.Build();
    ASSERT_FALSE(bytes.empty());
    const auto chunk = packer::FindChunk(bytes, kTagOBJT);
    ASSERT_TRUE(chunk);

    // The body starts with the object count, followed by one reference for each slot: 0 for the
    // empty one at +4, and the object's entry at +8.
    EXPECT_EQ(ReadWord(bytes, chunk->bodyOffset), 2u);
    EXPECT_EQ(ReadWord(bytes, chunk->bodyOffset + 4), 0u) << "an empty slot is reference 0";
    const uint32_t entry = ReadWord(bytes, chunk->bodyOffset + 8);
    // References are offsets into the whole container, so the entry is used as it is and not added
    // to the chunk's start.
    auto word = [&](uint32_t index) { return ReadWord(bytes, entry + 4 * index); };
    EXPECT_EQ(packer::ReadText(bytes, word(0)), "Walker");
    // These are words 1 to 19, since word 0 is the name. The point count of 3 is at word 16, ahead
    // of friction, awake and kinematic, while the points themselves come only after those three.
    // Negative numbers are expected in their two's complement form.
    const std::vector<uint32_t> expected = {12, 0, 1, static_cast<uint32_t>(-300), 1, 3, 4,
                                            1, 1, 1, F32Bits(2.5f), F32Bits(0.75f), static_cast<uint32_t>(-2),
                                            F32Bits(0.25f), F32Bits(0.375f), 3, F32Bits(0.875f), 0, 1};
    for (uint32_t i = 0; i < expected.size(); ++i) EXPECT_EQ(word(i + 1), expected[i]) << "word " << i + 1;
    // Three points after word 19, then the event-type list.
    EXPECT_EQ(word(20), F32Bits(-1.0f));
    // Each point is x then y, so the three points take words 20 to 25 and the last y is word 25.
    // The event-type count follows at 20 + 3 * 2 = 26, and the references to the type lists begin
    // at 27.
    EXPECT_EQ(word(21), F32Bits(2.0f));
    EXPECT_EQ(word(25), F32Bits(-7.25f));
    EXPECT_EQ(word(26), 12u) << "one list per event type";
    const uint32_t stepList = word(27 + ev_step);
    // A type without events still has a list of its own, with a count of 0, rather than a
    // reference of 0.
    EXPECT_EQ(ReadWord(bytes, word(27 + ev_create)), 0u);
    ASSERT_EQ(ReadWord(bytes, stepList), 1u);
    // Three levels are followed from here: the type list holds a count and references to events,
    // an event holds its sub-event number, an action count and references to actions, and the
    // action holds the code id.
    const uint32_t eventEntry = ReadWord(bytes, stepList + 4);
    EXPECT_EQ(ReadWord(bytes, eventEntry), 2u) << "the sub-event";
    EXPECT_EQ(ReadWord(bytes, eventEntry + 4), 1u) << "one action";
    const uint32_t action = ReadWord(bytes, eventEntry + 8);
    EXPECT_EQ(ReadWord(bytes, action + 4 * 8), 77u) << "the code id in the action's ninth word";
    EXPECT_EQ(ReadWord(bytes, action + 4 * 15), 0u) << "no source text";
}

// The position of the event-type list reveals how many words came before it, so one offset per
// version shows which fields were left out.
TEST(ObjectChunkWriter, OlderVersionsLeaveOutWhatTheyDoNotCarry) {
    struct Case {
        uint8_t version;
        uint32_t typeListWord;  // where the event-type list starts
    };
    // Version 5 stops after the mask at word 7, so the list is at 8. Version 8 adds the physics
    // words up to the point count at 16, then six words of points, giving 17 + 6 = 23. Version 9
    // puts friction, awake and kinematic before the points, giving 20 + 6 = 26.
    for (const Case& c : {Case{5, 8}, Case{8, 17 + 3 * 2}, Case{9, 20 + 3 * 2}}) {
        SCOPED_TRACE(static_cast<int>(c.version));
        packer::FixtureGame game;
        game.Header().version = c.version;
        // The only object is in slot 0, so its reference directly follows the count.
        game.game.objects = {FullObject("A", -1)};
        const std::vector<uint8_t> bytes = game.Build();
        const auto chunk = packer::FindChunk(bytes, kTagOBJT);
        ASSERT_TRUE(chunk);
        const uint32_t entry = ReadWord(bytes, chunk->bodyOffset + 4);
        EXPECT_EQ(ReadWord(bytes, entry + 4 * c.typeListWord), 12u);
        if (c.version == 8) {
            EXPECT_EQ(ReadWord(bytes, entry + 4 * 17), F32Bits(-1.0f)) << "the points follow the point count";
        }
    }
}

class ObjectChunkRoundTrip : public LoadedContainerTest {
protected:
    // The base set-up runs first and the compiled game is put in place on top of it. The size of
    // 16 leaves room for the code ids used in these tests, which go up to 9.
    void SetUp() override {
        LoadedContainerTest::SetUp();
        UseCompiledGameOf(16);
    }
};

// The versions lie on both sides of each change in the format: 5 has no physics, 6 and 8 have it
// without the three late fields, and 9 and 14 carry everything.
TEST_F(ObjectChunkRoundTrip, EveryFieldComesBackAtEveryFormatVersion) {
    for (uint8_t version : {uint8_t{5}, uint8_t{6}, uint8_t{8}, uint8_t{9}, uint8_t{14}}) {
        SCOPED_TRACE(static_cast<int>(version));
        packer::FixtureGame game;
        game.Header().version = version;
        // The parent is in slot 0 and the child in slot 2 with an empty slot between them, so a
        // loader that closed the gap would put the child at the wrong index.
        game.game.objects = {FullObject("Parent", -1), std::nullopt, FullObject("Child", 0)};
        ASSERT_TRUE(Load(game.Build())) << errors.text;

        ASSERT_EQ(Object_Count(), 3);
        EXPECT_FALSE(Object_IsValid(1));
        CObjectType* child = Object_FindByIndex(2);
        ASSERT_NE(child, nullptr);
        EXPECT_STREQ(child->name, "Child");
        EXPECT_EQ(child->sprite_index, 12);
        // The comparison is exact, so the visible flag must be absent because the object was
        // written with visible set to false.
        EXPECT_EQ(child->flags, kObjectFlagSolid | kObjectFlagPersistent);
        EXPECT_EQ(child->depth, -300);
        EXPECT_EQ(child->parent_index, 0);
        // The index read from the container must also have been resolved to the parent object
        // itself.
        EXPECT_EQ(child->parent, Object_FindByIndex(0));
        EXPECT_EQ(child->mask_index, 4);

        // Physics fields are in the format from version 6, and friction, awake and kinematic from
        // version 9. The expected values below switch on these two flags.
        const bool physics = version >= 6;
        const bool late = version >= 9;
        EXPECT_EQ(child->uses_physics, physics ? 1 : 0);
        EXPECT_EQ(child->sensor, physics ? 1 : 0);
        EXPECT_EQ(child->point_count, physics ? 3 : 0);
        if (physics) {
            EXPECT_EQ(child->shape_kind, 1);
            EXPECT_EQ(child->density, 2.5f);
            EXPECT_EQ(child->restitution, 0.75f);
            EXPECT_EQ(child->collision_group, -2);
            EXPECT_EQ(child->linear_damping, 0.25f);
            EXPECT_EQ(child->angular_damping, 0.375f);
            // Before version 9 the loader has to supply defaults: friction 0.2, awake on and
            // kinematic off. The written object has other values for all three, so a default is
            // never mistaken for a read value.
            EXPECT_EQ(child->friction, late ? 0.875f : 0.2f);
            EXPECT_EQ(child->awake, late ? 0 : 1);
            EXPECT_EQ(child->kinematic, late ? 1 : 0);
            EXPECT_EQ(child->points[2].x, 3.0f);
            EXPECT_EQ(child->points[2].y, -7.25f);
        }

        struct Row {
            int32_t type, sub, codeId;
        };
        // These rows repeat the type, sub-event and code id of the events that FullObject sets,
        // and have to be changed together with it.
        for (const Row& row : {Row{ev_create, 0, 4}, Row{ev_alarm, 11, 5}, Row{ev_collision, 1, 6},
                               Row{ev_other, 72, 7}, Row{ev_draw, 64, 8}, Row{ev_keyrelease, 255, 9}}) {
            CEvent* event = child->GetEvent(row.type, row.sub);
            ASSERT_NE(event, nullptr) << row.type << "," << row.sub;
            EXPECT_EQ(event->code->index, row.codeId);
            // The events of a type are held in an array indexed by sub-event, so its length is the
            // highest sub-event plus one: alarm 11 gives 12 slots and key release 255 gives 256.
            EXPECT_EQ(child->events[row.type].count, row.sub + 1);
        }
        EXPECT_EQ(child->GetEvent(ev_step, 0), nullptr);
        // The round ends by freeing the loaded container and its objects and setting up the
        // compiled game again, so the next version cannot pass on objects left from this one.
        Form_Free();
        Object_FreeAll();
        UseCompiledGameOf(16);
    }
}

TEST_F(ObjectChunkRoundTrip, SourceTextEventsComeBackWithTheirText) {
    // The compiled game from the set-up is dropped, so the event has to get its code from the
    // source text in the container.
    CompiledGame_Free();
    ObjectRecord object;
    object.name = std::string("Texty");
    object.events = {EventRecord(ev_step, 0, 0)};
    object.events[0].sourceText = std::string("x += 1;");
    packer::FixtureGame game;
    game.game.objects = {object};
    ASSERT_TRUE(Load(game.Build())) << errors.text;
    CEvent* event = Object_FindByIndex(0)->GetEvent(ev_step, 0);
    ASSERT_NE(event, nullptr);
    // The text must reach both the event and the code object attached to it.
    EXPECT_STREQ(event->text, "x += 1;");
    EXPECT_STREQ(event->code->text, "x += 1;");
}

// --- The manifest ------------------------------------------------------------

TEST_F(ObjectChunkRoundTrip, ManifestObjectsArePackedAndLoadedWithCodeIdsFromTheUnitList) {
    // The ids by position are s 0, Probe's Create 1 and Step 2, Kid's Collision 3 and KeyPress 4.
    // The leading script keeps the object events from starting at 0.
    packer::UnitList units = ParsedUnits(
        "fwl_Script_s\nfwl_Object_Probe_Create_0\nfwl_Object_Probe_Step_0\nfwl_Object_Kid_Collision_0\n"
        "fwl_Object_Kid_KeyPress_65\n");
    // Version 9 is the lowest that carries friction, awake and kinematic, so a lower one would
    // lose those values between manifest and loader. Probe lists Step before Create, the reverse
    // of the unit list, to show that ids are looked up by name.
    const char* json = R"({
        "header": { "version": 9 },
        "objects": [
          { "name": "Probe", "sprite": 2, "visible": false, "solid": true, "depth": -5, "persistent": true,
            "mask": 3, "events": ["Step_0", "Create_0"],
            "physics": { "sensor": true, "shape": 2, "density": 0.5, "restitution": 0.25, "group": 7,
                         "linear_damping": 0.125, "angular_damping": 1, "friction": 0.75, "awake": false,
                         "kinematic": true, "points": [[1, 2], [-3.5, 4]] } },
          null,
          { "name": "Kid", "parent": 0, "sprite": -1, "sprite_marker": true, "events": ["Collision_0", "KeyPress_65"] }
        ]
    })";
    packer::Manifest manifest;
    std::string error;
    ASSERT_TRUE(packer::Manifest_Parse(json, ".", &units, &manifest, &error)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(packer::Packer_Build(manifest.game, &bytes, &error)) << error;
    ASSERT_TRUE(Load(bytes)) << errors.text;

    CObjectType* probe = Object_FindByIndex(0);
    CObjectType* kid = Object_FindByIndex(2);
    ASSERT_TRUE(probe != nullptr && kid != nullptr);
    EXPECT_FALSE(Object_IsValid(1));
    EXPECT_STREQ(probe->name, "Probe");
    EXPECT_EQ(probe->sprite_index, 2);
    EXPECT_EQ(probe->flags, kObjectFlagSolid | kObjectFlagPersistent);
    EXPECT_EQ(probe->depth, -5);
    EXPECT_EQ(probe->mask_index, 3);
    // The manifest has no separate switch for physics: giving a "physics" object is what turns it
    // on, and Kid, which has none, loads with 0.
    EXPECT_EQ(probe->uses_physics, 1);
    EXPECT_EQ(probe->sensor, 1);
    EXPECT_EQ(probe->shape_kind, 2);
    EXPECT_EQ(probe->density, 0.5f);
    EXPECT_EQ(probe->restitution, 0.25f);
    EXPECT_EQ(probe->collision_group, 7);
    EXPECT_EQ(probe->linear_damping, 0.125f);
    // The manifest gives this as the integer 1, which is accepted where a float is expected.
    EXPECT_EQ(probe->angular_damping, 1.0f);
    EXPECT_EQ(probe->friction, 0.75f);
    EXPECT_EQ(probe->awake, 0);
    EXPECT_EQ(probe->kinematic, 1);
    ASSERT_EQ(probe->point_count, 2);
    EXPECT_EQ(probe->points[1].x, -3.5f);
    ASSERT_NE(probe->GetEvent(ev_create, 0), nullptr);
    EXPECT_EQ(probe->GetEvent(ev_create, 0)->code->index, 1);
    EXPECT_EQ(probe->GetEvent(ev_step, 0)->code->index, 2);

    EXPECT_EQ(kid->parent, probe);
    // Kid says nothing about visible, solid or persistent, so this is the default: visible only.
    EXPECT_EQ(kid->flags, kObjectFlagVisible);
    EXPECT_EQ(kid->uses_physics, 0);
    EXPECT_EQ(kid->sprite_index, -1);
    ASSERT_NE(kid->GetEvent(ev_collision, 0), nullptr);
    EXPECT_EQ(kid->GetEvent(ev_collision, 0)->code->index, 3);
    EXPECT_EQ(kid->GetEvent(ev_keypress, 65)->code->index, 4);
    // GetEvent looks only at an object's own events, while FindEvent goes on to the parent. Kid
    // has no Step of its own and must get the very same event object as Probe.
    EXPECT_EQ(kid->FindEvent(ev_step, 0), probe->GetEvent(ev_step, 0)) << "inherited through the parent";
}

TEST(ObjectManifest, RefusesWhatItCannotTakeAndNamesTheField) {
    // The event rows separate three faults: Stride_0 is not an event name, Step_1 is one but has
    // no unit in the list, and Step_0 is fine until it is listed again. For numbers, 2147483648 is
    // one more than a signed 32-bit value holds, and 1e300 fits a double but not a float.
    const ManifestRefusal cases[] = {
        {R"({"objects": {}})", "objects: expected an array"},
        {R"({"objects": [3]})", "objects[0]: expected an object"},
        {R"({"objects": [{"events": []}]})", "objects[0].name: expected the object's name"},
        {R"({"objects": [{"name": "O", "colour": 1}]})", "objects[0].colour: unknown key"},
        {R"({"objects": [{"name": "O", "depth": 1.5}]})", "objects[0].depth: expected an integer"},
        {R"({"objects": [{"name": "O", "parent": 2147483648}]})", "objects[0].parent: expected an integer"},
        {R"({"objects": [{"name": "O", "visible": 1}]})", "objects[0].visible: expected true or false"},
        {R"({"objects": [{"name": "O", "events": ["Step_1"]}]})",
         "objects[0].events[0]: the unit list has no unit fwl_Object_O_Step_1"},
        {R"({"objects": [{"name": "O", "events": ["Stride_0"]}]})", "objects[0].events[0]: expected an event name"},
        {R"({"objects": [{"name": "O", "events": ["Step_"]}]})", "objects[0].events[0]: expected an event name"},
        {R"({"objects": [{"name": "O", "events": ["Step_0", "Step_0"]}]})", "objects[0].events[1]: listed twice"},
        {R"({"objects": [{"name": "O", "physics": {"mass": 1}}]})", "objects[0].physics.mass: unknown key"},
        {R"({"objects": [{"name": "O", "physics": {"density": "heavy"}}]})",
         "objects[0].physics.density: expected a number"},
        {R"({"objects": [{"name": "O", "physics": {"density": 1e300}}]})",
         "objects[0].physics.density: expected a number in the 32-bit float range"},
        {R"({"objects": [{"name": "O", "physics": {"points": [[1]]}}]})",
         "objects[0].physics.points[0]: expected [x, y]"},
    };
    // The list holds only O's Step_0, so the first Step_0 in the duplicate row resolves and the
    // error falls on events[1].
    ExpectManifestsRefused(cases, ParsedUnits("fwl_Object_O_Step_0\n"));
}

TEST(ObjectEventNames, NamesAndUnitNamesOfEvents) {
    struct Case {
        const char* text;
        int32_t type;
        uint32_t sub;
    };
    // One row for each of the twelve event types. Each name is parsed and then built again from
    // the result, so the two functions must stay exact inverses.
    for (const Case& c : {Case{"Create_0", ev_create, 0}, Case{"Destroy_0", ev_destroy, 0},
                          Case{"Alarm_11", ev_alarm, 11}, Case{"Step_2", ev_step, 2},
                          Case{"Collision_53", ev_collision, 53}, Case{"Keyboard_32", ev_keyboard, 32},
                          Case{"Mouse_60", ev_mouse, 60}, Case{"Other_69", ev_other, 69}, Case{"Draw_75", ev_draw, 75},
                          Case{"KeyPress_13", ev_keypress, 13}, Case{"KeyRelease_27", ev_keyrelease, 27},
                          Case{"Trigger_1", ev_trigger, 1}}) {
        SCOPED_TRACE(c.text);
        // The type starts at -1, which no row expects, so a parser that reported success without
        // setting it would be caught.
        int32_t type = -1;
        uint32_t sub = 0;
        ASSERT_TRUE(packer::ObjectEvent_ParseName(c.text, &type, &sub));
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(sub, c.sub);
        EXPECT_EQ(packer::ObjectEvent_Name(type, sub), c.text);
    }
    // A name needs a known, case-sensitive event word, one underscore and a plain decimal number
    // with nothing after it. The last row overflows, as 99999999999 is more than 32 bits can hold.
    for (const char* bad :
         {"", "Step", "Step_", "_0", "Step_-1", "Step_1x", "step_0", "Step_0_1", "Step_99999999999"}) {
        int32_t type = -1;
        uint32_t sub = 0;
        EXPECT_FALSE(packer::ObjectEvent_ParseName(bad, &type, &sub)) << bad;
    }
    // The unit name is the fwl_Object_ prefix, the object's name unchanged, and the event name.
    // Compiled units are found by this exact spelling, so its letter case matters.
    EXPECT_EQ(packer::ObjectEvent_UnitName("pantallor", ev_step, 0), "fwl_Object_pantallor_Step_0");
    EXPECT_EQ(packer::ObjectEvent_UnitName("Jugador", ev_collision, 53), "fwl_Object_Jugador_Collision_53");
}

}  // namespace
