#include "WorldTestSupport.h"

#include "world/EventFind.h"

namespace {

class EventFindTest : public WorldTest {};

TEST_F(EventFindTest, WalksUpAThreeLevelParentChain) {
    CObjectType* grand = AddObject(0);
    AddObject(1, 0);
    CObjectType* child = AddObject(2, 1);
    CEvent* grandStep = GiveHandler(grand, ev_step, 0);
    CEvent* childDraw = GiveHandler(child, ev_draw, 0);
    CEvent* grandDraw = GiveHandler(grand, ev_draw, 0);

    int32_t handlerObject = -1;
    EXPECT_EQ(Event_Find(2, ev_step, 0, &handlerObject), grandStep);
    EXPECT_EQ(handlerObject, 0);

    // The nearest handler wins over an ancestor's.
    EXPECT_EQ(Event_Find(2, ev_draw, 0, &handlerObject), childDraw);
    EXPECT_EQ(handlerObject, 2);
    EXPECT_EQ(Event_Find(1, ev_draw, 0, &handlerObject), grandDraw);
    EXPECT_EQ(handlerObject, 0);

    EXPECT_EQ(Event_Find(2, ev_alarm, 0, nullptr), nullptr);
}

TEST_F(EventFindTest, TheWalkFollowsParentIndicesWithoutLinking) {
    CObjectType* parent = AddObject(4);
    AddObject(9, 4);  // parent pointers are never linked in this test
    CEvent* handler = GiveHandler(parent, ev_create, 0);
    int32_t handlerObject = -1;
    EXPECT_EQ(Event_Find(9, ev_create, 0, &handlerObject), handler);
    EXPECT_EQ(handlerObject, 4);
}

TEST_F(EventFindTest, AnUnknownParentOrObjectEndsTheWalk) {
    CObjectType* far = AddObject(0);
    GiveHandler(far, ev_step, 0);
    AddObject(1, 7);  // no object 7
    EXPECT_EQ(Event_Find(1, ev_step, 0, nullptr), nullptr);
    EXPECT_EQ(Event_Find(42, ev_step, 0, nullptr), nullptr);
    EXPECT_EQ(Event_Find(-1, ev_step, 0, nullptr), nullptr);
}

TEST_F(EventFindTest, ACollisionWithAChildFindsTheHandlerForItsParent) {
    CObjectType* o = AddObject(0);
    AddObject(1);     // P
    AddObject(2, 1);  // X, child of P
    CEvent* withP = GiveHandler(o, ev_collision, 1);
    int32_t handlerObject = -1;
    EXPECT_EQ(Event_Find(0, ev_collision, 2, &handlerObject), withP);
    EXPECT_EQ(handlerObject, 0);
}

TEST_F(EventFindTest, CollisionPreferencesFollowTheSearchOrder) {
    AddObject(0);                      // Q
    AddObject(1, 0);                   // P, child of Q
    AddObject(2, 1);                   // X, child of P
    CObjectType* base = AddObject(3);  // B
    CObjectType* o = AddObject(4, 3);  // O, child of B
    CEvent* oWithQ = GiveHandler(o, ev_collision, 0);
    int32_t handlerObject = -1;

    // Only a handler for the grandparent Q: found through the whole ancestry.
    EXPECT_EQ(Event_Find(4, ev_collision, 2, &handlerObject), oWithQ);
    EXPECT_EQ(handlerObject, 4);

    // O's chain for P (here on B) comes before O's own handler for Q.
    CEvent* baseWithP = GiveHandler(base, ev_collision, 1);
    EXPECT_EQ(Event_Find(4, ev_collision, 2, &handlerObject), baseWithP);
    EXPECT_EQ(handlerObject, 3);

    // A handler for X itself, anywhere in O's chain, beats every ancestor of X.
    CEvent* baseWithX = GiveHandler(base, ev_collision, 2);
    EXPECT_EQ(Event_Find(4, ev_collision, 2, &handlerObject), baseWithX);
    EXPECT_EQ(handlerObject, 3);
}

TEST_F(EventFindTest, OnlyCollisionsSearchTheOtherObjectsAncestors) {
    CObjectType* o = AddObject(0);
    AddObject(1);
    AddObject(2, 1);
    GiveHandler(o, ev_keyboard, 1);
    EXPECT_EQ(Event_Find(0, ev_keyboard, 2, nullptr), nullptr);
    // An unknown other object has no ancestors to search.
    GiveHandler(o, ev_collision, 1);
    EXPECT_EQ(Event_Find(0, ev_collision, 50, nullptr), nullptr);
}

TEST_F(EventFindTest, ParentCyclesEndTheSearch) {
    AddObject(0, 1);
    AddObject(1, 0);
    CObjectType* o = AddObject(2);
    AddObject(3, 3);  // its own parent
    GiveHandler(o, ev_collision, 7);
    EXPECT_EQ(Event_Find(0, ev_step, 0, nullptr), nullptr);
    EXPECT_EQ(Event_Find(3, ev_step, 0, nullptr), nullptr);
    EXPECT_EQ(Event_Find(2, ev_collision, 0, nullptr), nullptr);
}

TEST_F(EventFindTest, FindEventSearchesLikeEventFind) {
    CObjectType* o = AddObject(0);
    AddObject(1);
    AddObject(2, 1);
    CObjectType* child = AddObject(3, 0);
    Object_LinkParents();
    CEvent* withP = GiveHandler(o, ev_collision, 1);
    EXPECT_EQ(child->FindEvent(ev_collision, 2), withP);
    EXPECT_TRUE(child->HasEvent(ev_collision, 1));
    EXPECT_FALSE(child->HasEvent(ev_collision, 2));  // HasEvent does not search the other's ancestors
}

}  // namespace

namespace {

// Answers are remembered between searches; every change that can alter one
// is seen by the next search.
TEST_F(EventFindTest, RememberedAnswersFollowHandlerParentAndObjectChanges) {
    CObjectType* parent = AddObject(0);
    CObjectType* child = AddObject(1);
    int32_t handlerObject = -1;
    EXPECT_EQ(Event_Find(1, ev_step, 0, &handlerObject), nullptr);

    CEvent* own = GiveHandler(child, ev_step, 0);
    EXPECT_EQ(Event_Find(1, ev_step, 0, &handlerObject), own);
    EXPECT_EQ(handlerObject, 1);

    CEvent* inherited = GiveHandler(parent, ev_draw, 0);
    EXPECT_EQ(Event_Find(1, ev_draw, 0, nullptr), nullptr);
    child->parent_index = 0;
    Object_LinkParents();
    EXPECT_EQ(Event_Find(1, ev_draw, 0, &handlerObject), inherited);
    EXPECT_EQ(handlerObject, 0);

    child->SetEvent(ev_step, 0, nullptr);
    EXPECT_EQ(Event_Find(1, ev_step, 0, nullptr), nullptr);

    ASSERT_TRUE(Object_Delete(0));
    EXPECT_EQ(Event_Find(1, ev_draw, 0, nullptr), nullptr);
    ASSERT_TRUE(Object_Delete(1));
    EXPECT_EQ(Event_Find(1, ev_step, 0, nullptr), nullptr);
    CObjectType* again = AddObject(1);
    CEvent* fresh = GiveHandler(again, ev_step, 0);
    EXPECT_EQ(Event_Find(1, ev_step, 0, nullptr), fresh);
}

}  // namespace
