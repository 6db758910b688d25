// The saved-game record of a variable list: the entry count, then per entry
// the variable's name and its value record.
#include "code/VariableList.h"

#include "code/VariableNames.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "ds/Buffer.h"
#include "ds/RecordReader.h"
#include "ds/TaggedValueRecord.h"

namespace {

// A saved entry is at least a one-byte name and a kind word.
constexpr int32_t kMinEntryRecordBytes = 5;

}  // namespace

void CVariableList::WriteToBuffer(IBuffer* buffer) const {
    const double count = m_Count;
    buffer->Write(eType_S32, &count);
    ForEachInBucketOrder([buffer](const CVariableEntry* entry) {
        buffer->WriteString(Code_Variable_GetName(entry->id));
        TaggedValue_WriteToBuffer(&entry->value, buffer);
    });
}

// Reads one saved entry into this list; a name this game does not know is
// reported and its value skipped.
bool CVariableList::ReadEntry(CRecordReader& reader, IBuffer* buffer) {
    char* name = nullptr;
    if (!reader.ReadText(&name)) return false;
    const int32_t id = Code_Variable_Find(name);
    bool read;
    if (id < 0) {
        g_NormalConsole->Output("WARNING: Load game failed to find variable \"%s\"\n", name != nullptr ? name : "");
        CTaggedValue skipped{};
        read = TaggedValue_ReadFromBuffer(&skipped, buffer);
        TaggedValue_Release(&skipped);
    } else {
        read = TaggedValue_ReadFromBuffer(&FindOrCreate(id)->value, buffer);
    }
    MemoryManager_FreeBlock(name);
    return read;
}

bool CVariableList::ReadFromBuffer(IBuffer* buffer) {
    CRecordReader reader(buffer);
    int32_t count = 0;
    if (!reader.ReadInt32(&count)) return false;
    // Read aside and taken over only when the whole record is sound.
    CVariableList loaded;
    if (count > 0) {
        if (!reader.CountFits(count, kMinEntryRecordBytes)) return false;
        for (int32_t i = 0; i < count; ++i)
            if (!loaded.ReadEntry(reader, buffer)) return false;
    }
    Clear();
    TakeContentsOf(loaded);
    return true;
}
