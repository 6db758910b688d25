// The layer units are written in: the comparisons of reals, the value
// operators' texts and errors, arrays, own and global variables, other
// instances by target, calls by reference position and the with-statement.
#include "GameUnitFixture.h"

namespace {

using namespace fwl;

// Checks the layer from both sides: a test writes through cells, units or targets and reads back
// through another route, such as the instance's own fields or the raw global slots. Failed
// operations do not stop the program but add to the collected error text. Tests therefore check
// that the text is still quiet before they provoke an error on purpose, since it would not be
// quiet afterwards.
class GameLayerTest : public GameUnitTest {};

TEST_F(GameLayerTest, RealsCompareWithTheRuntimesEpsilon) {
    struct Case {
        double a, b;
        bool equal, greater, less;
    };
    // The tolerance is pinned from both sides: a difference of 1e-11 counts as equal, one of 1e-9
    // does not.
    const Case cases[] = {
        {1, 1, true, false, false},           {1 + 1e-11, 1, true, false, false},
        {1 - 1e-11, 1, true, false, false},   {1 + 1e-9, 1, false, true, false},
        {1 - 1e-9, 1, false, false, true},    {-666, 666, false, false, true},
    };
    for (const Case& test : cases) {
        const Value a(test.a);
        EXPECT_EQ(a == test.b, test.equal) << test.a << " " << test.b;
        EXPECT_EQ(a != test.b, !test.equal);
        EXPECT_EQ(a > test.b, test.greater);
        EXPECT_EQ(a < test.b, test.less);
        // Ordering follows the tolerance too: 1 - 1e-11 is a smaller double than 1, yet it must
        // compare as >= 1 because it does not count as less.
        EXPECT_EQ(a >= test.b, !test.less);
        EXPECT_EQ(a <= test.b, !test.greater);
    }
}

TEST_F(GameLayerTest, ValuesOfDifferentKindsAreNeverEqual) {
    // No text is converted for a comparison, whichever side holds the number.
    EXPECT_FALSE(Value("1") == 1);
    EXPECT_FALSE(Value("1") == Value(1));
    EXPECT_FALSE(Value() == 0);
    EXPECT_TRUE(Value("in") == "in");
    EXPECT_FALSE(Value("in") == "out");
    EXPECT_FALSE(Value(1) == "1");
    EXPECT_TRUE(Value("abc") == Value("abc"));
}

TEST_F(GameLayerTest, AddingANumberToATextIsReportedAndLeavesTheText) {
    CLiveInstance* instance = Spawn();
    Cell counter = Slot(instance, slot::contador);
    counter = 2;
    counter += 0.5;
    EXPECT_EQ(counter.Real(), 2.5);
    EXPECT_TRUE(errors.Quiet());

    counter = "lento";
    // The failed addition must leave "lento" in place, neither "lento1" nor a number.
    counter += 1;
    EXPECT_STREQ(counter.Text(), "lento");
    EXPECT_NE(errors.Text().find("unable to add a number to string"), std::string::npos) << errors.Text();
}

TEST_F(GameLayerTest, TextsJoinAndNumbersAdd) {
    EXPECT_STREQ(Concat(Value("trv"), "2.dat").Text(), "trv2.dat");
    EXPECT_EQ(Concat(Value(2), Value(3)).Real(), 5);
    Cell name = Global(global::p_name);
    name = "Mr.";
    name += Value("Nobody");
    EXPECT_STREQ(name.Text(), "Mr.Nobody");
    EXPECT_TRUE(errors.Quiet());
    // With mixed kinds the left operand comes back unchanged, and the number is dropped with an
    // error.
    EXPECT_STREQ(Concat(Value("a"), Value(1)).Text(), "a");
    EXPECT_NE(errors.Text().find("unable to add a number to string"), std::string::npos);
}

TEST_F(GameLayerTest, ArrayElementsAreWrittenByFlatIndexAndCopiesAreShared) {
    Cell table = Global(global::puntuaciones);
    // Writing row 9 first makes the array ten rows high, which the height call below relies on.
    table.Element(9, 1) = 70;
    table.Element(0, 0) = "first";
    EXPECT_EQ(table.At(9, 1).Real(), 70);
    EXPECT_STREQ(table.At(Flat(0, 0)).Text(), "first");
    EXPECT_EQ(Spawn() != nullptr, true);
    const Unit me(Spawn(), nullptr);
    EXPECT_EQ(me.Call(fn::array_height_2d, table).Real(), 10);
    // The copy is taken before the write, so seeing "changed" through it proves that both share
    // one array.
    Value copy = table;
    table.Element(0, 0) = "changed";
    EXPECT_STREQ(copy.At(0, 0).Text(), "changed") << "the global owns the array; a copy shares it";
}

TEST_F(GameLayerTest, OtherInstancesAreReachedByIdOrObjectAndMissingOnesAreSilent) {
    CLiveInstance* a = Spawn(10, 20, 3);
    CLiveInstance* b = Spawn(30, 40, 3);
    SetSlotOf(a->id, slot::vida, 145);
    EXPECT_EQ(SlotOf(a->id, slot::vida).Real(), 145);
    EXPECT_EQ(SlotOf(b->id, slot::vida).Real(), 0);
    // No instance has this id: the write is dropped, the read gives 0 and no error is reported.
    SetSlotOf(999999, slot::vida, 1);
    EXPECT_EQ(SlotOf(999999, slot::vida).Real(), 0);
    EXPECT_EQ(VarOf(b->id, var::x).Real(), 30);
    SetVarOf(a->id, var::y, 77);
    EXPECT_EQ(a->y, 77);
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
}

TEST_F(GameLayerTest, OwnVariablesGlobalsAndBuiltinsOfSelf) {
    CLiveInstance* instance = Spawn(5, 6);
    const Unit me(instance, instance);
    me[slot::deg] = 24;
    // Read from the raw slot, so that a wrong index used by both the layer's write and its read
    // could not hide.
    EXPECT_EQ(instance->slots[slot::deg].real, 24);
    Global(global::fase) = "city";
    EXPECT_STREQ(g_GlobalSlots[global::fase].str, "city");
    me.Set(var::x, 100);
    // The value comes before the index: this sets alarm 3 to 7.
    me.Set(var::alarm, 7, 3);
    EXPECT_EQ(instance->x, 100);
    EXPECT_EQ(instance->GetAlarm(3), 7);
    EXPECT_EQ(me.Get(var::id).Real(), instance->id);
    EXPECT_EQ(me.Get(var::view_wview, 0).Real(), 1080);
}

TEST_F(GameLayerTest, CallsGoToTheRowsTheReferencesWereBoundTo) {
    const Unit me(Spawn(), nullptr);
    // Halves go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4.
    EXPECT_EQ(me.Call(fn::round, 2.5).Real(), 2);
    EXPECT_EQ(me.Call(fn::round, 3.5).Real(), 4);
    EXPECT_EQ(me.Call(fn::max, 3, 9).Real(), 9);
    EXPECT_STREQ(me.Call(fn::string, 50).Text(), "50");
    EXPECT_EQ(me.Script(script::cambiaMusica, 5).Raw()->Kind(), KIND_UNDEFINED) << "a script that writes no result";
    EXPECT_EQ(Global(global::musicaSiguiente).Real(), 2);
    EXPECT_TRUE(errors.Quiet()) << errors.Text();
    // An unknown name is reported with that name in the text, and the call still returns.
    me.CallNamed("no_such_builtin", 1);
    EXPECT_NE(errors.Text().find("no_such_builtin"), std::string::npos);
}

TEST_F(GameLayerTest, WithVisitsEveryInstanceOfTheTargetAsSelf) {
    CLiveInstance* caller = Spawn(0, 0, 1);
    std::vector<CLiveInstance*> targets = {Spawn(1, 0, 4), Spawn(2, 0, 4), Spawn(3, 0, 4)};
    AddObject(1, "Caller");
    AddObject(4, "Target");
    Object_LinkParents();
    // The targets were spawned before object 4 was registered, so their index is set again once
    // the objects exist and are linked.
    for (CLiveInstance* target : targets) target->SetObjectIndex(4, true);
    const Unit me(caller, caller);
    std::vector<int32_t> visited;
    // Inside the body self is the visited instance and other is the caller, so the slot write
    // lands on the targets and leaves the caller at 0.
    With(me, 4, [&](const Unit& each) {
        visited.push_back(each.self->id);
        EXPECT_EQ(each.other, caller);
        each[slot::tocado] = 1;
    });
    EXPECT_EQ(visited.size(), 3u);
    for (CLiveInstance* target : targets) EXPECT_EQ(Slot(target, slot::tocado).Real(), 1);
    EXPECT_EQ(Slot(caller, slot::tocado).Real(), 0);

    visited.clear();
    // An instance id narrows the visit to that one instance, although its siblings share the
    // object.
    With(me, targets[1]->id, [&](const Unit& each) { visited.push_back(each.self->id); });
    EXPECT_EQ(visited, std::vector<int32_t>{targets[1]->id});
    visited.clear();
    // With no target the body does not run at all.
    With(me, kNoone, [&](const Unit& each) { visited.push_back(each.self->id); });
    EXPECT_TRUE(visited.empty());
}

}  // namespace
