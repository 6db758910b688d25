// The SOND, AGRP and AUDO readers on arbitrary bytes: the input is a whole
// container whose one chunk's body runs from byte 8 to the end; every reader
// must keep inside it, and the records must free cleanly.
#include "FuzzConsoles.h"
#include "audio/AudioGroups.h"
#include "audio/AudioSound.h"
#include "audio/SoundChunks.h"
#include "core/ContainerFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz_SilenceConsoles();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < kFormHeadBytes || size > UINT32_MAX) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    const ContainerView view(bytes.data(), static_cast<uint32_t>(bytes.size()));
    ContainerChunk chunk;
    chunk.tag = kTagSOND;
    chunk.headOffset = 0;
    chunk.bodyOffset = kFormHeadBytes;
    chunk.length = static_cast<uint32_t>(size - kFormHeadBytes);
    Audio_Load(view, chunk);
    AudioGroup_Load(view, chunk);
    Audio_WAVs(view, chunk, 0);
    Audio_FreeSoundLists();
    AudioGroup_FreeTable();
    return 0;
}
