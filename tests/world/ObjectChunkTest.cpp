// The OBJT chunk read by the game loader: object fields, free slots, parents,
// the physics block by format version, the event tables and their code, the
// sprite marker, damaged chunks refused by the check, and preparing the objects.
#include "world/FormTestSupport.h"
#include "world/WorldTestSupport.h"

#include "code/Code.h"
#include "support/ObjectEventRecords.h"
#include "world/EventCode.h"
#include "world/EventContext.h"

#include <functional>

namespace {

using packer::FindChunk;
using packer::ObjectRecord;
using packer::ReadWord;
using packer::WriteWord;
using ByteList = std::vector<uint8_t>;

// Gives a record with only its name set; the tests change the fields they are about and rely on
// the packer's defaults, such as visible, for the rest.
ObjectRecord Object(const char* name) {
    ObjectRecord object;
    object.name = std::string(name);
    return object;
}

// A test describes objects as packer records, Use hands the built container to the loader, Load
// reads it, and Found looks at the resulting object types. TearDown resets the compiler hook and
// the event context, since both are global and would carry over into later tests.
class ObjectChunk : public FormLoaderTest {
protected:
    void TearDown() override {
        Code_SetCompiler(nullptr);
        g_EventContext = EventContext{};
        FormLoaderTest::TearDown();
    }

    // A missing object is recorded as a failure but null is still returned, so callers assert on
    // the result before they use it where the rest of the test depends on it.
    static CObjectType* Found(int32_t index) {
        CObjectType* object = Object_FindByIndex(index);
        EXPECT_NE(object, nullptr) << index;
        return object;
    }
};

TEST_F(ObjectChunk, ObjectsKeepTheirFieldsAndIndicesAndAZeroReferenceLeavesAFreeIndex) {
    packer::FixtureGame game;
    ObjectRecord control = Object("Control");
    control.sprite = 3;
    control.visible = false;
    control.solid = true;
    control.depth = -10;
    control.persistent = true;
    control.mask = 7;
    ObjectRecord child = Object("Child");
    child.parent = 0;
    ObjectRecord orphan = Object("Orphan");
    orphan.parent = 5;  // names no object
    // The place in this list is the object index. The empty entry is written as a zero reference
    // and keeps index 1, so Child still gets 2.
    game.game.objects = {control, std::nullopt, child, orphan};
    Use(game);
    ASSERT_TRUE(Load()) << errors.text;

    EXPECT_EQ(Object_Count(), 4) << "the free index still counts";
    EXPECT_FALSE(Object_IsValid(1));
    CObjectType* first = Found(0);
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "Control");
    EXPECT_EQ(first->index, 0);
    EXPECT_EQ(first->sprite_index, 3);
    // Control was made invisible, so only the two other flags are set. Child below keeps the
    // default and has just the visible flag.
    EXPECT_EQ(first->flags, kObjectFlagSolid | kObjectFlagPersistent);
    EXPECT_EQ(first->depth, -10);
    EXPECT_EQ(first->parent_index, -1);
    EXPECT_EQ(first->mask_index, 7);
    EXPECT_EQ(Object_IndexOfName("Child"), 2);

    CObjectType* second = Found(2);
    CObjectType* third = Found(3);
    ASSERT_TRUE(second != nullptr && third != nullptr);
    EXPECT_EQ(second->flags, kObjectFlagVisible);
    EXPECT_EQ(second->parent, first) << "parents are linked after loading";
    // The number read from the file is kept even though no object has it; only the link stays
    // null.
    EXPECT_EQ(third->parent_index, 5);
    EXPECT_EQ(third->parent, nullptr);
    EXPECT_FALSE(third->HasEvent(ev_create, 0));
}

TEST_F(ObjectChunk, EventsLandInTheirTablesWithTheCodeOfTheirCodeIds) {
    packer::FixtureGame game;
    ObjectRecord parent = Object("Parent");
    parent.events = {EventRecord(ev_step, 0, 3)};
    ObjectRecord child = Object("Child");
    child.parent = 0;
    // The arguments are event type, sub-event and code id. Code id 0 is a real unit, so the
    // keyboard event using it must still receive code.
    child.events = {EventRecord(ev_create, 0, 1), EventRecord(ev_alarm, 3, 2), EventRecord(ev_keyboard, 300, 0),
                    EventRecord(ev_step, 0, 0)};
    child.events.back().hasAction = false;  // an event without actions: no code
    game.game.objects = {parent, child};
    Use(game);
    ASSERT_TRUE(Load()) << errors.text;

    CObjectType* object = Found(1);
    ASSERT_NE(object, nullptr);
    struct Row {
        int32_t type, sub, codeId;
        const char* unit;
    };
    for (const Row& row : {Row{ev_create, 0, 1, "fwl_Script_b"}, Row{ev_alarm, 3, 2, "fwl_Script_c"},
                           Row{ev_keyboard, 300, 0, "fwl_Script_a"}}) {
        SCOPED_TRACE(row.unit);
        CEvent* event = object->GetEvent(row.type, row.sub);
        ASSERT_NE(event, nullptr);
        ASSERT_NE(event->code, nullptr);
        EXPECT_EQ(event->code->index, row.codeId);
        EXPECT_TRUE(event->code->HasCompiledFunction());
        EXPECT_STREQ(event->code->name, row.unit);
        EXPECT_STREQ(event->text, "");
    }
    // A table has one slot more than its highest sub-event, and the unused slots below it are
    // null, as for alarm 0 beside alarm 3.
    EXPECT_EQ(object->events[ev_keyboard].count, 301) << "sub-event 300 grows the table to 301 slots";
    EXPECT_EQ(object->events[ev_alarm].count, 4);
    EXPECT_EQ(object->events[ev_alarm].events[0], nullptr);

    // The action-less Step event is no handler: the parent's runs.
    ASSERT_GT(object->events[ev_step].count, 0);
    // The slot itself is filled, but GetEvent does not return an event without code. FindEvent
    // therefore goes on to the parent, whose Step event does have code.
    EXPECT_NE(object->events[ev_step].events[0], nullptr);
    EXPECT_EQ(object->GetEvent(ev_step, 0), nullptr);
    EXPECT_EQ(object->FindEvent(ev_step, 0), Found(0)->GetEvent(ev_step, 0));
}

TEST_F(ObjectChunk, ThePhysicsBlockFollowsTheFormatVersion) {
    ObjectRecord physics = Object("Body");
    physics.usesPhysics = true;
    physics.sensor = true;
    physics.shapeKind = 2;
    physics.density = 0.75f;
    physics.restitution = 0.25f;
    physics.collisionGroup = 3;
    physics.linearDamping = 0.5f;
    physics.angularDamping = 0.125f;
    physics.friction = 0.625f;
    physics.awake = false;
    physics.kinematic = true;
    physics.points = {{1.5f, -2.0f}, {3.0f, 4.25f}};
    // The block has a different size in different versions. If the reader took too many or too few
    // words, it would look for these two event lists in the wrong place.
    physics.events = {EventRecord(ev_step, 2, 1), EventRecord(ev_other, 10, 3)};  // read after the block

    struct Case {
        uint8_t version;
        bool hasPhysics;
        float friction;
        uint8_t awake;
        uint8_t kinematic;
    };
    // Version 5 has no block, and its friction column is not compared. Versions 6 and 8 have one
    // without friction, awake and kinematic, so these take the defaults 0.2, 1 and 0 in place of
    // the record's values. From version 9 on, all three come from the file.
    for (const Case& c : {Case{5, false, 0, 0, 0}, Case{6, true, 0.2f, 1, 0}, Case{8, true, 0.2f, 1, 0},
                          Case{9, true, 0.625f, 0, 1}, Case{14, true, 0.625f, 0, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.version));
        // Each round loads a new container in the same test, so the last form is freed and the
        // compiled game loaded again first.
        Form_Free();
        ASSERT_TRUE(CompiledGame_Load(&LoaderTestGame::Fill));
        packer::FixtureGame game;
        game.Header().version = c.version;
        game.game.objects = {physics};
        Use(game);
        ASSERT_TRUE(Load()) << errors.text;
        CObjectType* object = Found(0);
        ASSERT_NE(object, nullptr);

        // The record asks for physics in every round, so a 0 for version 5 comes from the version
        // alone.
        EXPECT_EQ(object->uses_physics, c.hasPhysics ? 1 : 0);
        EXPECT_EQ(object->sensor, c.hasPhysics ? 1 : 0);
        EXPECT_EQ(object->awake, c.awake);
        EXPECT_EQ(object->kinematic, c.kinematic);
        if (c.hasPhysics) {
            EXPECT_EQ(object->shape_kind, 2);
            EXPECT_EQ(object->density, 0.75f);
            EXPECT_EQ(object->restitution, 0.25f);
            EXPECT_EQ(object->collision_group, 3);
            EXPECT_EQ(object->linear_damping, 0.5f);
            EXPECT_EQ(object->angular_damping, 0.125f);
            EXPECT_EQ(object->friction, c.friction);
            // Stops the test before the point array is indexed if the count is wrong.
            ASSERT_EQ(object->point_count, 2);
            EXPECT_EQ(object->points[0].x, 1.5f);
            EXPECT_EQ(object->points[0].y, -2.0f);
            EXPECT_EQ(object->points[1].x, 3.0f);
            EXPECT_EQ(object->points[1].y, 4.25f);
        } else {
            EXPECT_EQ(object->point_count, 0);
            EXPECT_EQ(object->points, nullptr);
        }
        ASSERT_NE(object->GetEvent(ev_step, 2), nullptr);
        EXPECT_EQ(object->GetEvent(ev_step, 2)->code->index, 1);
        ASSERT_NE(object->GetEvent(ev_other, 10), nullptr);
        EXPECT_EQ(object->GetEvent(ev_other, 10)->code->index, 3);
        // The object table is global; the next round must find it empty, or its objects would meet
        // those of this one.
        Object_FreeAll();
    }
}

TEST_F(ObjectChunk, TheSpriteWordsMarkerBitIsTakenOffTheIndex) {
    struct Case {
        int32_t sprite;
        bool marker;
        int32_t index;
        bool markerSeen;
    };
    // The marker is only looked for in words that are not negative. -1, meaning no sprite, has all
    // bits set and must not be read as marked, and 0x90000001 is kept whole for the same reason,
    // its top bit being set.
    for (const Case& c : {Case{5, false, 5, false}, Case{5, true, 5, true}, Case{-1, false, -1, false},
                          Case{-1, true, -1, false},  // bits 28-30 set: the top bit is the sign
                          Case{static_cast<int32_t>(0x90000001u), false, static_cast<int32_t>(0x90000001u), false}}) {
        SCOPED_TRACE(c.sprite);
        Form_Free();
        ASSERT_TRUE(CompiledGame_Load(&LoaderTestGame::Fill));
        ObjectRecord plain = Object("Plain");
        plain.sprite = 2;
        ObjectRecord marked = Object("Marked");
        marked.sprite = c.sprite;
        marked.spriteMarker = c.marker;
        packer::FixtureGame game;
        game.game.objects = {marked, plain};  // a later plain object does not clear the marker
        Use(game);
        ASSERT_TRUE(Load()) << errors.text;
        ASSERT_NE(Found(0), nullptr);
        EXPECT_EQ(Found(0)->sprite_index, c.index);
        EXPECT_EQ(Found(1)->sprite_index, 2);
        // One flag serves the whole game. The cases that expect false after the marked one show
        // that a new load starts it afresh.
        EXPECT_EQ(g_ObjectSpriteMarker, c.markerSeen);
        Object_FreeAll();
    }
}

TEST_F(ObjectChunk, AnObjectAddedAfterLoadingTakesTheNextIndex) {
    packer::FixtureGame game;
    for (int i = 0; i < 59; ++i) game.game.objects.push_back(Object(("o" + std::to_string(i)).c_str()));
    Use(game);
    ASSERT_TRUE(Load()) << errors.text;
    ASSERT_EQ(Object_Count(), 59);
    // Indices 0 to 58 are taken, so the new one is 59, and the default name is built from that
    // index.
    EXPECT_EQ(Object_Add(), 59);
    ASSERT_NE(Found(59), nullptr);
    EXPECT_STREQ(Found(59)->name, "__newobject59");
}

TEST_F(ObjectChunk, AnEventTypeListLongerThanTwelveIsReadUpToTheTwelfthType) {
    ObjectRecord object = Object("Long");
    // Types count from 0, so a list of 14 includes types 12 and 13, beyond the twelve an object
    // has tables for. Both carry an event here; loading must succeed and keep type 11 and those
    // below it.
    object.eventTypeCount = 14;
    object.events = {EventRecord(ev_trigger, 1, 2), EventRecord(12, 0, 1), EventRecord(13, 4, 1)};
    packer::FixtureGame game;
    game.game.objects = {object};
    Use(game);
    ASSERT_TRUE(Load()) << errors.text;
    ASSERT_NE(Found(0), nullptr);
    EXPECT_NE(Found(0)->GetEvent(ev_trigger, 1), nullptr);
}

TEST_F(ObjectChunk, AnEmptyChunkLoadsNoObjects) {
    packer::FixtureGame game;
    // Four zero bytes are an object count of 0 with no references after it.
    game.AddRawChunk(kTagOBJT, {0, 0, 0, 0});
    Use(game);
    ASSERT_TRUE(Load()) << errors.text;
    EXPECT_EQ(Object_Count(), 0);
    // The chunk has to be read and found empty, which is different from being skipped.
    EXPECT_FALSE(NormalSays("OBJT passed over"));
}

// --- Damaged chunks -------------------------------------------------------------

// The offsets of the parts of the first object of a current-version container
// with one Step event, as the packer lays them out.
struct ObjectParts {
    uint32_t body;        // the OBJT body: the object count
    uint32_t entry;       // the first object entry
    uint32_t typeList;    // its event-type list
    uint32_t eventList;   // the Step list
    uint32_t eventEntry;  // the Step event entry
};

// Finds the parts by following the references in the built bytes, so the damage lands on the right
// word even if the packer places things elsewhere. It suits the game from DamageableGame only: one
// object with a Step event and no shape points.
ObjectParts PartsOf(const ByteList& bytes) {
    ObjectParts parts{};
    const auto chunk = FindChunk(bytes, kTagOBJT);
    EXPECT_TRUE(chunk.has_value());
    // The failed expectation does not end the function, so this keeps an absent chunk from being
    // dereferenced.
    if (!chunk) return parts;
    parts.body = chunk->bodyOffset;
    parts.entry = ReadWord(bytes, parts.body + 4);
    // The type list follows the shape points directly, so this sum is right only when there are
    // none.
    parts.typeList = parts.entry + ObjectWordsBeforePoints(kHeaderCurrentVersion) * 4;
    // The list starts with its count, then holds one reference for each type. The 4 skips the
    // count and ev_step * 4 the types before Step.
    parts.eventList = ReadWord(bytes, parts.typeList + 4 + ev_step * 4);
    parts.eventEntry = ReadWord(bytes, parts.eventList + 4);
    return parts;
}

ByteList DamageableGame() {
    packer::FixtureGame game;
    ObjectRecord object = Object("Victim");
    object.events = {EventRecord(ev_step, 0, 1)};
    game.game.objects = {object};
    return game.Build();
}

TEST_F(ObjectChunk, DamagedChunksAreRefusedWithAMessageAndNothingIsRead) {
    struct Case {
        const char* name;
        std::function<void(ByteList&, const ObjectParts&)> damage;
        const char* message;
    };
    // Only 16 below 2^32: adding 16 or more in 32 bits wraps round to a small offset, so a
    // careless bounds check would let it pass.
    const uint32_t far = 0xFFFFFFF0u;
    // Each case changes one word and names the message expected for it. Some values aim at
    // arithmetic: 0x20000000 points of 8 bytes are 2^32 bytes, which is 0 in 32 bits, and
    // sub-event 0x80000000 would be negative as a signed number. Others begin inside the container
    // but leave too little room: an object entry with 16 bytes left and an action record with 8.
    // The point count is word 16 of the object entry.
    const Case cases[] = {
        {"object count", [](ByteList& b, const ObjectParts& p) { WriteWord(b, p.body, 0x10000000); },
         "the object list counts 268435456 entries"},
        {"object reference", [&](ByteList& b, const ObjectParts& p) { WriteWord(b, p.body + 4, far); },
         "object entry 0 (reference 4294967280"},
        {"entry at the end", [](ByteList& b, const ObjectParts& p) { WriteWord(b, p.body + 4, b.size() - 16); },
         "object entry 0"},
        {"name", [&](ByteList& b, const ObjectParts& p) { WriteWord(b, p.entry, far); },
         "the string of an object entry (reference 4294967280) does not end inside the container."},
        {"point count", [](ByteList& b, const ObjectParts& p) { WriteWord(b, p.entry + 16 * 4, 0x20000000); },
         "object 0: its 536870912 shape points run past the end."},
        {"event-type count", [](ByteList& b, const ObjectParts& p) { WriteWord(b, p.typeList, 0x10000000); },
         "object 0: its event-type list"},
        {"event list", [&](ByteList& b, const ObjectParts& p) { WriteWord(b, p.typeList + 4 + ev_step * 4, far); },
         "object 0: the event list of type 3 (reference 4294967280) does not fit."},
        {"event entry", [&](ByteList& b, const ObjectParts& p) { WriteWord(b, p.eventList + 4, far); },
         "object 0: event 0 of type 3 (reference 4294967280) lies outside the container."},
        {"sub-event", [](ByteList& b, const ObjectParts& p) { WriteWord(b, p.eventEntry, 0x80000000u); },
         "object 0: event 0 of type 3 has sub-event 2147483648, above 99999."},
        {"action count", [](ByteList& b, const ObjectParts& p) { WriteWord(b, p.eventEntry + 4, 0x01000000); },
         "object 0: the action list of event 0 of type 3 does not fit."},
        {"action record", [](ByteList& b, const ObjectParts& p) { WriteWord(b, p.eventEntry + 8, b.size() - 8); },
         "object 0: action 0 of event 0 of type 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A message from the round before could otherwise satisfy the checks of this one.
        errors.text.clear();
        Form_Free();
        ASSERT_TRUE(CompiledGame_Load(&LoaderTestGame::Fill));
        ByteList bytes = DamageableGame();
        // The offsets are worked out before the damage is done, since the argument is evaluated
        // first; afterwards the references could no longer be followed.
        c.damage(bytes, PartsOf(bytes));
        Use(bytes);
        // Only the check runs here. It must refuse the container by itself, before any object is
        // put in the map.
        EXPECT_FALSE(PreScan());
        EXPECT_TRUE(ErrorSays("Game container refused: OBJT chunk at offset")) << errors.text;
        EXPECT_TRUE(ErrorSays(c.message)) << errors.text;
        EXPECT_EQ(ObjectMap().Count(), 0);
    }
}

TEST_F(ObjectChunk, AnUndamagedVictimLoads) {
    // The same game without damage loads, so the refusals above are due to the changed words and
    // not to the game they start from.
    Use(DamageableGame());
    ASSERT_TRUE(Load()) << errors.text;
    ASSERT_NE(Found(0), nullptr);
    EXPECT_NE(Found(0)->GetEvent(ev_step, 0), nullptr);
}

// --- Preparing the objects --------------------------------------------------------

TEST_F(ObjectChunk, PrepareLogsEveryObjectInMapOrderAndLinksParents) {
    packer::FixtureGame game;
    ObjectRecord child = Object("Child");
    // The parent has a higher index than its child, so linking works only once all objects are in
    // the map.
    child.parent = 2;
    child.events = {EventRecord(ev_create, 0, 1)};
    game.game.objects = {child, std::nullopt, Object("Parent")};
    Use(game);
    ASSERT_TRUE(Load()) << errors.text;
    // Loading has already linked the parent. Clearing the link shows that preparing sets it again.
    Found(0)->parent = nullptr;
    normal.text.clear();

    EXPECT_TRUE(Object_Prepare());

    // The heading counts the free index 1 as well, while only the two existing objects get a line.
    EXPECT_EQ(normal.text, "Preparing 3 objects:\n\tObjects 0: Child\n\tObjects 2: Parent\n");
    EXPECT_EQ(Found(0)->parent, Found(2));
    EXPECT_NE(Found(0)->GetEvent(ev_create, 0), nullptr) << "compiled code needs no compiling";
}

// Records the compile name of every unit it is handed.
std::vector<std::string> g_CompiledNames;
// Reports success without compiling, so that preparing goes on to the next event and the list ends
// up holding every unit in order.
bool RecordingCompiler(CCode* code, bool) {
    g_CompiledNames.push_back(code->name != nullptr ? code->name : "");
    return true;
}

// Runs the loader and Object_Prepare with events that carry source text, which must then be
// compiled through the hook set by Code_SetCompiler.
class SourceTextObjects : public ObjectChunk {
protected:
    void SetUp() override {
        ObjectChunk::SetUp();
        // Has to follow the base set-up, which leaves a compiled game loaded; with it, events
        // would be joined to compiled functions and their text would not be needed.
        CompiledGame_Free();  // no compiled code and no bytecode: code comes as source text
        g_CompiledNames.clear();
    }

    void UseGame() {
        ObjectRecord control = Object("Control");
        control.events = {EventRecord(ev_alarm, 2, 0), EventRecord(ev_step, 0, 0)};
        control.events[0].sourceText = std::string("alarm_text");
        control.events[1].sourceText = std::string("step_text");
        ObjectRecord silent = Object("Silent");
        silent.events = {EventRecord(ev_draw, 0, 0)};  // no text: reference 0
        packer::FixtureGame game;
        game.game.objects = {control, silent};
        Use(game);
        // An assertion in a helper leaves only the helper, so after a failed load the calling test
        // still goes on.
        ASSERT_TRUE(Load()) << errors.text;
    }
};

TEST_F(SourceTextObjects, EventsKeepTheirTextAndCompileUnderTheirEventNames) {
    UseGame();
    CEvent* alarm = Found(0)->GetEvent(ev_alarm, 2);
    ASSERT_NE(alarm, nullptr);
    EXPECT_STREQ(alarm->text, "alarm_text");
    ASSERT_NE(Found(1)->events[ev_draw].count, 0);
    // An event with no text keeps a null pointer, not an empty string. It is still handed to the
    // compiler, as the third name below shows.
    EXPECT_EQ(Found(1)->events[ev_draw].events[0]->text, nullptr);
    Code_SetCompiler(&RecordingCompiler);

    EXPECT_TRUE(Object_Prepare());

    // Objects come in map order and, within an object, events by type number, so the alarm is
    // compiled before the step.
    EXPECT_EQ(g_CompiledNames,
              (std::vector<std::string>{"Object.Control.Alarm_2.0", "Object.Control.Step.0", "Object.Silent.Draw.0"}));
}

TEST_F(SourceTextObjects, ACompileFailureIsFatalAndStopsPreparing) {
    UseGame();
    FatalErrorWatch watch;
    // Without a compiler no source text can be compiled, so the very first event fails.
    Code_SetCompiler(nullptr);

    EXPECT_FALSE(Object_Prepare());

    EXPECT_TRUE(watch.FatalReported());
    EXPECT_TRUE(watch.Reported("COMPILATION ERROR in code action")) << watch.console.text;
    EXPECT_EQ(g_EventContext.object, 0) << "the failing object is the one named";
    // The context still names Alarm 2 of the first object. Had preparing gone on, it would have
    // moved to the Step event or to the second object.
    EXPECT_EQ(g_EventContext.type, ev_alarm);
    EXPECT_EQ(g_EventContext.number, 2);
}

}  // namespace
