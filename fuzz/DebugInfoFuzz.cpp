// The debug-information file on arbitrary bytes: the check and the finding of
// its chunks, then the teardown.
#include "FuzzConsoles.h"
#include "FuzzInput.h"

#include "load/DebugInfo.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_SilenceConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > UINT32_MAX) return 0;
    const FuzzInput input{data, size};
    // The loader takes the block over (and frees it at once when it refuses it).
    DebugInfo_Load(input.Block(), static_cast<uint32_t>(size));
    DebugInfo_Free();
    return 0;
}
