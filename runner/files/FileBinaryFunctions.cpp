// The file_bin_ built-ins: byte files held in memory while open and written
// whole, through the save rules, when closed in a writing mode.
#include "code/BuiltinFunctions.h"
#include "core/Console.h"
#include "core/Folders.h"
#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "files/BufferedFile.h"
#include "files/internal/FileBuiltinArgs.h"
#include "files/FileFunctions.h"
#include "files/internal/FileSlots.h"

namespace {

// The binary id of the first argument when that slot is open; else the error
// `message` and -1.
int32_t OpenBinaryId(int32_t argc, CTaggedValue* args, const char* message = "File is not opened.") {
    int32_t id = 0;
    if (argc < 1 || !FileArgs_Rounded(args[0], &id)) return -1;
    // The range test comes first because the id indexes g_BinaryFileInUse. An argument that
    // FileArgs_Rounded refuses gives -1 without `message`.
    if (!FileArgs_ValidId(id) || !g_BinaryFileInUse[id]) {
        Code_Error_Report(message, false);
        return -1;
    }
    return id;
}

// Closes the slot's file (written when its mode writes); a failed write-back
// keeps the old file and is told on the console, with the reason, by the
// save-path writer.
void CloseBinaryFile(BinaryFileSlot& slot) {
    // BufferedFile_Close frees the file even when the write-back fails, so the pointer must be
    // cleared. Name and in-use flag stay for the caller, as F_FileBinRewrite opens the same slot
    // again.
    BufferedFile_Close(slot.file);
    slot.file = nullptr;
}

// "wb" has no 'r', so the old contents are not loaded and the file starts empty; "rw" loads them
// and writes back. Modes outside the first two cases get "rw".
const char* ModeText(int32_t mode) {
    switch (mode) {
        case kBinaryRead: return "rb";
        case kBinaryWrite: return "wb";
        default: return "rw";
    }
}

RUNNER_BUILTIN(F_FileBinOpen) {
    // Set first, so that every early return below answers -1.
    TaggedValue_SetReal(&result, -1.0);
    if (!FileArgs_Count(argc, 2)) return;
    const char* name = FileArgs_Text(args[0]);
    int32_t mode = 0;
    if (name == nullptr) {
        Code_Error_Report("Illegal argument type", false);
        return;
    }
    if (!FileArgs_Rounded(args[1], &mode)) return;
    // Found before the file is opened, so a full table leaves no open file without a slot.
    const int32_t id = FileSlots_FreeBinaryId();
    if (id < 0) return;
    char path[kResolvedFilePathCapacity];
    bool resolved;
    // A save file wins over a game file of the same name; a name found in neither place resolves
    // to the save area, where a new file can be made.
    if (SavePathFileExists(name)) {
        resolved = ResolveSavePath(path, sizeof path, name);
    } else if (ReadPathFileExists(name)) {
        resolved = ResolveReadPath(path, sizeof path, name);
    } else {
        resolved = ResolveSavePath(path, sizeof path, name);
    }
    // A refused name opens nothing: writing it could not land anywhere allowed.
    BufferedFile* file = nullptr;
    if (resolved) {
        if (mode != kBinaryRead) CreateDirectoryForFile(path);
        file = BufferedFile_Open(path, ModeText(mode));
    }
    if (file == nullptr) {
        g_NormalConsole->Output("Error opening binary file %s\n", name);
        return;
    }
    BinaryFileSlot& slot = g_BinaryFiles[id];
    // The slot keeps the resolved path, not the name given, for F_FileBinRewrite to open again;
    // F_FileBinClose frees it.
    slot.fileName = VM_CopyString(path);
    slot.mode = mode;
    slot.file = file;
    g_BinaryFileInUse[id] = true;
    TaggedValue_SetReal(&result, id);
}

RUNNER_BUILTIN(F_FileBinRewrite) {
    if (!FileArgs_Count(argc, 1)) return;
    const int32_t id = OpenBinaryId(argc, args, "Trying to rewrite unopened file.");
    if (id < 0) return;
    BinaryFileSlot& slot = g_BinaryFiles[id];
    // The close comes first and writes the held bytes back if the mode writes. "wb+" then loads
    // nothing, so the file starts empty, and a slot opened for reading becomes write-only.
    CloseBinaryFile(slot);
    slot.file = BufferedFile_Open(slot.fileName, "wb+");
    slot.mode = kBinaryWrite;
}

RUNNER_BUILTIN(F_FileBinClose) {
    if (!FileArgs_Count(argc, 1)) return;
    const int32_t id = OpenBinaryId(argc, args, "Trying to close unopened file.");
    if (id < 0) return;
    BinaryFileSlot& slot = g_BinaryFiles[id];
    // The file is closed and the name freed before the slot is cleared, as clearing drops the
    // slot's pointers to both. The flag goes last, once the slot is empty.
    CloseBinaryFile(slot);
    MemoryManager_FreeBlock(slot.fileName);
    slot = BinaryFileSlot{};
    g_BinaryFileInUse[id] = false;
}

RUNNER_BUILTIN(F_FileBinSeek) {
    if (!FileArgs_Count(argc, 2)) return;
    const int32_t id = OpenBinaryId(argc, args);
    int32_t position = 0;
    if (id < 0 || !FileArgs_Rounded(args[1], &position)) return;
    BufferedFile_Seek(g_BinaryFiles[id].file, position, 0);
}

RUNNER_BUILTIN(F_FileBinSize) {
    if (!FileArgs_Count(argc, 1)) return;
    const int32_t id = OpenBinaryId(argc, args);
    if (id < 0) return;
    TaggedValue_SetReal(&result, BufferedFile_Size(g_BinaryFiles[id].file));
}

RUNNER_BUILTIN(F_FileBinPosition) {
    if (!FileArgs_Count(argc, 1)) return;
    const int32_t id = OpenBinaryId(argc, args);
    if (id < 0) return;
    TaggedValue_SetReal(&result, BufferedFile_Tell(g_BinaryFiles[id].file));
}

RUNNER_BUILTIN(F_FileBinReadByte) {
    TaggedValue_SetReal(&result, 0.0);
    if (!FileArgs_Count(argc, 1)) return;
    const int32_t id = OpenBinaryId(argc, args);
    if (id < 0) return;
    const BinaryFileSlot& slot = g_BinaryFiles[id];
    const bool reads = slot.mode == kBinaryRead || slot.mode == kBinaryReadWrite;
    // The end is tested first because BufferedFile_ReadByte would answer 255 there, like a real
    // byte, and still move the position.
    if (!reads || BufferedFile_EOF(slot.file)) {
        Code_Error_Report("Error reading byte.", false);
        return;
    }
    TaggedValue_SetReal(&result, BufferedFile_ReadByte(slot.file));
}

RUNNER_BUILTIN(F_FileBinWriteByte) {
    if (!FileArgs_Count(argc, 2)) return;
    const int32_t id = OpenBinaryId(argc, args);
    int32_t value = 0;
    if (id < 0 || !FileArgs_Rounded(args[1], &value)) return;
    const BinaryFileSlot& slot = g_BinaryFiles[id];
    if (slot.mode != kBinaryWrite && slot.mode != kBinaryReadWrite) return;
    // Only the low 8 bits are kept: 300 writes 44 and -1 writes 255.
    const auto byte = static_cast<uint8_t>(value & 0xFF);
    BufferedFile_WriteBlock(&byte, 1, 1, slot.file);
}

}  // namespace

void RegisterFileBinaryFunctions() {
    Code_Function_Register("file_bin_open", &F_FileBinOpen, 2);
    Code_Function_Register("file_bin_rewrite", &F_FileBinRewrite, 1);
    Code_Function_Register("file_bin_close", &F_FileBinClose, 1);
    Code_Function_Register("file_bin_position", &F_FileBinPosition, 1);
    Code_Function_Register("file_bin_size", &F_FileBinSize, 1);
    Code_Function_Register("file_bin_seek", &F_FileBinSeek, 2);
    Code_Function_Register("file_bin_read_byte", &F_FileBinReadByte, 1);
    Code_Function_Register("file_bin_write_byte", &F_FileBinWriteByte, 2);
}
