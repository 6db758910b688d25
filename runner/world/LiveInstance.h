// One instance of an object in the running game, the room chains that hold
// instances, and the map from instance id to instance.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <type_traits>
#include <vector>

#include "code/CompiledGameBinding.h"
#include "core/FixedBlockPool.h"
#include "core/Hash.h"
#include "core/LinkedList.h"
#include "core/TaggedValue.h"
#include "world/ObjectListMemberships.h"

class CObjectType;
class CVariableList;
class CCode;
class CRoomData;
struct CInstanceBody;
struct CInstanceSkeleton;

inline constexpr int32_t kAlarmCount = 12;


struct CLiveInstance {
    // Construction sets the defaults of a new instance, joins the object's lists
    // when asked, and allocates the compiled slots (or a variable list).
    CLiveInstance(float x, float y, int32_t id, int32_t objectIndex, bool addToObjectLists);
    ~CLiveInstance();
    CLiveInstance(const CLiveInstance&) = delete;
    CLiveInstance& operator=(const CLiveInstance&) = delete;

    // Instances made with new live in the instance pool (InstancePool.cpp).
    static void* operator new(size_t size);
    static void operator delete(void* instance, size_t size);

    void CopyFrom(const CLiveInstance* source, bool addToObjectLists);
    void SetObjectIndex(int32_t objectIndex, bool addToObjectLists);
    void SetSpriteIndex(int32_t sprite);
    int32_t GetImageNumber() const;
    void SetMaskIndex(int32_t mask);
    void SetImageXScale(float scale);
    void SetImageYScale(float scale);
    void SetImageAngle(float angle);
    // Inline: a move is made for every instance at every step, most often by
    // game code that then moves it again; the box is only marked here and made
    // again when something reads it.
    void SetPosition(float newX, float newY) {
        if (newX == x && newY == y) return;
        x = newX;
        y = newY;
        MarkBoxDirty();
    }
    int32_t GetAlarm(int32_t index) const;
    void SetAlarm(int32_t index, int32_t steps);
    void SetPathPosition(float position);
    void SetPathPositionPrevious(float position);
    void SetPathSpeed(float value);
    void SetDirection(float value);
    void SetSpeed(float value);
    void SetHSpeed(float value);
    void SetVSpeed(float value);
    void ComputeHVSpeed();
    void ComputeDirectionSpeed();
    // Adds a motion of speed `amount` at angle `dir` to the speeds (InstanceMotion.cpp).
    void AddMotion(float dir, float amount);
    // Once per step: friction slows the speed, gravity adds its motion. Most
    // instances have neither: that is decided here without a call.
    void ApplyFrictionGravity() {
        if (friction != 0.0f || gravity != 0.0f) ApplyFrictionGravityNow();
    }
    void ApplyFrictionGravityNow();
    // Path following (InstancePath.cpp); AdvancePath answers whether the end was
    // reached. An instance on no path (a negative index) follows none.
    void StartPath(int32_t pathIndex, float pathSpeed, float scale, float orientation, bool relative,
                   int32_t endAction);
    bool AdvancePath() { return path_index >= 0 && AdvanceAlongPath(); }
    bool AdvanceAlongPath();

    // The instance's body in the room's physics world, made from its object's
    // physics shape when the object uses physics (InstancePhysics.cpp).
    void CreatePhysicsBody(CRoomData* room);
    void RebuildPhysicsBody(CRoomData* room);

    // The own variable list, made at the first write so that instances which
    // never get a variable cost no list; null for an instance with slots.
    CVariableList* OwnVariables();

    // What the walks over every instance read (chain links, stage stamp,
    // identity, depths, animation, position and motion, path progress, flags)
    // fills the first 128 bytes, which the instance pool aligns to 128: one
    // memory fetch brings in all of it, and a step that changes depths reads
    // nothing else of the record.
    CLiveInstance* chain_next = nullptr;
    CLiveInstance* chain_prev = nullptr;
    uint64_t creation_stamp = 0;
    CObjectType* object = nullptr;
    CTaggedValue* slots = nullptr;  // compiled variable cells, or null
    float depth = 0;
    float sort_depth = 0;  // the depth the instance is ordered by in its chain
    int32_t id = 0;
    int32_t object_index = 0;
    int32_t sprite_index = -1;
    // What the step walks test and the depth changes set, beside the depths:
    // the walks that re-sort the chain then read one cache line of a record.
    uint8_t marked = 0;
    uint8_t deactivated = 0;
    uint8_t listed = 0;      // the pending lists that hold the instance (kListed* marks)
    uint8_t chain_kind = 0;  // which kind of chain links it (kChain*)
    float image_index = 0;
    float image_speed = 1;
    float x = 0, y = 0;
    float xprevious = 0, yprevious = 0;
    float hspeed = 0, vspeed = 0;
    int32_t path_index = -1;
    float path_position = 0;
    float path_positionprevious = 0;
    float friction = 0;
    float gravity = 0;
    int32_t mask_index = -1;
    uint8_t bbox_dirty = 1;
    uint8_t visible = 0;
    uint8_t solid = 0;
    uint8_t persistent = 0;
    uint8_t destroyed = 0;
    uint8_t skip_create = 0;
    uint8_t created = 0;
    uint8_t timeline_running = 0;
    // The rest.
    // The id-map entry that holds the instance, or null (set and cleared by
    // the InstanceMap_ routines), so leaving the map needs no search; only
    // adding and deleting read it.
    HashEntry<CLiveInstance>* map_entry = nullptr;
    int32_t bbox_left = 0, bbox_top = 0, bbox_right = 0, bbox_bottom = 0;
    float image_xscale = 1;
    float image_yscale = 1;
    float image_angle = 0;
    float image_alpha = 1;
    uint32_t image_blend = 0xFFFFFF;
    uint8_t bbox_precise = 0;
    uint8_t timeline_loop = 0;
    uint8_t outside_room = 0;
    uint8_t mouse_over = 0;
    float direction = 0;
    float speed = 0;
    float gravity_direction = 270;
    float xstart = 0, ystart = 0;
    float path_speed = 0;
    float path_scale = 1;
    float path_orientation = 0;
    int32_t path_endaction = 0;
    float path_xstart = 0, path_ystart = 0;
    int32_t timeline_index = -1;
    float timeline_positionprevious = 0;
    float timeline_position = 0;
    float timeline_speed = 1;
    int32_t alarm[kAlarmCount];
    CVariableList* variables = nullptr;  // own variables when there are no slots (null until written)
    CInstanceBody* physics_body = nullptr;
    // Made on first use by Instance_GetSkeletonInstance, also from const readers (image_number).
    mutable CInstanceSkeleton* skeleton = nullptr;
    CCode* creation_code = nullptr;
    CObjectType* pending_object = nullptr;
    ObjectListMemberships object_lists;
    // The instance's place in its chain's copy of the boxes (CollisionBoxes.h),
    // valid while that copy is.
    uint32_t box_slot = 0;

    // The box must be computed again; a collision walk's copy of it is out of date.
    inline void MarkBoxDirty();
};

inline constexpr uint8_t kChainNone = 0;
inline constexpr uint8_t kChainOrdered = 1;   // linked by depth (the active chain)
inline constexpr uint8_t kChainAppended = 2;  // linked at the end (the deactivated chain)

// Orders sort depths; NaN after every number, so the order stays total.
struct SortDepthLess {
    bool operator()(float a, float b) const {
        if (a != a) return false;
        if (b != b) return true;
        return a < b;
    }
};

// One instance's box as a collision walk over its chain reads it, so that the
// walk rejects by box without reading the records (CollisionBoxes.h).
struct ChainBox {
    int32_t left, top, right, bottom;
    CLiveInstance* instance;
    // The box equals the record's, and the record's is up to date.
    uint32_t known;
};

// A room's chain of instances. The active chain is kept in ascending order of
// sort depth, equal depths in insertion order; the deactivated chain is unordered.
// The ordered chain keeps, per sort depth, the first and last instance of that
// depth, so an insertion finds its place in logarithmic time.
struct InstanceChain {
    struct DepthRun {
        CLiveInstance* first;
        CLiveInstance* last;
    };

    CLiveInstance* first = nullptr;
    CLiveInstance* last = nullptr;
    int32_t count = 0;
    std::map<float, DepthRun, SortDepthLess> runs;
    // Set when a marked instance may be linked here (it is marked in the chain,
    // or joins it marked); the sweep of marked instances is skipped while clear.
    bool mayHoldMarked = false;

    // Every change of the links counts here; the read-ahead order is valid
    // while it carries the same number.
    uint64_t version = 0;
    // The chain's order as an array, so a walk can ask for the records it
    // will reach a few steps later while it handles the current one (a walk
    // over linked records otherwise waits for each one's memory in turn).
    std::vector<CLiveInstance*> readAhead;
    uint64_t readAheadVersion = 0;
    // The members' boxes in chain order, valid while the chain and the copies'
    // generation are those they were made for (CollisionBoxes.cpp).
    std::vector<ChainBox> boxes;
    uint64_t boxesVersion = ~uint64_t{0};
    uint64_t boxesGeneration = 0;

    // Calls visit(instance) from the first instance to the last (or the other
    // way), the link taken before each call as in a plain walk. A walk over a
    // changed chain records the order for the next ones.
    // `ahead(instance)`, when given, is called for the instance that comes
    // kChainReadAhead / 2 steps later, whose record is on its way by then: a
    // walk asks there for further memory it will need.
    template <class Visit, class Ahead = void (*)(const CLiveInstance*)>
    void ForEach(Visit visit, Ahead ahead = nullptr);
    template <class Visit>
    void ForEachFromLast(Visit visit);

    void Insert(CLiveInstance* instance);  // ordered by depth, after the equal depths
    void Append(CLiveInstance* instance);  // at the end (the deactivated chain)
    void Remove(CLiveInstance* instance);
    // Gives the `moving` instances (all in this ordered chain, in the order their
    // depth changes came) their new depth at once. The result is the order that
    // taking them all out and inserting them one by one gives: each after the
    // instances of equal depth. A few are moved one by one; many by one merge.
    void Resort(const std::vector<CLiveInstance*>& moving);

    // Records the order of an ordered chain of several depths by walking a
    // few depth runs side by side, so their records' memory comes in together;
    // answers whether the order is known now.
    bool RecordOrderByRuns();

    // An instance with the depth it is ordered by, as re-sorting handles them.
    struct Placed {
        float depth;
        CLiveInstance* instance;
    };

private:
    // Links the instances in the given order, which is by depth.
    void Relink(const std::vector<Placed>& order);
    void Changed() { ++version; }
public:
    // The record's first 128 bytes; PrefetchRest the rest.
    static void Prefetch(const CLiveInstance* instance) {
        __builtin_prefetch(instance);
        __builtin_prefetch(reinterpret_cast<const char*>(instance) + 64);
    }
    // The record's first cache line, to be written: the links, the depths, the
    // marks and the chain kind, all that a re-sort of the chain touches.
    static void PrefetchOrderLine(const CLiveInstance* instance) { __builtin_prefetch(instance, 1); }
    static void PrefetchRest(const CLiveInstance* instance);
};

// How many records ahead a walk asks for: enough to keep several memory
// fetches under way at once.
inline constexpr size_t kChainReadAhead = 32;

template <class Visit, class Ahead>
void InstanceChain::ForEach(Visit visit, Ahead ahead) {
    const bool known = (readAheadVersion == version && readAhead.size() == static_cast<size_t>(count)) ||
                       RecordOrderByRuns();
    const uint64_t startVersion = version;
    if (!known) readAhead.clear();
    size_t position = 0;
    CLiveInstance* next = nullptr;
    for (CLiveInstance* instance = first; instance != nullptr; instance = next) {
        next = instance->chain_next;
        if (known) {
            if (position + kChainReadAhead < readAhead.size()) Prefetch(readAhead[position + kChainReadAhead]);
            if constexpr (!std::is_pointer_v<Ahead>) {
                if (position + kChainReadAhead / 2 < readAhead.size()) ahead(readAhead[position + kChainReadAhead / 2]);
            }
            ++position;
        } else {
            // Without the order, the next record is asked for while this one is handled.
            if (next != nullptr) Prefetch(next);
            readAhead.push_back(instance);
        }
        visit(instance);
    }
    if (!known && version == startVersion) readAheadVersion = version;
}

template <class Visit>
void InstanceChain::ForEachFromLast(Visit visit) {
    const bool known = readAheadVersion == version && readAhead.size() == static_cast<size_t>(count);
    const uint64_t startVersion = version;
    if (!known) readAhead.clear();
    size_t remaining = readAhead.size();
    CLiveInstance* previous = nullptr;
    for (CLiveInstance* instance = last; instance != nullptr; instance = previous) {
        previous = instance->chain_prev;
        if (known) {
            if (remaining > kChainReadAhead) Prefetch(readAhead[remaining - 1 - kChainReadAhead]);
            if (remaining > 0) --remaining;
        } else {
            if (previous != nullptr) Prefetch(previous);
            readAhead.push_back(instance);
        }
        visit(instance);
    }
    if (!known && version == startVersion) {
        std::reverse(readAhead.begin(), readAhead.end());
        readAheadVersion = version;
    }
}

// Set while some chain keeps a copy of its boxes: only then are changes noted.
extern bool g_CollisionBoxesKept;
void CollisionBoxes_Note(CLiveInstance* instance);

void CLiveInstance::MarkBoxDirty() {
    bbox_dirty = 1;
    if (g_CollisionBoxesKept) CollisionBoxes_Note(this);
}

// Where instances made with new, the nodes of the object lists and the
// entries of the instance-id map live: pools that hand out the lowest free
// address, so a room's records stay packed however instances come and go.
FixedBlockPool& InstancePool();
FixedBlockPool& ObjectListNodePool();
FixedBlockPool& InstanceMapEntryPool();

// The global event-stage counter that stamps new instances.
extern uint64_t g_EventStageCounter;

// The instance-id map (512 buckets, growing with the instances), owning the instances.
Hash<CLiveInstance>& InstanceMap();
void InstanceMap_Insert(int32_t id, CLiveInstance* instance);
CLiveInstance* Instance_FindById(int32_t id);
bool InstanceMap_Delete(int32_t id, ContainerDisposal disposal);
// Removes the entry that holds this very instance, if any.
void InstanceMap_Forget(CLiveInstance* instance);
void InstanceMap_Clear(ContainerDisposal disposal);
void DeleteAllInstances();

inline void InstanceChain::PrefetchRest(const CLiveInstance* instance) {
    const char* record = reinterpret_cast<const char*>(instance);
    for (size_t offset = 128; offset < sizeof(CLiveInstance); offset += 64) __builtin_prefetch(record + offset);
}
