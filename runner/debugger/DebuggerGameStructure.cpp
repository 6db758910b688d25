// The game-structure reply: every code object with its bytecode, the objects
// with their event handlers, the scripts, the name tables, the rooms with
// their creation codes and the time lines. A code address is the address of
// the first byte of the code's bytecode (0 without bytecode); an instruction
// address for a breakpoint is that plus the instruction's byte offset.
#include "code/BuiltinFunctions.h"
#include "code/BuiltinVariableTable.h"
#include "code/Code.h"
#include "code/Script.h"
#include "code/VMStrings.h"
#include "code/VariableNames.h"
#include "core/Hash.h"
#include "net/NetProtocol.h"
#include "world/BuiltinVariables.h"
#include "debugger/internal/DebuggerCommands.h"
#include "load/DebugInfo.h"
#include "world/EventCode.h"
#include "load/FormLoader.h"
#include "world/ObjectType.h"
#include "world/Room.h"
#include "world/RoomList.h"
#include "world/TimeLine.h"
#include "world/TimeLineNames.h"

#include <cstring>

namespace {

constexpr uint32_t kGameStructureCommand = 2;
constexpr uint32_t kVersionTag = 0x5645525Fu;  // VER_
constexpr uint32_t kFormatVersion = 4;
constexpr uint32_t kCodeTag = 0x434F4445u;     // CODE
constexpr uint32_t kObjectTag = 0x4F424A5Fu;   // OBJ_
constexpr uint32_t kScriptTag = 0x53435254u;   // SCRT
constexpr uint32_t kNameTag = 0x46554E43u;     // FUNC
constexpr uint32_t kRoomTag = 0x43434F44u;     // CCOD
constexpr uint32_t kTimeLineTag = 0x544D4C4Eu; // TMLN
// The lists are written without their type number, so a reader tells them apart by order and
// relies on this count.
constexpr int32_t kEventTypesListed = 11;
// User variable ids start here, which keeps them apart from the row numbers of the built-in ones:
// position 5 is id 100005.
constexpr int32_t kUserVariableIds = 100000;
constexpr uint32_t kNoCreationCode = 0xFFFFFFFFu;

// What the built-in os_type reads (0 when it is not registered).
uint32_t OperatingSystem() {
    const CBuiltinVariable* row = Variable_BuiltInRow(Variable_BuiltInFind("os_type"));
    CTaggedValue value = TaggedValue_Real(0.0);
    // The getter runs without an instance or an index. A result that is not a real is refused,
    // because only the real field is read below.
    if (row == nullptr || row->getter == nullptr || !row->getter(nullptr, kNoIndex, &value) ||
        value.Kind() != KIND_REAL) {
        return 0;
    }
    return static_cast<uint32_t>(value.real);
}

// Name k of the debug information's instance-creation-code table: a file offset
// of the name's characters; null when there is no such entry or it points
// outside the file (or at a name with no end inside it).
const char* InstanceCodeName(uint32_t k) {
    const DebugInfoState& info = g_DebugInfo;
    if (info.block == nullptr || info.instances == nullptr || k >= info.instanceCount) return nullptr;
    // Computed in 64 bits so that a large k cannot wrap: 0x40000000 * 4 would be 0 in 32 bits and
    // pass the size check.
    const uint64_t entryAt = static_cast<uint64_t>(info.instances - info.block) + uint64_t{k} * 4;
    if (entryAt + 4 > info.size) return nullptr;
    const uint32_t offset = netwire::ReadWord(info.block + entryAt);
    if (offset == 0 || offset >= info.size) return nullptr;
    const auto* name = reinterpret_cast<const char*>(info.block + offset);
    // The terminator is searched for within the file's bytes first, since the caller treats the
    // result as a C string.
    return std::memchr(name, '\0', info.size - offset) != nullptr ? name : nullptr;
}

void WriteCodeAddress(DebugReply& out, const CCode* code) {
    // The field is written in either case, so the layout does not depend on whether there is
    // bytecode.
    out.Pointer(code != nullptr && code->HasBytecode() ? code->bytecode->data : nullptr);
}

// Writes each code's index, name, size and bytes. The number of codes is known only after both
// walks, so its place is reserved first and patched at the end; the other lists that skip entries
// do the same.
void WriteCodes(DebugReply& out) {
    const size_t countAt = out.Reserve();
    uint32_t count = 0;
    auto write = [&](const CCode* code) {
        out.U32(static_cast<uint32_t>(code->index));
        out.String(code->name);
        const int32_t size = code->HasBytecode() ? code->bytecode->size : 0;
        out.U32(static_cast<uint32_t>(size));
        if (size > 0) out.Bytes(code->bytecode->data, static_cast<size_t>(size));
        static constexpr uint8_t kPad[4] = {};
        // Fills the bytecode up to a multiple of 4: size 10 gets 2 bytes, while size 12 gets none
        // because the outer modulo turns 4 into 0. The size written before is the unpadded one.
        out.Bytes(kPad, static_cast<size_t>((4 - size % 4) % 4));
        ++count;
    };
    for (const CCode* code = Code_UnitListHead(); code != nullptr; code = code->next) write(code);
    // Scripts compiled from text at run time hold no code index; they are listed too,
    // so that their bytecode can be shown and broken in.
    for (int32_t index = 0; index < Script_Count(); ++index) {
        const CScript* script = Script_GetByIndex(index);
        const CCode* code = script != nullptr ? script->GetCode() : nullptr;
        // The test for a negative index keeps code that has an index from being listed a second
        // time.
        if (code != nullptr && code->index < 0 && code->HasBytecode()) write(code);
    }
    out.Patch(countAt, count);
}

void WriteObjects(DebugReply& out) {
    const size_t countAt = out.Reserve();
    uint32_t count = 0;
    HashIterator<CObjectType> walk(&ObjectMap());
    // The iterator may give null before its end, so null alone does not stop the loop; such
    // entries are skipped and not counted.
    for (CObjectType* object = HashIterator_First(&walk); object != nullptr || !walk.AtEnd();
         object = HashIterator_Next(&walk)) {
        if (object == nullptr) continue;
        out.U32(static_cast<uint32_t>(object->index));
        out.U32(object->flags);
        out.U32(static_cast<uint32_t>(object->sprite_index));
        out.U32(static_cast<uint32_t>(object->mask_index));
        out.U32(static_cast<uint32_t>(object->depth));
        out.U32(static_cast<uint32_t>(object->parent_index));
        out.String(object->name);
        // Every type gets its list, an empty one being just a count of 0.
        for (int32_t type = 0; type < kEventTypesListed; ++type) {
            const CEventTable& table = object->events[type];
            const size_t handlersAt = out.Reserve();
            uint32_t handlers = 0;
            for (int32_t sub = 0; sub < table.count; ++sub) {
                const CEvent* event = table.events != nullptr ? table.events[sub] : nullptr;
                if (event == nullptr) continue;
                // Empty places are skipped, so the sub-event number is written with each handler:
                // handlers at 0 and 3 give a count of 2 and the numbers 0 and 3.
                out.U32(static_cast<uint32_t>(sub));
                // An event without code is still listed, with index -1, address 0 and a null name.
                out.U32(static_cast<uint32_t>(event->code != nullptr ? event->code->index : -1));
                WriteCodeAddress(out, event->code);
                out.String(event->code != nullptr ? event->code->name : nullptr);
                ++handlers;
            }
            out.Patch(handlersAt, handlers);
        }
        ++count;
    }
    out.Patch(countAt, count);
}

void WriteScripts(DebugReply& out) {
    const size_t countAt = out.Reserve();
    uint32_t count = 0;
    for (int32_t index = 0; index < Script_Count(); ++index) {
        const CScript* script = Script_GetByIndex(index);
        if (script == nullptr) continue;
        const CCode* code = script->GetCode();
        // Code compiled from text has a negative index but real bytecode. Scripts with neither
        // this nor a code index are left out.
        const bool fromText = code != nullptr && code->index < 0 && code->HasBytecode();
        if (script->codeIndex < 0 && !fromText) continue;
        // Reading code->index is valid here: without a codeIndex, the test above lets only scripts
        // with code through.
        out.U32(static_cast<uint32_t>(script->codeIndex >= 0 ? script->codeIndex : code->index));
        WriteCodeAddress(out, code);
        out.String(script->name);
        ++count;
    }
    out.Patch(countAt, count);
}

// Writes four lists in a fixed order: functions, built-in variables, user variables and strings.
// Each starts with its count, and the strings have their table's address before that.
void WriteNames(DebugReply& out) {
    const int32_t functions = Code_Function_Count();
    out.U32(static_cast<uint32_t>(functions));
    for (int32_t row = 0; row < functions; ++row) {
        const CBuiltinFunction* function = Code_Function_Row(row);
        out.String(function != nullptr ? function->name : nullptr);
    }
    // Counting stops at the first row without a name, so the count matches the names that follow
    // even if later rows have one.
    int32_t named = 0;
    while (named < Variable_BuiltInCount() && Variable_BuiltInName(named) != nullptr) ++named;
    out.U32(static_cast<uint32_t>(named));
    for (int32_t row = 0; row < named; ++row) out.String(Variable_BuiltInName(row));
    const int32_t users = Code_Variable_Count();
    out.U32(static_cast<uint32_t>(users));
    for (int32_t position = 0; position < users; ++position) {
        const char* name = Code_Variable_GetName(kUserVariableIds + position);
        // A user variable that shares its name with a built-in one is listed under the built-in's
        // number. Otherwise it gets its own id, such as 100007 for position 7.
        const int32_t builtIn = name != nullptr ? Variable_BuiltInFind(name) : -1;
        out.U32(static_cast<uint32_t>(builtIn >= 0 ? builtIn : kUserVariableIds + position));
        out.String(name);
    }
    out.Pointer(g_FormLoader.stringReferences);
    out.U32(g_FormLoader.stringCount);
    for (uint32_t index = 0; index < g_FormLoader.stringCount; ++index) {
        out.String(VMStrings_Get(static_cast<int32_t>(index)));
    }
}

void WriteRoomCodes(DebugReply& out) {
    // Runs on through all rooms, because the instance-code names form one table for the whole
    // game.
    uint32_t namesWritten = 0;
    const int32_t rooms = Room_Count();
    out.U32(static_cast<uint32_t>(rooms));
    for (int32_t index = 0; index < rooms; ++index) {
        const CRoomData* room = Room_Get(index);
        // A missing room still takes its place, so that a room's position in the list stays its
        // index.
        if (room == nullptr) {
            out.String(nullptr);
            out.U32(kNoCreationCode);
            out.U32(0);
            continue;
        }
        out.String(Room_GetName(index));
        if (room->creationCode != nullptr) {
            out.U32(static_cast<uint32_t>(room->creationCode->index));
            WriteCodeAddress(out, room->creationCode);
        } else {
            // No address follows this value, unlike a real index, so a reader must look at it
            // before reading on.
            out.U32(kNoCreationCode);
        }
        const size_t countAt = out.Reserve();
        uint32_t count = 0;
        for (const RoomInstanceDef* definition : room->instanceDefinitions.Items()) {
            // A creation code of 0 means the instance has none.
            if (definition->objectIndex < 0 || definition->creationCode == 0) continue;
            const CCode* code = Code_GetByIndex(static_cast<int32_t>(definition->creationCode));
            if (code == nullptr || code->index == -1) continue;
            out.U32(static_cast<uint32_t>(code->index));
            WriteCodeAddress(out, code);
            // The name number moves on only for instances that are written; counting the skipped
            // ones too would shift the names of all later instances.
            out.String(InstanceCodeName(namesWritten++));
            out.U32(static_cast<uint32_t>(definition->objectIndex));
            ++count;
        }
        out.Patch(countAt, count);
    }
}

void WriteTimeLines(DebugReply& out) {
    const int32_t slots = TimeLine_Count();
    out.U32(static_cast<uint32_t>(slots));
    for (int32_t index = 0; index < slots; ++index) {
        out.String(TimeLine_SlotName(index));
        const CTimeLine* timeLine = TimeLine_Get(index);
        // A slot without a time line is written with its name and 0 moments, which keeps later
        // slots at their own index.
        const int32_t moments = timeLine != nullptr ? timeLine->MomentCount() : 0;
        out.U32(static_cast<uint32_t>(moments));
        for (int32_t moment = 0; moment < moments; ++moment) {
            out.U32(static_cast<uint32_t>(timeLine->MomentTime(moment)));
            const MomentCode code = timeLine->MomentEvent(moment);
            const CEvent* event = code.Event();
            const CCode* unit = event != nullptr ? event->code : nullptr;
            // A moment that refers to a script takes its code from there instead of from the
            // event. If no code is found, the index is written as -1 and the address as 0.
            if (code.IsScript()) {
                const CScript* script = Script_GetByIndex(code.ScriptIndex());
                unit = script != nullptr ? script->GetCode() : nullptr;
            }
            out.U32(static_cast<uint32_t>(unit != nullptr ? unit->index : -1));
            WriteCodeAddress(out, unit);
        }
    }
}

}  // namespace

// Writes six header words and then six sections, each opened by its tag. The sections carry no
// length, so a reader must parse each one to its end to reach the next, and a change to a
// section's fields has to be made on the reading side as well.
void Debug_WriteGameStructure(DebugReply& out) {
    out.U32(netwire::kDebuggerMagic);
    out.U32(0);
    out.U32(kGameStructureCommand);
    out.U32(kVersionTag);
    out.U32(kFormatVersion);
    out.U32(OperatingSystem());
    out.U32(kCodeTag);
    WriteCodes(out);
    out.U32(kObjectTag);
    WriteObjects(out);
    out.U32(kScriptTag);
    WriteScripts(out);
    out.U32(kNameTag);
    WriteNames(out);
    out.U32(kRoomTag);
    WriteRoomCodes(out);
    out.U32(kTimeLineTag);
    WriteTimeLines(out);
}
