/*
 * Turns live game state into the byte records of debugger replies: values, variable lists,
 * instances, data structure pages, arrays, buffers, the call stack and whole state snapshots.
 * Debug_WriteRunningState and Debug_WritePausedState put a snapshot together from the smaller
 * writers, and Debug_WriteValue is the common end point for script values. Fields carry no names
 * or tags, so the order of the writes is the format. Large collections go out in pages chosen by a
 * start position. An array is asked for by its address, which is searched for among the arrays the
 * game can reach before it is read.
 */
#include "debugger/internal/DebuggerRecords.h"

#include "code/Code.h"
#include "code/ScriptArguments.h"
#include "code/VMInterpreter.h"
#include "code/VariableList.h"
#include "core/Console.h"
#include "core/DebugOutput.h"
#include "core/TaggedValue.h"
#include "ds/Buffer.h"
#include "ds/BufferHandles.h"
#include "ds/DsGrid.h"
#include "ds/DsList.h"
#include "ds/DsMap.h"
#include "ds/DsPriority.h"
#include "ds/DsStackQueue.h"
#include "graphics/DrawState.h"
#include "graphics/RenderStateCache.h"
#include "graphics/Surfaces.h"
#include "graphics/Textures.h"
#include "resources/Sprite.h"
#include "world/Collision.h"
#include "debugger/DebuggerLink.h"
#include "world/LiveInstance.h"
#include "world/Room.h"
#include "world/PhysicsLink.h"
#include "world/VariableAccess.h"

#include <algorithm>
#include <iterator>
#include <cstring>
#include <unordered_set>

namespace {

// States are numbered from 1, so Debug_WriteRenderState sends 1 to 32 inclusive.
constexpr int32_t kRenderStateWords = 32;

// The physics fields of the instance record, in record order; flags and body
// types go out as u32, the rest as floats.
struct PhysicsField {
    PhysicsVariable variable;
    bool asWord;
};
constexpr PhysicsField kPhysicsFields[] = {
    {PhysicsVariable::Active, true},           {PhysicsVariable::FixedRotation, true},
    {PhysicsVariable::AngularVelocity, false}, {PhysicsVariable::LinearVelocityX, false},
    {PhysicsVariable::LinearVelocityY, false}, {PhysicsVariable::SpeedX, false},
    {PhysicsVariable::SpeedY, false},          {PhysicsVariable::PositionX, false},
    {PhysicsVariable::PositionY, false},       {PhysicsVariable::Rotation, false},
    {PhysicsVariable::Bullet, true},           {PhysicsVariable::ComX, false},
    {PhysicsVariable::ComY, false},            {PhysicsVariable::Dynamic, true},
    {PhysicsVariable::Kinematic, true},        {PhysicsVariable::Inertia, false},
    {PhysicsVariable::Mass, false},            {PhysicsVariable::Sleeping, true},
};
// 18 fields of 4 bytes make 72 bytes, the same length whether or not the instance has a body.
// Adding a field to the table changes this length and shifts everything that follows the physics
// block in the instance record.
constexpr int32_t kPhysicsFieldBytes = static_cast<int32_t>(std::size(kPhysicsFields)) * 4;

// Visits the active chain first, then the deactivated one, so that arrays held only by a
// deactivated instance are still found. The next link is read after the visit, so the visitor must
// not unlink or free the instance it is given.
template <class Visit>
void ForEachRoomInstance(Visit visit) {
    if (Run_Room == nullptr) return;
    for (CLiveInstance* instance = Run_Room->active.first; instance != nullptr; instance = instance->chain_next) {
        visit(instance);
    }
    for (CLiveInstance* instance = Run_Room->deactivated.first; instance != nullptr;
         instance = instance->chain_next) {
        visit(instance);
    }
}

// Each field as its built-in variable reads it, 0 when that read fails; zero
// bytes when the instance has no body.
void WritePhysicsFields(DebugReply& out, CLiveInstance* instance) {
    if (instance->physics_body == nullptr) {
        static constexpr uint8_t kNoBody[kPhysicsFieldBytes] = {};
        out.Bytes(kNoBody, sizeof kNoBody);
        return;
    }
    for (const PhysicsField& field : kPhysicsFields) {
        CTaggedValue value = TaggedValue_Undefined();
        // The kind is tested as well as the result of the call: a variable that reads as anything
        // but a real is sent as 0.
        const bool readable = PhysicsLink_GetVariable(instance, field.variable, 0, &value) && value.Kind() == KIND_REAL;
        const double number = readable ? value.real : 0.0;
        // The number has been copied out by now, so the value can be released before the write, on
        // the failed path as well.
        TaggedValue_Release(&value);
        if (field.asWord) {
            out.U32(static_cast<uint32_t>(number));
        } else {
            out.Float(static_cast<float>(number));
        }
    }
}

// Width, height and origin, each multiplied by the instance's scale and so negative when the image
// is mirrored: a width of 32 with an image_xscale of -2 is sent as -64. Without a sprite, four
// zeros keep the later fields of the record in place.
void WriteSpriteExtents(DebugReply& out, const CLiveInstance* instance) {
    const CSprite* sprite = Sprite_Get(instance->sprite_index);
    if (sprite == nullptr) {
        for (int32_t i = 0; i < 4; ++i) out.Float(0);
        return;
    }
    out.Float(static_cast<float>(sprite->width) * instance->image_xscale);
    out.Float(static_cast<float>(sprite->height) * instance->image_yscale);
    out.Float(static_cast<float>(sprite->xorigin) * instance->image_xscale);
    out.Float(static_cast<float>(sprite->yorigin) * instance->image_yscale);
}

// The grid page's column count for a start column.
int32_t GridColumns(const CDS_Array2D& grid, int32_t start) {
    // Multiplied in 64 bits, since the product of two int32_t sizes can overflow 32 bits. A
    // negative start asks for the whole grid and gets no columns if it has too many cells; any
    // other start asks for one column. For a grid 5 wide, start 4 gives 1 column and start 5 gives
    // 0.
    const int64_t cells = static_cast<int64_t>(grid.GetWidth()) * grid.GetHeight();
    if (start < 0) return cells <= kDebugPageGridCells ? grid.GetWidth() : 0;
    return start < grid.GetWidth() ? 1 : 0;
}

// A negative start means "everything at once", which reads from element 0.
int32_t PageStart(int32_t start) { return start < 0 ? 0 : start; }

// The page's element count (the header's rule), never more than the size allows.
int32_t PageCount(int32_t size, int32_t start) {
    // All or nothing for a negative start: a collection over the limit yields 0 elements, while
    // the page header still tells its full size. Otherwise it is what remains, capped at the
    // limit: were the limit 100, size 250 with start 200 would give 50, and start 100 would give
    // 100.
    if (start < 0) return size <= kDebugPageElements ? size : 0;
    const int64_t left = static_cast<int64_t>(size) - start;
    return static_cast<int32_t>(std::min<int64_t>(left, kDebugPageElements));
}

// Shared by the structures that can be read by position. The callback receives the absolute
// position, not the offset in the page, and must write exactly one element, because the header has
// already announced the count.
template <class Element>
void WriteSequencePage(DebugReply& out, int32_t size, int32_t start, Element element) {
    Debug_WritePageHeader(out, size, start);
    const int32_t count = PageCount(size, start);
    const int32_t first = PageStart(start);
    for (int32_t i = 0; i < count; ++i) element(first + i);
}

void WriteMapPage(DebugReply& out, CDS_Dictionary* map, int32_t start) {
    const int32_t size = map->Size();
    Debug_WritePageHeader(out, size, start);
    const int32_t count = PageCount(size, start);
    int32_t skipped = 0;
    int32_t written = 0;
    // Pairs are reached only by walking the map, so a page is found by counting pairs in walk
    // order. With start 5 and a count of 3, five pairs are passed over, the next three are written
    // and the rest are visited without effect, as the callback has no way to end the walk.
    map->ForEachPair([&](KeyValuePair& pair) {
        if (skipped < PageStart(start)) {
            ++skipped;
            return;
        }
        if (written >= count) return;
        Debug_WriteValue(out, pair.key);
        Debug_WriteValue(out, pair.value);
        ++written;
    });
    // The count went out in the header before the walk began, so a walk that produced fewer pairs
    // can only be reported on the console here.
    if (written < count) {
        g_NormalConsole->Output("GetDSMap ERROR: mapSize=%d startIndex=%d count=%d\n", size, start, count);
    }
}

void WriteGridPage(DebugReply& out, CDS_Array2D* grid, int32_t start) {
    out.U32(static_cast<uint32_t>(grid->GetWidth()));
    out.U32(static_cast<uint32_t>(grid->GetHeight()));
    const int32_t columns = GridColumns(*grid, start);
    out.U32(static_cast<uint32_t>(columns));
    const int32_t first = PageStart(start);
    // Cells go out column by column, top to bottom, so each column takes exactly GetHeight()
    // values. A cell with no storage is sent as real 0 to keep that count true.
    for (int32_t x = first; x < first + columns; ++x) {
        for (int32_t y = 0; y < grid->GetHeight(); ++y) {
            const CTaggedValue* cell = grid->HasCells() ? grid->Cell(x, y) : nullptr;
            Debug_WriteValue(out, cell != nullptr ? *cell : TaggedValue_Real(0.0));
        }
    }
}

// Every array the game can reach: through globals, instance variables, script
// arguments, the locals of running code, data structures and other arrays.
class ArrayFinder {
public:
    // The wanted pointer is only ever compared, never dereferenced, so a search for the address of
    // an array that has since been freed does not touch that memory.
    explicit ArrayFinder(const CSharedArray* wanted) : m_Wanted(wanted) {}

    bool Search() {
        VisitList(Variable_GlobalList());
        ForEachRoomInstance([this](CLiveInstance* instance) { VisitList(instance->variables); });
        // Every call's argument window in use, the running one's included.
        for (int32_t depth = 0; depth <= ScriptArguments_Depth(); ++depth) {
            const CTaggedValue* window = ScriptArguments_Window(depth);
            // All slots of the window are visited, not just as many as the call was given
            // arguments.
            for (int32_t i = 0; i < kScriptArgumentSlots; ++i) Visit(window[i]);
        }
        // Without a current context no code is running, and there are no locals to look through.
        if (const VM_Context* context = VM_CurrentContext()) {
            VisitList(VM_RunningLocals(context));
            for (const VMCallerFrame& frame : VM_CallerFrames(context)) VisitList(frame.locals);
        }
        VisitTable(DsList_Table(), [this](CDS_List& list) {
            for (int32_t i = 0; i < list.Size(); ++i) Visit(*list.At(i));
        });
        VisitTable(DsMap_Table(), [this](CDS_Dictionary& map) {
            map.ForEachPair([this](KeyValuePair& pair) {
                Visit(pair.key);
                Visit(pair.value);
            });
        });
        VisitTable(DsStack_Table(), [this](CDS_Stack& stack) {
            for (int32_t i = 0; i < stack.Size(); ++i) Visit(*stack.FromTop(i));
        });
        VisitTable(DsQueue_Table(), [this](CDS_Queue& queue) {
            for (int32_t i = 0; i < queue.Size(); ++i) Visit(*queue.FromHead(i));
        });
        VisitTable(DsPriority_Table(), [this](CDS_Priority& priority) {
            for (int32_t i = 0; i < priority.Size(); ++i) Visit(*priority.ValueAt(i));
        });
        int32_t grids = 0;
        CDS_Array2D** table = DsGrid_GetTable(&grids);
        for (int32_t index = 0; index < grids && !m_Found; ++index) {
            CDS_Array2D* grid = table[index];
            if (grid == nullptr || !grid->HasCells()) continue;
            for (int32_t x = 0; x < grid->GetWidth(); ++x)
                for (int32_t y = 0; y < grid->GetHeight(); ++y) Visit(*grid->Cell(x, y));
        }
        return m_Found;
    }

private:
    // Freed handles leave null entries in the table, which are skipped. The search ends between
    // items once the array is found; inside an item the remaining Visit calls return at once.
    template <class T, class Each>
    void VisitTable(DsHandleTable<T>& table, Each each) {
        for (int32_t index = 0; index < table.count && !m_Found; ++index) {
            if (table.items[index] != nullptr) each(*table.items[index]);
        }
    }

    void VisitList(const CVariableList* list) {
        if (list == nullptr) return;
        list->ForEachInBucketOrder([this](const CVariableEntry* entry) { Visit(entry->value); });
    }

    // Follows nested arrays depth first, with m_Found cutting off every level as soon as the
    // wanted address turns up.
    void Visit(const CTaggedValue& value) {
        if (m_Found || value.Kind() != KIND_ARRAY || value.arr == nullptr) return;
        const CSharedArray* array = value.arr;
        if (array == m_Wanted) {
            m_Found = true;
            return;
        }
        // Recording the array before going into its rows is what ends the recursion when arrays
        // contain each other or themselves. It also means an array shared by many variables is
        // walked once.
        if (!m_Seen.insert(array).second || array->rows == nullptr) return;
        for (int32_t row = 0; row < array->rowCount && !m_Found; ++row) {
            const CArrayRow& cells = array->rows[row];
            // A row flagged holdsReals cannot contain an array, so its cells are not looked at.
            for (int32_t column = 0; !cells.holdsReals && column < cells.length; ++column) Visit(cells.cells[column]);
        }
    }

    const CSharedArray* m_Wanted;
    std::unordered_set<const CSharedArray*> m_Seen;
    bool m_Found = false;
};

}  // namespace

// The length counts the closing NUL, which is sent too: "abc" goes out as 4 followed by 4 bytes. A
// null pointer is sent as the text "<null>", with length 7.
void DebugReply::String(const char* text) {
    if (text == nullptr) text = "<null>";
    const size_t length = std::strlen(text);
    U32(static_cast<uint32_t>(length + 1));
    Bytes(text, length + 1);
}

std::string DebugRequest::String() {
    const uint32_t length = U32();
    // The length comes from the request, so it is compared with what is left before any memory is
    // allocated for it.
    if (Failed() || length > static_cast<uint32_t>(Left())) {
        // Whatever is left belongs to the broken record.
        SetPosition(m_Size);
        return {};
    }
    std::string text(length, '\0');
    Bytes(text.data(), length);
    // The record carries its own NUL; the text ends at the first one.
    text.resize(std::strlen(text.c_str()));
    return text;
}

// The kind word decides how many bytes follow: 8 for a real or an int64, 4 for an int32, a length
// and text for a string. Kinds without a case here send the kind word alone. An array is sent as
// its address, which can come back later as the handle for Debug_FindArray.
void Debug_WriteValue(DebugReply& out, const CTaggedValue& value) {
    out.U32(value.kind);
    switch (value.Kind()) {
        case KIND_REAL: out.Double(value.real); break;
        case KIND_STRING: out.String(value.str); break;
        case KIND_ARRAY: out.Pointer(value.arr); break;
        case KIND_INT64: out.U64(static_cast<uint64_t>(value.i64)); break;
        case KIND_INT32: out.S32(value.i32); break;
        case KIND_POINTER: out.Pointer(value.ptr); break;
        default: break;
    }
}

void Debug_WriteVariableList(DebugReply& out, const CVariableList* list, bool enabled) {
    // The number of entries is known only after the walk, so its place is reserved now and patched
    // at the end. A list that is switched off or null still takes up this word, with no entries
    // after it, so what follows keeps its place.
    const size_t countAt = out.Reserve();
    if (!enabled || list == nullptr) return;
    uint32_t count = 0;
    list->ForEachInBucketOrder([&](const CVariableEntry* entry) {
        out.U32(static_cast<uint32_t>(entry->id));
        Debug_WriteValue(out, entry->value);
        ++count;
    });
    out.Patch(countAt, count);
}

// Writes one full instance record; apart from the variable list at the end, each part has a fixed
// size. Flags are reduced to 0 or 1 whatever nonzero value they hold.
void Debug_WriteInstance(DebugReply& out, CLiveInstance* instance) {
    out.U32(static_cast<uint32_t>(instance->id));
    out.U32(static_cast<uint32_t>(instance->object_index));
    for (float field : {instance->x, instance->y, instance->direction, instance->friction, instance->gravity,
                        instance->gravity_direction, instance->hspeed, instance->vspeed, instance->speed,
                        instance->xprevious, instance->yprevious}) {
        out.Float(field);
    }
    out.U32(static_cast<uint32_t>(instance->sprite_index));
    out.Float(instance->image_alpha);
    out.Float(instance->image_angle);
    out.U32(instance->image_blend);
    out.Float(instance->image_index);
    out.U32(static_cast<uint32_t>(instance->GetImageNumber()));
    out.Float(instance->image_speed);
    out.Float(instance->image_xscale);
    out.Float(instance->image_yscale);
    for (int32_t alarm = 0; alarm < 12; ++alarm) out.U32(static_cast<uint32_t>(instance->GetAlarm(alarm)));
    out.U32(static_cast<uint32_t>(instance->path_index));
    out.Float(instance->path_position);
    out.Float(instance->path_positionprevious);
    out.U32(static_cast<uint32_t>(instance->path_endaction));
    out.Float(instance->path_scale);
    out.Float(instance->path_speed);
    out.Float(instance->path_orientation);
    out.Float(instance->xstart);
    out.Float(instance->ystart);
    out.U32(instance->persistent != 0 ? 1 : 0);
    out.Float(instance->depth);
    out.U32(instance->visible != 0 ? 1 : 0);
    out.S32(instance->mask_index);
    out.U32(instance->solid != 0 ? 1 : 0);
    // The box is worked out lazily, so a dirty one has to be recomputed before its edges are read,
    // or the record would carry stale edges. This is a change to the instance made while writing
    // it.
    if (instance->bbox_dirty != 0) Compute_BoundingBox(instance);
    out.S32(instance->bbox_top);
    out.S32(instance->bbox_bottom);
    out.S32(instance->bbox_left);
    out.S32(instance->bbox_right);
    WriteSpriteExtents(out, instance);
    WritePhysicsFields(out, instance);
    out.U32(static_cast<uint32_t>(instance->timeline_index));
    out.U32(instance->timeline_running != 0 ? 1 : 0);
    out.Float(instance->timeline_speed);
    out.Float(instance->timeline_position);
    out.U32(instance->timeline_loop != 0 ? 1 : 0);
    Debug_WriteVariableList(out, instance->variables, true);
}

// Lists only the active chain, with the id and object index of each instance; deactivated
// instances are left out, unlike in the array search.
void Debug_WriteInstanceList(DebugReply& out, bool enabled) {
    const size_t countAt = out.Reserve();
    if (!enabled || Run_Room == nullptr) return;
    uint32_t count = 0;
    for (CLiveInstance* instance = Run_Room->active.first; instance != nullptr; instance = instance->chain_next) {
        out.U32(static_cast<uint32_t>(instance->id));
        out.U32(static_cast<uint32_t>(instance->object_index));
        ++count;
    }
    out.Patch(countAt, count);
}

// These are the sizes of the handle tables, not the numbers of live structures, since a table can
// have null entries below its count. A reader can use them as upper bounds when trying indices.
// The order is list, stack, map, queue, priority, grid.
void Debug_WriteDSCounts(DebugReply& out) {
    int32_t grids = 0;
    DsGrid_GetTable(&grids);
    for (int32_t count : {DsList_Table().count, DsStack_Table().count, DsMap_Table().count, DsQueue_Table().count,
                          DsPriority_Table().count, grids}) {
        out.U32(static_cast<uint32_t>(count));
    }
}

void Debug_WritePageHeader(DebugReply& out, int32_t size, int32_t start) {
    out.U32(static_cast<uint32_t>(size));
    out.U32(static_cast<uint32_t>(PageCount(size, start)));
}

// Returns false, with nothing written, only for an unknown kind. When the kind is known but the
// index has no structure, the case breaks out of the switch to the missing marker and the result
// is still true, as a reply was produced.
bool Debug_WriteDsPage(DebugReply& out, uint32_t kind, int32_t index, int32_t start) {
    switch (kind) {
        case kDebugList: {
            CDS_List* list = DsList_Table().Find(index);
            if (list == nullptr) break;
            WriteSequencePage(out, list->Size(), start, [&](int32_t at) { Debug_WriteValue(out, *list->At(at)); });
            return true;
        }
        case kDebugMap: {
            CDS_Dictionary* map = DsMap_Table().Find(index);
            if (map == nullptr) break;
            WriteMapPage(out, map, start);
            return true;
        }
        case kDebugStack: {
            CDS_Stack* stack = DsStack_Table().Find(index);
            if (stack == nullptr) break;
            WriteSequencePage(out, stack->Size(), start,
                              [&](int32_t at) { Debug_WriteValue(out, *stack->FromTop(at)); });
            return true;
        }
        case kDebugQueue: {
            CDS_Queue* queue = DsQueue_Table().Find(index);
            if (queue == nullptr) break;
            WriteSequencePage(out, queue->Size(), start,
                              [&](int32_t at) { Debug_WriteValue(out, *queue->FromHead(at)); });
            return true;
        }
        case kDebugPriority: {
            CDS_Priority* priority = DsPriority_Table().Find(index);
            if (priority == nullptr) break;
            // Each element is a tagged value followed by its priority as a bare double, with no
            // kind word of its own.
            WriteSequencePage(out, priority->Size(), start, [&](int32_t at) {
                Debug_WriteValue(out, *priority->ValueAt(at));
                out.Double(priority->PriorityAt(at)->real);
            });
            return true;
        }
        case kDebugGrid: {
            CDS_Array2D* grid = DsGrid_Find(index);
            if (grid == nullptr) break;
            WriteGridPage(out, grid, start);
            return true;
        }
        default: return false;
    }
    out.U32(kDebugMissing);
    return true;
}

// Gives back the array only if the game can still reach it, since the handle is an address sent
// earlier and the array may have gone since then. Handle 0 gives null without a search. The result
// holds no reference, so it must be used before game code runs again, and each call may walk the
// whole of the game's data.
CSharedArray* Debug_FindArray(uint64_t handle) {
    auto* wanted = reinterpret_cast<CSharedArray*>(static_cast<uintptr_t>(handle));
    if (wanted == nullptr) return nullptr;
    return ArrayFinder(wanted).Search() ? wanted : nullptr;
}

void Debug_WriteArrayPage(DebugReply& out, uint64_t handle, int32_t start) {
    const CSharedArray* array = Debug_FindArray(handle);
    // An array that was not found counts as having 0 rows. That makes the page count 0 too, so the
    // loop below never touches the null pointer.
    const int32_t rows = array != nullptr && array->rows != nullptr ? array->rowCount : 0;
    int32_t count = 0;
    if (start < 0) {
        count = rows <= kDebugPageArrayRows ? rows : 0;
    } else {
        // A start past the last row gives a negative difference, which the clamp turns into an
        // empty page: 3 rows with start 5 is -2, sent as 0.
        count = static_cast<int32_t>(std::clamp<int64_t>(int64_t{rows} - start, 0, kDebugPageArrayRows));
    }
    const int32_t first = PageStart(start);
    out.U64(handle);
    out.U32(static_cast<uint32_t>(rows));
    out.U32(static_cast<uint32_t>(first));
    out.U32(static_cast<uint32_t>(count));
    for (int32_t row = first; row < first + count; ++row) {
        const CArrayRow& cells = array->rows[row];
        out.U32(static_cast<uint32_t>(cells.length));
        // Read through ArrayRow_Cell rather than from cells.cells directly, because a row may be
        // one of those flagged holdsReals.
        for (int32_t column = 0; column < cells.length; ++column) Debug_WriteValue(out, ArrayRow_Cell(cells, column));
    }
}

// The index is echoed first, even for a missing buffer, where the marker then stands in place of
// the size.
void Debug_WriteBufferPage(DebugReply& out, int32_t index, uint32_t page) {
    out.U32(static_cast<uint32_t>(index));
    IBuffer* buffer = Buffer_Get(index);
    if (buffer == nullptr) {
        out.U32(kDebugMissing);
        return;
    }
    const int32_t size = buffer->Size();
    // Widened before multiplying, as a large page number would overflow 32 bits.
    int64_t offset = static_cast<int64_t>(page) * kDebugPageBufferBytes;
    // A page past the end falls back to the last one that has data. The size less one is divided
    // so that an exact multiple does not land on an empty page: with pages of P bytes, size 2P
    // gives offset P, and size 2P + 1 gives 2P. An empty buffer gives offset 0 and count 0. The
    // offset is sent, so the reader can tell which page it got.
    if (offset >= size) offset = size > 0 ? static_cast<int64_t>((size - 1) / kDebugPageBufferBytes) * kDebugPageBufferBytes : 0;
    const int32_t count = static_cast<int32_t>(std::clamp<int64_t>(size - offset, 0, kDebugPageBufferBytes));
    out.U32(static_cast<uint32_t>(size));
    out.U32(static_cast<uint32_t>(buffer->Kind()));
    out.U32(static_cast<uint32_t>(buffer->Alignment()));
    out.U32(static_cast<uint32_t>(buffer->Position()));
    out.U32(static_cast<uint32_t>(offset));
    out.U32(static_cast<uint32_t>(count));
    if (count > 0) out.Bytes(buffer->Data() + offset, static_cast<size_t>(count));
}

// The arguments of the running code come first, then one level for each caller. When switched off,
// the missing marker stands where the argument count would be and nothing follows it.
void Debug_WriteCallStack(DebugReply& out, const VM_Context* context, bool enabled) {
    if (!enabled) {
        out.U32(kDebugMissing);
        return;
    }
    // Clamped to the number of slots, so that the loop cannot index outside the argument window
    // and the count sent matches the values written.
    const int32_t argumentCount = std::clamp(ScriptArguments_Count(), 0, kScriptArgumentSlots);
    out.U32(static_cast<uint32_t>(argumentCount));
    for (int32_t i = 0; i < argumentCount; ++i) Debug_WriteValue(out, g_ScriptArguments[i]);
    const size_t levelsAt = out.Reserve();
    if (context == nullptr) return;
    uint32_t levels = 0;
    for (const VMCallerFrame& frame : VM_CallerFrames(context)) {
        // The walk stops at the first frame without code; only the levels written before it are
        // counted in the patch.
        if (frame.code == nullptr) break;
        out.Pointer(frame.code->data);
        out.U32(static_cast<uint32_t>(frame.returnPosition));
        out.U32(frame.self != nullptr ? static_cast<uint32_t>(frame.self->id) : kDebugMissing);
        out.U32(frame.other != nullptr ? static_cast<uint32_t>(frame.other->id) : kDebugMissing);
        const int32_t count = std::clamp(frame.argumentCount, 0, kScriptArgumentSlots);
        out.U32(static_cast<uint32_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            // A frame without an argument pointer sends real 0 for each argument, so the announced
            // count still holds. Otherwise the bits are copied just for reading: the copy owns
            // nothing and must not be released.
            CTaggedValue value = TaggedValue_Real(0.0);
            if (frame.arguments != nullptr) std::memcpy(static_cast<void*>(&value), &frame.arguments[i], sizeof value);
            Debug_WriteValue(out, value);
        }
        Debug_WriteVariableList(out, frame.locals, true);
        ++levels;
    }
    out.Patch(levelsAt, levels);
}

void Debug_WriteRenderState(DebugReply& out, bool enabled) {
    if (!enabled) {
        out.U32(0);
        return;
    }
    // The count covers 32 state words plus colour, alpha and the 3D flag, 35 in all. It has to
    // change along with the writes below.
    out.U32(kRenderStateWords + 3);
    for (int32_t state = 1; state <= kRenderStateWords; ++state) out.U32(RenderStateCache_GetState(state));
    out.U32(Draw_State().colour);
    out.U32(Draw_State().alphaByte);
    out.U32(Graphics_Is3DMode() ? 1 : 0);
}

// A single 0 is sent when the list is switched off, which reads the same as having no textures:
// neither is followed by an application surface or ids.
void Debug_WriteSurfaceList(DebugReply& out, bool enabled) {
    if (!enabled) {
        out.U32(0);
        return;
    }
    const int32_t textures = Texture_Count();
    out.S32(textures);
    if (textures <= 0) return;
    out.S32(Surface_ApplicationSurface());
    const std::vector<int32_t> ids = Surface_Ids();
    out.U32(static_cast<uint32_t>(ids.size()));
    for (int32_t id : ids) out.U32(static_cast<uint32_t>(id));
}

// The temporary lives until the end of the statement, so its text stays valid while String copies
// it.
void Debug_WriteOutput(DebugReply& out) { out.String(Debug_TakeOutput().c_str()); }

void Debug_WritePendingError(DebugReply& out) {
    DebugLinkState& link = Debug_Link();
    out.String(link.pendingError != nullptr ? link.pendingError : "");
    // Cleared once written, so each error is reported in one reply only. The text is not freed
    // here.
    link.pendingError = nullptr;
}

// The short snapshot. Parts whose flag is clear keep their count word, and the structure counts
// are sent whatever the flags are.
void Debug_WriteRunningState(DebugReply& out, int32_t flags) {
    Debug_WriteVariableList(out, Variable_GlobalList(), (flags & kStateGlobals) != 0);
    Debug_WriteDSCounts(out);
    Debug_WriteInstanceList(out, (flags & kStateInstances) != 0);
}

void Debug_WritePausedState(DebugReply& out, int32_t flags) {
    const VM_Context* context = VM_CurrentContext();
    if (context == nullptr) {
        // All 64 bits set, in the place of the code's data pointer, says that no code is current.
        // The position, self, other, locals, self record and call stack are then left out, and the
        // record goes on with the globals.
        out.U64(~uint64_t{0});
    } else {
        out.Pointer(VM_CodeData(context));
        out.U32(static_cast<uint32_t>(context->position));
        out.U32(context->self != nullptr ? static_cast<uint32_t>(context->self->id) : kDebugMissing);
        out.U32(context->other != nullptr ? static_cast<uint32_t>(context->other->id) : kDebugMissing);
        Debug_WriteVariableList(out, VM_RunningLocals(context), (flags & kStateLocals) != 0);
        // A word of 1 or 0 tells whether a self record follows, as it may be missing either
        // because it was not asked for or because there is no self.
        if ((flags & kStateSelf) != 0 && context->self != nullptr) {
            out.U32(1);
            Debug_WriteInstance(out, context->self);
        } else {
            out.U32(0);
        }
        Debug_WriteCallStack(out, context, (flags & kStateCallStack) != 0);
    }
    Debug_WriteVariableList(out, Variable_GlobalList(), (flags & kStateGlobals) != 0);
    Debug_WriteOutput(out);
    Debug_WriteDSCounts(out);
    Debug_WriteInstanceList(out, (flags & kStateInstances) != 0);
    Debug_WriteRenderState(out, (flags & kStateRenderState) != 0);
    Debug_WriteSurfaceList(out, (flags & kStateSurfaces) != 0);
    Debug_WritePendingError(out);
}

// An instance that is marked or destroyed can still be found by id, but is treated here as
// missing, as is any negative id.
CLiveInstance* Debug_FindInstance(int32_t id) {
    if (id < 0) return nullptr;
    CLiveInstance* instance = Instance_FindById(id);
    if (instance == nullptr || instance->marked != 0 || instance->destroyed != 0) return nullptr;
    return instance;
}
