// The saved-game record of one instance: 63 fixed four-byte fields, then the
// instance's variables (compiled slots, or its own variable list). Reading is in
// two halves so that a whole saved game can be checked before any of it is
// applied: the record is parsed into an InstanceRecord, which is then applied to
// a freshly made instance.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "code/VariableList.h"
#include "core/TaggedValue.h"

class IBuffer;
class CRecordReader;
struct CLiveInstance;

inline constexpr int32_t kInstanceRecordFieldCount = 63;
inline constexpr int32_t kInstanceRecordFixedBytes = kInstanceRecordFieldCount * 4;

// A parsed record: the fixed fields as read, and the variables in the form the
// running game uses.
struct InstanceRecord {
    InstanceRecord() = default;
    ~InstanceRecord();
    InstanceRecord(const InstanceRecord&) = delete;
    InstanceRecord& operator=(const InstanceRecord&) = delete;
    InstanceRecord(InstanceRecord&&) = default;
    InstanceRecord& operator=(InstanceRecord&&) = default;

    std::array<double, kInstanceRecordFieldCount> fields{};
    std::vector<CTaggedValue> slots;            // compiled-slot form: every saved value
    std::unique_ptr<CVariableList> variables;  // variable-list form

    int32_t Id() const;
    bool Deactivated() const;
};

// Writes the record (the box recomputed first when it is stale).
void Instance_SaveToBuffer(CLiveInstance* instance, IBuffer* buffer);
// Parses one record; false for a cut or malformed one (nothing else changes).
// A slot count that differs from the game's is only a console warning.
bool InstanceRecord_Parse(CRecordReader& reader, IBuffer* buffer, InstanceRecord* out);
// Fills an instance that the caller has just made (id 0, object 0, in no
// object list); the record's variables move into the instance.
void InstanceRecord_Apply(InstanceRecord& record, CLiveInstance* instance, bool addToObjectLists);
// Parse, then apply; false (the instance untouched) for a bad record.
bool Instance_LoadFromBuffer(CLiveInstance* instance, IBuffer* buffer, bool addToObjectLists);
