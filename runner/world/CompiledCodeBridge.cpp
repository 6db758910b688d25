/*
 * Lets compiled game code call built-ins, extension functions and scripts by index, and run its
 * loops over the instances a target names. Calls look the index up in a table and report an
 * unknown one through VM_Error. A loop with a cursor fills an array of instances at the start, so
 * later changes to the room do not alter what it visits; With_Begin, With_Next until it answers
 * false, and With_End must follow in that order, since the last restores the self and other the
 * first one saved. With_WalkStart and With_WalkTake instead follow the live links, and
 * With_Collect hands the caller a list of its own.
 */
#include "world/CompiledCodeBridge.h"

#include <algorithm>
#include <vector>

#include "code/BuiltinFunctions.h"
#include "code/CompiledGame.h"
#include "code/ErrorState.h"
#include "code/ExtensionFunctions.h"
#include "code/Profiler.h"
#include "code/RuntimeError.h"
#include "code/Script.h"
#include "core/MemoryManager.h"
#include "core/OutOfMemory.h"
#include "core/TaggedValue.h"
#include "world/InstanceLifecycle.h"
#include "world/LiveInstance.h"
#include "world/ObjectType.h"
#include "world/PendingLists.h"
#include "world/Room.h"

namespace {

// Calls with up to this many arguments keep their copies on the stack.
constexpr int kInlineArgumentCount = 16;

// A built-in gets its own copy of each argument; the flags word is not carried
// over.
void CopyArgument(CTaggedValue* copy, const CTaggedValue* source) {
    copy->flags = 0;
    // A null entry in argv reaches the built-in as undefined, with the payload cleared as well.
    if (source == nullptr) {
        copy->i64 = 0;
        copy->kind = KIND_UNDEFINED;
        return;
    }
    TaggedValue_CopyInto(copy, source);
}

// The argument copies of one call: on the stack for the usual small counts,
// one memory-manager block beyond that.
class ArgumentCopies {
public:
    // A negative count is taken as 0, and then argv is not read at all.
    ArgumentCopies(int argc, CTaggedValue* const* argv) : m_count(argc > 0 ? argc : 0) {
        m_values = m_inline;
        if (m_count > kInlineArgumentCount) {
            // The size is worked out in 64 bits so that a huge count cannot wrap round to a small
            // block; past the limit the call ends in OutOfMemory_Fatal, and below it the cast
            // loses nothing.
            const uint64_t bytes = static_cast<uint64_t>(m_count) * sizeof(CTaggedValue);
            if (bytes > 0x7FFFFFFFu) OutOfMemory_Fatal();
            m_values = static_cast<CTaggedValue*>(MM_ALLOC(static_cast<uint32_t>(bytes), false));
        }
        for (int i = 0; i < m_count; ++i) CopyArgument(&m_values[i], argv[i]);
    }
    ~ArgumentCopies() {
        // Each value is released before its storage goes. The block is freed only when m_values
        // does not point at the inline array.
        for (int i = 0; i < m_count; ++i) TaggedValue_Release(&m_values[i]);
        if (m_values != m_inline) MemoryManager_FreeBlock(m_values);
    }
    // A copied object would share the block, or point into the other object's inline array, and
    // both destructors would release the same values.
    ArgumentCopies(const ArgumentCopies&) = delete;
    ArgumentCopies& operator=(const ArgumentCopies&) = delete;

    CTaggedValue* Values() { return m_values; }

private:
    int m_count;
    CTaggedValue* m_values;
    CTaggedValue m_inline[kInlineArgumentCount];
};

bool IsUsable(const CLiveInstance* instance) {
    return instance != nullptr && Instance_IsAlive(instance);
}

// Slot 0 is never filled by the cursor loops, and With_Next takes the null there as the end mark,
// so the slots have to start out zeroed.
CLiveInstance** AllocateInstanceSlots(int32_t count) {
    return static_cast<CLiveInstance**>(
        MM_ALLOC(static_cast<uint32_t>(count) * uint32_t{sizeof(CLiveInstance*)}, true));
}

// One instance visited once: only the end mark is left to visit after it.
int BeginSingle(WithCursor* cursor, CLiveInstance** self, CLiveInstance** other, CLiveInstance* newSelf) {
    // Only null is refused here; for an instance id the caller has already made the usability
    // test.
    if (newSelf == nullptr) return 0;
    cursor->instances = AllocateInstanceSlots(1);
    // The cursor points one past slot 0, so the first With_Next steps down to the empty slot and
    // ends the loop.
    cursor->next = cursor->instances + 1;
    *self = newSelf;
    *other = cursor->saved_self;
    return 1;
}

// Counts the candidates, then fills the slots in collection order; the last
// candidate becomes current at once, so the walk runs back towards slot 0.
template <class ForEachCandidate>
int BeginOverCollection(WithCursor* cursor, CLiveInstance** self, CLiveInstance** other,
                        ForEachCandidate forEachCandidate) {
    // The candidates are gone through twice, and both passes must find the same ones; nothing
    // between them runs game code.
    int32_t count = 0;
    forEachCandidate([&count](CLiveInstance*) { ++count; });
    if (count == 0) return 0;

    CLiveInstance** slots = AllocateInstanceSlots(count);
    int32_t filled = 0;
    CLiveInstance* last = nullptr;
    forEachCandidate([&](CLiveInstance* instance) {
        // Each candidate is stored only when the next one turns up, so the last stays out of the
        // slots. With A, B and C, slot 1 gets A, slot 2 gets B, and C becomes self. The cursor
        // starts at slot 3, so the loop runs C, B, A and then meets the empty slot 0. The bound
        // keeps the writes inside the `count` slots.
        if (last != nullptr && filled + 1 < count) slots[++filled] = last;
        last = instance;
    });
    cursor->instances = slots;
    cursor->next = slots + filled + 1;
    *self = last;
    *other = cursor->saved_self;
    // The number of instances the loop will visit, the current one included.
    return filled + 1;
}

int BeginOverRoom(WithCursor* cursor, CLiveInstance** self, CLiveInstance** other) {
    CRoom* room = Run_Room;
    if (room == nullptr) return 0;
    return BeginOverCollection(cursor, self, other, [room](auto&& visit) {
        for (CLiveInstance* instance = room->active.first; instance != nullptr; instance = instance->chain_next) {
            if (IsUsable(instance)) visit(instance);
        }
    });
}

// The object's own and descendants' instances, then the instances changed into
// this object during the current stage, not yet in its lists.
int BeginOverObject(WithCursor* cursor, CLiveInstance** self, CLiveInstance** other, int objectIndex) {
    CObjectType* object = Object_FindByIndex(objectIndex);
    if (object == nullptr) return 0;
    return BeginOverCollection(cursor, self, other, [object, objectIndex](auto&& visit) {
        for (auto* node = object->tree_instances.First(); node != nullptr; node = node->next) {
            if (IsUsable(node->item)) visit(node->item);
        }
        for (int32_t i = 0; i < ObjectChangeList.Count(); ++i) {
            CLiveInstance* instance = ObjectChangeList.Get(i);
            // The index must match exactly, so an instance changed into a descendant of this
            // object is not picked up from this list.
            if (IsUsable(instance) && instance->object_index == objectIndex) visit(instance);
        }
    });
}

int BeginOverInstanceId(WithCursor* cursor, CLiveInstance** self, CLiveInstance** other, int id) {
    CLiveInstance* instance = Instance_FindById(id);
    if (!IsUsable(instance)) return 0;
    return BeginSingle(cursor, self, other, instance);
}

}  // namespace

// The old value of `result` is released before anything else, so it must be valid on entry, and no
// entry of argv may point at it. The routine works on copies, so what it does to its arguments
// does not reach the caller's values.
CTaggedValue* Builtin_CallByIndex(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                                  int index, CTaggedValue** argv) {
    TaggedValue_Release(result);
    // Indices from kExtensionIdBase up name extension functions, so kExtensionIdBase + 5 is
    // extension function 5; those below it are rows of the built-in table.
    if (index >= kExtensionIdBase) {
        // An extension function: the result stays the real 0 when it does nothing.
        TaggedValue_SetReal(result, 0.0);
        ArgumentCopies copies(argc, argv);
        const int32_t extension = index - kExtensionIdBase;
        if (Extension_CallFunctionWithSelf(extension, self, other, argc > 0 ? argc : 0, copies.Values(), result)) {
            return result;
        }
        // The failed call is sorted by its kind: a negative one means the index names no function,
        // anything else is reported with the text in Code_ErrorText.
        if (Extension_CallKindOf(extension) < 0) {
            VM_Error("call of an unknown built-in function (index %d)", index);
        } else {
            // The text goes in as an argument, not as the format, so a percent sign in it is
            // printed as it stands.
            VM_Error("%s", Code_ErrorText != nullptr ? Code_ErrorText : "");
        }
        return result;
    }
    const CBuiltinFunction* row = Code_Function_Row(index);
    // A row without a routine is treated like a missing row, and in both cases no argument is
    // copied.
    if (row == nullptr || row->routine == nullptr) {
        VM_Error("call of an unknown built-in function (index %d)", index);
        return result;
    }
    ArgumentCopies copies(argc, argv);
    if (g_ProfilingNow) [[unlikely]] {
        // The section ends before the argument copies are released, so their release is not part
        // of the timed span.
        const ProfiledSection section(kProfileBuiltin, index);
        row->routine(*result, self, other, argc > 0 ? argc : 0, copies.Values());
        return result;
    }
    row->routine(*result, self, other, argc > 0 ? argc : 0, copies.Values());
    return result;
}

// Unlike Builtin_CallByIndex, this passes argv on without copies and does not release `result`
// first, so the script's function receives both exactly as the caller left them.
CTaggedValue* Script_CallByIndex(CLiveInstance* self, CLiveInstance* other, CTaggedValue* result, int argc,
                                 int index, CTaggedValue** argv) {
    const CScript* script = Script_GetByIndex(index);
    const ScriptTableEntry* unit = script != nullptr ? script->compiled : nullptr;
    if (unit == nullptr || unit->function.script == nullptr) {
        VM_Error("call of an unknown script (index %d)", index);
        return result;
    }
    const ProfiledSection section(kProfileCode, script->codeIndex);
    unit->function.script(self, other, result, argc, argv);
    return result;
}

// Returns the number of visits, 0 when the target has no instance, and -1 for the targets that
// name no instance to loop over. When the answer is positive, self is already the first instance
// and other is the self from outside the loop. The cursor is filled in before any return, so
// With_End can restore the pair in every case.
int With_Begin(WithCursor* cursor, CLiveInstance** self, CLiveInstance** other, int target) {
    cursor->saved_self = *self;
    cursor->saved_other = *other;
    cursor->instances = nullptr;
    cursor->next = nullptr;

    // Ids must be tested first, since they are also not negative and would otherwise be taken for
    // object indices.
    if (target >= kWithFirstInstanceId) return BeginOverInstanceId(cursor, self, other, target);
    if (target >= 0) return BeginOverObject(cursor, self, other, target);
    switch (target) {
        case kWithTargetSelf:
        case kWithTargetSelfAlias:
            return BeginSingle(cursor, self, other, cursor->saved_self);
        case kWithTargetOther:
            return BeginSingle(cursor, self, other, cursor->saved_other);
        case kWithTargetAll:
            return BeginOverRoom(cursor, self, other);
        case kWithTargetNoone:
        case kWithTargetGlobal:
        case kWithTargetLocal:
            return -1;
        default:
            return 0;
    }
}

bool With_Next(WithCursor* cursor, CLiveInstance** self) {
    // The position is checked before it is lowered, so once slot 0 has been read further calls
    // keep answering false. Only self changes from one visit to the next; other stays as
    // With_Begin set it.
    if (cursor->instances == nullptr || cursor->next <= cursor->instances) return false;
    --cursor->next;
    CLiveInstance* instance = *cursor->next;
    if (instance == nullptr) return false;
    *self = instance;
    return true;
}

// What the returned link points to depends on the target: an instance of the room's chain for all,
// a list node for an object. With_WalkTake casts it back by the same rule, so it must be given the
// same target. Other targets give null, an empty walk.
void* With_WalkStart(int32_t target) {
    if (target == kWithTargetAll) return Run_Room != nullptr ? Run_Room->active.first : nullptr;
    CObjectType* object = target >= 0 && target < kWithFirstInstanceId ? Object_FindByIndex(target) : nullptr;
    return object != nullptr ? object->tree_instances.First() : nullptr;
}

CLiveInstance* With_WalkTake(int32_t target, void** link) {
    using Node = SLinkedList<CLiveInstance>::Node;
    // The link moves on before the instance is handed out, so the caller may unlink that instance;
    // the element the link now points to must still exist at the next call. Usability is tested at
    // the moment of taking, and unusable instances are skipped.
    while (*link != nullptr) {
        CLiveInstance* instance = nullptr;
        if (target == kWithTargetAll) {
            instance = static_cast<CLiveInstance*>(*link);
            *link = instance->chain_next;
        } else {
            Node* node = static_cast<Node*>(*link);
            instance = node->item;
            *link = node->next;
        }
        if (IsUsable(instance)) return instance;
    }
    return nullptr;
}

// Gives a plain array in walk order, the reverse of the cursor loops, with no end mark, so the
// returned count is its only length. The block belongs to the caller. When nothing is found,
// `*out` is null and the answer is 0, as it is for ids and for negative targets other than all.
int32_t With_Collect(int32_t target, bool pending, CLiveInstance*** out) {
    *out = nullptr;
    std::vector<CLiveInstance*> found;
    const auto take = [&found](CLiveInstance* instance) {
        if (IsUsable(instance)) found.push_back(instance);
    };
    // The pending lists may hold an instance the object's list holds too.
    const auto takeOnce = [&found](CLiveInstance* instance) {
        // The search covers everything found so far, so an instance present in both pending lists
        // is also taken once.
        if (IsUsable(instance) && std::find(found.begin(), found.end(), instance) == found.end())
            found.push_back(instance);
    };
    if (target == kWithTargetAll) {
        if (Run_Room == nullptr) return 0;
        for (CLiveInstance* instance = Run_Room->active.first; instance != nullptr; instance = instance->chain_next)
            take(instance);
    } else if (target >= 0 && target < kWithFirstInstanceId) {
        CObjectType* object = Object_FindByIndex(target);
        if (object == nullptr) return 0;
        for (auto* node = object->tree_instances.First(); node != nullptr; node = node->next) take(node->item);
        if (pending) {
            for (const PendingList* list : {&ObjectChangeList, &ActivationList}) {
                for (int32_t i = 0; i < list->Count(); ++i) {
                    CLiveInstance* instance = list->Get(i);
                    // Null is ruled out here because object_index is read before takeOnce makes
                    // its own test.
                    if (instance != nullptr && instance->object_index == target) takeOnce(instance);
                }
            }
        }
    }
    // Leaving here avoids asking for a block of zero slots.
    if (found.empty()) return 0;
    CLiveInstance** slots = AllocateInstanceSlots(static_cast<int32_t>(found.size()));
    std::copy(found.begin(), found.end(), slots);
    *out = slots;
    return static_cast<int32_t>(found.size());
}

// Must be given the same self and other variables as With_Begin, since they get back the values
// saved there. With the cursor emptied, a further With_Next answers false.
void With_End(WithCursor* cursor, CLiveInstance** self, CLiveInstance** other) {
    MemoryManager_FreeBlock(cursor->instances);
    cursor->instances = nullptr;
    cursor->next = nullptr;
    *self = cursor->saved_self;
    *other = cursor->saved_other;
}
