/*
 * Checks object types and the table that holds them: event handlers, names, parent links and the
 * lists of live instances. A test usually adds objects by index, calls Object_LinkParents to turn
 * parent indices into pointers, and then looks up handlers or instances through that chain.
 * Instances enter their object's own list and the tree lists of that object and its ancestors, and
 * the later tests follow them out again through removal, deletion and clearing. The table is
 * shared by the free functions, so the objects a test adds are found there by index or name.
 */
#include "WorldTestSupport.h"

#include "core/MemoryManager.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

class ObjectTypeTest : public WorldTest {};

// Counts how many events of this kind have been destroyed.
int g_CountedEventsDestroyed = 0;
// Carries code, so it counts as a real handler. The object deletes it through a CEvent pointer,
// and the overriding destructor makes that deletion visible. The counter is global and outlives a
// test, so a test sets it to zero just before the step it measures.
struct CountedEvent : CEvent {
    CountedEvent() { code = new CCode("", 0); }
    ~CountedEvent() override { ++g_CountedEventsDestroyed; }
};

TEST_F(ObjectTypeTest, ConstructionResetsToTheDefaults) {
    CObjectType object(7);
    EXPECT_EQ(object.index, 7);
    EXPECT_EQ(object.flags, kObjectFlagVisible);
    EXPECT_EQ(object.sprite_index, -1);
    EXPECT_EQ(object.parent_index, -1);
    EXPECT_EQ(object.mask_index, -1);
    EXPECT_EQ(object.depth, 0);
    EXPECT_EQ(object.name, nullptr);
    EXPECT_EQ(object.parent, nullptr);
    for (const CEventTable& table : object.events) {
        EXPECT_EQ(table.count, 0);
        EXPECT_EQ(table.events, nullptr);
    }
}

// The two handlers sit in tables of different event types, so a count of 2 shows that Reset goes
// through more than one table.
TEST_F(ObjectTypeTest, ResetDeletesEveryEventAndRestoresTheDefaults) {
    CObjectType object(1);
    object.SetEvent(ev_step, 2, new CountedEvent());
    object.SetEvent(ev_alarm, 0, new CountedEvent());
    object.SetName("oThing");
    object.flags = kObjectFlagSolid | kObjectFlagPersistent;
    object.sprite_index = 4;
    object.depth = -10;
    g_CountedEventsDestroyed = 0;

    object.Reset();

    EXPECT_EQ(g_CountedEventsDestroyed, 2);
    EXPECT_EQ(object.events[ev_step].count, 0);
    EXPECT_EQ(object.events[ev_step].events, nullptr);
    EXPECT_EQ(object.name, nullptr);
    EXPECT_EQ(object.flags, kObjectFlagVisible);
    EXPECT_EQ(object.sprite_index, -1);
    EXPECT_EQ(object.depth, 0);
}

// A sub-event is the position in its type's table, so handler 300 needs 301 entries, and the 300
// before it must be null, not left unset.
TEST_F(ObjectTypeTest, SetEventGrowsTheTypeTableToTheSubEvent) {
    CObjectType object(1);
    CEvent* event = GiveHandler(&object, ev_keyboard, 300);
    EXPECT_EQ(object.events[ev_keyboard].count, 301);
    for (int32_t sub = 0; sub < 300; ++sub) ASSERT_EQ(object.events[ev_keyboard].events[sub], nullptr) << sub;
    EXPECT_EQ(object.GetEvent(ev_keyboard, 300), event);
    // Three ways to find nothing: 299 is an empty entry, 301 lies past the end, and the key-press
    // type has a table of its own that was never grown.
    EXPECT_EQ(object.GetEvent(ev_keyboard, 299), nullptr);
    EXPECT_EQ(object.GetEvent(ev_keyboard, 301), nullptr);
    EXPECT_EQ(object.GetEvent(ev_keypress, 300), nullptr);
}

TEST_F(ObjectTypeTest, SetEventReplacesAndDeletesTheEarlierHandler) {
    CObjectType object(1);
    object.SetEvent(ev_create, 0, new CountedEvent());
    // Set to zero after the first handler is in place. The replacement is not a counted event, so
    // the 1 below can only be the earlier handler.
    g_CountedEventsDestroyed = 0;
    CEvent* replacement = NewEventWithCode();
    object.SetEvent(ev_create, 0, replacement);
    EXPECT_EQ(g_CountedEventsDestroyed, 1);
    EXPECT_EQ(object.GetEvent(ev_create, 0), replacement);
}

TEST_F(ObjectTypeTest, AnEventWithoutCodeIsNoHandler) {
    CObjectType* parent = AddObject(0);
    CObjectType* child = AddObject(1, 0);
    Object_LinkParents();
    // The entry is filled, but its event has no code. Lookups must treat it as empty, or it would
    // hide the handler that the child inherits below.
    child->SetEvent(ev_step, 0, new CEvent());
    EXPECT_EQ(child->GetEvent(ev_step, 0), nullptr);
    EXPECT_FALSE(child->HasEvent(ev_step, 0));

    // GetEvent looks at the object alone, whereas HasEvent and FindEvent go on to the parent, so a
    // handler given to the parent after linking is found at once.
    CEvent* inherited = GiveHandler(parent, ev_step, 0);
    EXPECT_TRUE(child->HasEvent(ev_step, 0));
    EXPECT_EQ(child->FindEvent(ev_step, 0), inherited);
}

TEST_F(ObjectTypeTest, InvalidEventArgumentsAreFatalAndFindNothing) {
    FatalErrorWatch errors;
    CObjectType* object = AddObject(0);
    GiveHandler(object, ev_step, 0);
    struct Case {
        int32_t type, sub;
    };
    // The capture is cleared before each lookup, so GetEvent and FindEvent must each report the
    // bad argument; otherwise the second check could pass on the first one's message.
    for (Case bad : {Case{12, 0}, Case{ev_step, -1}, Case{-1, 0}, Case{100000, 0}}) {
        errors.Clear();
        EXPECT_EQ(object->GetEvent(bad.type, bad.sub), nullptr) << bad.type << "," << bad.sub;
        EXPECT_TRUE(errors.FatalReported()) << bad.type << "," << bad.sub;
        EXPECT_TRUE(errors.Reported("Invalid event argument")) << bad.type << "," << bad.sub;
        errors.Clear();
        EXPECT_EQ(object->FindEvent(bad.type, bad.sub), nullptr) << bad.type << "," << bad.sub;
        EXPECT_TRUE(errors.FatalReported()) << bad.type << "," << bad.sub;
        EXPECT_TRUE(errors.Reported("Invalid event argument")) << bad.type << "," << bad.sub;
    }
    // A valid lookup after the bad ones still finds its handler and raises nothing.
    errors.Clear();
    EXPECT_NE(object->GetEvent(ev_step, 0), nullptr);
    EXPECT_FALSE(errors.FatalReported());
}

// Unlike GetEvent and FindEvent, which report sub-event -1 as fatal, HasEvent just answers false
// and writes nothing.
TEST_F(ObjectTypeTest, HasEventWithANegativeSubEventIsFalseWithoutAnError) {
    FatalErrorWatch errors;
    CObjectType* object = AddObject(0);
    GiveHandler(object, ev_step, 0);
    EXPECT_FALSE(object->HasEvent(ev_step, -1));
    EXPECT_FALSE(errors.FatalReported());
    EXPECT_TRUE(errors.console.text.empty());
}

// Object 3 has a handler but is nobody's parent. The orphans must not reach it, whether their
// parent index is a small unused one (5) or far too large (100000).
TEST_F(ObjectTypeTest, AParentIndexNamingNoObjectLeavesNoParent) {
    CObjectType* grand = AddObject(3);
    GiveHandler(grand, ev_step, 0);
    CObjectType* orphan = AddObject(1, 5);  // no object 5
    CObjectType* tooHigh = AddObject(2, 100000);
    Object_LinkParents();
    EXPECT_EQ(orphan->parent, nullptr);
    EXPECT_EQ(tooHigh->parent, nullptr);
    EXPECT_FALSE(orphan->HasEvent(ev_step, 0));
    EXPECT_EQ(orphan->FindEvent(ev_step, 0), nullptr);
    EXPECT_FALSE(orphan->IsDescendantOf(3));
}

// Linking writes the pointer only when the index names an object. After parent_index becomes 9,
// the pointer still leads to object 0, so the two can disagree; changing the index alone does not
// detach a child.
TEST_F(ObjectTypeTest, LinkParentsKeepsTheEarlierPointerWhenTheIndexNamesNoObject) {
    CObjectType* parent = AddObject(0);
    CObjectType* child = AddObject(1, 0);
    Object_LinkParents();
    ASSERT_EQ(child->parent, parent);
    child->parent_index = 9;
    Object_LinkParents();
    EXPECT_EQ(child->parent, parent);
}

TEST_F(ObjectTypeTest, IsDescendantOfFollowsAncestorsButNotTheObjectItself) {
    AddObject(0);
    AddObject(1, 0);
    CObjectType* child = AddObject(2, 1);
    Object_LinkParents();
    EXPECT_TRUE(child->IsDescendantOf(1));
    EXPECT_TRUE(child->IsDescendantOf(0));
    EXPECT_FALSE(child->IsDescendantOf(2));
    EXPECT_FALSE(child->IsDescendantOf(-1));
}

// Objects 0 and 1 are each other's parent, so a walk that waits for a null parent would never end.
// The lookups below find nothing on the ring, and so cannot stop early on a match.
TEST_F(ObjectTypeTest, AParentCycleEndsTheWalksInsteadOfLoopingForEver) {
    CObjectType* a = AddObject(0, 1);
    CObjectType* b = AddObject(1, 0);
    Object_LinkParents();
    EXPECT_FALSE(a->HasEvent(ev_step, 0));
    EXPECT_FALSE(a->IsDescendantOf(5));
    EXPECT_EQ(a->FindEvent(ev_step, 0), nullptr);
    // Constructing with true registers the instance, which also walks the ring. The own list must
    // hold it exactly once, but the tree lists are only required to hold it at least once.
    CLiveInstance instance(0, 0, 100001, 0, true);
    EXPECT_EQ(a->own_instances.Count(), 1);
    EXPECT_GE(a->tree_instances.Count(), 1);
    EXPECT_GE(b->tree_instances.Count(), 1);
}

TEST_F(ObjectTypeTest, AddInstanceJoinsOwnListAndEveryAncestorsTreeList) {
    CObjectType* root = AddObject(0);
    CObjectType* middle = AddObject(1, 0);
    CObjectType* leaf = AddObject(2, 1);
    CObjectType* unrelated = AddObject(3);
    Object_LinkParents();
    // The final false keeps the constructor from entering the instance in the lists, so
    // AddInstance below does it alone.
    CLiveInstance first(0, 0, 100001, 2, false);
    CLiveInstance second(0, 0, 100002, 1, false);

    leaf->AddInstance(&first);
    middle->AddInstance(&second);

    using Instances = std::vector<CLiveInstance*>;
    EXPECT_EQ(Items(leaf->own_instances), Instances{&first});
    EXPECT_EQ(Items(middle->own_instances), Instances{&second});
    EXPECT_EQ(root->own_instances.Count(), 0);
    EXPECT_EQ(Items(leaf->tree_instances), Instances{&first});
    // Tree lists keep the order of adding, whichever descendant an instance belongs to: first came
    // through the leaf and second through the middle object.
    EXPECT_EQ(Items(middle->tree_instances), (Instances{&first, &second}));
    EXPECT_EQ(Items(root->tree_instances), (Instances{&first, &second}));
    EXPECT_EQ(unrelated->tree_instances.Count(), 0);

    // Removal undoes the whole entry, own list and ancestors' tree lists alike. Doing it again
    // returns false and changes nothing.
    EXPECT_TRUE(leaf->RemoveInstance(&first));
    EXPECT_EQ(leaf->own_instances.Count(), 0);
    EXPECT_EQ(leaf->tree_instances.Count(), 0);
    EXPECT_EQ(Items(middle->tree_instances), Instances{&second});
    EXPECT_EQ(Items(root->tree_instances), Instances{&second});
    EXPECT_FALSE(leaf->RemoveInstance(&first));
}

// Leaving a list goes by the instance's record of its nodes: any position, and
// a deleted instance leaves also the lists of an object it was changing from.
TEST_F(ObjectTypeTest, InstancesLeaveTheirListsFromAnyPlaceAndAllOfThemWhenDeleted) {
    CObjectType* root = AddObject(0);
    CObjectType* leaf = AddObject(1, 0);
    CObjectType* other = AddObject(2);
    Object_LinkParents();
    std::vector<std::unique_ptr<CLiveInstance>> made;
    for (int32_t i = 0; i < 5; ++i) made.push_back(std::make_unique<CLiveInstance>(0, 0, 100001 + i, 1, true));
    using Instances = std::vector<CLiveInstance*>;

    // Taking out the third and the last of five covers a middle node and the tail; 0, 1 and 3 stay
    // in their order in both lists.
    EXPECT_TRUE(leaf->RemoveInstance(made[2].get()));
    EXPECT_TRUE(leaf->RemoveInstance(made[4].get()));
    EXPECT_FALSE(leaf->RemoveInstance(made[4].get()));
    const Instances left{made[0].get(), made[1].get(), made[3].get()};
    EXPECT_EQ(Items(leaf->own_instances), left);
    EXPECT_EQ(Items(root->tree_instances), left);
    EXPECT_TRUE(made[2]->object_lists.empty());

    // Changed to another object but not yet moved between the lists: deleting it
    // must not leave it behind in the lists of its former object.
    made[1]->object = other;
    made[1]->object_index = 2;
    made[1].reset();
    EXPECT_EQ(Items(leaf->own_instances), (Instances{made[0].get(), made[3].get()}));
    EXPECT_EQ(Items(root->tree_instances), (Instances{made[0].get(), made[3].get()}));

    // Cleared lists are forgotten by their members.
    Object_ClearInstanceLists();
    EXPECT_TRUE(made[0]->object_lists.empty());
    // With its record empty, the instance has no node to remove, so the answer is false instead of
    // a step through a node that has left its list.
    EXPECT_FALSE(leaf->RemoveInstance(made[0].get()));
}

TEST_F(ObjectTypeTest, SetNameCopiesAndAnEmptyTextLeavesNoName) {
    CObjectType object(0);
    char text[] = "oPlayer";
    object.SetName(text);
    // Changing the caller's buffer shows that the object holds its own copy and not a pointer to
    // this text.
    text[0] = 'X';
    EXPECT_STREQ(object.name, "oPlayer");
    object.SetName("");
    EXPECT_EQ(object.name, nullptr);
    object.SetName("oEnemy");
    object.SetName(nullptr);
    EXPECT_EQ(object.name, nullptr);
    object.TakeName(VM_CopyString("oTaken"));
    EXPECT_STREQ(object.name, "oTaken");
}

TEST_F(ObjectTypeTest, ObjectAddNamesTheObjectAfterTheNextIndex) {
    // Raising the count to 59 stands in for 59 objects. The next object takes the old count as its
    // index and in its name, and the count moves on to 60.
    Object_SetCount(59);
    EXPECT_EQ(Object_Add(), 59);
    EXPECT_EQ(Object_Count(), 60);
    EXPECT_STREQ(Object_GetName(59), "__newobject59");
    ASSERT_TRUE(Object_IsValid(59));
    EXPECT_EQ(Object_FindByIndex(59)->index, 59);
    EXPECT_EQ(Object_FindByIndex(59)->flags, kObjectFlagVisible);
    EXPECT_EQ(Object_Add(), 60);
    EXPECT_STREQ(Object_GetName(60), "__newobject60");
}

// The count is a bound on the indices, not a number of objects: 0 and 2 exist, 1 and 3 are gaps,
// and the count is 4. A loop up to the count has to test each index.
TEST_F(ObjectTypeTest, IndicesWithoutAnObjectCountButAreNotValid) {
    Object_SetCount(4);
    AddObject(0);
    AddObject(2);
    EXPECT_EQ(Object_Count(), 4);
    EXPECT_TRUE(Object_IsValid(0));
    EXPECT_FALSE(Object_IsValid(1));
    EXPECT_FALSE(Object_IsValid(-1));
    EXPECT_EQ(Object_FindByIndex(1), nullptr);
    EXPECT_STREQ(Object_GetName(1), "<undefined>");
    EXPECT_STREQ(Object_GetName(-1), "<undefined>");
}

TEST_F(ObjectTypeTest, InsertRefusesAnOccupiedIndex) {
    AddObject(3);
    // A local object, so a refused insert must leave ownership with the caller. The count stays at
    // 4, one more than the occupied index 3.
    CObjectType second(3);
    EXPECT_FALSE(Object_Insert(&second));
    EXPECT_EQ(Object_Count(), 4);
}

TEST_F(ObjectTypeTest, IndexOfNameIsAnExactMatchInMapOrder) {
    AddObject(0)->SetName("oWall");
    AddObject(1)->SetName("oPlayer");
    AddObject(2)->SetName("oPlayer");
    // Object 3 has no name. Looking up an empty or null text must give -1 and not match it.
    AddObject(3);
    EXPECT_EQ(Object_IndexOfName("oPlayer"), 1);
    EXPECT_EQ(Object_IndexOfName("oWall"), 0);
    EXPECT_EQ(Object_IndexOfName("oplayer"), -1);
    EXPECT_EQ(Object_IndexOfName("oPlay"), -1);
    EXPECT_EQ(Object_IndexOfName(""), -1);
    EXPECT_EQ(Object_IndexOfName(nullptr), -1);
}

// The chain is 2 -> 1 -> 0 with an instance of 1 and one of 2, and the middle link is the one
// deleted.
TEST_F(ObjectTypeTest, DeleteDetachesInstancesAndChildren) {
    CObjectType* root = AddObject(0);
    AddObject(1, 0);
    CObjectType* leaf = AddObject(2, 1);
    Object_LinkParents();
    CLiveInstance ofMiddle(0, 0, 100001, 1, true);
    CLiveInstance ofLeaf(0, 0, 100002, 2, true);
    ASSERT_EQ(root->tree_instances.Count(), 2);

    EXPECT_TRUE(Object_Delete(1));
    EXPECT_FALSE(Object_Delete(1));

    EXPECT_FALSE(Object_IsValid(1));
    EXPECT_EQ(ofMiddle.object, nullptr);
    // The instance loses its pointer but keeps the index, so it still tells which object it was
    // made from.
    EXPECT_EQ(ofMiddle.object_index, 1);
    EXPECT_EQ(leaf->parent, nullptr);
    // Object 0 loses both instances: ofLeaf counted there only by way of object 1. It stays in the
    // leaf's own tree list, since the leaf still exists.
    EXPECT_EQ(root->tree_instances.Count(), 0);
    EXPECT_EQ(Items(leaf->tree_instances), std::vector<CLiveInstance*>{&ofLeaf});
}

TEST_F(ObjectTypeTest, ClearInstanceListsEmptiesEveryList) {
    AddObject(0);
    CObjectType* child = AddObject(1, 0);
    Object_LinkParents();
    CLiveInstance instance(0, 0, 100001, 1, true);
    Object_ClearInstanceLists();
    EXPECT_EQ(child->own_instances.Count(), 0);
    EXPECT_EQ(Object_FindByIndex(0)->tree_instances.Count(), 0);
}

TEST_F(ObjectTypeTest, FreeAllReleasesEveryObjectAndItsEvents) {
    // Existing objects go before the baseline is taken; otherwise the blocks freed at the end
    // could include some from before, and the two counts would not match.
    Object_FreeAll();
    const int64_t blocksBefore = MemoryManager_LiveBlocks();
    Object_InitMap();
    CObjectType* object = AddObject(0);
    object->SetName("oThing");
    GiveHandler(object, ev_step, 0);
    GiveHandler(object, ev_alarm, 11);
    // Taken from the memory manager because the object frees its points itself; a leak of the
    // points, the name or a handler would leave more live blocks than before.
    object->points = static_cast<CPhysicsPoint*>(MM_ALLOC(2 * sizeof(CPhysicsPoint), true));
    object->point_count = 2;
    Object_Add();
    Object_FreeAll();
    EXPECT_EQ(Object_Count(), 0);
    EXPECT_EQ(MemoryManager_LiveBlocks(), blocksBefore);
}

}  // namespace
