// The texts of the data structures (ds_*_read) on arbitrary input: the first
// byte chooses the structure and the legacy form, the rest is the text. What
// was read is written again and read back.
#include "FuzzConsoles.h"
#include "FuzzInput.h"

#include "core/MemoryManager.h"
#include "ds/DsGrid.h"
#include "ds/DsList.h"
#include "ds/DsMap.h"
#include "ds/DsPriority.h"
#include "ds/DsStackQueue.h"

#include <string>

namespace {

// Structures whose WriteText answers the text.
template <class Structure>
void ReadWriteRead(const std::string& text, bool legacy) {
    Structure first;
    if (!first.ReadText(text.c_str(), legacy)) return;
    char* written = first.WriteText();
    Structure second;
    second.ReadText(written, false);
    MemoryManager_FreeBlock(written);
}

void Map(const std::string& text) {
    CDS_Dictionary first;
    first.ReadText(text.c_str());
    char* written = nullptr;
    first.WriteText(&written);
    CDS_Dictionary second;
    second.ReadText(written);
    MemoryManager_FreeBlock(written);
}

void Grid(const std::string& text, bool legacy) {
    CDS_Array2D first(0, 0);
    if (!first.ReadText(text.c_str(), legacy)) return;
    char* written = nullptr;
    first.WriteText(&written);
    CDS_Array2D second(0, 0);
    second.ReadText(written, false);
    MemoryManager_FreeBlock(written);
}

// Reading may create nested structures in the handle tables.
void ResetTables() {
    DsList_ResetForTests();
    DsMap_ResetForTests();
    DsGrid_ResetForTests();
    DsPriority_ResetForTests();
    DsStack_ResetForTests();
    DsQueue_ResetForTests();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_SilenceConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input{data, size};
    const uint8_t selector = input.TakeSelector();
    const bool legacy = (selector & 0x80) != 0;
    const std::string text = input.Text();
    switch (selector % 6) {
        case 0: ReadWriteRead<CDS_List>(text, legacy); break;
        case 1: Map(text); break;
        case 2: Grid(text, legacy); break;
        case 3: ReadWriteRead<CDS_Priority>(text, legacy); break;
        case 4: ReadWriteRead<CDS_Stack>(text, legacy); break;
        default: ReadWriteRead<CDS_Queue>(text, legacy); break;
    }
    ResetTables();
    return 0;
}
