// Room transitions: the creation order on entry, persistent instances carried
// with their variables, persistent rooms kept for the next visit, restart and
// game end, the room requests, and the frame carrying a request out.
#include "LifecycleTestSupport.h"

#include "code/ErrorState.h"
#include "graphics/ParticleFunctions.h"
#include "graphics/ParticleSystems.h"
#include "app/FrameLoop.h"
#include "world/GameGlobals.h"
#include "app/internal/GameStart.h"
#include "world/InstanceFunctions.h"
#include "app/ProcessEntry.h"
#include "world/RoomList.h"
#include "world/RoomTransition.h"
#include "world/TestControls.h"

#include <array>
#include <memory>

using namespace lifecycle;

namespace {

using Lines = std::vector<std::string>;
using IdList = std::vector<int32_t>;

constexpr int32_t kPlayer = 0;  // persistent
constexpr int32_t kEnemy = 1;
// SetUp checks that AddInstanceDefinition hands out these ids in the order of its calls: 100001
// and 100002 in room 0, then 100003 in room 1. A definition added ahead of another shifts the
// later ids and breaks the traces the tests expect.
constexpr int32_t kPlayerId = 100001;
constexpr int32_t kFirstEnemyId = 100002;
constexpr int32_t kSecondEnemyId = 100003;

// Three rooms in the order 0, 1, 2; room 1 is persistent. Room 0 places the
// player and an enemy with creation code and has room creation code; room 1
// places an enemy and has room creation code; room 2 is empty.
class RoomTransitionTest : public LifecycleTest {
protected:
    // The base fixture brings a room of its own. It is dropped here, because these tests need the
    // live rooms to come from StartGame and ChangeRoom. Run_Room is cleared first so that it does
    // not point at the deleted room.
    void SetUp() override {
        LifecycleTest::SetUp();
        Run_Room = nullptr;
        room->Free();
        delete room;
        room = nullptr;
        Room_Reset();

        // The ev_other subtypes 2, 3, 4 and 5 are game start, game end, room start and room end,
        // which the traces show as GameStart, GameEnd, RoomStart and RoomEnd. An object without a
        // handler here would leave no line for that event.
        for (int32_t index : {kPlayer, kEnemy}) {
            CObjectType* object = LoggingObject(index);
            for (int32_t sub : {2, 3, 4, 5}) Handle(object, ev_other, sub);
        }
        Object_FindByIndex(kPlayer)->flags |= kObjectFlagPersistent;
        Object_LinkParents();

        for (int32_t r = 0; r < 3; ++r) EXPECT_EQ(Room_Add(), r);
        const std::array<int32_t, 3> order = {0, 1, 2};
        Room_LoadOrder(order);
        // Rooms 0 and 1 both keep a raw pointer to this one unit, so the fixture has to own it for
        // as long as the room data lives. TearDown shuts the rooms down before this member is
        // destroyed.
        roomCode = std::make_unique<CCode>(static_cast<int32_t>(kUnitRoomCode), 0);
        CRoomData* first = Room_Get(0);
        EXPECT_EQ(first->AddInstanceDefinition(0, 0, kPlayer), kPlayerId);
        EXPECT_EQ(first->AddInstanceDefinition(50, 0, kEnemy), kFirstEnemyId);
        // Entry 1 is the enemy, since the player was added first. The definition stores the index
        // of a unit in the code table, while the room below holds a pointer to its code.
        first->instanceDefinitions.At(1)->creationCode = static_cast<uint32_t>(Code_AddUnit(kUnitInstanceCode, 0));
        first->creationCode = roomCode.get();
        CRoomData* second = Room_Get(1);
        second->persistent = 1;
        EXPECT_EQ(second->AddInstanceDefinition(80, 0, kEnemy), kSecondEnemyId);
        second->creationCode = roomCode.get();
    }

    // The game ends first, while the objects, room data and code that its Room End and Game End
    // events rely on are still there. The tables are then freed from the rooms down to the code.
    void TearDown() override {
        EndGame();
        Room_Shutdown();
        Code_FreeTable();
        LifecycleTest::TearDown();
    }

    // Looks the player up by id on each call, because a restart makes a new object and a pointer
    // held across it would be stale. The result is null once the id has left the map.
    static CLiveInstance* Player() { return Instance_FindById(kPlayerId); }

    std::unique_ptr<CCode> roomCode;
};

TEST_F(RoomTransitionTest, TheFirstRoomRunsCreateAndCodeThenGameStartThenRoomCodeThenRoomStart) {
    StartGame();
    // Instance creation code follows its own instance's Create directly. Game Start, by contrast,
    // waits until both instances are created, and the room's code runs between Game Start and Room
    // Start.
    EXPECT_EQ(TakeTrace(), (Lines{
                               "100001 Create",
                               "100002 Create",
                               "100002 InstanceCode",
                               "100001 GameStart",
                               "100002 GameStart",
                               "RoomCode (self 0)",
                               "100001 RoomStart",
                               "100002 RoomStart",
                           }));
    EXPECT_EQ(Room_CurrentIndex(), 0);
    EXPECT_EQ(Run_Room, RoomArray_Get(0));
    EXPECT_EQ(RoomArray_Length(), 3);
    EXPECT_EQ(Player()->created, 1);
    // No request is pending once the room has been entered, otherwise the next frame would change
    // room again.
    EXPECT_EQ(New_Room, kNewRoomNone);
    EXPECT_EQ(Ids(Object_FindByIndex(kEnemy)->own_instances), (IdList{kFirstEnemyId}));
}

TEST_F(RoomTransitionTest, APersistentInstanceTravelsWithItsVariablesAndNoCreate) {
    StartGame();
    TaggedValue_SetReal(&Player()->slots[0], 42);
    Player()->SetAlarm(0, 9);
    TakeTrace();

    New_Room = 1;  // Room End runs with the request set aside
    ChangeRoom(1);
    // The second room brings no Game Start, and the player gets no second Create. Room Start
    // follows the new room's active list, where the room's own enemy stands ahead of the arriving
    // player.
    EXPECT_EQ(TakeTrace(), (Lines{
                               "100001 RoomEnd",
                               "100002 RoomEnd",
                               "100003 Create",
                               "RoomCode (self 0)",
                               "100003 RoomStart",
                               "100001 RoomStart",
                           }));
    EXPECT_EQ(New_Room, kNewRoomNone);
    EXPECT_EQ(Room_CurrentIndex(), 1);
    EXPECT_EQ(RoomArray_Get(0), nullptr);  // a room that is not persistent is freed
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(Player()->slots[0].real, 42.0);
    EXPECT_EQ(Player()->GetAlarm(0), 9);
    // Room 1 holds no definition for the player, and the flag is still set after the entry. Going
    // back to room 0, which does define it, leaves the flag at 0.
    EXPECT_EQ(Player()->skip_create, 1);
    EXPECT_EQ(Instance_FindById(kFirstEnemyId), nullptr);
    // The room's own instances come first and the carried one is appended, which also explains the
    // order of the Room Start lines above.
    EXPECT_EQ(Ids(Run_Room->active), (IdList{kSecondEnemyId, kPlayerId}));
    EXPECT_EQ(Ids(Object_FindByIndex(kPlayer)->own_instances), (IdList{kPlayerId}));
    EXPECT_EQ(CarriedInstances_Count(), 0);
}

TEST_F(RoomTransitionTest, APersistentRoomIsKeptFrozenAndRevisitedWithRoomStartOnly) {
    StartGame();
    ChangeRoom(1);
    // The pointer is kept to show later that the revisit hands back the same room object and not a
    // rebuilt copy.
    CRoomData* kept = Run_Room;
    ChangeRoom(2);
    TakeTrace();
    EXPECT_EQ(RoomArray_Get(1), kept);
    EXPECT_EQ(Instance_FindById(kSecondEnemyId), nullptr);  // out of the map while away
    // A frozen room's instances leave their object's list too. Otherwise code that walks or counts
    // the enemies in room 2 would reach one that is not there.
    EXPECT_EQ(Object_FindByIndex(kEnemy)->own_instances.Count(), 0);
    EXPECT_EQ(CountInstances(kEnemy), 0);
    EXPECT_EQ(Ids(Run_Room->active), (IdList{kPlayerId}));

    ChangeRoom(1);
    // Neither Create nor the room's creation code runs again: the enemy still exists, so only Room
    // Start marks the return.
    EXPECT_EQ(TakeTrace(), (Lines{"100001 RoomEnd", "100003 RoomStart", "100001 RoomStart"}));
    EXPECT_EQ(Run_Room, kept);
    EXPECT_EQ(RoomArray_Get(2), nullptr);
    EXPECT_NE(Instance_FindById(kSecondEnemyId), nullptr);
    EXPECT_EQ(Ids(Object_FindByIndex(kEnemy)->own_instances), (IdList{kSecondEnemyId}));
}

TEST_F(RoomTransitionTest, EffectsDoNotSurviveARoomChange) {
    StartGame();
    ParticleModule_Init();
    Effect_Create(true, 6, 10, 10, 1, 0xFFFFFF);
    Effect_Create(false, 3, 10, 10, 0, 0xFFFFFF);
    // Without this check the zero counts after the change would prove nothing, since the system
    // might have been empty all along.
    ASSERT_EQ(ParticleSystem_Count(Effect_SystemBelow()), 1);
    ChangeRoom(1);
    EXPECT_EQ(ParticleSystem_Count(Effect_SystemBelow()), 0);
    EXPECT_EQ(ParticleSystem_Count(Effect_SystemAbove()), 0);
    // The room change empties the effect systems but keeps them, so effects can be created in the
    // next room without setting the module up again.
    EXPECT_TRUE(ParticleSystem_Exists(Effect_SystemAbove()));
    ParticleModule_Shutdown();
}

// Coming back to the room that defined the persistent instance: the arriving
// copy replaces the one the definition made, so there is one of it.
TEST_F(RoomTransitionTest, ReenteringTheDefiningRoomKeepsOnePlayerWithItsVariables) {
    StartGame();
    TaggedValue_SetReal(&Player()->slots[1], 7);
    // Leaving room 0 frees it, so the return below rebuilds it from its definitions. That is why
    // the enemy runs Create and its creation code again while the player does not.
    ChangeRoom(2);
    TakeTrace();
    ChangeRoom(0);
    EXPECT_EQ(TakeTrace(), (Lines{
                               "100001 RoomEnd",
                               "100002 Create",
                               "100002 InstanceCode",
                               "RoomCode (self 0)",
                               "100001 RoomStart",
                               "100002 RoomStart",
                           }));
    // The player stands first here, in the place of its own definition, whereas in a room that
    // does not define it a carried instance is appended at the end.
    EXPECT_EQ(Ids(Run_Room->active), (IdList{kPlayerId, kFirstEnemyId}));
    EXPECT_EQ(Player()->slots[1].real, 7.0);
    EXPECT_EQ(Player()->skip_create, 0);  // the entry cleared it
    EXPECT_EQ(Ids(Object_FindByIndex(kPlayer)->own_instances), (IdList{kPlayerId}));
}

TEST_F(RoomTransitionTest, ACarriedInstanceOverwritesTheInstanceWithItsIdInAPersistentRoom) {
    StartGame();
    ChangeRoom(1);
    ChangeRoom(2);
    // A persistent instance that carries the id of the enemy waiting in room 1.
    auto* twin = new CLiveInstance(5, 6, kSecondEnemyId, kPlayer, true);
    Run_Room->active.Insert(twin);
    // The twin is entered by hand in both the room's active list and the id map, so that the room
    // change finds it as it would a regular instance of room 2.
    InstanceMap_Insert(twin->id, twin);
    TakeTrace();

    ChangeRoom(1);
    EXPECT_EQ(Ids(Run_Room->active), (IdList{kSecondEnemyId, kPlayerId}));
    CLiveInstance* target = Instance_FindById(kSecondEnemyId);
    // The instance found under the id now has the twin's object and its position (x is 5), yet it
    // keeps the enemy's first place in the active list checked above.
    EXPECT_EQ(target->object_index, kPlayer);
    EXPECT_EQ(target->x, 5.0f);
    EXPECT_EQ(target->skip_create, 1);
    // The object changed from enemy to player, so the instance has to move between the two
    // objects' lists as well. An entry left under the enemy would let enemy code act on a player.
    EXPECT_EQ(Object_FindByIndex(kEnemy)->own_instances.Count(), 0);
    EXPECT_EQ(Ids(Object_FindByIndex(kPlayer)->own_instances), (IdList{kPlayerId, kSecondEnemyId}));  // in arrival order
}

TEST_F(RoomTransitionTest, DeactivatedInstancesOfAPersistentRoomStayBehind) {
    StartGame();
    ChangeRoom(1);
    Instance_DeactivateAll(nullptr, false);
    // The instances move from the active to the deactivated list in this update. Without it the
    // room change would still meet them as active.
    UpdateActiveLists();
    ChangeRoom(2);
    EXPECT_EQ(Run_Room->active.count, 0);  // the deactivated player was not carried
    // The player can still be found by id while its room is away, unlike the active enemy of a
    // frozen room, which leaves the map.
    ASSERT_NE(Player(), nullptr);
    EXPECT_EQ(Player()->deactivated, 1);
    EXPECT_EQ(Ids(RoomArray_Get(1)->deactivated), (IdList{kSecondEnemyId, kPlayerId}));

    ChangeRoom(1);
    // Back in room 1 both instances are still deactivated. They have to be activated, and the
    // lists updated, before they show up as active again.
    Instance_ActivateAll();
    UpdateActiveLists();
    EXPECT_EQ(Ids(Run_Room->active), (IdList{kSecondEnemyId, kPlayerId}));
    EXPECT_EQ(Ids(Object_FindByIndex(kEnemy)->own_instances), (IdList{kSecondEnemyId}));
}

TEST_F(RoomTransitionTest, RestartAndGameEndRunGameEndAndFreeEveryRoom) {
    StartGame();
    ChangeRoom(1);
    TakeTrace();

    EndGame();
    // Every instance gets Room End before the first one gets Game End, both in the order of the
    // active list. Ending the game logs no Destroy lines.
    EXPECT_EQ(TakeTrace(), (Lines{"100003 RoomEnd", "100001 RoomEnd", "100003 GameEnd", "100001 GameEnd"}));
    EXPECT_EQ(Run_Room, nullptr);
    EXPECT_EQ(RoomArray_Length(), 0);
    EXPECT_EQ(CarriedInstances_Count(), 0);
    EXPECT_EQ(InstanceMap().Count(), 0);
    // An index of -1 stands for no current room.
    EXPECT_EQ(Room_CurrentIndex(), -1);

    StartGame();
    const Lines trace = TakeTrace();
    ASSERT_FALSE(trace.empty());
    EXPECT_EQ(trace.front(), "100001 Create");  // the player is made anew
    EXPECT_EQ(Room_CurrentIndex(), 0);
    // A newly made player starts with its slots as the real number 0, so nothing is carried over a
    // restart.
    EXPECT_EQ(Player()->slots[0].kind, KIND_REAL);
    EXPECT_EQ(Player()->slots[0].real, 0.0);
}

TEST_F(RoomTransitionTest, ChangesAskedForWhileLeavingAreSettledBeforeTheRoomGoes) {
    StartGame();
    // The enemy's Room End queues an object change, a deactivation and a depth change. Its room is
    // freed straight afterwards, so an entry still waiting in one of the lists would refer to an
    // instance that is gone.
    React(ev_other, 5, [](CLiveInstance* self, CLiveInstance*) {
        // The player gets Room End as well and must stay as it is, since it is the one that
        // travels.
        if (self->id != kFirstEnemyId) return;
        ChangeInstance(self, kPlayer, false);
        Instance_DeactivateObject(self, nullptr, kInstanceSelf);
        self->depth = 3;
        PtrArray_AddUnique(&DepthChangeList, self);
    });
    ChangeRoom(2);
    EXPECT_EQ(ObjectChangeList.Count(), 0);
    EXPECT_EQ(DepthChangeList.Count(), 0);
    EXPECT_EQ(ActivationList.Count(), 0);
    // The enemy was turned into the persistent object while leaving, yet only the real player
    // arrives in room 2.
    EXPECT_EQ(Ids(Object_FindByIndex(kPlayer)->own_instances), (IdList{kPlayerId}));
    EXPECT_EQ(Object_FindByIndex(kEnemy)->own_instances.Count(), 0);
}

TEST_F(RoomTransitionTest, InstancesDestroyedBeforeTheirCreateNeverGetIt) {
    React(ev_create, 0, [](CLiveInstance* self, CLiveInstance*) {
        // The player's Create comes first and can already find the enemy by id, so the room's
        // instances all exist before the first Create event runs.
        if (self->id == kPlayerId) DestroyInstance(Instance_FindById(kFirstEnemyId));
    });
    StartGame();
    const Lines trace = TakeTrace();
    // Destroy still runs for the enemy, but its Create and its creation code are both skipped: the
    // third line is already Game Start.
    EXPECT_EQ(Lines(trace.begin(), trace.begin() + 3),
              (Lines{"100001 Create", "100002 Destroy", "100001 GameStart"}));
    EXPECT_EQ(Instance_FindById(kFirstEnemyId), nullptr);
}

TEST_F(RoomTransitionTest, AnEmptyRoomOrderEndsTheGameInsteadOfStartingARoom) {
    // This replaces the order that SetUp loaded. The three rooms still exist, so only the missing
    // order keeps the game from starting.
    Room_LoadOrder({});
    CapturingConsole errors(g_ErrorConsole);
    StartGame();
    EXPECT_EQ(Run_Room, nullptr);
    EXPECT_EQ(New_Room, kNewRoomEndGame);
    EXPECT_NE(errors.text.find("The room order is empty"), std::string::npos) << errors.text;
    EXPECT_TRUE(TakeTrace().empty());
}

TEST_F(RoomTransitionTest, RoomRequestsCheckTheRoomAndTheOrder) {
    StartGame();
    {
        FatalErrorWatch watch;
        RequestRoomGoto(42);
        EXPECT_TRUE(watch.Reported("Unexisting room number: 42"));
        // A failed request leaves the abort value in New_Room instead of the bad room number, so
        // no room change to room 42 can follow from it.
        EXPECT_EQ(New_Room, kNewRoomAbort);
    }
    {
        FatalErrorWatch watch;
        RequestRoomPrevious();
        EXPECT_TRUE(watch.Reported("Moving to previous room before the first room."));
        EXPECT_EQ(New_Room, kNewRoomAbort);
    }
    // A leftover transition kind is planted here to show that a request for the next room resets
    // it to 0.
    g_TransitionKind = 5;
    RequestRoomNext();
    EXPECT_EQ(New_Room, 1);
    EXPECT_EQ(g_TransitionKind, 0);
    // This enters the last room directly, so that the next request runs off the end of the order.
    ChangeRoom(2);
    {
        FatalErrorWatch watch;
        RequestRoomNext();
        EXPECT_TRUE(watch.Reported("Moving to next room after the last room."));
        EXPECT_EQ(New_Room, kNewRoomAbort);
    }
    RequestRoomPrevious();
    EXPECT_EQ(New_Room, 1);
    // Each later request simply replaces the one before it. Nothing is carried out here, because
    // no frame runs.
    RequestGameRestart();
    EXPECT_EQ(New_Room, kNewRoomRestart);
    game_end_direct();
    EXPECT_EQ(New_Room, kNewRoomEndGame);
    // New_Room is global, so an end request left in it would reach the code that runs after this
    // test.
    New_Room = kNewRoomNone;
}

TEST_F(RoomTransitionTest, TheRoomBuiltInsAskForRoomsAndAnswerTheOrder) {
    InitMotionFunctions();
    StartGame();
    EXPECT_EQ(CallBuiltin("room_previous", nullptr, nullptr, {Real(0)}).real, -1.0);
    // The argument is rounded: 1.4 becomes room 1, whose predecessor is room 0.
    EXPECT_EQ(CallBuiltin("room_previous", nullptr, nullptr, {Real(1.4)}).real, 0.0);
    EXPECT_EQ(CallBuiltin("room_next", nullptr, nullptr, {Real(1)}).real, 2.0);
    EXPECT_EQ(CallBuiltin("room_next", nullptr, nullptr, {Real(2)}).real, -1.0);
    // Room 7 is not in the order. The query answers -1, the same as at either end, and raises no
    // error, unlike room_goto with a bad room.
    EXPECT_EQ(CallBuiltin("room_next", nullptr, nullptr, {Real(7)}).real, -1.0);
    CallBuiltin("room_goto_next", nullptr, nullptr);
    EXPECT_EQ(New_Room, 1);
    CallBuiltin("room_restart", nullptr, nullptr);
    // A restart of the room is a request for the current room's own index, here 0, and it replaces
    // the request for room 1.
    EXPECT_EQ(New_Room, 0);
    CallBuiltin("room_goto", nullptr, nullptr, {Real(1.6)});
    // 1.6 rounds to 2. Cutting off the fraction would have asked for room 1.
    EXPECT_EQ(New_Room, 2);
    CallBuiltin("game_restart", nullptr, nullptr);
    EXPECT_EQ(New_Room, kNewRoomRestart);
    CallBuiltin("game_end", nullptr, nullptr);
    EXPECT_EQ(New_Room, kNewRoomEndGame);
    {
        FatalErrorWatch watch;
        CallBuiltin("room_goto", nullptr, nullptr, {Real(42)});
        EXPECT_TRUE(watch.Reported("Unexisting room number: 42"));
        EXPECT_TRUE(watch.FatalReported());
        EXPECT_EQ(New_Room, kNewRoomAbort);
    }
    New_Room = kNewRoomNone;
    Code_Function_FreeTable();
}

// The frame carries out a request made by game code during the step.
TEST_F(RoomTransitionTest, TheFrameChangesRoomAfterTheStepThatAskedForIt) {
    // SetUp gives the objects no Step handler, so the player gets one here. The enemy has none,
    // which is why a single Step line appears below.
    Handle(Object_FindByIndex(kPlayer), ev_step, 0);
    React(ev_step, 0, [](CLiveInstance*, CLiveInstance*) { RequestRoomGoto(2); });
    TestControls controls;
    controls.virtualClock = true;
    TestControls_Set(controls);
    Run_SetRunning(true);
    Run_SetPausedForDebugger(false);
    StartGame();
    EnterMainLoop();
    // Drops the lines of the game start, so that the next trace holds just what one frame does.
    TakeTrace();

    RunFrame();
    // The request does not interrupt the step: Room End comes after it, for both instances. Room 2
    // is empty and has no creation code, so the player's Room Start is all that the entry logs.
    EXPECT_EQ(TakeTrace(), (Lines{"100001 Step", "100001 RoomEnd", "100002 RoomEnd", "100001 RoomStart"}));
    EXPECT_EQ(Room_CurrentIndex(), 2);
    EXPECT_TRUE(Run_IsRunning());
    // The running flag and the test controls are global and have to be put back for the tests that
    // follow.
    Run_SetRunning(false);
    TestControls_Forget();
}

}  // namespace
