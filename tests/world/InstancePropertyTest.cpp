// Ids, chains, object lists and the id map stay consistent under random
// sequences of creates, copies, destroys, depth and object changes and
// (de)activations, checked against a simple model of the instances.
#include "LifecycleTestSupport.h"

#include "world/internal/WorldConsistency.h"

#include <cstdint>
#include <map>
#include <random>
#include <set>

using namespace lifecycle;

namespace {

// The chain an instance is linked in. It trails the deactivated flag: the flag changes at once,
// the chain only when Apply runs.
enum class Chain { Active, Deactivated };

// What the test expects of one instance. Between a flag change and the next Apply, deactivated and
// chain may disagree, and that is a valid state.
struct ModelInstance {
    int32_t object;
    bool marked = false;
    bool deactivated = false;
    Chain chain = Chain::Active;
};

constexpr int32_t kObjects = 4;  // 1's parent is 0, 3's parent is 1, 2 stands alone

// Carries out each random operation twice, once through the runner and once on the model, and
// compares the two. Act does one operation, Apply stands for the end of a stage and Sweep for the
// removal of marked instances. CheckStructure must hold between any two operations, while
// CheckSettled holds only once Apply has emptied the pending lists.
class InstancePropertyTest : public LifecycleTest {
protected:
    void SetUp() override {
        LifecycleTest::SetUp();
        AddObject(0);
        AddObject(1, 0);
        AddObject(2);
        AddObject(3, 1);
        for (int32_t index = 0; index < kObjects; ++index) Object_FindByIndex(index)->depth = index * 10;
        Object_LinkParents();
        // Destroy and Create run through the handlers of changes and copies.
        Handle(Object_FindByIndex(0), ev_create, 0);
        Handle(Object_FindByIndex(2), ev_destroy, 0);
    }

    // An operation on an object takes in its descendants: object 0 covers instances of 0, 1 and 3,
    // object 1 those of 1 and 3, and object 2 only its own.
    static bool IsOrDescends(int32_t object, int32_t ancestor) {
        return object == ancestor || Object_FindByIndex(object)->IsDescendantOf(ancestor);
    }

    // Matches what InstanceExists must answer: a marked or deactivated instance does not exist for
    // game code, although it is still linked in a chain and held in the id map.
    bool Alive(const ModelInstance& m) const { return !m.marked && !m.deactivated; }

    void SetFlag(int32_t id, bool deactivated) {
        ModelInstance& m = model.at(id);
        // Only a real change counts as pending. The instance's chain is left alone here, because
        // the runner does not move it until the lists are applied.
        if (m.deactivated == deactivated) return;
        m.deactivated = deactivated;
        activationPending = true;
    }

    // A random instance of the model (0 when there is none).
    int32_t AnyId() {
        // Marked and deactivated instances can be drawn too, so each operation has to decide what
        // it does with them.
        if (model.empty()) return 0;
        auto it = model.begin();
        std::advance(it, std::uniform_int_distribution<size_t>(0, model.size() - 1)(random));
        return it->first;
    }

    // Both ends are included, so Pick(0, 1) is a coin toss.
    int32_t Pick(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random); }

    // Tests the instance's position only, with points on an edge counted as inside. Positions
    // start as whole numbers and the regions are 30.5 wide and high, so a point can lie exactly on
    // the left or top edge but not on the right or bottom one.
    static bool InRegion(float x, float y, float left, float top, float width, float height) {
        const float right = left + width;
        const float bottom = top + height;
        return !(x < left || x > right || y < top || y > bottom);
    }

    // One operation of game code, on the runner and on the model.
    void Act() {
        const int32_t id = AnyId();
        // Null only when the model is empty, since marked and deactivated instances stay in the id
        // map until they are deleted.
        CLiveInstance* instance = id != 0 ? Instance_FindById(id) : nullptr;
        switch (Pick(0, operationKinds - 1)) {
            // Creation has two of the numbers, which makes it twice as likely as the plain destroy
            // of case 2.
            case 0:
            case 1: {
                // At the cap a creation turns into a destroy. The marked instance still counts
                // towards the size until a sweep deletes it.
                if (model.size() >= populationCap) {
                    if (instance != nullptr) DestroyInstance(instance);
                    if (instance != nullptr) model.at(id).marked = true;
                    break;
                }
                const int32_t object = Pick(0, kObjects - 1);
                CLiveInstance* made = CreateInstance(object, static_cast<float>(Pick(0, 99)), static_cast<float>(Pick(0, 99)));
                ASSERT_NE(made, nullptr);
                // Ids rise by one with each creation or copy, and the id of a deleted instance is
                // not used again.
                ASSERT_EQ(made->id, ++lastId);
                model[made->id] = ModelInstance{object};
                break;
            }
            case 2:
                if (instance == nullptr) break;
                DestroyInstance(instance);
                model.at(id).marked = true;
                break;
            case 3:
                if (instance == nullptr) break;
                instance->depth = static_cast<float>(Pick(-3, 3) * 10);
                // The new depth takes effect in the chain's order only when this list is applied.
                // An instance that is changed twice before that is listed once.
                PtrArray_AddUnique(&DepthChangeList, instance);
                break;
            case 4: {
                if (instance == nullptr) break;
                const int32_t object = Pick(0, kObjects - 1);
                ChangeInstance(instance, object, Pick(0, 1) == 1);
                // The instance reports its new object at once, while the object lists follow at
                // the next Apply.
                model.at(id).object = object;
                break;
            }
            case 5:
                if (instance == nullptr || !Alive(model.at(id)) || model.size() >= populationCap) break;
                ASSERT_EQ(CopyInstance(instance, Pick(0, 1) == 1), ++lastId);
                // The copy starts in the active chain even when its source was just activated
                // again and is still linked in the deactivated one.
                model[lastId] = ModelInstance{model.at(id).object};
                break;
            case 6:
                if (instance == nullptr) break;
                Instance_DeactivateObject(nullptr, nullptr, id);
                // A marked instance keeps its flag as it was, both here and in the other cases
                // that activate or deactivate.
                if (Alive(model.at(id))) SetFlag(id, true);
                break;
            case 7: {
                const int32_t object = Pick(0, kObjects - 1);
                Instance_DeactivateObject(nullptr, nullptr, object);
                for (auto& [key, m] : model) {
                    if (Alive(m) && IsOrDescends(m.object, object)) SetFlag(key, true);
                }
                break;
            }
            case 8:
                if (instance == nullptr) break;
                Instance_ActivateObject(nullptr, nullptr, id);
                if (!model.at(id).marked) SetFlag(id, false);
                break;
            case 9: {
                const int32_t object = Pick(0, kObjects - 1);
                Instance_ActivateObject(nullptr, nullptr, object);
                for (auto& [key, m] : model) {
                    if (!m.marked && m.deactivated && IsOrDescends(m.object, object)) SetFlag(key, false);
                }
                break;
            }
            case 10: {
                const float left = static_cast<float>(Pick(0, 60));
                const float top = static_cast<float>(Pick(0, 60));
                const bool inside = Pick(0, 1) == 1;
                const bool activate = Pick(0, 1) == 1;
                if (activate) {
                    Instance_ActivateRegion(left, top, 30.5f, 30.5f, inside);
                } else {
                    Instance_DeactivateRegion(nullptr, left, top, 30.5f, 30.5f, inside, false);
                }
                for (auto& [key, m] : model) {
                    const CLiveInstance* i = Instance_FindById(key);
                    // With inside false the choice is turned round, and the instances outside the
                    // region are the ones affected.
                    const bool chosen = InRegion(i->x, i->y, left, top, 30.5f, 30.5f) == inside;
                    if (!chosen) continue;
                    if (activate && !m.marked && m.deactivated) SetFlag(key, false);
                    if (!activate && Alive(m)) SetFlag(key, true);
                }
                break;
            }
            case 11: {
                const bool activate = Pick(0, 1) == 1;
                activate ? Instance_ActivateAll() : Instance_DeactivateAll(nullptr, false);
                for (auto& [key, m] : model) {
                    if (activate && !m.marked && m.deactivated) SetFlag(key, false);
                    if (!activate && Alive(m)) SetFlag(key, true);
                }
                break;
            }
            case 12:
                // This sweep comes in the middle of a stage, so instances may be deleted while
                // changes to them are still waiting in the lists.
                Sweep();
                break;
            case 13:
                Apply();
                Sweep();
                CheckSettled();
                break;
            case 14:
                // Many depths at once, so the chain is re-sorted as a whole.
                for (const auto& [key, m] : model) {
                    CLiveInstance* changed = Instance_FindById(key);
                    // Gives depths from -20 to 20 in steps of a half. That is 81 values, so in a
                    // large population many instances share a depth.
                    changed->depth = static_cast<float>(Pick(-40, 40)) * 0.5f;
                    PtrArray_AddUnique(&DepthChangeList, changed);
                }
                break;
        }
    }

    // Stage end: the lists applied; the chains follow the flags when any changed.
    void Apply() {
        UpdateActiveLists();
        if (activationPending) {
            // Marked instances move as well, and this decides whether the next Sweep deletes them.
            for (auto& [key, m] : model) m.chain = m.deactivated ? Chain::Deactivated : Chain::Active;
        }
        activationPending = false;
    }

    // The room deletes the marked instances of its active chain.
    void Sweep() {
        Room_SweepMarkedInstances();
        for (auto it = model.begin(); it != model.end();) {
            // A marked instance that was moved to the deactivated chain survives the sweep. The
            // activating cases pass over marked instances, so with its flag set it stays there
            // until StartAfresh.
            it = it->second.marked && it->second.chain == Chain::Active ? model.erase(it) : std::next(it);
        }
        CheckStructure();
    }

    // Always: both chains well linked and counted, every instance in exactly one
    // chain and in the map, the model's instances are exactly the map's.
    void CheckStructure() {
        std::set<const CLiveInstance*> seen;
        for (const InstanceChain* chain : {&room->active, &room->deactivated}) {
            int32_t count = 0;
            const CLiveInstance* previous = nullptr;
            for (const CLiveInstance* i = chain->first; i != nullptr; i = i->chain_next) {
                ASSERT_EQ(i->chain_prev, previous);
                // The set is shared by both chains, so it catches an instance linked in each of
                // them. The assertion also ends the walk at the first repeat, so a chain that runs
                // in a circle cannot keep the loop going.
                ASSERT_TRUE(seen.insert(i).second) << "instance " << i->id << " linked twice";
                ASSERT_EQ(Instance_FindById(i->id), i);
                ASSERT_EQ(model.count(i->id), 1u) << i->id;
                const ModelInstance& m = model.at(i->id);
                EXPECT_EQ(i->object_index, m.object);
                EXPECT_EQ(i->marked != 0, m.marked);
                EXPECT_EQ(i->deactivated != 0, m.deactivated);
                EXPECT_EQ(chain == &room->active, m.chain == Chain::Active) << i->id;
                if (chain == &room->active && previous != nullptr) {
                    // The order is checked on sort_depth because depth may already hold a new
                    // value while the instance waits in its old place. Equal depths are allowed.
                    EXPECT_LE(previous->sort_depth, i->sort_depth);
                }
                EXPECT_EQ(InstanceExists(nullptr, nullptr, i->id), Alive(m));
                previous = i;
                ++count;
            }
            ASSERT_EQ(chain->last, previous);
            ASSERT_EQ(chain->count, count);
        }
        // Every linked instance was found in the model above, so equal sizes mean that no instance
        // of the model is missing from the chains.
        EXPECT_EQ(seen.size(), model.size());
        EXPECT_EQ(InstanceMap().Count(), static_cast<int32_t>(model.size()));
    }

    // After a stage's application: flags and chains agree, the object lists
    // hold exactly the active chain's instances, once each, and the queries
    // count what the model counts.
    void CheckSettled() {
        EXPECT_EQ(ObjectChangeList.Count() + DepthChangeList.Count() + ActivationList.Count(), 0);
        for (int32_t object = 0; object < kObjects; ++object) {
            const CObjectType* type = Object_FindByIndex(object);
            // Multisets keep repeats, so an instance listed twice shows up as a difference.
            std::multiset<int32_t> own, tree, expectedOwn, expectedTree;
            for (const auto* node = type->own_instances.First(); node != nullptr; node = node->next) own.insert(node->item->id);
            for (const auto* node = type->tree_instances.First(); node != nullptr; node = node->next) tree.insert(node->item->id);
            int32_t alive = 0;
            for (const auto& [key, m] : model) {
                // Membership goes by chain: instances in the deactivated chain belong in no object
                // list.
                if (m.chain != Chain::Active) continue;
                if (m.object == object) expectedOwn.insert(key);
                // An instance of object 3 is expected in the own list of 3 and in the tree lists
                // of 3, 1 and 0.
                if (IsOrDescends(m.object, object)) {
                    expectedTree.insert(key);
                    if (Alive(m)) ++alive;
                }
            }
            EXPECT_EQ(own, expectedOwn) << "object " << object;
            EXPECT_EQ(tree, expectedTree) << "object " << object;
            EXPECT_EQ(CountInstances(object), alive) << "object " << object;
        }
    }

    // A new empty room and model for each sequence.
    void StartAfresh(uint32_t seed) {
        random.seed(seed);
        // The pending lists hold pointers to instances, so they are emptied before the room
        // deletes those. The numbering in lastId runs on, since ids do not start again with a new
        // sequence.
        ClearPendingLists();
        room->Free();
        model.clear();
        activationPending = false;
        ASSERT_EQ(InstanceMap().Count(), 0);
    }

    std::mt19937 random;
    std::map<int32_t, ModelInstance> model;
    int32_t lastId = kLastContainerId;
    bool activationPending = false;
    // The longer run bounds the population and adds the mass depth change.
    size_t populationCap = SIZE_MAX;
    // Act draws up to operationKinds - 1, so 14 leaves out case 14, the mass depth change, and 15
    // lets it in.
    int32_t operationKinds = 14;
};

TEST_F(InstancePropertyTest, RandomSequencesKeepIdsChainsListsAndTheMapConsistent) {
    for (uint32_t seed = 1; seed <= 25; ++seed) {
        SCOPED_TRACE(seed);
        StartAfresh(seed);
        for (int32_t operation = 0; operation < 400; ++operation) {
            Act();
            Trace().clear();
            // A failed ASSERT inside Act returns only from Act, so the test has to look for the
            // failure itself and stop.
            if (HasFatalFailure()) return;
            CheckStructure();
            if (HasFatalFailure()) return;
        }
        Apply();
        Sweep();
        CheckSettled();
        if (HasFailure()) return;
    }
}

// A long sequence, with depth changes of single instances and of every
// instance at once: the structures are checked at intervals, at a stage's end,
// the world's own check included.
TEST_F(InstancePropertyTest, OneHundredThousandOperationsWithDepthChangesKeepTheWorldConsistent) {
    constexpr int32_t kOperations = 100000;
    // Gives 1030 checks, the last after operation 99910; the remaining 90 operations are covered
    // by the checks after the loop.
    constexpr int32_t kCheckEvery = 97;
    populationCap = 300;
    operationKinds = 15;
    StartAfresh(2026);
    for (int32_t operation = 1; operation <= kOperations; ++operation) {
        Act();
        Trace().clear();
        if (HasFatalFailure()) return;
        if (operation % kCheckEvery != 0) continue;
        // The object lists follow the changes when a stage's lists are applied.
        Apply();
        CheckStructure();
        // An empty string means that nothing was found; otherwise the returned text appears in the
        // failure message.
        ASSERT_EQ(World_FindInconsistency(), "") << "after operation " << operation;
        if (HasFailure()) return;
    }
    Apply();
    Sweep();
    CheckSettled();
    EXPECT_EQ(World_FindInconsistency(), "");
}

}  // namespace
