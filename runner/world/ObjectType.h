// Object definitions: the templates of instances, with their event tables and
// the lists of their live instances, kept in one map by object index.
#pragma once

#include <cstdint>

#include "code/EventNumbers.h"
#include "core/Hash.h"
#include "core/LinkedList.h"

struct CLiveInstance;
class CEvent;
class ContainerView;

struct CEventTable {
    int32_t count = 0;
    CEvent** events = nullptr;  // indexed by sub-event number; null for none
};

struct CPhysicsPoint {
    float x, y;
};

inline constexpr uint32_t kObjectFlagSolid = 1u << 0;
inline constexpr uint32_t kObjectFlagVisible = 1u << 1;
inline constexpr uint32_t kObjectFlagPersistent = 1u << 2;

class CObjectType {
public:
    explicit CObjectType(int32_t index);
    ~CObjectType();
    CObjectType(const CObjectType&) = delete;
    CObjectType& operator=(const CObjectType&) = delete;

    void Reset();
    // Reads the object entry at `entryOffset` of the container (format version
    // `version`): flags, sprite, physics and the event tables. The name is the
    // caller's. False, with the object reset, for an entry that does not fit.
    bool Load(const ContainerView& view, uint32_t entryOffset, uint32_t version);
    // Compiles every event (source-text games), naming each in error reports.
    bool Compile();
    void SetName(const char* text);
    void TakeName(char* text);
    // The handler with code on this object only (null when none). A negative
    // sub-event or a type outside 0..11 is a fatal "Invalid event argument".
    CEvent* GetEvent(int32_t type, int32_t sub) const;
    // The handler with code on this object or an ancestor; for collisions also
    // through the other object's ancestors. Arguments checked as GetEvent.
    CEvent* FindEvent(int32_t type, int32_t sub) const;
    // The handler with code on this object or an ancestor.
    bool HasEvent(int32_t type, int32_t sub) const;
    bool IsDescendantOf(int32_t index) const;
    // Sets the handler of (type, sub), growing the type's table; takes ownership.
    void SetEvent(int32_t type, int32_t sub, CEvent* event);
    void AddInstance(CLiveInstance* instance);
    bool RemoveInstance(CLiveInstance* instance);

    uint32_t flags = kObjectFlagVisible;
    int32_t sprite_index = -1;
    int32_t depth = 0;
    int32_t parent_index = -1;
    int32_t mask_index = -1;
    char* name = nullptr;
    int32_t index = 0;
    // Physics properties.
    uint8_t uses_physics = 0;
    uint8_t sensor = 0;
    int32_t shape_kind = 0;
    int32_t collision_group = 0;
    float density = 0, restitution = 0, linear_damping = 0, angular_damping = 0, friction = 0;
    uint8_t awake = 0;
    uint8_t kinematic = 0;
    int32_t point_count = 0;
    CPhysicsPoint* points = nullptr;  // a memory-manager block owned by the object
    CObjectType* parent = nullptr;
    CEventTable events[kEventTypeCount];
    SLinkedList<CLiveInstance> own_instances;
    SLinkedList<CLiveInstance> tree_instances;  // this object's and every descendant's
};

// Joining and leaving an object's instance list through the instance's record
// of its memberships (constant time); leaving a list the instance is not in
// answers false. Before a list is cleared its members forget it.
void ObjectList_Join(SLinkedList<CLiveInstance>& list, CLiveInstance* instance);
bool ObjectList_Leave(SLinkedList<CLiveInstance>& list, CLiveInstance* instance);
void ObjectList_Clear(SLinkedList<CLiveInstance>& list);
// The instance leaves every object list that holds it.
void ObjectList_LeaveAll(CLiveInstance* instance);

// The object map (512 buckets), owning the objects.
void Object_InitMap();
Hash<CObjectType>& ObjectMap();
int32_t Object_Count();
// The loader sets the count from its chunk: indices without an object still count.
void Object_SetCount(int32_t count);
// A parent chain without a cycle visits each object once, so no walk up the
// parents needs more steps than this; a parent cycle ends there.
int32_t Object_AncestorWalkLimit();
int32_t Object_Add();
bool Object_Insert(CObjectType* object);  // puts a built object into the map under its index
// Instances of the deleted object lose their object (and leave the ancestors'
// lists); objects whose parent it was lose their parent pointer.
bool Object_Delete(int32_t index);
bool Object_IsValid(int32_t index);
CObjectType* Object_FindByIndex(int32_t index);
const char* Object_GetName(int32_t index);
int32_t Object_IndexOfName(const char* name);
void Object_LinkParents();
// Whether any object has its own handler with code for (type, sub): when none
// has, no instance can react to it (inherited handlers are some object's own).
// Costs a look at each object, nothing per instance.
bool Object_AnyHasOwnEvent(int32_t type, int32_t sub);
void Object_ClearInstanceLists();
void Object_FreeAll();

// Start-up: compiles every object's events in map order, then links parents.
bool Object_Prepare();
// Set when an object's sprite word carried the marker bit (the debug overlay's
// banner then ends in '*').
extern bool g_ObjectSpriteMarker;
