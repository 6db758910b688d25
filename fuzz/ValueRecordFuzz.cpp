// The value record and the variable-list record of saved games on arbitrary
// bytes: the first byte chooses the record, the rest is the buffer it is read
// from. What was read is written again and read back.
#include "FuzzConsoles.h"
#include "FuzzInput.h"

#include "code/VariableList.h"
#include "core/TaggedValue.h"
#include "ds/Buffer.h"
#include "ds/TaggedValueRecord.h"

namespace {

void Value(IBuffer* source) {
    CTaggedValue value{};
    if (TaggedValue_ReadFromBuffer(&value, source)) {
        IBuffer written;
        TaggedValue_WriteToBuffer(&value, &written);
        written.Seek(0, 0);
        CTaggedValue again{};
        TaggedValue_ReadFromBuffer(&again, &written);
        TaggedValue_Release(&again);
    }
    TaggedValue_Release(&value);
}

void VariableList(IBuffer* source) {
    CVariableList list;
    if (!list.ReadFromBuffer(source)) return;
    IBuffer written;
    list.WriteToBuffer(&written);
    written.Seek(0, 0);
    CVariableList again;
    again.ReadFromBuffer(&written);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_SilenceConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x10000000) return 0;
    FuzzInput input{data, size};
    const uint8_t selector = input.TakeSelector();
    // A fixed buffer over a block of exactly the record's size; the buffer owns it.
    IBuffer source(input.Block(), static_cast<int32_t>(input.size), eBuffer_Fixed, 1, true);
    if ((selector & 1) == 0) {
        Value(&source);
    } else {
        VariableList(&source);
    }
    return 0;
}
