// The walks of the collision, position and place queries over every instance
// answer as the definition says, whatever happened to the instances between
// two queries: the first alive instance in chain order that the shape (or the
// moved instance) meets. Instances move, change sprite, scale and angle, are
// copied, made, destroyed, deactivated, activated and re-sorted by depth
// between queries; each answer is compared with the instances tested one by
// one along the chain.
#include "LifecycleTestSupport.h"
#include "support/TestSprites.h"

#include "world/Collision.h"
#include "world/InstanceFunctions.h"
#include "world/ObjectType.h"
#include "world/Step.h"

#include <cmath>
#include <random>
#include <vector>

namespace {

using namespace lifecycle;

constexpr int32_t kSmallSprite = 3;  // 16 x 16
constexpr int32_t kWideSprite = 4;   // 40 x 8
constexpr float kRoomSize = 600.0f;

class CollisionWalkTest : public LifecycleTest {
protected:
    enum Objects : int32_t { kSolid, kLoose };

    void SetUp() override {
        LifecycleTest::SetUp();
        Code_Function_FreeTable();  // rows another test left behind
        InitMotionFunctions();
        PlaceTestSprites({{kSmallSprite, 1, 16, 16}, {kWideSprite, 1, 40, 8}});
        LoggingObject(kSolid);
        LoggingObject(kLoose);
        Object_LinkParents();
        Object_FindByIndex(kSolid)->flags |= kObjectFlagSolid;
    }

    void TearDown() override {
        Code_Function_FreeTable();
        LifecycleTest::TearDown();
    }

    CLiveInstance* Make(float x, float y) {
        CLiveInstance* instance = CreateInstance(Pick(2) == 0 ? kSolid : kLoose, x, y);
        instance->SetSpriteIndex(Pick(4) == 0 ? kWideSprite : kSmallSprite);
        instance->depth = static_cast<float>(Pick(5));
        return instance;
    }

    int32_t Pick(int32_t below) { return std::uniform_int_distribution<int32_t>(0, below - 1)(m_random); }
    float Coordinate() { return std::uniform_real_distribution<float>(0.0f, kRoomSize)(m_random); }

    // Any instance of the active chain, or null when it is empty.
    CLiveInstance* AnyActive() {
        const std::vector<CLiveInstance*> all = Active();
        return all.empty() ? nullptr : all[static_cast<size_t>(Pick(static_cast<int32_t>(all.size())))];
    }
    std::vector<CLiveInstance*> Active() const {
        std::vector<CLiveInstance*> all;
        for (CLiveInstance* i = Run_Room->active.first; i != nullptr; i = i->chain_next) all.push_back(i);
        return all;
    }

    // The definitions, instance by instance along the chain.
    CLiveInstance* FirstTouching(CollisionShape shape, float x1, float y1, float x2, float y2) const {
        for (CLiveInstance* i : Active()) {
            if (!Instance_IsAlive(i)) continue;
            const bool touches =
                shape == CollisionShape::Point       ? Instance_ContainsPoint(i, x1, y1, true)
                : shape == CollisionShape::Rectangle ? Instance_CollideRectangle(i, x1, y1, x2, y2, true)
                : shape == CollisionShape::Ellipse   ? Instance_CollideEllipse(i, x1, y1, x2, y2, true)
                                                     : Instance_CollideLine(i, x1, y1, x2, y2, true);
            if (touches) return i;
        }
        return nullptr;
    }
    CLiveInstance* FirstMeeting(CLiveInstance* mover, float x, float y, bool solidOnly, bool alive) const {
        const float oldX = mover->x, oldY = mover->y;
        mover->SetPosition(x, y);
        CLiveInstance* met = nullptr;
        for (CLiveInstance* i : Active()) {
            if ((alive && !Instance_IsAlive(i)) || (solidOnly && i->solid == 0)) continue;
            if (Collision_Instance(i, mover, true)) {
                met = i;
                break;
            }
        }
        mover->SetPosition(oldX, oldY);
        return met;
    }

    void ChangeSomething() {
        CLiveInstance* some = AnyActive();
        switch (Pick(12)) {
            case 0:
            case 1:
            case 2:
                if (some != nullptr) some->SetPosition(Coordinate(), Coordinate());
                break;
            case 3:
                if (some != nullptr) some->SetSpriteIndex(some->sprite_index == kSmallSprite ? kWideSprite : kSmallSprite);
                break;
            case 4:
                if (some != nullptr) some->SetImageXScale(Pick(2) == 0 ? -2.0f : 0.5f);
                break;
            case 5:
                if (some != nullptr) some->SetImageAngle(static_cast<float>(Pick(4) * 45));
                break;
            case 6:
                Make(Coordinate(), Coordinate());
                break;
            case 7:
                if (some != nullptr) {
                    DestroyInstance(some);
                    if (Pick(2) == 0) Run_Room->RemoveMarkedInstances();
                }
                break;
            case 8:
                if (some != nullptr) {
                    some->depth = static_cast<float>(Pick(7)) - 3.0f;
                    DepthChangeList.Add(some);
                    UpdateActiveLists();
                }
                break;
            case 9:
                if (some != nullptr) {
                    if (Pick(2) == 0) {
                        CallBuiltin("instance_deactivate_object", some, nullptr, {Real(some->id)});
                    } else {
                        CallBuiltin("instance_activate_all", some, nullptr, {});
                    }
                    if (Pick(2) == 0) UpdateActiveLists();
                }
                break;
            case 10:
                if (some != nullptr) CopyInstance(some, false);
                break;
            default:
                // The x variable written directly, the box marked by hand, as
                // the physics world places its bodies.
                if (some != nullptr) {
                    some->x = Coordinate();
                    some->MarkBoxDirty();
                }
                break;
        }
    }

    std::mt19937 m_random{7};
};

TEST_F(CollisionWalkTest, QueriesOverAllAnswerAsTheChainTestedOneByOne) {
    for (int32_t i = 0; i < 400; ++i) Make(Coordinate(), Coordinate());
    int32_t hits = 0;
    for (int32_t round = 0; round < 3000; ++round) {
        if (Pick(3) != 0) ChangeSomething();
        const float x1 = Coordinate(), y1 = Coordinate();
        const float x2 = x1 + static_cast<float>(Pick(40)), y2 = y1 + static_cast<float>(Pick(40));
        const auto shape = static_cast<CollisionShape>(Pick(4));
        CLiveInstance* found = FindCollision(shape, nullptr, x1, y1, x2, y2, kInstanceAll, true, false);
        ASSERT_EQ(found, FirstTouching(shape, x1, y1, x2, y2)) << "round " << round;
        ASSERT_EQ(FindInstanceAtPosition(x1, y1, kInstanceAll), FirstTouching(CollisionShape::Point, x1, y1, x1, y1))
            << "round " << round;
        if (CLiveInstance* mover = AnyActive()) {
            const float px = std::floor(x1), py = std::floor(y1);
            ASSERT_EQ(FindInstanceAtPlace(mover, x1, y1, kInstanceAll), FirstMeeting(mover, px, py, false, true))
                << "round " << round;
            ASSERT_EQ(PlaceFree(mover, x1, y1), FirstMeeting(mover, x1, y1, true, false) == nullptr)
                << "round " << round;
            ASSERT_EQ(PlaceEmpty(mover, x1, y1), FirstMeeting(mover, x1, y1, false, false) == nullptr)
                << "round " << round;
        }
        hits += found != nullptr ? 1 : 0;
        // Repeated at once: the second walk reads the copy the first one made.
        ASSERT_EQ(FindCollision(shape, nullptr, x1, y1, x2, y2, kInstanceAll, true, false), found);
    }
    EXPECT_GT(hits, 300) << "the queries should often hit";
    EXPECT_LT(hits, 2700) << "and often miss";
}

// A box the walk has seen, then changed: the next walk must not reject the
// instance by the box it saw.
TEST_F(CollisionWalkTest, AMovedInstanceIsFoundAtItsNewPlace) {
    std::vector<CLiveInstance*> made;
    for (int32_t i = 0; i < 50; ++i) made.push_back(Make(static_cast<float>(i * 20), 0.0f));
    CLiveInstance* far = made[10];
    // Twice: the first walk computes the boxes, the second reads them from its copy.
    for (int32_t walk = 0; walk < 2; ++walk) {
        EXPECT_EQ(FindCollision(CollisionShape::Rectangle, nullptr, 400, 400, 420, 420, kInstanceAll, false, false),
                  nullptr);
    }
    far->SetPosition(405.0f, 405.0f);
    EXPECT_EQ(FindCollision(CollisionShape::Rectangle, nullptr, 400, 400, 420, 420, kInstanceAll, false, false), far);
    far->SetImageXScale(-1.0f);  // now from 390 to 405
    EXPECT_EQ(FindCollision(CollisionShape::Point, nullptr, 392, 410, 392, 410, kInstanceAll, false, false), far);
    DestroyInstance(far);
    EXPECT_EQ(FindCollision(CollisionShape::Point, nullptr, 392, 410, 392, 410, kInstanceAll, false, false), nullptr);
    Run_Room->RemoveMarkedInstances();
    CLiveInstance* late = Make(395.0f, 405.0f);
    EXPECT_EQ(FindCollision(CollisionShape::Point, nullptr, 400, 410, 400, 410, kInstanceAll, false, false), late);
}

}  // namespace
