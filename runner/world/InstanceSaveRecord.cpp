/*
 * Writes an instance to a buffer as a flat run of values and reads it back. One table of rows,
 * each with a storage form, a getter and a setter, drives both directions, so writing and reading
 * agree on order and type. Saving reads straight from the instance; loading first parses into an
 * InstanceRecord and applies it only when parsing succeeded. The variables follow the fixed
 * fields, either as a count with slot values or as a variable list.
 */
#include "world/internal/InstanceSaveRecord.h"

#include "code/CompiledGameBinding.h"
#include "core/Console.h"
#include "core/NumberConversion.h"
#include "ds/Buffer.h"
#include "ds/RecordReader.h"
#include "ds/TaggedValueRecord.h"
#include "world/Collision.h"
#include "world/LiveInstance.h"
#include "world/Room.h"

#include <cmath>
#include <utility>

namespace {

// How a field is stored and read back: integers truncated, unsigned words kept
// in their low 32 bits, floats rounded to single precision, flags "not 0".
enum class FieldForm : uint8_t { Int, Uint, Float, Flag };

// Values pass through double, which holds every int32, uint32 and float exactly, so one pair of
// signatures serves all the forms.
struct FieldRow {
    FieldForm form;
    double (*get)(const CLiveInstance&);
    void (*set)(CLiveInstance&, double);
};

// Used for both writing and parsing, so the two cannot differ in type. Flag takes the default
// branch and is stored as a signed 32-bit 0 or 1.
constexpr int32_t BufferTypeOf(FieldForm form) {
    switch (form) {
        case FieldForm::Uint: return eType_U32;
        case FieldForm::Float: return eType_F32;
        default: return eType_S32;
    }
}

int32_t AsInt(double value) { return DoubleToInt32(value); }
// The step through 64 bits keeps the upper half of the unsigned range: 4294967295.0 does not fit
// an int32, but comes out here as 0xFFFFFFFF.
uint32_t AsUint(double value) { return static_cast<uint32_t>(DoubleToInt64(value)); }
float AsFloat(double value) { return static_cast<float>(value); }
uint8_t AsFlag(double value) { return value != 0.0 ? 1 : 0; }

#define INT_FIELD(name) \
    FieldRow { FieldForm::Int, [](const CLiveInstance& i) { return double(i.name); }, \
               [](CLiveInstance& i, double v) { i.name = AsInt(v); } }
#define FLOAT_FIELD(name) \
    FieldRow { FieldForm::Float, [](const CLiveInstance& i) { return double(i.name); }, \
               [](CLiveInstance& i, double v) { i.name = AsFloat(v); } }
#define FLAG_FIELD(name) \
    FieldRow { FieldForm::Flag, [](const CLiveInstance& i) { return i.name != 0 ? 1.0 : 0.0; }, \
               [](CLiveInstance& i, double v) { i.name = AsFlag(v); } }
#define ALARM_FIELD(n) \
    FieldRow { FieldForm::Int, [](const CLiveInstance& i) { return double(i.alarm[n]); }, \
               [](CLiveInstance& i, double v) { i.alarm[n] = AsInt(v); } }

// The record's fields in their stored order. The first three (id, deactivated,
// object) are applied by hand: the object brings its own defaults, which the
// fields after it overwrite.
const FieldRow kFields[kInstanceRecordFieldCount] = {
    INT_FIELD(id),
    FLAG_FIELD(deactivated),
    INT_FIELD(object_index),
    INT_FIELD(sprite_index),
    FLOAT_FIELD(image_index),
    FLOAT_FIELD(image_speed),
    FLOAT_FIELD(image_xscale),
    FLOAT_FIELD(image_yscale),
    FLOAT_FIELD(image_angle),
    FLOAT_FIELD(image_alpha),
    FieldRow{FieldForm::Uint, [](const CLiveInstance& i) { return double(i.image_blend); },
             [](CLiveInstance& i, double v) { i.image_blend = AsUint(v); }},
    INT_FIELD(mask_index),
    FLOAT_FIELD(depth),
    FLAG_FIELD(bbox_precise),
    FLOAT_FIELD(x),
    FLOAT_FIELD(y),
    FLOAT_FIELD(xstart),
    FLOAT_FIELD(ystart),
    FLOAT_FIELD(xprevious),
    FLOAT_FIELD(yprevious),
    FLOAT_FIELD(direction),
    FLOAT_FIELD(speed),
    FLOAT_FIELD(friction),
    FLOAT_FIELD(gravity_direction),
    FLOAT_FIELD(gravity),
    FLOAT_FIELD(hspeed),
    FLOAT_FIELD(vspeed),
    INT_FIELD(bbox_left),
    INT_FIELD(bbox_right),
    INT_FIELD(bbox_top),
    INT_FIELD(bbox_bottom),
    FLAG_FIELD(visible),
    FLAG_FIELD(solid),
    FLAG_FIELD(persistent),
    ALARM_FIELD(0), ALARM_FIELD(1), ALARM_FIELD(2), ALARM_FIELD(3), ALARM_FIELD(4), ALARM_FIELD(5),
    ALARM_FIELD(6), ALARM_FIELD(7), ALARM_FIELD(8), ALARM_FIELD(9), ALARM_FIELD(10), ALARM_FIELD(11),
    FLAG_FIELD(marked),
    INT_FIELD(path_index),
    FLOAT_FIELD(path_position),
    FLOAT_FIELD(path_positionprevious),
    FLOAT_FIELD(path_speed),
    FLOAT_FIELD(path_scale),
    FLOAT_FIELD(path_orientation),
    INT_FIELD(path_endaction),
    FLOAT_FIELD(path_xstart),
    FLOAT_FIELD(path_ystart),
    INT_FIELD(timeline_index),
    FLOAT_FIELD(timeline_positionprevious),
    FLOAT_FIELD(timeline_position),
    FLOAT_FIELD(timeline_speed),
    FLAG_FIELD(timeline_running),
    FLAG_FIELD(timeline_loop),
    FLAG_FIELD(outside_room),
};

#undef INT_FIELD
#undef FLOAT_FIELD
#undef FLAG_FIELD
#undef ALARM_FIELD

// Positions in kFields. They must change together with the order of the table's first rows.
constexpr int32_t kFieldId = 0;
constexpr int32_t kFieldDeactivated = 1;
constexpr int32_t kFieldObject = 2;
constexpr int32_t kFirstPlainField = 3;
// A saved value is at least its kind word.
constexpr int32_t kMinValueRecordBytes = 4;

void WriteNumber(IBuffer* buffer, int32_t type, double value) { buffer->Write(type, &value); }

// A value moved to another cell; an array it owns follows it.
void MoveValue(CTaggedValue* to, CTaggedValue* from) {
    // The target's old value is released before it is overwritten, or its reference would be lost.
    // The source ends as undefined, so the record's destructor does not release the moved value a
    // second time.
    TaggedValue_Release(to);
    *to = *from;
    // After the plain copy both cells point to the same array. Only an array owned by the old cell
    // changes owner; one that belongs to another cell keeps it.
    if (to->Kind() == KIND_ARRAY && to->arr != nullptr && to->arr->owner == from) to->arr->owner = to;
    *from = TaggedValue_Undefined();
}

bool ParseSlots(CRecordReader& reader, InstanceRecord* out) {
    int32_t count = 0;
    // The count is checked against the buffer, at four bytes or more per value, before the resize
    // allocates anything for it.
    if (!reader.ReadInt32(&count) || !reader.CountFits(count, kMinValueRecordBytes)) return false;
    // A different count only warns. All the stored values are still read, and InstanceRecord_Apply
    // later keeps those that have a slot.
    if (count != g_InstanceSlotCount)
        g_NormalConsole->Output("WARNING! game_load variable mismatch - unpredictable results!\n");
    // Values are read in place: an array records the cell that owns it.
    out->slots.resize(static_cast<size_t>(count), TaggedValue_Undefined());
    // Cells not reached yet hold undefined, so the destructor can release the whole vector after a
    // failure part way.
    for (CTaggedValue& value : out->slots) {
        value = CTaggedValue{};
        if (!reader.ReadValue(&value)) return false;
    }
    return true;
}

}  // namespace

// Values that were moved into an instance are undefined by now. What is released here are those
// left over: surplus slots, or a record that was never applied.
InstanceRecord::~InstanceRecord() {
    for (CTaggedValue& value : slots) TaggedValue_Release(&value);
}

int32_t InstanceRecord::Id() const { return AsInt(fields[kFieldId]); }

bool InstanceRecord::Deactivated() const { return fields[kFieldDeactivated] != 0.0; }

void Instance_SaveToBuffer(CLiveInstance* instance, IBuffer* buffer) {
    // The box fields are written as they stand in the record, so a stale box has to be computed
    // first.
    Instance_UpdateBoundingBox(instance);
    for (const FieldRow& row : kFields) WriteNumber(buffer, BufferTypeOf(row.form), row.get(*instance));
    if (instance->slots != nullptr) {
        WriteNumber(buffer, eType_S32, g_InstanceSlotCount);
        for (int32_t slot = 0; slot < g_InstanceSlotCount; ++slot)
            TaggedValue_WriteToBuffer(&instance->slots[slot], buffer);
    } else if (instance->variables != nullptr) {
        instance->variables->WriteToBuffer(buffer);
    } else {
        // An instance with neither slots nor a list writes a single 32-bit zero in place of its
        // variables.
        WriteNumber(buffer, eType_S32, 0);
    }
}

// The reader must work on the same buffer that is passed beside it: the fields come through the
// reader, a variable list directly from the buffer. After false the record may be partly filled
// and should not be applied.
bool InstanceRecord_Parse(CRecordReader& reader, IBuffer* buffer, InstanceRecord* out) {
    for (int32_t field = 0; field < kInstanceRecordFieldCount; ++field) {
        if (!reader.ReadNumber(BufferTypeOf(kFields[field].form), &out->fields[static_cast<size_t>(field)]))
            return false;
    }
    // The running game decides the form, as it did when the record was written.
    if (g_InstanceSlotCount >= 1) return ParseSlots(reader, out);
    out->variables = std::make_unique<CVariableList>();
    return out->variables->ReadFromBuffer(buffer);
}

void InstanceRecord_Apply(InstanceRecord& record, CLiveInstance* instance, bool addToObjectLists) {
    const auto& fields = record.fields;
    instance->id = record.Id();
    instance->deactivated = record.Deactivated() ? 1 : 0;
    // Needs the deactivated flag set above, since a deactivated instance joins no object list.
    // This call also resets sprite, mask, depth and the solid, visible and persistent flags to the
    // object's, so it must come before the loop that restores the saved ones.
    instance->SetObjectIndex(AsInt(fields[kFieldObject]), addToObjectLists && instance->deactivated == 0);
    for (int32_t field = kFirstPlainField; field < kInstanceRecordFieldCount; ++field)
        kFields[field].set(*instance, fields[static_cast<size_t>(field)]);
    if (instance->slots != nullptr) {
        // With 5 saved values and 3 slots, the first 3 are moved and the other 2 go with the
        // record. With fewer values than slots, the remaining slots keep what they had. Moving
        // empties the record, so it can be applied only once.
        const size_t kept = std::min(record.slots.size(), static_cast<size_t>(g_InstanceSlotCount));
        for (size_t slot = 0; slot < kept; ++slot) MoveValue(&instance->slots[slot], &record.slots[slot]);
    } else if (record.variables != nullptr) {
        // The instance owns its list: the old one is deleted before the record hands over its own.
        delete instance->variables;
        instance->variables = record.variables.release();
    }
    // An instance loaded into a live chain with its mark is swept like any other.
    if (instance->marked != 0 && Run_Room != nullptr) Run_Room->active.mayHoldMarked = true;
    // The row setters write position, scale and angle directly, without the methods that mark the
    // box. Marking it here has the loaded box computed again.
    instance->MarkBoxDirty();
}

bool Instance_LoadFromBuffer(CLiveInstance* instance, IBuffer* buffer, bool addToObjectLists) {
    CRecordReader reader(buffer);
    InstanceRecord record;
    // A failed parse leaves the instance untouched, though part of the buffer may have been
    // consumed.
    if (!InstanceRecord_Parse(reader, buffer, &record)) return false;
    InstanceRecord_Apply(record, instance, addToObjectLists);
    return true;
}
