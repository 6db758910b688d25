// The debugger's write into one element of a data structure, addressed as the
// pages show it. Only existing structures and elements are written; anything
// else is refused and changes nothing.
#include "core/TaggedValue.h"
#include "ds/DsGrid.h"
#include "ds/DsList.h"
#include "ds/DsMap.h"
#include "ds/DsPriority.h"
#include "ds/DsStackQueue.h"
#include "debugger/internal/DebuggerCommands.h"
#include "debugger/internal/DebuggerRecords.h"

#include <string>

namespace {

// A value of any other kind is read from the request as a double.
constexpr uint32_t kStringValue = 1;

bool Store(CTaggedValue* element, const CTaggedValue& value) {
    // Lookups can hand their result straight in: a null element counts as a refused write.
    if (element == nullptr) return false;
    TaggedValue_Copy(element, &value);
    return true;
}

}  // namespace

bool Debug_SetListEntry(int32_t index, int32_t position, const CTaggedValue& value) {
    CDS_List* list = DsList_Table().Find(index);
    if (list == nullptr || position < 0 || position >= list->Size()) return false;
    return Store(list->At(position), value);
}

// The position is a pair's place in the order ForEachPair visits them, so it holds only until the
// map changes. Position 2 is the third pair visited. The key stays as it is; only the value is
// replaced.
bool Debug_SetMapEntry(int32_t index, int32_t position, const CTaggedValue& value) {
    CDS_Dictionary* map = DsMap_Table().Find(index);
    if (map == nullptr || position < 0 || position >= map->Size()) return false;
    KeyValuePair* found = nullptr;
    int32_t at = 0;
    map->ForEachPair([&](KeyValuePair& pair) {
        // The walk runs on to the end after the match; the counter has moved past the position, so
        // found is not replaced.
        if (at++ == position) found = &pair;
    });
    return found != nullptr && Store(&found->value, value);
}

bool Debug_SetStackEntry(int32_t index, int32_t position, const CTaggedValue& value) {
    CDS_Stack* stack = DsStack_Table().Find(index);
    // The position counts from the top, and Store turns a null from FromTop into a refusal.
    return stack != nullptr && Store(stack->FromTop(position), value);
}

bool Debug_SetQueueEntry(int32_t index, int32_t position, const CTaggedValue& value) {
    CDS_Queue* queue = DsQueue_Table().Find(index);
    return queue != nullptr && Store(queue->FromHead(position), value);
}

bool Debug_SetPriorityEntry(int32_t index, int32_t position, const CTaggedValue& value) {
    CDS_Priority* priority = DsPriority_Table().Find(index);
    // Writes the stored value and leaves its priority alone.
    return priority != nullptr && Store(priority->ValueAt(position), value);
}

bool Debug_SetGridCell(int32_t index, int32_t x, int32_t y, const CTaggedValue& value) {
    CDS_Array2D* grid = DsGrid_Find(index);
    // In a grid 10 wide and 5 high, x may be 0 to 9 and y 0 to 4.
    if (grid == nullptr || !grid->HasCells() || x < 0 || y < 0 || x >= grid->GetWidth() || y >= grid->GetHeight()) {
        return false;
    }
    return grid->SetCell(x, y, value);
}

// Handles one write request: the structure kind, its index, two coordinates and the value's kind,
// followed by a string or a double. The second coordinate matters to grids alone but is read for
// every kind, since the fields after it would otherwise shift.
void Debug_CmdWriteDS(DebugRequest& request, DebugReply& reply) {
    const uint32_t kind = request.U32();
    const int32_t index = request.S32();
    const int32_t a = request.S32();
    const int32_t b = request.S32();
    const uint32_t valueKind = request.U32();
    // Declared outside the branch because value.str points into its characters and must stay valid
    // until the write is done.
    std::string text;
    CTaggedValue value = TaggedValue_Real(0.0);
    if (valueKind == kStringValue) {
        text = request.String();
        value.kind = KIND_STRING;
        value.str = text.data();
    } else {
        value.real = request.Double();
    }
    bool written = false;
    // A request cut short writes nothing: its missing numbers would name some element.
    if (!request.Failed()) {
        switch (kind) {
            case kDebugList: written = Debug_SetListEntry(index, a, value); break;
            case kDebugMap: written = Debug_SetMapEntry(index, a, value); break;
            case kDebugStack: written = Debug_SetStackEntry(index, a, value); break;
            case kDebugQueue: written = Debug_SetQueueEntry(index, a, value); break;
            case kDebugPriority: written = Debug_SetPriorityEntry(index, a, value); break;
            case kDebugGrid: written = Debug_SetGridCell(index, a, b, value); break;
            default: break;
        }
    }
    // One word is answered in every case, so an unknown kind, a refused write and a cut-short
    // request all look the same: 0.
    reply.U32(written ? 1 : 0);
}
