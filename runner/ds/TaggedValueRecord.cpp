// The value record of saved games: the kind word as a signed 32-bit number, then
// a real as a 64-bit float, a text as a buffer string, or an array as its row
// count and, per row, its length and that many value records.
#include "ds/TaggedValueRecord.h"

#include "core/TaggedValue.h"
#include "ds/Buffer.h"
#include "ds/RecordReader.h"

namespace {

void WriteInt32(IBuffer* buffer, int32_t number) {
    const double real = number;
    buffer->Write(eType_S32, &real);
}

void WriteArray(const CSharedArray* array, IBuffer* buffer) {
    // An array value without rows is written as zero rows, so the reader, which
    // always expects a row count, stays in step with the record.
    if (array == nullptr) {
        WriteInt32(buffer, 0);
        return;
    }
    WriteInt32(buffer, array->rowCount);
    for (int32_t r = 0; r < array->rowCount; ++r) {
        const CArrayRow& row = array->rows[r];
        WriteInt32(buffer, row.length);
        for (int32_t c = 0; c < row.length; ++c) {
            const CTaggedValue cell = ArrayRow_Cell(row, c);
            TaggedValue_WriteToBuffer(&cell, buffer);
        }
    }
}

}  // namespace

void TaggedValue_WriteToBuffer(const CTaggedValue* value, IBuffer* buffer) {
    WriteInt32(buffer, static_cast<int32_t>(value->kind));
    // The whole kind word decides: integers, pointers and kinds with any of the
    // top bits set carry no payload in the record.
    switch (value->kind) {
        case KIND_REAL:
            buffer->Write(eType_F64, &value->real);
            break;
        case KIND_STRING:
            buffer->WriteString(value->str);
            break;
        case KIND_ARRAY:
            WriteArray(value->arr, buffer);
            break;
        default:
            break;
    }
}

bool TaggedValue_ReadFromBuffer(CTaggedValue* value, IBuffer* buffer) {
    CTaggedValue scratch{};
    CRecordReader reader(buffer);
    if (!reader.ReadValue(&scratch)) {
        TaggedValue_Release(&scratch);
        return false;
    }
    const uint32_t flags = value->flags;
    TaggedValue_Release(value);
    *value = scratch;
    value->flags = flags;
    if (value->Kind() == KIND_ARRAY && value->arr != nullptr && value->arr->owner == &scratch) value->arr->owner = value;
    return true;
}
