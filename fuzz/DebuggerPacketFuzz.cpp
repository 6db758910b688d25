// The debugger's command packets on any bytes from a tool: the first byte
// picks the command, the rest is its request data behind a well-formed header
// (the socket layer has checked the header words and the size by then). The
// game holds one structure of every kind, so pages and writes reach real
// elements. The packet lies in a block of its exact size, so a read past it
// is caught. Watches are not picked as the packet's command (their bytecode
// has a target of its own), but a bundle may still hold them.
#include "FuzzConsoles.h"
#include "FuzzInput.h"
#include "core/TaggedValue.h"
#include "ds/BufferHandles.h"
#include "ds/DsGrid.h"
#include "ds/DsList.h"
#include "ds/DsMap.h"
#include "ds/DsPriority.h"
#include "ds/DsResultMaps.h"
#include "ds/DsStackQueue.h"
#include "net/NetProtocol.h"
#include "debugger/DebuggerLink.h"

#include <cstring>

namespace {

constexpr uint32_t kCommands[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 14, 15, 16, 17, 18, 0, 99};

void MakeOneOfEachStructure() {
    const CTaggedValue one = TaggedValue_Real(1), two = TaggedValue_Real(2);
    DsList_Table().Find(DsList_Create())->Add(&one);
    DsMap_Table().Find(DsMap_Create())->Insert(&one, &two);
    DsStack_Table().Find(DsStack_Create())->Push(&two);
    DsQueue_Table().Find(DsQueue_Table().Add(new CDS_Queue()))->Enqueue(&one);
    DsPriority_Table().Find(DsPriority_Table().Add(new CDS_Priority()))->Add(&one, &two);
    DsGrid_Create(3, 2);
    Buffer_Create(1500, 0, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        Fuzz_SilenceConsoles();
        MakeOneOfEachStructure();
        return true;
    }();
    (void)ready;
    FuzzInput input{data, size};
    const uint32_t command = kCommands[input.TakeSelector() % (sizeof kCommands / sizeof kCommands[0])];
    const size_t total = input.size + netwire::kDebuggerRequestHeaderBytes;
    if (total > 1u << 20) return 0;
    auto* packet = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(total), false));
    netwire::WriteWord(packet, netwire::kDebuggerMagic);
    netwire::WriteWord(packet + 4, netwire::kDebuggerHeaderSize);
    netwire::WriteWord(packet + 8, static_cast<uint32_t>(total));
    netwire::WriteWord(packet + 12, command);
    if (input.size > 0) std::memcpy(packet + 16, input.data, input.size);
    ProcessDebugPacket(nullptr, packet, static_cast<int32_t>(total));
    MemoryManager_FreeBlock(packet);
    return 0;
}
