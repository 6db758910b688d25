// The OBJT chunk: the object entries, their physics block (by format version)
// and their event tables. The walk over an entry is shared by the chunk check
// and the reader, so both see the same layout, every part bounds-checked.
#include "load/internal/ObjectChunk.h"

#include "core/Console.h"
#include "core/ContainerView.h"
#include "core/MemoryManager.h"
#include "core/OutOfMemory.h"
#include "load/internal/ContainerCheck.h"
#include "world/EventCode.h"
#include "world/EventFind.h"
#include "world/GameHeader.h"
#include "world/ObjectType.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <cstdio>

// Tells whether a loaded object's sprite word carried the marker bit. ReadSprite only sets it, and
// Object_LoadChunk clears it before reading the entries.
bool g_ObjectSpriteMarker = false;

namespace {

// No event type has sub-events beyond an object index, and object indices stop
// here: a larger sub-event number is damage, not a table of that many slots.
constexpr uint32_t kHighestSubEvent = 99999;

// Why an entry does not fit, for the check's message.
struct EntryFault {
    char text[256] = {};
    bool Set(const char* format, ...) __attribute__((format(printf, 2, 3)));
};

// The result is false in every case, so a failing test can note its reason and give up in a single
// return statement. A reason longer than 255 characters is cut.
bool EntryFault::Set(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return false;
}

// Where the parts of an object entry lie; every part checked to fit.
struct EntryLayout {
    uint32_t pointCount = 0;
    uint64_t pointsOffset = 0;
    ContainerList eventTypes;
};

// Makes no range test of its own: the word must lie in the part of the entry that has already been
// found to fit.
uint32_t EntryWord(const ContainerView& view, uint32_t entry, uint32_t word) {
    return view.WordUnchecked(uint64_t{entry} + uint64_t{word} * kWordBytes);
}

float EntryFloat(const ContainerView& view, uint32_t entry, uint32_t word) {
    // Takes the bits as they are instead of converting the number: 0x3F800000 gives 1.0.
    return std::bit_cast<float>(EntryWord(view, entry, word));
}

// The parts follow one another: the fixed words, the shape points, then the event-type list. Where
// a part begins depends on the size of the one before, so each is tested before anything in it is
// read. On failure the reason is in `fault` and the layout may be half filled.
bool LayOutEntry(const ContainerView& view, uint32_t entry, uint32_t version, EntryLayout* layout, EntryFault* fault) {
    const uint64_t fixedBytes = uint64_t{ObjectWordsBeforePoints(version)} * kWordBytes;
    if (!view.Contains(entry, fixedBytes)) {
        return fault->Set("its %llu bytes at %u run past the end", static_cast<unsigned long long>(fixedBytes), entry);
    }
    layout->pointsOffset = entry + fixedBytes;
    // Entries before the physics version have no point count word. Their count is 0, and the
    // event-type list follows the fixed words directly.
    layout->pointCount = version >= kObjectVersionPhysics ? EntryWord(view, entry, kObjectWordPointCount) : 0;
    // Worked out in 64 bits so that a large count cannot wrap to a small size. With two words to a
    // point, 4 points take 32 bytes and the event-type list begins 32 bytes after the first point.
    const uint64_t pointBytes = uint64_t{layout->pointCount} * kObjectPointWords * kWordBytes;
    if (!view.Contains(layout->pointsOffset, pointBytes)) {
        return fault->Set("its %u shape points run past the end", layout->pointCount);
    }
    const uint64_t typeListOffset = layout->pointsOffset + pointBytes;
    // The entry does not state its own length, so the end of the container is the limit for the
    // list.
    if (!view.List(typeListOffset, view.Size(), &layout->eventTypes)) {
        return fault->Set("its event-type list at %llu does not fit", static_cast<unsigned long long>(typeListOffset));
    }
    return true;
}

// One event entry of an object: its type, sub-event and action list.
struct EventEntry {
    int32_t type;
    int32_t sub;
    uint32_t offset;
    ContainerList actions;
    // The first action record, or 0 when the list has none.
    uint32_t firstAction;
};

// Every event entry of the entry's event-type list, checked; `visit` sees
// those of the twelve event types (a longer list's extra types are checked and
// passed over: there is no table for them).
template <class Visit>
bool ForEachEventEntry(const ContainerView& view, const ContainerList& types, EntryFault* fault, Visit visit) {
    // The position in the outer list is the event type. A false result has two sources: a part
    // that does not fit, with the reason in `fault`, or a visitor that refused, which may have
    // left no reason.
    for (uint32_t type = 0; type < types.count; ++type) {
        const uint32_t listOffset = view.WordUnchecked(types.ReferenceOffset(type));
        // A type without a list has no events; the types after it keep their numbers.
        if (listOffset == kNoReference) continue;
        ContainerList events;
        if (!view.List(listOffset, view.Size(), &events)) {
            return fault->Set("the event list of type %u (reference %u) does not fit", type, listOffset);
        }
        for (uint32_t i = 0; i < events.count; ++i) {
            EventEntry event{static_cast<int32_t>(type), 0, view.WordUnchecked(events.ReferenceOffset(i)), {}, 0};
            if (event.offset == kNoReference) continue;
            if (!view.Contains(event.offset, kEventEntryMinimumBytes)) {
                return fault->Set("event %u of type %u (reference %u) lies outside the container", i, type,
                                  event.offset);
            }
            const uint32_t sub = view.WordUnchecked(uint64_t{event.offset} + kEventEntryWordSub * kWordBytes);
            // Tested while still unsigned, so the signed value stored below lies between 0 and
            // 99999 and can be used as a table index.
            if (sub > kHighestSubEvent) {
                return fault->Set("event %u of type %u has sub-event %u, above %u", i, type, sub, kHighestSubEvent);
            }
            event.sub = static_cast<int32_t>(sub);
            if (!view.List(uint64_t{event.offset} + kEventEntryActionListOffset, view.Size(), &event.actions)) {
                return fault->Set("the action list of event %u of type %u does not fit", i, type);
            }
            // Each action is checked here, though only the first is passed on, because CEvent's
            // Load is given a bare pointer without an end and cannot make this test itself.
            for (uint32_t a = 0; a < event.actions.count; ++a) {
                const uint32_t action = view.WordUnchecked(event.actions.ReferenceOffset(a));
                if (action != kNoReference && view.Record(action, kActionRecordBytes) == nullptr) {
                    return fault->Set("action %u of event %u of type %u (reference %u) lies outside the container", a,
                                      i, type, action);
                }
            }
            if (event.actions.count > 0) event.firstAction = view.WordUnchecked(event.actions.ReferenceOffset(0));
            // The visitor runs as soon as its own event is checked, before later ones are looked
            // at. A visitor that stores things must therefore be ready to undo them when a later
            // event fails.
            if (type < static_cast<uint32_t>(kEventTypeCount) && !visit(event)) return false;
        }
    }
    return true;
}

// The format version of the container's header (the last header chunk, as the
// first pass takes it); 0 without one.
uint32_t HeaderVersionOf(const ContainerView& view) {
    // Taken from the container itself, while Object_LoadChunk uses g_GameHeader.version. Both have
    // to name the same version, or the entries would be checked by one layout and read by another.
    uint32_t version = 0;
    ContainerChunk chunk;
    for (uint64_t offset = kFormHeadBytes; offset < view.Size() && view.ChunkAt(offset, &chunk);
         offset = chunk.EndOffset()) {
        const bool header = chunk.tag == kTagGEN8 || chunk.tag == kTagGEN7 || chunk.tag == kTagGENL;
        // The length test keeps the read inside the chunk. Each further header chunk overwrites
        // the result, so the last one counts.
        if (header && chunk.length > kHeaderVersionByte) version = view.Base()[chunk.bodyOffset + kHeaderVersionByte];
    }
    return version;
}

void ReadSprite(CObjectType* object, uint32_t word) {
    // A word with one of the guard bits set is stored as it stands. So -1, which has all bits set,
    // stays -1 instead of losing the marker bit.
    if ((word & kObjectSpriteMarkerGuardBits) == 0) {
        if ((word & kObjectSpriteMarkerBit) != 0) g_ObjectSpriteMarker = true;
        word &= ~kObjectSpriteMarkerBit;
    }
    object->sprite_index = static_cast<int32_t>(word);
}

// Frees the points and leaves a null pointer with a count of 0. An entry from before the physics
// version keeps this state.
void ClearPhysics(CObjectType* object) {
    object->uses_physics = 0;
    object->sensor = 0;
    object->awake = 0;
    object->kinematic = 0;
    MemoryManager_FreeBlock(object->points);
    object->points = nullptr;
    object->point_count = 0;
}

// Needs ClearPhysics to have run: the points pointer is overwritten below without being freed, and
// an entry without points relies on the null and the 0 already being there.
void ReadPhysics(CObjectType* object, const ContainerView& view, uint32_t entry, uint32_t version,
                 const EntryLayout& layout) {
    object->uses_physics = EntryWord(view, entry, kObjectWordUsesPhysics) != 0;
    object->sensor = EntryWord(view, entry, kObjectWordSensor) != 0;
    object->shape_kind = static_cast<int32_t>(EntryWord(view, entry, kObjectWordShapeKind));
    object->density = EntryFloat(view, entry, kObjectWordDensity);
    object->restitution = EntryFloat(view, entry, kObjectWordRestitution);
    object->collision_group = static_cast<int32_t>(EntryWord(view, entry, kObjectWordCollisionGroup));
    object->linear_damping = EntryFloat(view, entry, kObjectWordLinearDamping);
    object->angular_damping = EntryFloat(view, entry, kObjectWordAngularDamping);
    // Physics entries from before this version lack these three words, so such an object gets the
    // default friction and starts awake and not kinematic.
    if (version >= kObjectVersionFriction) {
        object->friction = EntryFloat(view, entry, kObjectWordFriction);
        object->awake = EntryWord(view, entry, kObjectWordAwake) != 0;
        object->kinematic = EntryWord(view, entry, kObjectWordKinematic) != 0;
    } else {
        object->friction = kObjectDefaultFriction;
        object->awake = 1;
        object->kinematic = 0;
    }
    if (layout.pointCount == 0) return;
    // The layout checked the points against the container, which is far below 2 GiB.
    object->point_count = static_cast<int32_t>(layout.pointCount);
    object->points = static_cast<CPhysicsPoint*>(
        MM_ALLOC(layout.pointCount * uint32_t{sizeof(CPhysicsPoint)}, false));
    for (uint32_t p = 0; p < layout.pointCount; ++p) {
        // With two words to a point, point 3 has its x at 24 bytes and its y at 28 bytes from the
        // first point.
        const uint64_t at = layout.pointsOffset + uint64_t{p} * kObjectPointWords * kWordBytes;
        object->points[p].x = std::bit_cast<float>(view.WordUnchecked(at));
        object->points[p].y = std::bit_cast<float>(view.WordUnchecked(at + kWordBytes));
    }
}

// The event of the entry into the object's table. An event without actions
// stays without code, so it is no handler and the parent's handler runs.
bool ReadEvent(CObjectType* object, const ContainerView& view, const EventEntry& entry) {
    CEventTable& table = object->events[entry.type];
    // The walk has limited the type to the event tables and the sub-event to non-negative numbers,
    // so only the upper end is tested here. If two entries name the same type and sub-event, the
    // second loads into the event made for the first.
    CEvent* event = entry.sub < table.count ? table.events[entry.sub] : nullptr;
    if (event == nullptr) {
        event = new CEvent();
        // Put into the table before its code is loaded, so a failing load does not leave the event
        // held by a local pointer alone.
        object->SetEvent(entry.type, entry.sub, event);
    }
    if (entry.firstAction == kNoReference) return true;
    // The address is that of the action list; the list and its records were checked by the walk
    // before this was called.
    return event->Load(view.Base() + entry.offset + kEventEntryActionListOffset);
}

}  // namespace

// Lays the entry out first and reads it afterwards, with the event tables last. The physics words
// and the points are read without further tests because the layout has covered them. When it
// returns false, the reason has already gone to the error console.
bool CObjectType::Load(const ContainerView& view, uint32_t entryOffset, uint32_t version) {
    // Comes before the reset because the event tables in which handlers were found are about to
    // change.
    Event_ForgetFoundHandlers();
    Reset();
    EntryLayout layout;
    EntryFault fault;
    if (!LayOutEntry(view, entryOffset, version, &layout, &fault)) {
        g_ErrorConsole->Output("Object %d refused: %s\n", index, fault.text);
        return false;
    }
    ReadSprite(this, EntryWord(view, entryOffset, kObjectWordSprite));
    flags = 0;
    if (EntryWord(view, entryOffset, kObjectWordSolid) != 0) flags |= kObjectFlagSolid;
    if (EntryWord(view, entryOffset, kObjectWordVisible) != 0) flags |= kObjectFlagVisible;
    if (EntryWord(view, entryOffset, kObjectWordPersistent) != 0) flags |= kObjectFlagPersistent;
    depth = static_cast<int32_t>(EntryWord(view, entryOffset, kObjectWordDepth));
    parent_index = static_cast<int32_t>(EntryWord(view, entryOffset, kObjectWordParent));
    mask_index = static_cast<int32_t>(EntryWord(view, entryOffset, kObjectWordMask));
    ClearPhysics(this);
    if (version >= kObjectVersionPhysics) ReadPhysics(this, view, entryOffset, version, layout);

    const bool read = ForEachEventEntry(view, layout.eventTypes, &fault,
                                        [&](const EventEntry& event) { return ReadEvent(this, view, event); });
    if (!read) {
        // An empty reason means that the walk found nothing wrong and the event's own load
        // returned false.
        const char* reason = fault.text[0] != '\0' ? fault.text : "an event does not load";
        g_ErrorConsole->Output("Object %d refused: %s\n", index, reason);
        // Events read before the failure are already in the tables, so the object is reset instead
        // of being left half loaded.
        Reset();
        return false;
    }
    return true;
}

// Objects are numbered by their place in the list. The first entry that fails ends the load with
// false; objects inserted before it stay, and the parents are not linked.
bool Object_LoadChunk(const ContainerView& view, const ContainerChunk& chunk) {
    ContainerList objects;
    if (!view.List(chunk.bodyOffset, chunk.EndOffset(), &objects)) {
        g_ErrorConsole->Output("Object list refused: its count does not fit the OBJT chunk\n");
        return false;
    }
    g_ObjectSpriteMarker = false;
    // The check bounds the count by the chunk's bytes, far below 2^31.
    Object_SetCount(static_cast<int32_t>(objects.count));
    const uint32_t version = g_GameHeader.version;
    for (uint32_t i = 0; i < objects.count; ++i) {
        const uint32_t entry = view.WordUnchecked(objects.ReferenceOffset(i));
        // An empty entry makes no object but uses up its number: with entries 0 and 2 filled, the
        // new objects are 0 and 2, not 0 and 1.
        if (entry == kNoReference) continue;
        auto* object = new CObjectType(static_cast<int32_t>(i));
        if (!object->Load(view, entry, version)) {
            // The object has not been inserted yet, so this function still owns it and has to
            // delete it.
            delete object;
            return false;
        }
        object->SetName(view.String(EntryWord(view, entry, kObjectWordName)));
        // A second OBJT chunk replaces the objects of the first.
        if (Object_IsValid(object->index)) Object_Delete(object->index);
        Object_Insert(object);
    }
    // Waits until all objects are in, because a parent may stand later in the list than its child.
    Object_LinkParents();
    return true;
}

// Goes over the entries with the same two walks as the reader but creates no objects. The fixed
// part is tested before the name word is read from it.
bool Object_CheckChunk(const ChunkCheck& check) {
    const ContainerView& view = check.view;
    ContainerList objects;
    if (!check.BodyList("object list", &objects)) return false;
    const uint32_t version = HeaderVersionOf(view);
    const uint32_t fixedBytes = ObjectWordsBeforePoints(version) * kWordBytes;
    for (uint32_t i = 0; i < objects.count; ++i) {
        uint32_t entry = 0;
        if (!check.ListRecord(objects, i, fixedBytes, "object entry", &entry)) return false;
        if (entry == kNoReference) continue;
        if (!check.StringReference(EntryWord(view, entry, kObjectWordName), true, "an object entry")) return false;
        EntryLayout layout;
        EntryFault fault;
        const bool fits =
            LayOutEntry(view, entry, version, &layout, &fault) &&
            ForEachEventEntry(view, layout.eventTypes, &fault, [&](const EventEntry& event) {
                // The word is looked at only in source text mode, and only in the first action; an
                // event without actions has none to check.
                if (!check.sourceTextMode || event.firstAction == kNoReference) return true;
                const uint32_t text = view.WordUnchecked(uint64_t{event.firstAction} +
                                                         kActionRecordWordSourceText * kWordBytes);
                if (text == kNoReference || view.String(text) != nullptr) return true;
                // Returns false through the walk, so `fits` becomes false and this reason is the
                // one reported below.
                return fault.Set("the source text of event %d of type %d (reference %u) does not end inside the "
                                 "container",
                                 event.sub, event.type, text);
            });
        if (!fits) return check.Fail("object %u: %s.", i, fault.text);
    }
    return true;
}
