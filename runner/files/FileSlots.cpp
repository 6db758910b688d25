/*
 * Holds the open-file tables that the binary, text and legacy file built-ins share, and finds free
 * ids in them. A search for an id does not reserve it: the opener must mark the slot as used once
 * its file is ready. The two init functions bring the tables back to empty from any state and drop
 * unsaved contents, so they serve a first start as well as a reset.
 */
#include "files/internal/FileSlots.h"

#include "code/RuntimeError.h"
#include "core/FileReplacement.h"
#include "core/MemoryManager.h"
#include "files/BufferedFile.h"

BinaryFileSlot g_BinaryFiles[kFileSlotCount];
bool g_BinaryFileInUse[kFileSlotCount];
TextFileSlot g_TextFiles[kFileSlotCount];
int32_t g_TextFileState[kFileSlotCount];
FILE* g_LegacyFile = nullptr;
FileReplacement* g_LegacyReplacement = nullptr;

namespace {

// Frees the file without writing it back.
void Discard(BufferedFile*& file) {
    if (file == nullptr) return;
    // Must come before the close, which would otherwise write the contents back to disk.
    file->write = false;
    BufferedFile_Close(file);
    file = nullptr;
}

void ReleaseName(char*& name) {
    MemoryManager_FreeBlock(name);
    name = nullptr;
}

int32_t ReportNoFreeSlot() {
    Code_Error_Report("Cannot open another file (maximum exceeded).", false);
    return -1;
}

}  // namespace

void FileSlots_InitBinary() {
    for (int32_t id = 0; id < kFileSlotCount; ++id) {
        Discard(g_BinaryFiles[id].file);
        ReleaseName(g_BinaryFiles[id].fileName);
        g_BinaryFiles[id].mode = 0;
        g_BinaryFileInUse[id] = false;
    }
}

void FileSlots_InitText() {
    for (int32_t id = 0; id < kFileSlotCount; ++id) {
        Discard(g_TextFiles[id].file);
        ReleaseName(g_TextFiles[id].fileName);
        g_TextFileState[id] = kTextClosed;
    }
    // The stream is closed before its replacement is deleted, since it may still be writing to the
    // replacement's temporary file.
    if (g_LegacyFile != nullptr) std::fclose(g_LegacyFile);
    g_LegacyFile = nullptr;
    // Never closed by the game: its temporary file goes, the old file stays.
    delete g_LegacyReplacement;
    g_LegacyReplacement = nullptr;
}

// Ids start at 1, so a slot number of 0 is never handed out; -1 means that all are taken.
int32_t FileSlots_FreeBinaryId() {
    for (int32_t id = 1; id < kFileSlotCount; ++id) {
        if (!g_BinaryFileInUse[id]) return id;
    }
    return ReportNoFreeSlot();
}

// Slot 0 is skipped because the legacy single file keeps its state there.
int32_t FileSlots_FreeTextId() {
    for (int32_t id = 1; id < kFileSlotCount; ++id) {
        if (g_TextFileState[id] == kTextClosed) return id;
    }
    return ReportNoFreeSlot();
}
