/*
 * Gathers save and load entries in the shared g_Pending lists, turns one list into a request, and
 * does the file work later, when that request is polled. Outside a group a built-in makes its
 * request at once; inside one the entries wait until the group end hands them over under the
 * group's name. Argument and handle errors are reported during the call, while file errors appear
 * only in the status of the map that Process builds. Stored options live beside the lists and
 * outlast a group, until they are replaced or BufferAsync_Reset runs.
 */
#include "ds/BufferAsync.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "code/ArgReaders.h"
#include "code/RuntimeError.h"
#include "core/Console.h"
#include "core/MemoryManager.h"
#include "core/TaggedValue.h"
#include "ds/internal/BufferBuiltinArgs.h"
#include "ds/BufferFunctions.h"
#include "ds/DsResultMaps.h"
#include "core/GameFiles.h"

namespace {

// Folder for calls made outside a group: a save to "a.bin" goes to "default/a.bin".
constexpr char kDefaultFolder[] = "default";
constexpr char kMixingMessage[] = "mixing async save and loads in the same group";

// The open group and the entries gathered for it (or for the call under way).
struct PendingWork {
    char* groupName = nullptr;  // null: no group open
    BufferAsyncEntry* saves = nullptr;
    BufferAsyncEntry* loads = nullptr;
    char* subtitle = nullptr;
    char* slotTitle = nullptr;
    bool showDialog = false;
    int32_t savePadIndex = 0;
    int32_t saveSlotSize = 0;
};

// Outside a group both lists are empty between calls, because each call hands its entry straight
// to MakeRequest. A non-empty list therefore means that a group is open.
PendingWork g_Pending;

char* CopyText(const char* text) {
    return VM_CopyString(text != nullptr ? text : "");
}

// The old block is freed before the copy is made, so text must not point into the block that slot
// holds.
void ReplaceText(char** slot, const char* text) {
    MemoryManager_FreeBlock(*slot);
    *slot = CopyText(text);
}

void FreeEntries(BufferAsyncEntry* entry) {
    while (entry != nullptr) {
        // The link is read before the entry that holds it is freed.
        BufferAsyncEntry* next = entry->next;
        MemoryManager_FreeBlock(entry->fileName);
        MemoryManager_FreeBlock(entry->data);
        MemoryManager_FreeBlock(entry);
        entry = next;
    }
}

BufferAsyncEntry* PushEntry(BufferAsyncEntry** list, const char* fileName) {
    // Save entries never set buffer or serial, and load entries never set data. FreeEntries frees
    // data for both kinds, so an unset data must read as null.
    auto* entry = static_cast<BufferAsyncEntry*>(MM_ALLOC(uint32_t{sizeof(BufferAsyncEntry)}, true));
    entry->fileName = CopyText(fileName);
    entry->next = *list;
    *list = entry;
    return entry;
}

// A request for the entries of one list; both lists are empty afterwards.
// Answers the request id.
int32_t MakeRequest(bool isSave, const char* folder, bool fromGroup) {
    // A reference to the list head itself, so that clearing it below detaches the list from
    // g_Pending. The request owns the entries from then on, and its destructor frees them.
    BufferAsyncEntry*& taken = isSave ? g_Pending.saves : g_Pending.loads;
    auto* request = new ASYNC_SAVE_LOAD_REQ_CONTEXT(taken, folder, isSave, fromGroup);
    taken = nullptr;
    FreeEntries(isSave ? g_Pending.loads : g_Pending.saves);
    g_Pending.saves = nullptr;
    g_Pending.loads = nullptr;
    return request->id;
}

void CloseGroup() {
    MemoryManager_FreeBlock(g_Pending.groupName);
    g_Pending.groupName = nullptr;
}

// An empty folder gives the bare file name, without a leading slash.
std::string FilePath(const char* folder, const char* fileName) {
    if (folder[0] == '\0') return fileName;
    return std::string(folder) + "/" + fileName;
}

// The range of a save, clipped to the buffer: a negative size means up to the end.
void ClipToBuffer(const IBuffer& buffer, int32_t* offset, int32_t* size) {
    // With a 100-byte buffer, offset 90 and size 20 become 90 and 10, and offset 150 becomes 100
    // with size 0. A negative offset moves to 0 without shortening the size: -5 and 20 become 0
    // and 20.
    const int64_t bufferSize = buffer.Size();
    const int64_t start = std::clamp<int64_t>(*offset, 0, bufferSize);
    const int64_t wanted = *size < 0 ? bufferSize - start : *size;
    *offset = static_cast<int32_t>(start);
    *size = static_cast<int32_t>(std::min(wanted, bufferSize - start));
}

bool IsGroupNameCharacter(char c) {
    return std::strchr(" \t\r\n\\/", c) == nullptr;
}

// Compares whole components between slashes: "/tmp/../x" is caught, while "/tmp/..x" is not, since
// its last component is longer than "..".
bool HasParentComponent(const std::string& path) {
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        // The last component has no slash after it. Ending it at the path's size makes the next
        // start size + 1, which stops the loop.
        if (end == std::string::npos) end = path.size();
        if (path.compare(start, end - start, "..") == 0) return true;
        start = end + 1;
    }
    return false;
}

// The temporary folder of this machine, without a trailing '/'; empty when unknown.
std::string TemporaryFolder() {
    std::error_code error;
    std::string folder = std::filesystem::temp_directory_path(error).string();
    if (error) return std::string();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// Only folders inside the temporary folder may be opened up for writing.
bool IsInsideTemporaryFolder(const char* folder) {
    // Without a leading slash the path is relative and cannot be compared with the temporary
    // folder.
    if (folder == nullptr || folder[0] != '/') return false;
    const std::string path(folder);
    const std::string temporary = TemporaryFolder();
    if (temporary.empty() || HasParentComponent(path)) return false;
    if (path.compare(0, temporary.size(), temporary) != 0) return false;
    // A matching prefix is not enough. With "/tmp" as the temporary folder, "/tmp" and "/tmp/a"
    // pass but "/tmpa" fails, because the character after the prefix is not a slash. A temporary
    // folder of "/" has its slash inside the prefix, so it needs its own case.
    return path.size() == temporary.size() || path[temporary.size()] == '/' || temporary == "/";
}

void SaveEntries(ASYNC_SAVE_LOAD_REQ_CONTEXT* request) {
    for (BufferAsyncEntry* entry = request->entries; entry != nullptr; entry = entry->next) {
        const std::string path = FilePath(request->folder, entry->fileName);
        // One failed file clears the status for the whole request, but the remaining files are
        // still written.
        if (!Buffer_WriteFile(path.c_str(), entry->data, entry->size)) request->status = 0;
    }
}

// A buffer deleted since the call (its slot empty or holding another buffer)
// fails the file like a missing one.
void LoadEntries(ASYNC_SAVE_LOAD_REQ_CONTEXT* request) {
    for (BufferAsyncEntry* entry = request->entries; entry != nullptr; entry = entry->next) {
        const std::string path = FilePath(request->folder, entry->fileName);
        int32_t fileSize = 0;
        uint8_t* bytes = Buffer_ReadFile(path.c_str(), &fileSize);
        IBuffer* buffer = Buffer_GetIfSame(entry->buffer, entry->serial);
        if (bytes == nullptr || buffer == nullptr) {
            request->status = 0;
        } else {
            // The true argument lets the copy ask for a larger buffer whatever its kind, and
            // wrapping is off. For a 64-byte buffer, 10 bytes loaded at offset 60 end at 70, so a
            // resize to 70 is requested first. A negative offset is taken as 0.
            Buffer_CopyMemoryIn(buffer, bytes, fileSize, 0, entry->size, entry->offset, true, false, false);
        }
        MemoryManager_FreeBlock(bytes);
    }
}

// The four arguments of the save and load built-ins; false after a count report.
struct AsyncFileArgs {
    int32_t handle;
    const char* file;
    int32_t offset;
    int32_t size;
};

bool IsNumber(const CTaggedValue& value) {
    const ValueKind kind = value.Kind();
    return kind == KIND_REAL || kind == KIND_INT32 || kind == KIND_INT64;
}

// A text argument; a value of another kind raises the readers' type error and
// the built-in stops there instead of going on with a stand-in.
bool ReadText(CTaggedValue* args, int32_t index, const char** out) {
    *out = Arg_ReadString(args, index);
    // The kind is tested after the read, so that the reader has already raised its error when
    // false is returned.
    if (args[index].Kind() != KIND_STRING) return false;
    if (*out == nullptr) *out = "";
    return true;
}

bool ReadNumber(CTaggedValue* args, int32_t index, int32_t* out) {
    *out = Arg_ReadInt(args, index);
    return IsNumber(args[index]);
}

bool ReadAsyncFileArgs(int32_t argc, CTaggedValue* args, AsyncFileArgs* out) {
    if (argc != 4) {
        Code_Error_Report("Illegal argument count", false);
        return false;
    }
    // The chain stops at the first argument of the wrong kind, so later ones are not read and out
    // is only partly filled. Callers must not use it after false.
    return ReadNumber(args, 0, &out->handle) && ReadText(args, 1, &out->file) && ReadNumber(args, 2, &out->offset) &&
           ReadNumber(args, 3, &out->size);
}

}  // namespace

ASYNC_SAVE_LOAD_REQ_CONTEXT::ASYNC_SAVE_LOAD_REQ_CONTEXT(BufferAsyncEntry* entryList, const char* folderName,
                                                         bool save, bool group)
    : HTTP_REQ_CONTEXT(nullptr, 0, &ASYNC_SAVE_LOAD_REQ_CONTEXT::Process, nullptr, nullptr),
      entries(entryList),
      folder(CopyText(folderName)),
      isSave(save ? 1 : 0),
      fromGroup(group ? 1 : 0) {
    // poll is a member of the base, so it is set in the body and not in the initializer list.
    poll = &ASYNC_SAVE_LOAD_REQ_CONTEXT::Poll;
}

ASYNC_SAVE_LOAD_REQ_CONTEXT::~ASYNC_SAVE_LOAD_REQ_CONTEXT() {
    FreeEntries(entries);
    MemoryManager_FreeBlock(folder);
}

void ASYNC_SAVE_LOAD_REQ_CONTEXT::Poll(HTTP_REQ_CONTEXT* record) {
    auto* request = static_cast<ASYNC_SAVE_LOAD_REQ_CONTEXT*>(record);
    // A completed request is left alone, so polling it again neither rewrites its files nor loads
    // over buffers that have changed since.
    if (request->state == kRequestComplete) return;
    if (request->isSave != 0) {
        SaveEntries(request);
    } else {
        LoadEntries(request);
    }
    // Set after failures too: the request is finished either way, and status tells how it went.
    request->state = kRequestComplete;
}

int32_t ASYNC_SAVE_LOAD_REQ_CONTEXT::Process(HTTP_REQ_CONTEXT* record, void*, int32_t* outMap) {
    const auto* request = static_cast<const ASYNC_SAVE_LOAD_REQ_CONTEXT*>(record);
    // Each map entry is given as a key, a number and a text. All three values here are numbers, so
    // the text is a typed null pointer.
    const char* const noText = nullptr;
    *outMap = DsMap_CreateFromPairs(3, "id", static_cast<double>(request->id), noText, "status",
                                    static_cast<double>(request->status), noText, "error",
                                    static_cast<double>(request->error), noText);
    return kSaveLoadAsyncEvent;
}

BufferAsyncOptions BufferAsync_Options() {
    // The two texts are g_Pending's own blocks, not copies. They stay valid until that option is
    // set again or BufferAsync_Reset frees them.
    return {g_Pending.subtitle, g_Pending.slotTitle, g_Pending.showDialog, g_Pending.savePadIndex,
            g_Pending.saveSlotSize};
}

bool BufferAsync_GroupOpen() {
    return g_Pending.groupName != nullptr;
}

void BufferAsync_Reset() {
    CloseGroup();
    FreeEntries(g_Pending.saves);
    FreeEntries(g_Pending.loads);
    MemoryManager_FreeBlock(g_Pending.subtitle);
    MemoryManager_FreeBlock(g_Pending.slotTitle);
    // Clears the pointers just freed and puts the options back to their defaults.
    g_Pending = PendingWork{};
}

namespace {

// What both start with: the result -1, the arguments read, and the buffer they
// name. Null, after the report, when the call goes no further: a group never
// mixes saves and loads.
IBuffer* StartAsyncCall(CTaggedValue& result, int32_t argc, CTaggedValue* args, const BufferAsyncEntry* otherKind,
                        AsyncFileArgs* call) {
    // Set first, so that each early return leaves -1, which is also what a call inside a group
    // answers.
    TaggedValue_SetReal(&result, -1.0);
    if (!ReadAsyncFileArgs(argc, args, call)) return nullptr;
    if (otherKind != nullptr) {
        VM_Error("%s", kMixingMessage);
        return nullptr;
    }
    IBuffer* buffer = Buffer_Get(call->handle);
    if (buffer == nullptr) Code_Error_Report(kIllegalBufferIndex, false);
    return buffer;
}

}  // namespace

void F_BufferSaveAsync(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    AsyncFileArgs call{};
    IBuffer* buffer = StartAsyncCall(result, argc, args, g_Pending.loads, &call);
    if (buffer == nullptr) return;
    ClipToBuffer(*buffer, &call.offset, &call.size);
    BufferAsyncEntry* entry = PushEntry(&g_Pending.saves, call.file);
    entry->size = call.size;
    if (call.size > 0) {
        entry->data = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint32_t>(call.size), false));
        // The bytes are copied now, so changes to the buffer, or its deletion, before the poll do
        // not alter what is saved.
        std::memcpy(entry->data, buffer->Data() + call.offset, static_cast<size_t>(call.size));
    }
    if (!BufferAsync_GroupOpen()) TaggedValue_SetReal(&result, MakeRequest(true, kDefaultFolder, false));
}

void F_BufferLoadAsync(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc, CTaggedValue* args) {
    AsyncFileArgs call{};
    // The buffer pointer is only tested, not kept, because the buffer may be deleted before the
    // request runs.
    if (StartAsyncCall(result, argc, args, g_Pending.saves, &call) == nullptr) return;
    BufferAsyncEntry* entry = PushEntry(&g_Pending.loads, call.file);
    entry->buffer = call.handle;
    entry->serial = Buffer_Serial(call.handle);
    // Size and offset are stored as given, because the file's length is not known until the poll.
    entry->size = call.size;
    entry->offset = call.offset;
    if (!BufferAsync_GroupOpen()) TaggedValue_SetReal(&result, MakeRequest(false, kDefaultFolder, false));
}

void F_BufferAsyncGroupBegin(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc,
                             CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    if (argc != 1) {
        Code_Error_Report("Illegal argument count", false);
        return;
    }
    if (BufferAsync_GroupOpen()) {
        VM_Error("%s", "only one buffer group at a time");
        return;
    }
    const char* name = nullptr;
    if (!ReadText(args, 0, &name)) return;
    // The name becomes a folder in the file path, so a slash would add another level.
    if (!std::all_of(name, name + std::strlen(name), IsGroupNameCharacter)) {
        Code_Error_Report("Group name should not contain whitespace or slash characters.", false);
        return;
    }
    g_Pending.groupName = CopyText(name);
}

void F_BufferAsyncGroupEnd(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t, CTaggedValue*) {
    TaggedValue_SetReal(&result, -1.0);
    if (!BufferAsync_GroupOpen()) {
        Code_Error_Report("no matching buffer_group_begin", false);
        return;
    }
    // At most one list is filled here, since StartAsyncCall refuses the second kind, so the order
    // of these tests does not matter.
    if (g_Pending.loads != nullptr) {
        TaggedValue_SetReal(&result, MakeRequest(false, g_Pending.groupName, true));
    } else if (g_Pending.saves != nullptr) {
        TaggedValue_SetReal(&result, MakeRequest(true, g_Pending.groupName, true));
    } else {
        Code_Error_Report("no content in group to save", false);
    }
    // Comes after MakeRequest, which copies the name into the request. An empty group is closed as
    // well, so a new one can begin.
    CloseGroup();
}

void F_BufferAsyncGroupOption(CTaggedValue& result, CLiveInstance*, CLiveInstance*, int32_t argc,
                              CTaggedValue* args) {
    TaggedValue_SetReal(&result, 0.0);
    if (argc != 2) {
        Code_Error_Report("Illegal argument count", false);
        return;
    }
    const char* option = nullptr;
    const char* text = nullptr;
    int32_t number = 0;
    if (!ReadText(args, 0, &option)) return;
    if (std::strcmp(option, "subtitle") == 0) {
        if (!ReadText(args, 1, &text)) return;
        ReplaceText(&g_Pending.subtitle, text);
        TaggedValue_SetReal(&result, 1.0);
    } else if (std::strcmp(option, "slottitle") == 0) {
        if (!ReadText(args, 1, &text)) return;
        ReplaceText(&g_Pending.slotTitle, text);
        TaggedValue_SetReal(&result, 1.0);
    } else if (std::strcmp(option, "showdialog") == 0) {
        // Any number above zero turns the dialog on, so 0.5 counts as true and -1 as false.
        const double value = Arg_ReadReal(args, 1);
        if (!IsNumber(args[1])) return;
        g_Pending.showDialog = value > 0.0;
        TaggedValue_SetReal(&result, 1.0);
    } else if (std::strcmp(option, "temprloc") == 0) {
        // This option and the two below leave the result at 0 even when they are accepted; the
        // three above answer 1.
        if (!ReadText(args, 1, &text)) return;
        if (IsInsideTemporaryFolder(text)) {
            GameFiles_AllowSaveFolder(text);
        } else {
            g_NormalConsole->Output("temprloc: '%s' is not a folder inside the temporary folder; ignored\n", text);
        }
    } else if (std::strcmp(option, "savepadindex") == 0) {
        // Read into a local first, so an argument of the wrong kind leaves the stored index
        // unchanged.
        if (ReadNumber(args, 1, &number)) g_Pending.savePadIndex = number;
    } else if (std::strcmp(option, "saveslotsize") == 0) {
        if (ReadNumber(args, 1, &number)) g_Pending.saveSlotSize = number;
    } else {
        g_NormalConsole->Output("unknown option %s passed to F_BUFFER_Async_Group_Option\n", option);
    }
}
