// The bytecode interpreter keeps, in each read and store of an instance's own
// variable, the entry it found last: a unit run again on the same instance
// reads and writes it without a lookup. These tests run one unit on several
// instances and change what the entry belongs to between runs (another self,
// an instance destroyed and a new one made, the variables replaced, the name
// declared global, a value of another kind), and check that every run sees the
// variable as the variable routines and the debugger's view hold it.
#include "code/ScriptTestSupport.h"
#include "code/CodeRun.h"
#include "code/InterpreterWorld.h"
#include "code/VariableList.h"
#include "world/VariableAccess.h"

#include <string>

namespace {

class InstanceVariableCacheTest : public ScriptRunTest {
protected:
    void TearDown() override {
        for (CCode* code : m_units) delete code;
        ScriptRunTest::TearDown();
    }

    // A unit compiled once, run as event code is, again and again.
    CCode* Unit(const char* text) {
        GameCode_SetLegacyExecution(false);
        auto* code = new CCode(text, 0);
        EXPECT_TRUE(code->Compile("cache_unit")) << (Code_ErrorText != nullptr ? Code_ErrorText : "");
        m_units.push_back(code);
        return code;
    }

    // The unit's result on `self` (other is self), as a text.
    std::string RunOn(CLiveInstance* self, CCode* code) {
        CTaggedValue result = TaggedValue_Undefined();
        EXPECT_TRUE(Code_Run(self, self, code, &result)) << (Code_ErrorText != nullptr ? Code_ErrorText : "");
        std::string text = result.Kind() == KIND_UNDEFINED ? "undefined" : DisplayText(result);
        TaggedValue_Release(&result);
        return text;
    }

    static int32_t Id(const char* name) { return Code_Variable_Add(name); }

    // The value the instance's own list holds, as the debugger shows it.
    static std::string Held(CLiveInstance* instance, const char* name) {
        const CVariableList* list = Interp_World().instanceVariables(instance);
        const CVariableEntry* entry = list != nullptr ? list->Find(Id(name)) : nullptr;
        return entry != nullptr ? DisplayText(entry->value) : "missing";
    }

    static void SetReal(CLiveInstance* instance, const char* name, double value) {
        const CTaggedValue real = TaggedValue_Real(value);
        Variable_SetOnInstance(instance, Id(name), kNoIndex, &real);
    }

    std::vector<CCode*> m_units;
};

TEST_F(InstanceVariableCacheTest, EachInstanceReadsAndWritesItsOwnVariable) {
    CLiveInstance* a = Add(100001, kObjectA, 1);
    CLiveInstance* b = Add(100002, kObjectA, 2);
    SetReal(a, "v", 1);
    SetReal(b, "v", 20);
    CCode* step = Unit("v += 1; return v;");
    // Turns on one instance, then on the other, then the first again.
    const struct {
        CLiveInstance* self;
        const char* result;
    } turns[] = {{a, "2"}, {a, "3"}, {b, "21"}, {a, "4"}, {b, "22"}, {b, "23"}};
    for (const auto& turn : turns) EXPECT_EQ(RunOn(turn.self, step), turn.result);
    EXPECT_EQ(Held(a, "v"), "4");
    EXPECT_EQ(Held(b, "v"), "23");
}

TEST_F(InstanceVariableCacheTest, WithStatementsReadAndWriteTheInstanceTheyVisit) {
    CLiveInstance* a = Add(100001, kObjectA, 1);
    CLiveInstance* b = Add(100002, kObjectA, 2);
    SetReal(a, "v", 1);
    SetReal(b, "v", 2);
    // One read of v inside the body and one of other.t, alternating between selves.
    CCode* unit = Unit(
        "t = 0; for (i = 0; i < 6; i += 1) { with (100001 + (i mod 2)) { v += 10; other.t = other.t * 10 + (v mod 10); } } "
        "return t;");
    EXPECT_EQ(RunOn(m_self, unit), "121212");
    EXPECT_EQ(Held(a, "v"), "31");
    EXPECT_EQ(Held(b, "v"), "32");
    EXPECT_EQ(Held(m_self, "t"), "121212");
}

TEST_F(InstanceVariableCacheTest, AnInstanceMadeWhereADestroyedOneWasReadsItsOwnVariables) {
    CCode* read = Unit("return v;");
    for (int round = 0; round < 8; ++round) {
        // Made, read, destroyed: the memory manager hands the next instance and
        // its list the same places again and again.
        // v made first, then second: it takes the entry the other one had.
        auto* instance = new CLiveInstance(0, 0, 100100 + round, kObjectA, true);
        if (round % 2 == 0) SetReal(instance, "w", -1);
        SetReal(instance, "v", round);
        if (round % 2 == 1) SetReal(instance, "w", -1);
        EXPECT_EQ(RunOn(instance, read), std::to_string(round));
        delete instance;
    }
}

TEST_F(InstanceVariableCacheTest, ReplacedVariablesAreReadAndWrittenWhereTheyAreNow) {
    // u's id comes before v's, so the copy makes u first and takes the entry
    // that v's old one went back as.
    Id("u");
    CLiveInstance* a = Add(100001, kObjectA, 1);
    CLiveInstance* source = Add(100002, kObjectA, 2);
    SetReal(a, "v", 1);
    SetReal(source, "u", 7);
    SetReal(source, "v", 5);
    CCode* step = Unit("v += 1; return v;");
    EXPECT_EQ(RunOn(a, step), "2");
    // The entries of the list go back for reuse; the copy's are new.
    a->OwnVariables()->CopyFrom(source->variables);
    EXPECT_EQ(RunOn(a, step), "6");
    EXPECT_EQ(Held(a, "v"), "6");
    EXPECT_EQ(Held(source, "v"), "5");
    // Emptied and written again through the variable routines.
    a->OwnVariables()->Clear();
    SetReal(a, "v", 40);
    EXPECT_EQ(RunOn(a, step), "41");
}

TEST_F(InstanceVariableCacheTest, WhatTheDebuggerShowsAndWritesIsWhatTheCodeUses) {
    CLiveInstance* a = Add(100001, kObjectA, 1);
    SetReal(a, "v", 1);
    CCode* step = Unit("v = v * 2; return v;");
    EXPECT_EQ(RunOn(a, step), "2");
    EXPECT_EQ(Held(a, "v"), "2");
    // The debugger writes through the list; the next run reads what it wrote.
    const CTaggedValue nine = TaggedValue_Real(9);
    a->OwnVariables()->Set(Id("v"), kNoIndex, &nine);
    EXPECT_EQ(RunOn(a, step), "18");
    // A value of another kind: the general routines take it and give their error.
    CTaggedValue text = StringValue("ab");
    a->OwnVariables()->Set(Id("v"), kNoIndex, &text);
    TaggedValue_Release(&text);
    CCode* read = Unit("return v;");
    EXPECT_EQ(RunOn(a, read), "ab");
    CCode* store = Unit("v = 3; return v;");
    EXPECT_EQ(RunOn(a, store), "3");
    EXPECT_EQ(Held(a, "v"), "3");
}

TEST_F(InstanceVariableCacheTest, ANameDeclaredGlobalLaterReadsTheGlobal) {
    CLiveInstance* a = Add(100001, kObjectA, 1);
    SetReal(a, "g", 1);
    CCode* read = Unit("return g;");
    EXPECT_EQ(RunOn(a, read), "1");
    Interp_World().declareGlobal(Id("g"));
    const CTaggedValue seven = TaggedValue_Real(7);
    Variable_SetGlobal(Id("g"), kNoIndex, &seven);
    EXPECT_EQ(RunOn(a, read), "7");
    EXPECT_EQ(Held(a, "g"), "1");
    // Globals made anew (a new game) declare nothing: the name is the instance's again.
    Variable_InitGlobals();
    EXPECT_EQ(RunOn(a, read), "1");
    // Declarations taken from a saved game name it global again (a global not
    // set reads as 0).
    SavedGlobals saved;
    saved.flags.assign(static_cast<size_t>(Id("g") - kFirstUserVariableId + 1), 0);
    saved.flags.back() = 1;
    Variable_ApplyGlobals(saved);
    EXPECT_EQ(RunOn(a, read), "0");
    CCode* store = Unit("g = 3; return g;");
    EXPECT_EQ(RunOn(a, store), "3");
    EXPECT_EQ(Held(a, "g"), "1");
}

TEST_F(InstanceVariableCacheTest, AGlobalReadSeesEveryStoreAndAValueOfAnotherKind) {
    CCode* read = Unit("return global.g;");
    const CTaggedValue one = TaggedValue_Real(1);
    Variable_SetGlobal(Id("g"), kNoIndex, &one);
    EXPECT_EQ(RunOn(m_self, read), "1");
    CCode* store = Unit("global.g += 4; return global.g;");
    EXPECT_EQ(RunOn(m_self, store), "5");
    CTaggedValue text = StringValue("five");
    Variable_SetGlobal(Id("g"), kNoIndex, &text);
    TaggedValue_Release(&text);
    EXPECT_EQ(RunOn(m_self, read), "five");
}

// Built-in variables of self and other are read and written through their rows.
TEST_F(InstanceVariableCacheTest, BuiltInVariablesOfSelfAndOtherAreTheInstances) {
    CLiveInstance* a = Add(100001, kObjectA, 1);
    CLiveInstance* b = Add(100002, kObjectA, 2);
    a->x = 10;
    b->x = 20;
    CCode* step = Unit("x += 1; y = x * 2; with (100002) { x += other.x; } return x + (100002).x;");
    EXPECT_EQ(RunOn(a, step), "42");  // a.x 11, b.x 20 + 11
    EXPECT_EQ(a->y, 22.0f);
    EXPECT_EQ(RunOn(a, step), "55");  // a.x 12, b.x 31 + 12
    EXPECT_EQ(b->x, 43.0f);
}

// Real fields are read and written as reals without the value passing through
// memory: what the field keeps (single precision) and what a setter keeps with
// it (a direction turns the speed), on self and on other.
TEST_F(InstanceVariableCacheTest, RealFieldsKeepWhatTheirRowsKeep) {
    CLiveInstance* a = Add(100001, kObjectA, 1);
    CLiveInstance* b = Add(100002, kObjectA, 2);
    CCode* step = Unit(
        "x = 0.1; y = -2.5; speed = 2; direction = 90; image_speed = 1 / 3; "
        "with (100002) { x = other.x * 10; image_speed = other.image_speed; } "
        "return x * 100000000;");
    // 0.1 rounded to single and read back: 0.100000001490116...
    EXPECT_EQ(RunOn(a, step), "10000000.15");
    EXPECT_EQ(a->x, 0.1f);
    EXPECT_EQ(a->y, -2.5f);
    EXPECT_EQ(a->vspeed, -2.0f);
    EXPECT_EQ(a->hspeed, 0.0f);
    EXPECT_EQ(b->x, static_cast<float>(static_cast<double>(0.1f) * 10));
    EXPECT_EQ(b->image_speed, static_cast<float>(1.0 / 3.0));
}

}  // namespace
