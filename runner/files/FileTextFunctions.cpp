// The file_text_ built-ins: line-oriented text files held in memory while open
// and written whole, through the save rules, when closed.
#include "code/BuiltinFunctions.h"
#include "code/StringResult.h"
#include "core/Console.h"
#include "core/Folders.h"
#include "core/GameFiles.h"
#include "core/MemoryManager.h"
#include "files/BufferedFile.h"
#include "files/internal/FileBuiltinArgs.h"
#include "files/FileFunctions.h"
#include "files/internal/FileSlots.h"

#include <cstdio>
#include <string>

namespace {

// Stands in the slot's name field for text that came from a string; it is a label and not a path.
constexpr char kFromStringName[] = "FileFromString";

// The text id of the only argument when that file is open in `state`; else the
// error `message` and -1.
int32_t OpenTextId(int32_t argc, CTaggedValue* args, int32_t state, const char* message) {
    int32_t id = 0;
    // A missing or unusable argument gives -1 without the error message, which is kept for ids
    // that are not open as wanted.
    if (argc < 1 || !FileArgs_Rounded(args[0], &id)) return -1;
    // The range check must come first, since the id comes from game code and indexes the table.
    if (!FileArgs_ValidId(id) || g_TextFileState[id] != state) {
        Code_Error_Report(message, false);
        return -1;
    }
    return id;
}

int32_t ReadingId(int32_t argc, CTaggedValue* args) {
    return OpenTextId(argc, args, kTextReading, "File is not opened for reading.");
}
// Files opened for writing and for appending share this state, so the write built-ins take both,
// while the read built-ins refuse both.
int32_t WritingId(int32_t argc, CTaggedValue* args) {
    return OpenTextId(argc, args, kTextWriting, "File not opened for writing.");
}

// Takes over `file` and keeps its own copy of the name. Old pointers are overwritten and not
// freed, so the slot must be closed, as one from FileSlots_FreeTextId is.
void Occupy(int32_t id, const char* name, BufferedFile* file, int32_t state) {
    g_TextFiles[id].fileName = VM_CopyString(name);
    g_TextFiles[id].file = file;
    g_TextFileState[id] = state;
}

// Ends a file the normal way: the close writes changed contents back, whereas the resets in the
// slot tables discard them. Once the state is closed, the next open may hand out the same id.
void CloseTextSlot(int32_t id) {
    TextFileSlot& slot = g_TextFiles[id];
    // A failed write-back keeps the old file and is told on the console, with
    // the reason, by the save-path writer.
    BufferedFile_Close(slot.file);
    slot.file = nullptr;
    MemoryManager_FreeBlock(slot.fileName);
    slot.fileName = nullptr;
    g_TextFileState[id] = kTextClosed;
}

// The name resolved where an existing file is found: the save area first, then
// the game folder; false when neither has it.
bool ResolveExisting(const char* name, char* out, size_t capacity) {
    if (SavePathFileExists(name)) return ResolveSavePath(out, capacity, name);
    if (ReadPathFileExists(name)) return ResolveReadPath(out, capacity, name);
    // The buffer is not filled here, so a caller must not print it after a false;
    // F_FileTextOpenRead shows the given name instead.
    return false;
}

// The text from the position up to (not including) the next CR or LF.
std::string TextToLineEnd(const BufferedFile* file) {
    std::string text;
    // Peeks at growing offsets without moving the position: in "ab", CR, "cd" it takes offsets 0
    // and 1 and stops at 2. A negative value marks the end of the text.
    for (int32_t c; (c = BufferedFile_PeekByte(file, static_cast<int32_t>(text.size()))) >= 0 && c != '\r' && c != '\n';) {
        text.push_back(static_cast<char>(c));
    }
    return text;
}

// What every text-file opener starts with: the result -1, one argument, a free
// slot and a text argument; false (with its line) when one is missing.
bool TakeTextSlot(CTaggedValue& result, int32_t argc, const CTaggedValue* args, int32_t* id, const char** text) {
    TaggedValue_SetReal(&result, -1.0);
    if (!FileArgs_Count(argc, 1)) return false;
    *id = FileSlots_FreeTextId();
    if (*id < 0) return false;
    *text = FileArgs_Text(args[0]);
    if (*text == nullptr) {
        g_NormalConsole->Output("ERROR!!! :: wrong type for filename\n");
        return false;
    }
    return true;
}

// The slot is filled only after the file has opened, so on both failure paths the result stays -1
// and the slot stays free.
RUNNER_BUILTIN(F_FileTextOpenRead) {
    int32_t id = -1;
    const char* name = nullptr;
    if (!TakeTextSlot(result, argc, args, &id, &name)) return;
    char path[kResolvedFilePathCapacity];
    if (!ResolveExisting(name, path, sizeof path)) {
        g_NormalConsole->Output("ERROR!!! :: Failed to open file: %s\n", name);
        return;
    }
    BufferedFile* file = BufferedFile_Open(path, "rt");
    if (file == nullptr) {
        g_NormalConsole->Output("ERROR!!! :: Failed to open file: %s\n", path);
        return;
    }
    Occupy(id, path, file, kTextReading);
    TaggedValue_SetReal(&result, id);
}

RUNNER_BUILTIN(F_FileTextOpenWrite) {
    int32_t id = -1;
    const char* name = nullptr;
    if (!TakeTextSlot(result, argc, args, &id, &name)) return;
    char path[kResolvedFilePathCapacity];
    // A refused name still gives an id; with no name nothing is written.
    ResolveSavePath(path, sizeof path, name);
    // The folder is made now although the contents are written only at the close.
    CreateDirectoryForFile(path);
    g_NormalConsole->Output("Output file is %s\n", path);
    Occupy(id, path, BufferedFile_Open(path, "w"), kTextWriting);
    TaggedValue_SetReal(&result, id);
}

// A file found only beside the game is copied into the save area first, so
// that appending never changes the game's own files.
void CopyIntoSaveArea(const char* name, const char* savePath) {
    // A save copy that can be opened is kept and takes precedence; copying again would wipe out
    // what earlier appends added.
    if (FileCanOpen(savePath) || !ReadPathFileExists(name)) return;
    int32_t size = 0;
    uint8_t* data = ReadPathLoadFile(name, &size);
    // If the file cannot be loaded nothing is copied, and the append goes on with whatever the
    // save area has.
    if (data == nullptr) return;
    SavePathWriteFile(savePath, data, size);
    MemoryManager_FreeBlock(data);
}

// Appends to the save area's file. Unlike file_text_open_write, a refused name gives -1 and no id.
RUNNER_BUILTIN(F_FileTextOpenAppend) {
    int32_t id = -1;
    const char* name = nullptr;
    if (!TakeTextSlot(result, argc, args, &id, &name)) return;
    char path[kResolvedFilePathCapacity];
    BufferedFile* file = nullptr;
    if (ResolveSavePath(path, sizeof path, name)) {
        // Must run before the open below, so that "a+" finds the game's text and adds to it.
        CopyIntoSaveArea(name, path);
        CreateDirectoryForFile(path);
        file = BufferedFile_Open(path, "a+");
    }
    if (file == nullptr) {
        // After a refused name the path may be empty; the given name is printed then.
        g_NormalConsole->Output("ERROR!!! :: Failed to open file: %s\n", path[0] != '\0' ? path : name);
        return;
    }
    Occupy(id, path, file, kTextWriting);
    TaggedValue_SetReal(&result, id);
}

// The argument is the text itself, so no path rules apply. The id works with the same read
// built-ins as a file and must be closed in the same way.
RUNNER_BUILTIN(F_FileTextOpenFromString) {
    int32_t id = -1;
    const char* text = nullptr;
    if (!TakeTextSlot(result, argc, args, &id, &text)) return;
    Occupy(id, kFromStringName, BufferedFile_FromText(text), kTextReading);
    TaggedValue_SetReal(&result, id);
}

// Closing a valid id that is not open does nothing and reports nothing; only an id outside the
// table is an error.
RUNNER_BUILTIN(F_FileTextClose) {
    TaggedValue_SetReal(&result, 0.0);
    int32_t id = 0;
    if (!FileArgs_Count(argc, 1) || !FileArgs_Rounded(args[0], &id)) return;
    if (!FileArgs_ValidId(id)) {
        Code_Error_Report("Trying to close text file that has not been opened.", false);
        return;
    }
    if (g_TextFileState[id] != kTextClosed) CloseTextSlot(id);
}

// Like the other readers, returns without setting a value when ReadingId gives -1.
RUNNER_BUILTIN(F_FileTextEof) {
    const int32_t id = ReadingId(argc, args);
    if (id < 0) return;
    TaggedValue_SetReal(&result, BufferedFile_EOF(g_TextFiles[id].file) ? 1.0 : 0.0);
}

RUNNER_BUILTIN(F_FileTextEoln) {
    const int32_t id = ReadingId(argc, args);
    if (id < 0) return;
    TaggedValue_SetReal(&result, BufferedFile_EOLN(g_TextFiles[id].file) ? 1.0 : 0.0);
}

// Leaves the line end unread, unlike the legacy file_read_string. With "ab", CR LF, "cd" a second
// call gives the empty string; file_text_readln must consume the CR LF before "cd" can be read.
RUNNER_BUILTIN(F_FileTextReadString) {
    const int32_t id = ReadingId(argc, args);
    if (id < 0) return;
    BufferedFile* file = g_TextFiles[id].file;
    const std::string text = TextToLineEnd(file);
    // Peeking left the position alone, so this moves it past exactly the bytes that are returned.
    BufferedFile_Seek(file, static_cast<int32_t>(text.size()), 1);
    StringResult_SetBytes(result, text.data(), text.size());
}

RUNNER_BUILTIN(F_FileTextReadReal) {
    const int32_t id = ReadingId(argc, args);
    if (id < 0) return;
    // Stays 0 unless the read stores a number.
    double value = 0.0;
    BufferedFile_ReadReal(g_TextFiles[id].file, &value);
    TaggedValue_SetReal(&result, value);
}

// Returns the rest of the line with its line end, so at a CR LF it gives just these two bytes.
// Only LF ends the line: a lone CR, which stops file_text_read_string, is taken as part of the
// text. A last line without LF is returned as it stands, and at the end of the text the result is
// empty.
RUNNER_BUILTIN(F_FileTextReadln) {
    const int32_t id = ReadingId(argc, args);
    if (id < 0) return;
    BufferedFile* file = g_TextFiles[id].file;
    std::string line;
    for (int32_t c; (c = BufferedFile_PeekByte(file, static_cast<int32_t>(line.size()))) >= 0;) {
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    BufferedFile_Seek(file, static_cast<int32_t>(line.size()), 1);
    StringResult_SetBytes(result, line.data(), line.size());
}

// The count is checked first because WritingId looks only at the id, and the text is read from the
// second argument.
RUNNER_BUILTIN(F_FileTextWriteString) {
    if (!FileArgs_Count(argc, 2)) return;
    const int32_t id = WritingId(argc, args);
    if (id < 0) return;
    BufferedFile_WriteText(g_TextFiles[id].file, FileArgs_Text(args[1]));
}

RUNNER_BUILTIN(F_FileTextWriteReal) {
    if (!FileArgs_Count(argc, 2)) return;
    const int32_t id = WritingId(argc, args);
    if (id < 0) return;
    if (args[1].Kind() != KIND_REAL) {
        Code_Error_Report("Illegal argument type", false);
        return;
    }
    char text[64];
    // Six significant digits and a space that keeps neighbouring numbers apart: 3.14159265 becomes
    // "3.14159 " and 1234567 becomes "1.23457e+06 ". Digits beyond these are lost when the number
    // is read back.
    std::snprintf(text, sizeof text, "%g ", args[1].real);
    BufferedFile_WriteText(g_TextFiles[id].file, text);
}

// Writes CR LF on Linux too. file_text_readln takes both bytes as one line end.
RUNNER_BUILTIN(F_FileTextWriteln) {
    const int32_t id = WritingId(argc, args);
    if (id < 0) return;
    BufferedFile_WriteText(g_TextFiles[id].file, "\r\n");
}

}  // namespace

// The counts include the file id, so the two built-ins that write a value take 2. They must agree
// with the FileArgs_Count checks above.
void RegisterFileTextFunctions() {
    Code_Function_Register("file_text_open_read", &F_FileTextOpenRead, 1);
    Code_Function_Register("file_text_open_write", &F_FileTextOpenWrite, 1);
    Code_Function_Register("file_text_open_append", &F_FileTextOpenAppend, 1);
    Code_Function_Register("file_text_open_from_string", &F_FileTextOpenFromString, 1);
    Code_Function_Register("file_text_close", &F_FileTextClose, 1);
    Code_Function_Register("file_text_eof", &F_FileTextEof, 1);
    Code_Function_Register("file_text_eoln", &F_FileTextEoln, 1);
    Code_Function_Register("file_text_read_string", &F_FileTextReadString, 1);
    Code_Function_Register("file_text_read_real", &F_FileTextReadReal, 1);
    Code_Function_Register("file_text_readln", &F_FileTextReadln, 1);
    Code_Function_Register("file_text_write_string", &F_FileTextWriteString, 2);
    Code_Function_Register("file_text_write_real", &F_FileTextWriteReal, 2);
    Code_Function_Register("file_text_writeln", &F_FileTextWriteln, 1);
}
