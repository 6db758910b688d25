/*
 * Sets up, copies and tears down an instance, and holds the setters that keep its derived state in
 * step. The sprite, mask, scale and angle setters mark the bounding box dirty instead of computing
 * it. Variables live in one of two places: a slot array when the game has compiled slots,
 * otherwise a list made on demand. A change of object first leaves the object lists and joins the
 * new object's list only when the caller asks.
 */
#include "world/LiveInstance.h"

#include "code/VariableList.h"
#include "core/MemoryManager.h"
#include "core/NumberConversion.h"
#include "core/OutOfMemory.h"
#include "world/CollisionBoxes.h"
#include "resources/Sprite.h"
#include "resources/SpriteQueries.h"
#include "world/ObjectType.h"
#include "world/PendingLists.h"
#include "world/PhysicsLink.h"
#include "world/Room.h"
#include "world/SkeletonDraw.h"

#include <algorithm>
#include <iterator>

uint64_t g_EventStageCounter = 0;

namespace {

CTaggedValue* AllocateSlots(int32_t count) {
    // The size is computed in 32 bits. A count whose product would wrap goes to the fatal
    // out-of-memory path instead of yielding a block that is too small.
    if (count > static_cast<int32_t>(UINT32_MAX / sizeof(CTaggedValue))) OutOfMemory_Fatal();
    // Zero-filled cells are real zeros.
    return static_cast<CTaggedValue*>(MM_ALLOC(static_cast<uint32_t>(count) * uint32_t{sizeof(CTaggedValue)}, true));
}

// The count must be the one the block was allocated with. The cells are released before the block,
// while they can still be read.
void ReleaseSlots(CTaggedValue* slots, int32_t count) {
    if (slots == nullptr) return;
    for (int32_t cell = 0; cell < count; ++cell) TaggedValue_Release(&slots[cell]);
    MemoryManager_FreeBlock(slots);
}

// Every list that holds the instance, also those of an object it is changing
// from or of an ancestor it has lost.
void LeaveObjectLists(CLiveInstance* instance) { ObjectList_LeaveAll(instance); }

// Clearing the pointer makes a second call do nothing.
void DestroyBody(CLiveInstance* instance) {
    if (instance->physics_body != nullptr) PhysicsLink_DestroyBody(instance->physics_body);
    instance->physics_body = nullptr;
}

// For example, -0.5 gives 0 and 1.25 gives 1. NaN fails both tests and is returned unchanged.
float ClampToUnit(float value) {
    if (value < 0.0f) return 0.0f;
    if (value > 1.0f) return 1.0f;
    return value;
}

}  // namespace

CLiveInstance::CLiveInstance(float startX, float startY, int32_t instanceId, int32_t objectIndex,
                             bool addToObjectLists) {
    // The alarms have no default in the class, so they must be filled here; -1 is also what
    // GetAlarm answers for an index out of range.
    std::fill(std::begin(alarm), std::end(alarm), -1);
    creation_stamp = g_EventStageCounter;
    id = instanceId;
    x = xstart = xprevious = startX;
    y = ystart = yprevious = startY;
    // With an unknown object this returns early and the member defaults stay, such as sprite -1.
    SetObjectIndex(objectIndex, addToObjectLists);
    if (g_InstanceSlotCount >= 1) slots = AllocateSlots(g_InstanceSlotCount);
    MarkBoxDirty();
}

// The caller has already taken the instance out of its chain and the id map.
CLiveInstance::~CLiveInstance() {
    Instance_FreeSkeleton(this);
    // The box copies, pending lists and object lists must let go of the instance before its memory
    // is freed, because the pool may hand the same address to another instance.
    CollisionBoxes_Forget(this);
    PendingLists_ForgetInstance(this);
    LeaveObjectLists(this);
    object = nullptr;
    DestroyBody(this);
    delete variables;
    variables = nullptr;
    // The slot count is not stored per instance, so the global count must still be the one the
    // constructor used.
    ReleaseSlots(slots, g_InstanceSlotCount);
    slots = nullptr;
}

// Copies the state but not the place: chain links, map entry, creation stamp and physics body stay
// this instance's own. The id is copied without touching the id map, so both records carry the
// same id afterwards.
void CLiveInstance::CopyFrom(const CLiveInstance* source, bool addToObjectLists) {
    LeaveObjectLists(this);
    skip_create = 0;
    id = source->id;
    sprite_index = source->sprite_index;
    image_index = source->image_index;
    image_speed = source->image_speed;
    image_xscale = source->image_xscale;
    image_yscale = source->image_yscale;
    image_angle = source->image_angle;
    image_alpha = source->image_alpha;
    image_blend = source->image_blend;
    mask_index = source->mask_index;
    depth = source->depth;
    bbox_precise = source->bbox_precise;
    x = source->x;
    y = source->y;
    xstart = source->xstart;
    ystart = source->ystart;
    xprevious = source->xprevious;
    yprevious = source->yprevious;
    direction = source->direction;
    speed = source->speed;
    friction = source->friction;
    gravity_direction = source->gravity_direction;
    gravity = source->gravity;
    hspeed = source->hspeed;
    vspeed = source->vspeed;
    // The dirty flag travels with the box, so a box that is up to date in the source need not be
    // computed again.
    bbox_dirty = source->bbox_dirty;
    bbox_left = source->bbox_left;
    bbox_top = source->bbox_top;
    bbox_right = source->bbox_right;
    bbox_bottom = source->bbox_bottom;
    // The box was written directly, without MarkBoxDirty, so a kept copy of it has to be told
    // here.
    if (g_CollisionBoxesKept) CollisionBoxes_Note(this);
    visible = source->visible;
    solid = source->solid;
    persistent = source->persistent;
    object_index = source->object_index;
    // Set directly and not through SetObjectIndex, which would replace the copied sprite, mask,
    // depth and flags with the object's defaults.
    object = source->object;
    if (addToObjectLists && object != nullptr) object->AddInstance(this);
    std::copy(std::begin(source->alarm), std::end(source->alarm), std::begin(alarm));
    // A list is made only when one side already has one, so copying between two instances without
    // variables costs none.
    if (slots == nullptr && (variables != nullptr || source->variables != nullptr)) {
        OwnVariables()->CopyFrom(source->variables);
    }
    if (slots != nullptr && source->slots != nullptr) {
        for (int32_t cell = 0; cell < g_InstanceSlotCount; ++cell) TaggedValue_CopyDeep(&slots[cell], &source->slots[cell]);
    }
    marked = source->marked;
    // The sweep of marked instances is skipped while this is clear, so a copied mark must raise
    // it. If this instance is not in the active chain, the cost is only a needless sweep.
    if (marked != 0 && Run_Room != nullptr) Run_Room->active.mayHoldMarked = true;
    deactivated = source->deactivated;
    path_index = source->path_index;
    path_position = source->path_position;
    path_positionprevious = source->path_positionprevious;
    path_speed = source->path_speed;
    path_scale = source->path_scale;
    path_orientation = source->path_orientation;
    path_endaction = source->path_endaction;
    timeline_index = source->timeline_index;
    timeline_positionprevious = source->timeline_positionprevious;
    timeline_position = source->timeline_position;
    timeline_speed = source->timeline_speed;
    timeline_running = source->timeline_running;
    timeline_loop = source->timeline_loop;
    creation_code = source->creation_code;
    outside_room = source->outside_room;
    Instance_FreeSkeleton(this);
    // The skeleton is duplicated because each instance frees its own; sharing the pointer would
    // free it twice.
    if (source->skeleton != nullptr) skeleton = Skeleton_CopyInstance(*source->skeleton);
}

CVariableList* CLiveInstance::OwnVariables() {
    // An instance with slots gets null here, so callers must check slots first.
    if (variables == nullptr && slots == nullptr) variables = new CVariableList();
    return variables;
}

void CLiveInstance::SetObjectIndex(int32_t objectIndex, bool addToObjectLists) {
    LeaveObjectLists(this);
    // An index of -1 is stored as 0, while the lookup below gets the index as passed.
    object_index = objectIndex == -1 ? 0 : objectIndex;
    object = Object_FindByIndex(objectIndex);
    // Without an object the instance is in no object list and keeps its earlier sprite, mask,
    // depth and flags.
    if (object == nullptr) return;
    if (addToObjectLists) object->AddInstance(this);
    // The object's values replace the instance's own from here on, so a caller with values to keep
    // must set them after this call, as InstanceRecord_Apply does.
    mask_index = object->mask_index;
    depth = static_cast<float>(object->depth);
    solid = (object->flags & kObjectFlagSolid) != 0;
    visible = (object->flags & kObjectFlagVisible) != 0;
    persistent = (object->flags & kObjectFlagPersistent) != 0;
    SetSpriteIndex(object->sprite_index);
    MarkBoxDirty();
}

void CLiveInstance::SetSpriteIndex(int32_t sprite) {
    // The skeleton belongs to the old sprite, so the comparison must come before sprite_index is
    // overwritten.
    if (sprite != sprite_index) Instance_FreeSkeleton(this);
    sprite_index = sprite;
    const int32_t frames = Sprite_GetFrameCount(sprite);
    // With 6 frames, an image_index of 5.9 truncates to 5 and stays, while 6.0 or 7.5 starts again
    // at 0.
    if (DoubleToInt32(image_index) >= frames) image_index = 0;
    MarkBoxDirty();
}

int32_t CLiveInstance::GetImageNumber() const {
    const CSprite* sprite = Sprite_Get(sprite_index);
    // A missing sprite or a count below 1 answers 0.
    const int32_t frames = sprite != nullptr && sprite->frameCount > 0 ? sprite->frameCount : 0;
    // Only skeleton sprites carry this count; theirs is the current animation's.
    if (frames != kSpriteSkeletonFrameCount) return frames;
    // This may create the skeleton record even though the method is const. When there is none, the
    // sprite's own count is returned.
    const CInstanceSkeleton* record = Instance_GetSkeletonInstance(this);
    return record != nullptr ? Skeleton_GetFrameCount(*record) : frames;
}

void CLiveInstance::SetMaskIndex(int32_t mask) {
    // An unchanged value returns early, so setting the same mask at every step does not force the
    // box to be computed again; the scale and angle setters do likewise.
    if (mask == mask_index) return;
    mask_index = mask;
    MarkBoxDirty();
}

void CLiveInstance::SetImageXScale(float scale) {
    if (scale == image_xscale) return;
    image_xscale = scale;
    MarkBoxDirty();
}

void CLiveInstance::SetImageYScale(float scale) {
    if (scale == image_yscale) return;
    image_yscale = scale;
    MarkBoxDirty();
}

void CLiveInstance::SetImageAngle(float angle) {
    if (angle == image_angle) return;
    image_angle = angle;
    MarkBoxDirty();
}

int32_t CLiveInstance::GetAlarm(int32_t index) const {
    return index >= 0 && index < kAlarmCount ? alarm[index] : -1;
}

void CLiveInstance::SetAlarm(int32_t index, int32_t steps) {
    // An index out of range is ignored; the number of steps is stored as given.
    if (index >= 0 && index < kAlarmCount) alarm[index] = steps;
}

// Only positions set through these two methods are clamped; CopyFrom and a loaded record write the
// members directly.
void CLiveInstance::SetPathPosition(float position) { path_position = ClampToUnit(position); }

void CLiveInstance::SetPathPositionPrevious(float position) { path_positionprevious = ClampToUnit(position); }

// Unlike the positions, the speed is not limited.
void CLiveInstance::SetPathSpeed(float value) { path_speed = value; }
